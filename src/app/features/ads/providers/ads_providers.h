#pragma once

#include "core/backend/backend_client.h"
#include "core/providers/backend_client_provider.h"
#include "core/state/state.h"
#include "features/ads/models/ad_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace kavri::ads {

// The row `submit` inserts for `userId`: the table's keys in a fixed order, nulls for what the form
// does not set and zero counters (the backend refuses a new row with any other counters).
backend::Json newAdRow(const QString &userId, const CreateAdState &form);

// The campaigns of the client's current user, newest first; empty without one (nothing sent).
QCoro::Task<QList<AdModel>> loadMyAds(backend::BackendClient *client);

// The three changes of a campaign. Each sends one request and completes when the backend answers;
// a failure reaches the caller. Nothing is read back and no list is reloaded.
class AdActions
{
public:
    explicit AdActions(backend::BackendClient *client) : m_client(client) {}

    QCoro::Task<void> pauseAd(QString id) const;
    QCoro::Task<void> resumeAd(QString id) const;
    QCoro::Task<void> deleteAd(QString id) const;

private:
    QCoro::Task<void> setStatus(QString id, QString status) const;

    backend::BackendClient *m_client;
};

// Holds the form of a new campaign. The form outlives the screen and starts afresh after a
// successful submission (or when the signed-in user changes).
class CreateAdNotifier : public state::Notifier<CreateAdState>
{
public:
    CreateAdState build() override;

    // Each replaces one field and returns the new form.
    CreateAdState setTitle(const QString &title);
    CreateAdState setDescription(const QString &description);
    CreateAdState setBudget(double budget);
    CreateAdState setDailyBudget(double dailyBudget);
    CreateAdState setStartDate(const QDateTime &start);
    CreateAdState setEndDate(const QDateTime &end);
    // A fresh form made now.
    void reset();

    // Inserts the campaign. False without a signed-in user (nothing sent). On success the form is
    // reset and the campaign list loads again; on failure the form keeps its values, `isSubmitting`
    // is cleared and the failure reaches the caller.
    QCoro::Task<bool> submit();

private:
    CreateAdState change(const CreateAdState::Changes &changes);
    QDateTime now();
};

// The signed-in user's campaigns, newest first; empty without a session (nothing sent). A failed
// read or one bad row is the value's error.
inline const state::FutureProvider<QList<AdModel>> myAdsProvider{
    QStringLiteral("myAdsProvider"),
    [](state::Ref &ref) -> QCoro::Task<QList<AdModel>> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return loadMyAds(client);
    },
    {.userScoped = true}};

inline const state::Provider<std::shared_ptr<AdActions>> adActionsProvider{
    QStringLiteral("adActionsProvider"),
    [](state::Ref &ref) { return std::make_shared<AdActions>(ref.watch(backendClientProvider)); }};

inline const state::NotifierProvider<CreateAdNotifier> createAdProvider{QStringLiteral("createAdProvider"),
                                                                         {.userScoped = true}};

} // namespace kavri::ads
