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

bool ChatImageState::inStorage(const QUrl &link, const QUrl &storage)
{
    if (!link.isValid() || link.isRelative() || link.host().isEmpty())
        return false;
    const int defaultPort = storage.scheme() == QLatin1String("https") ? 443 : 80;
    if (link.scheme() != storage.scheme() || link.host() != storage.host()
        || link.port(defaultPort) != storage.port(defaultPort))
        return false;
    QString base = storage.path();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return link.adjusted(QUrl::NormalizePathSegments).path().startsWith(base);
}

void ChatImageState::started()
{
    if (!m_path.isEmpty())
        launch(resolve());
}

QCoro::Task<void> ChatImageState::resolve()
{
    backend::BackendClient *client = container().read(backendClientProvider);
    const QUrl storage = client->storageUrl();
    std::optional<QString> link = co_await guard(data::StorageRepository(*client).signedChatUrl(m_path));
    if (link && !inStorage(QUrl(*link), storage))
        link.reset();
    m_link = link.value_or(QString());
    m_failed = !link.has_value();
    Q_EMIT resolved();
}

} // namespace kavri::messaging
