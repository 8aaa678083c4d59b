#pragma once

#include "core/backend/json.h"
#include "core/backend/realtime_client.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kavri::backend {

// Rows where `column` equals `value`.
struct EqFilter
{
    QString column;
    QString value;
};

struct RowStreamQuery
{
    QString table;
    QStringList primaryKey{QStringLiteral("id")};
    std::optional<EqFilter> eq;
    QString schema = QStringLiteral("public");
};

struct RowStreamHandlers
{
    std::function<void(const Json &rows)> rows;             // the whole list (a JSON array), after every change
    std::function<void(std::exception_ptr error)> error;    // a failed join, a lost channel, a failed load
    std::function<void()> done;                             // the server closed the channel; nothing follows
};

// A table's rows kept current over a realtime channel. On every subscribed the rows are read anew
// over REST (select=* with the same filter), so changes made while disconnected are not missed;
// changes that arrive while that read is under way are kept and applied on top of its answer.
// Inserts and updates replace the row with the same key or append it; deletes remove by key.
class RowStream : public std::enable_shared_from_this<RowStream>
{
public:
    RowStream(RealtimeClient &client, RowStreamQuery query, RowStreamHandlers handlers);
    ~RowStream();

    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // Leaves the channel; no handler runs after this.
    void cancel();
    bool isActive() const { return m_channel != nullptr; }
    const Json &rows() const { return m_rows; }

private:
    friend class RealtimeClient;
    void start(const QString &channelName);
    void onStatus(ChannelStatus status, const QString &reason);
    void onChange(const PostgresChange &change);
    void apply(const PostgresChange &change);
    static QCoro::Task<void> load(std::weak_ptr<RowStream> weak, quint64 generation);
    void fail(std::exception_ptr error, bool end);
    void detach();
    bool sameKey(const Json &a, const Json &b) const;

    RealtimeClient *m_client;
    RowStreamQuery m_query;
    RowStreamHandlers m_handlers;
    std::shared_ptr<RealtimeChannel> m_channel;
    Json m_rows = Json::array();
    bool m_loading = false;
    std::vector<PostgresChange> m_buffered;
    quint64 m_generation = 0;
};

} // namespace kavri::backend
