#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "data/models/review.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace kavri::shared {

// Forgets a failed load of the entry, so the next reader asks again; a value is left as it is.
template<typename P>
void forgetFailure(state::ProviderContainer &container, const P &provider)
{
    if (!container.exists(provider))
        return;
    const auto value = container.read(provider);
    if (!value.isLoading() && value.hasError())
        container.invalidate(provider);
}

// The reviews as rows for the views: {id, name, photo, comment} ("Anonymous" without a reviewer,
// empty texts for none) and the keys `extra` gives for each review.
QVariantList reviewRows(const QList<data::Review> &reviews,
                        const std::function<QVariantMap(const data::Review &)> &extra);

// Whom a page's chat button talks to: what the chat page is opened with, and (for the log) who that
// is to the page: "seller", "provider", ...
struct ChatPeer
{
    QString id;
    QString name;
    std::optional<QString> photo;
    QString role;
};

// The base of a page showing one record by its id: a listing, a service, a property, a business.
//
// It follows the record's entry from started() (followRecord): a failure met on an earlier opening
// is asked again; phase() is "loading", "error", "notFound" or "loaded", and a reload (F5 / Ctrl+R, or
// the entry asked again after an edit or a review) keeps the shown page until its answer. Once a
// record shows, its reviews' entry is followed too. viewer() tells who looks (the record's owner,
// another signed-in user or a guest), read again when the user changes.
//
// The page keeps its record (the base only fills it), its signals, its texts and its own actions; the
// hooks below tell it what changed. The chat, sharing and links are here since every page opens them
// the same way.
class DetailScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged REQUIRED)
public:
    explicit DetailScreenState(QObject *parent = nullptr);
    ~DetailScreenState() override;

    QString itemId() const { return m_itemId; }
    void setItemId(const QString &id);
    // "loading" (also before the page started), "error", "notFound" or "loaded".
    QString phase() const;
    // The page's prefix and the failure's text while the record failed to load; empty otherwise.
    QString errorText() const;
    // The shown record; undefined in QML without one.
    QVariant recordValue() const;
    // "owner", "visitor" (signed in) or "guest".
    QString viewer() const;
    bool isOwner() const { return viewer() == QLatin1String("owner"); }
    bool canWriteReview() const { return viewer() == QLatin1String("visitor"); }

    Q_INVOKABLE void back();
    // F5 / Ctrl+R: the record and its reviews are read again (also after a failure); the page
    // stays as it is until the answer.
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void itemIdChanged();

protected:
    template<typename Record>
    using RecordFamily = state::FutureProviderFamily<std::optional<Record>, QString>;
    using ReviewsFamily = state::FutureProviderFamily<QList<data::Review>, QString>;

    // Follows `records(itemId())` into `record` and, once a record shows, `reviews(itemId())`. Call
    // once, from started(). `ownerOf` gives a record's owner (seller, provider, broker) as text;
    // `failurePrefix` leads errorText().
    template<typename Record, typename OwnerOf>
    void followRecord(const RecordFamily<Record> &records, std::optional<Record> &record, OwnerOf ownerOf,
                      const ReviewsFamily &reviews, QString failurePrefix);

    // What the page shows of the record or of who looks may have changed: the page says so.
    virtual void recordUpdated() = 0;
    // A record arrived (the first or a newer one), its reviews followed; recordUpdated() comes next.
    virtual void recordShown() {}
    // An answer arrived, after recordUpdated(); `again` when it replaced a record shown before.
    virtual void recordSettled(bool again) { Q_UNUSED(again) }
    // The reviews' entry changed.
    virtual void reviewsUpdated() = 0;
    // Another user signed in or out.
    virtual void viewerUpdated() { recordUpdated(); }

    // What shows the reviews: "loading" until they are asked for and while their first answer is on
    // its way, `failed` after a failure, else "empty" or "shown". With `failureWhileRetrying` false, the
    // rows a failed entry still holds count while it is asked again.
    QString reviewsPhase(const QString &failed, bool failureWhileRetrying = true) const;
    // The reviews' entry as it stands; empty before they are asked for and without an answer.
    QList<data::Review> reviews() const;
    // The signed-in user's id; none for a guest.
    std::optional<QString> viewerId() const;
    // What loads the reviews and the record again after a review was written.
    std::function<QCoro::Task<void>()> reloadAfterReview() const;

    // The text goes to the share sheet; on the desktop that is the clipboard, and `copiedText` says so
    // (or the tap seems to do nothing).
    void shareText(QString text, QString copiedText);
    // Opens `url` where the system can.
    void openLink(QUrl url);
    // Opens the chat with `peer`, found or made by `conversations`. Taps meanwhile are ignored; a
    // failure (nobody signed in, the peer is the viewer, the backend failed) stays silent.
    template<typename Conversations>
    void chatWith(const Conversations &conversations, ChatPeer peer);

