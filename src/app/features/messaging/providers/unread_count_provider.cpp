#include "features/messaging/providers/unread_count_provider.h"

#include "core/backend/row_stream_provider.h"
#include "core/providers/backend_client_provider.h"
#include "data/repositories/repository_support.h"

namespace kavri::messaging {

namespace {

// Rows of the other side not read; a row without status counts as unread.
int countUnread(const backend::Json &rows, const std::string &me)
{
    int count = 0;
    for (const backend::Json &row : rows) {
        const auto sender = row.find("sender_id");
        if (sender != row.end() && sender->is_string() && sender->get_ref<const std::string &>() == me)
            continue;
        const auto status = row.find("status");
        if (status != row.end() && status->is_string() && status->get_ref<const std::string &>() == "read")
            continue;
        ++count;
    }
    return count;
}

} // namespace

const state::StreamProvider<int> unreadCountProvider{
    QStringLiteral("unreadCountProvider"),
    [](state::Ref &ref, state::StreamSink<int> sink) -> QCoro::Task<void> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        const std::optional<QString> me = data::currentUserId(*client);
        if (!me) {
            sink.add(0);
            sink.close();
            co_return;
        }
        const std::string meText = me->toStdString();
        const backend::Json unread = co_await client->from(QStringLiteral("messages"))
                                         .select(QStringLiteral("id"))
                                         .neq(QStringLiteral("sender_id"), meText)
                                         .neq(QStringLiteral("status"), std::string("read"))
                                         .execute();
        if (!sink.isActive())
            co_return;
        sink.add(int(unread.size()));
        backend::followRowStream<int>(ref, sink, client->realtime(), backend::RowStreamQuery{QStringLiteral("messages")},
                                      [meText](const backend::Json &rows) { return countUnread(rows, meText); });
    },
    {.userScoped = true}};

} // namespace kavri::messaging
