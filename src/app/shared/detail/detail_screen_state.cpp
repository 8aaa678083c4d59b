/*
 * Answers what a detail page asks about its record, reviews and viewer by reading the current
 * state on each call, and runs its reload, share, link and chat actions. The readers go through
 * functions and entry pointers that stay empty until followRecord() fills them, so before that
 * they fall back to "loading", an empty text or an undefined value. Actions that wait run as
 * launched coroutines, with each outside await passed through guard().
 */
#include "shared/detail/detail_screen_state.h"

#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/providers/platform_providers.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"

#include <QVariantMap>

namespace kavri::shared {

namespace {

// The outcomes without the State (a guarded await must not sit inside a catch-all).
QCoro::Task<std::optional<QString>> conversationWith(std::function<QCoro::Task<QString>(QString)> find,
                                                     QString userId, QString role)
{
    // The call to `find` sits inside the try too, so a throw before its task exists ends as
    // nullopt just like a failed await.
    try {
        // Named: g++ 12 destroys temporaries of a co_await expression twice.
        QCoro::Task<QString> finding = find(userId);
        co_return co_await std::move(finding);
    } catch (...) {
        // Nobody signed in, the peer is the viewer, or the backend failed: the button stays silent.
        const QByteArray what = "no conversation with the " + role.toUtf8() + ':';
        qCInfo(lcFeatures) << what.constData() << currentFailureText();
    }
    co_return std::nullopt;
}

// There is no await in here, so both entries are invalidated by the time the call returns; it is a
// coroutine only to give the callback its Task type.
QCoro::Task<void> invalidateBoth(state::ProviderContainer *container, const state::ProviderBase *first,
                                 const state::ProviderBase *second)
{
    container->invalidate(*first);
    container->invalidate(*second);
    co_return;
}

} // namespace

QVariantList reviewRows(const QList<data::Review> &reviews,
                        const std::function<QVariantMap(const data::Review &)> &extra)
{
    QVariantList rows;
    for (const data::Review &review : reviews) {
        // The page's keys go in first, so an "id", "name", "photo" or "comment" from `extra` is
        // overwritten below. `extra` must hold a function: calling an empty one throws.
        QVariantMap row = extra(review);
        row.insert(QStringLiteral("id"), review.id());
        row.insert(QStringLiteral("name"), review.reviewerName().value_or(QStringLiteral("Anonymous")));
        row.insert(QStringLiteral("photo"), review.reviewerPhoto().value_or(QString()));
        row.insert(QStringLiteral("comment"), review.comment().value_or(QString()));
        rows.append(row);
    }
    return rows;
}

DetailScreenState::DetailScreenState(QObject *parent) : ScreenState(parent) {}

DetailScreenState::~DetailScreenState() = default;

void DetailScreenState::setItemId(const QString &id)
{
    if (m_itemId == id)
        return;
    // Has to happen before followRecord(), which looks its entries up by this id once; a later
    // change emits the signal but does not move the watches.
    m_itemId = id;
    emit itemIdChanged();
}

QString DetailScreenState::phase() const
{
    if (!isAttached() || !m_phase)
        return QStringLiteral("loading");
    return m_phase();
}

QString DetailScreenState::errorText() const
{
    if (!isAttached() || !m_failure)
        return {};
    return m_failure();
}

QVariant DetailScreenState::recordValue() const
{
    return m_value ? m_value() : QVariant();
}

std::optional<QString> DetailScreenState::viewerId() const
{
    if (!isAttached())
        return std::nullopt;
    const auto user = container().read(backendClientProvider)->currentUser();
    if (!user)
        return std::nullopt;
    return user->id();
}

QString DetailScreenState::viewer() const
{
    const std::optional<QString> id = viewerId();
    if (!id)
        return QStringLiteral("guest");
    const std::optional<QString> owner = m_owner ? m_owner() : std::nullopt;
    // Without a record there is no owner to compare with, so any signed-in user counts as
    // "visitor" until it arrives.
    return owner && *id == *owner ? QStringLiteral("owner") : QStringLiteral("visitor");
}

void DetailScreenState::back()
{
    if (isAttached())
        router().pop();
}

void DetailScreenState::reload()
{
    if (!isAttached() || !m_recordEntry)
        return;
    container().invalidate(*m_recordEntry);
    // followRecord() sets both entry pointers together, so the check above covers this one as
    // well.
    if (container().exists(*m_reviewsEntry))
        container().invalidate(*m_reviewsEntry);
}

QString DetailScreenState::reviewsPhase(const QString &failed, bool failureWhileRetrying) const
{
    if (!isAttached() || !m_reviewsWatch.isActive())
        return QStringLiteral("loading");
    const auto value = container().read(*m_reviewsEntry);
    if (value.isLoading() && !value.hasValue())
        return QStringLiteral("loading");
    // A retry without rows has already returned "loading". With 3 old rows, an error and a retry
    // running, the default gives `failed`, while `failureWhileRetrying` false falls through to
    // "shown".
    if (value.hasError() && (failureWhileRetrying || !value.isLoading()))
        return failed;
    return value.valueOr({}).isEmpty() ? QStringLiteral("empty") : QStringLiteral("shown");
}

QList<data::Review> DetailScreenState::reviews() const
{
    if (!isAttached() || !m_reviewsEntry)
        return {};
    return container().read(*m_reviewsEntry).valueOr({});
}

std::function<QCoro::Task<void>()> DetailScreenState::reloadAfterReview() const
{
    // Captures the container and entries rather than `this`, so the callback does not depend on
    // the page still existing. followRecord() must have run, since both entries are dereferenced
    // later.
    state::ProviderContainer *providers = &container();
    const state::ProviderBase *reviews = m_reviewsEntry;
    const state::ProviderBase *record = m_recordEntry;
    return [providers, reviews, record] { return invalidateBoth(providers, reviews, record); };
}

void DetailScreenState::shareText(QString text, QString copiedText)
{
    if (isAttached())
        launch(runShare(std::move(text), std::move(copiedText)));
}

// The texts are taken by value because they must outlive the caller while the share sheet is
// awaited.
QCoro::Task<void> DetailScreenState::runShare(QString text, QString copiedText)
{
    const auto sheet = container().read(shareSheetProvider);
    const platform::SharedVia via = co_await guard(sheet->share(text));
    if (via == platform::SharedVia::Clipboard)
        messages().show(ui::MessageBar::plain(copiedText));
}

void DetailScreenState::openLink(QUrl url)
{
    if (isAttached())
        launch(runOpenLink(std::move(url)));
}

QCoro::Task<void> DetailScreenState::runOpenLink(QUrl url)
{
    const auto launcher = container().read(urlLauncherProvider);
    const bool openable = co_await guard(launcher->canLaunch(url));
    if (openable)
        co_await guard(launcher->launch(url));
}

QCoro::Task<void> DetailScreenState::runChat(ChatPeer peer, FindConversation find)
{
    m_chatBusy = true;
    QCoro::Task<std::optional<QString>> finding = conversationWith(std::move(find), peer.id, peer.role);
    const std::optional<QString> conversation = co_await guard(std::move(finding));
    // conversationWith() turns a thrown failure into nullopt, so the flag is cleared then too and
    // the next tap works.
    m_chatBusy = false;
    if (!conversation)
        co_return;
    QVariantMap extra{
        {QStringLiteral("otherUserId"), peer.id},
        {QStringLiteral("otherUserName"), peer.name},
    };
    extra.insert(QStringLiteral("otherUserPhoto"), peer.photo ? QVariant(*peer.photo) : QVariant());
    // Encoding keeps the id a single path segment: "a/b" becomes "a%2Fb".
    router().push(QStringLiteral("/chat/") + QString::fromLatin1(QUrl::toPercentEncoding(*conversation)), extra);
}

} // namespace kavri::shared
