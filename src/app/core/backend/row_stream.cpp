/*
 * Keeps a table's rows current by joining a channel for row changes and reading the whole list
 * after each successful join. Changes that arrive during the read are buffered and applied to its
 * result before the rows handler gets the list; later ones are applied and reported one at a time.
 * m_generation ties each read to the join that started it, so a late answer is dropped.
 * Cancelling, a closed channel or a failed read ends the stream, while a channel error or time-out
 * leaves it waiting for the next join.
 */
#include "core/backend/row_stream.h"

#include "core/backend/query_builder.h"

#include <QRegularExpression>

namespace kavri::backend {

namespace {

// Accepts names like order_items, but not 1st, a.b or an empty string.
bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

} // namespace

// Throws std::invalid_argument before any channel exists. An empty primary key is refused too,
// because sameKey would then take any two rows for the same one.
RowStream::RowStream(RealtimeClient &client, RowStreamQuery query, RowStreamHandlers handlers)
    : m_client(&client)
    , m_query(std::move(query))
    , m_handlers(std::move(handlers))
{
    // Names go into the channel's filter text as they are; only values come from outside.
    bool plain = isPlainName(m_query.table) && isPlainName(m_query.schema) && !m_query.primaryKey.isEmpty();
    for (const QString &key : std::as_const(m_query.primaryKey))
        plain = plain && isPlainName(key);
    if (m_query.eq)
        plain = plain && isPlainName(m_query.eq->column);
    if (!plain)
        throw std::invalid_argument("a row stream needs plain table and column names");
}

RowStream::~RowStream()
{
    cancel();
}

void RowStream::start(const QString &channelName)
{
    PostgresChangesFilter filter;
    filter.schema = m_query.schema;
    filter.table = m_query.table;
    // For column room_id and value 42 this gives "room_id=eq.42"; without eq the filter stays
    // empty.
    if (m_query.eq)
        filter.filter = m_query.eq->column + QStringLiteral("=eq.") + m_query.eq->value;
    m_channel = m_client->channel(channelName);
    // The channel never outlives this stream (cancel removes it), so its callbacks may hold `this`.
    m_channel->onPostgresChanges(filter, [this](const PostgresChange &change) { onChange(change); });
    m_channel->subscribe([this](ChannelStatus status, const QString &reason) { onStatus(status, reason); });
}

void RowStream::cancel()
{
    // Makes a read still under way stale, so its answer is ignored when it comes.
    ++m_generation;
    m_loading = false;
    m_buffered.clear();
    m_handlers = {};
    // m_channel is emptied before removeChannel runs, so calling cancel again, as the destructor
    // does, does not remove the channel twice.
    if (auto channel = std::move(m_channel); channel && m_client)
        m_client->removeChannel(channel);
}

void RowStream::detach()
{
    // Cleared before cancel(), which then makes no call into the client that is going away.
    m_client = nullptr;
    m_channel.reset();
    cancel();
}

void RowStream::onStatus(ChannelStatus status, const QString &reason)
{
    switch (status) {
    case ChannelStatus::subscribed: {
        // A fresh read after every join: whatever changed while away is in it.
        const quint64 generation = ++m_generation;
        m_loading = true;
        m_buffered.clear();
        load(weak_from_this(), generation);
        break;
    }
    case ChannelStatus::closed: {
        // Copied first, since cancel() clears the handlers.
        auto done = m_handlers.done;
        cancel();
        if (done)
            done();
        break;
    }
    case ChannelStatus::channelError:
    case ChannelStatus::timedOut:
        // The read of the lost join is given up, but the channel is kept: its next subscribed
        // status starts a new one.
        ++m_generation;
        m_loading = false;
        fail(std::make_exception_ptr(RealtimeError(
                 (channelStatusName(status) + QStringLiteral(": ") + reason).toStdString())),
             false);
        break;
    }
}

QCoro::Task<void> RowStream::load(std::weak_ptr<RowStream> weak, quint64 generation)
{
    std::optional<QueryBuilder> query;
    {
        // The strong reference ends with this block, so a waiting request does not keep a dropped
        // stream alive. The query lives outside it because the await below still needs it.
        auto self = weak.lock();
        if (!self || !self->m_client || !self->m_client->m_rest)
            co_return;
        query.emplace(*self->m_client->m_rest, self->m_query.table);
        query->select();
        if (self->m_query.eq)
            query->eq(self->m_query.eq->column, Json(self->m_query.eq->value.toStdString()));
    }
    Json rows;
    std::exception_ptr error;
    try {
        rows = co_await query->execute();
        if (!rows.is_array())
            throw JsonFormatError("the rows of a stream are not a list");
    } catch (...) {
        // Kept instead of reported at once, so that the check below can also drop errors of a
        // stale read.
        error = std::current_exception();
    }
    auto self = weak.lock();
    // If this read began as generation 5 and a time-out has since raised the count to 6, its
    // result belongs to a lost join and is dropped.
    if (!self || self->m_generation != generation || !self->m_channel)
        co_return;
    self->m_loading = false;
    if (error) {
        // Without its first rows the stream cannot be trusted: it ends here.
        self->fail(error, true);
        co_return;
    }
    self->m_rows = std::move(rows);
    const auto buffered = std::move(self->m_buffered);
    self->m_buffered.clear();
    // A row inserted during the read may be in both the list and the buffer; apply() replaces it
    // by key, so it does not appear twice.
    for (const auto &change : buffered)
        self->apply(change);
    if (auto onRows = self->m_handlers.rows)
        onRows(self->m_rows);
}

void RowStream::onChange(const PostgresChange &change)
{
    if (m_loading) {
        m_buffered.push_back(change);
        return;
    }
    apply(change);
    if (auto onRows = m_handlers.rows)
        onRows(m_rows);
}

// An insert or update replaces the row with the same key in place, or appends it when there is
// none. Deleting an unknown row changes nothing.
void RowStream::apply(const PostgresChange &change)
{
    if (change.eventType == QLatin1String("DELETE")) {
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            if (sameKey(*it, change.oldRecord)) {
                m_rows.erase(it);
                break;
            }
        }
        return;
    }
    if (change.eventType != QLatin1String("INSERT") && change.eventType != QLatin1String("UPDATE"))
        return;
    for (auto &row : m_rows) {
        if (sameKey(row, change.record)) {
            row = change.record;
            return;
        }
    }
    m_rows.push_back(change.record);
}

// Every key column must be present and equal in both rows: with the key (list, user), 1 and 2 do
// not match 1 and 3. Other columns are ignored, so an old record holding just the key is enough
// for a delete.
bool RowStream::sameKey(const Json &a, const Json &b) const
{
    if (!a.is_object() || !b.is_object())
        return false;
    for (const QString &key : m_query.primaryKey) {
        const std::string name = key.toStdString();
        const auto left = a.find(name);
        const auto right = b.find(name);
        if (left == a.end() || right == b.end() || *left != *right)
            return false;
    }
    return true;
}

void RowStream::fail(std::exception_ptr error, bool end)
{
    // Copied before cancel() clears it, so the subscriber still hears the error that ended the
    // stream.
    auto onError = m_handlers.error;
    if (end)
        cancel();
    if (onError)
        onError(error);
}

} // namespace kavri::backend
