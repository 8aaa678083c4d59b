#include "features/messaging/screens/chat_image_state.h"

#include "core/providers/backend_client_provider.h"
#include "core/ui/app_context.h"
#include "data/repositories/storage_repository.h"

namespace kavri::messaging {

void ChatImageState::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    Q_EMIT pathChanged();
}

void ChatImageState::started()
{
    if (!m_path.isEmpty())
        launch(resolve());
}

QCoro::Task<void> ChatImageState::resolve()
{
    backend::BackendClient *client = container().read(backendClientProvider);
    const std::optional<QString> link = co_await guard(data::StorageRepository(*client).signedChatUrl(m_path));
    m_link = link.value_or(QString());
    m_failed = !link.has_value();
    Q_EMIT resolved();
}

} // namespace kavri::messaging