private:
    using FindConversation = std::function<QCoro::Task<QString>(QString userId)>;
    QCoro::Task<void> runShare(QString text, QString copiedText);
    QCoro::Task<void> runOpenLink(QUrl url);
    QCoro::Task<void> runChat(ChatPeer peer, FindConversation find);

    QString m_itemId;
    // Set once a record was shown, so a reload keeps the page.
    bool m_loadedOnce = false;
    bool m_chatBusy = false;
    const state::ProviderBase *m_recordEntry = nullptr;
    const state::FutureProvider<QList<data::Review>> *m_reviewsEntry = nullptr;
    // What is read from the record's entry and the record; functions since their types are the page's.
    std::function<QString()> m_phase;
    std::function<QString()> m_failure;
    std::function<QVariant()> m_value;
    std::function<std::optional<QString>()> m_owner;
    state::ProviderSubscription m_recordWatch;
    state::ProviderSubscription m_reviewsWatch;
    state::ProviderSubscription m_userWatch;
};

template<typename Record, typename OwnerOf>
void DetailScreenState::followRecord(const RecordFamily<Record> &records, std::optional<Record> &record,
                                     OwnerOf ownerOf, const ReviewsFamily &reviews, QString failurePrefix)
{
    const auto &entry = records(m_itemId);
    const auto &reviewsEntry = reviews(m_itemId);
    m_recordEntry = &entry;
    m_reviewsEntry = &reviewsEntry;
    // A failure met on an earlier opening is not kept: this opening asks again.
    forgetFailure(container(), entry);
    forgetFailure(container(), reviewsEntry);
    m_phase = [this, &entry, &record] {
        return ui::recordPagePhase(container().read(entry), m_loadedOnce, record.has_value());
    };
    m_failure = [this, &entry, prefix = std::move(failurePrefix)] {
        const auto value = container().read(entry);
        return value.hasError() ? prefix + value.errorMessage() : QString();
    };
    m_value = [&record] { return record ? QVariant::fromValue(*record) : QVariant(); };
    m_owner = [&record, ownerOf] {
        return record ? std::optional<QString>(std::invoke(ownerOf, *record)) : std::nullopt;
    };
    m_recordWatch = container().listen(
        entry,
        [this, &entry, &record, &reviewsEntry] {
            const auto value = container().read(entry);
            if (value.isLoading() || !value.hasValue() || value.hasError()) {
                recordUpdated();
                return;
            }
            const bool again = m_loadedOnce;
            record = *value.valueOrNull();
            if (record) {
                m_loadedOnce = true;
                if (!m_reviewsWatch.isActive())
                    m_reviewsWatch = container().listen(reviewsEntry, [this] { reviewsUpdated(); }, true);
                recordShown();
            }
            recordUpdated();
            recordSettled(again && record.has_value());
        },
        true);
    // Who owns the page is read from the session again when the user changes.
    m_userWatch = container().listen(state::userKeyProvider, [this] { viewerUpdated(); });
}

template<typename Conversations>
void DetailScreenState::chatWith(const Conversations &conversations, ChatPeer peer)
{
    if (!isAttached() || m_chatBusy)
        return;
    state::ProviderContainer *providers = &container();
    const Conversations *family = &conversations;
    launch(runChat(std::move(peer), [providers, family](QString userId) {
        return providers->readFuture((*family)(userId));
    }));
}

} // namespace kavri::shared
