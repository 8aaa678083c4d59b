/*
 * Reads, changes and creates the signed-in user's ad campaigns through the backend client. Edits
 * of the new-campaign form all pass through change(), which publishes a fresh copy of the state.
 * submit() turns that state into a row with newAdRow(), inserts it, resets the form and
 * invalidates myAdsProvider, so that loadMyAds() runs again. AdActions works apart from the form
 * and sends single updates or deletes by campaign id.
 */
#include "features/ads/providers/ads_providers.h"

#include "core/ui/clock.h"
#include "data/repositories/repository_support.h"

namespace kavri::ads {

using backend::Json;

namespace {

const QString kTable = QStringLiteral("ads");

} // namespace

Json newAdRow(const QString &userId, const CreateAdState &form)
{
    // Both branches are wrapped in Json so that the conditional has one type; an unset text goes
    // out as an explicit null.
    const auto textOrNull = [](const std::optional<QString> &value) { return value ? Json(*value) : Json(nullptr); };
    Json row = Json::object();
    row["user_id"] = userId;
    row["title"] = form.title();
    row["description"] = form.description();
    row["image_url"] = textOrNull(form.imageUrl());
    row["budget"] = form.budget();
    row["daily_budget"] = form.dailyBudget();
    row["start_date"] = localDateTimeText(form.startDate());
    row["end_date"] = localDateTimeText(form.endDate());
    row["status"] = "active";
    row["entity_type"] = textOrNull(form.entityType());
    row["entity_id"] = textOrNull(form.entityId());
    row["impressions"] = 0;
    row["clicks"] = 0;
    row["conversions"] = 0;
    row["spend"] = 0.0;
    return row;
}

QCoro::Task<QList<AdModel>> loadMyAds(backend::BackendClient *client)
{
    const std::optional<QString> userId = data::currentUserId(*client);
    if (!userId)
        co_return QList<AdModel>();
    backend::QueryBuilder query = client->from(kTable);
    // The results of the chained calls are dropped because they modify the query itself, which
    // stays in the coroutine's frame until the read is done.
    query.select().eq(QStringLiteral("user_id"), *userId).order(QStringLiteral("created_at"));
    co_return co_await data::readList<AdModel>(query);
}

QCoro::Task<void> AdActions::setStatus(QString id, QString status) const
{
    Json values = Json::object();
    values["status"] = status;
    // The id filter narrows the update to one campaign, and status is the one column sent, so the
    // others keep their stored values.
    const backend::QueryBuilder query = m_client->from(kTable).update(values).eq(QStringLiteral("id"), id);
    co_await query.execute();
}

QCoro::Task<void> AdActions::pauseAd(QString id) const
{
    // Not a coroutine itself: it hands on the task of setStatus(), so whoever awaits it gets that
    // call's completion or exception directly.
    return setStatus(std::move(id), QStringLiteral("paused"));
}

QCoro::Task<void> AdActions::resumeAd(QString id) const
{
    return setStatus(std::move(id), QStringLiteral("active"));
}

QCoro::Task<void> AdActions::deleteAd(QString id) const
{
    const backend::QueryBuilder query = m_client->from(kTable).deleteRows().eq(QStringLiteral("id"), id);
    co_await query.execute();
}

QDateTime CreateAdNotifier::now()
{
    return ref().read(ui::clockProvider).now().toLocalTime();
}

CreateAdState CreateAdNotifier::build()
{
    return CreateAdState::initial(now());
}

CreateAdState CreateAdNotifier::change(const CreateAdState::Changes &changes)
{
    // A setter fills one member of Changes and the rest stay unset, so setTitle() cannot disturb
    // the budget or the dates.
    const CreateAdState next = state().copyWith(changes);
    setState(next);
    return next;
}

CreateAdState CreateAdNotifier::setTitle(const QString &title)
{
    return change({.title = title});
}

CreateAdState CreateAdNotifier::setDescription(const QString &description)
{
    return change({.description = description});
}

CreateAdState CreateAdNotifier::setBudget(double budget)
{
    return change({.budget = budget});
}

CreateAdState CreateAdNotifier::setDailyBudget(double dailyBudget)
{
    return change({.dailyBudget = dailyBudget});
}

CreateAdState CreateAdNotifier::setStartDate(const QDateTime &start)
{
    return change({.startDate = start});
}

CreateAdState CreateAdNotifier::setEndDate(const QDateTime &end)
{
    return change({.endDate = end});
}

void CreateAdNotifier::reset()
{
    setState(CreateAdState::initial(now()));
}

QCoro::Task<bool> CreateAdNotifier::submit()
{
    // Set before the first suspension, so the form already counts as submitting while the insert
    // is under way. Each way out below has to clear it again.
    change({.isSubmitting = true});
    backend::BackendClient *client = ref().read(backendClientProvider);
    const std::optional<QString> userId = data::currentUserId(*client);
    if (!userId) {
        change({.isSubmitting = false});
        co_return false;
    }
    // The row is built from the form as it is now; edits made while the request is pending do not
    // reach it.
    const backend::QueryBuilder insert = client->from(kTable).insert(newAdRow(*userId, state()));
    try {
        co_await insert.execute();
    } catch (...) {
        // The form keeps what the user entered; the caller tells why.
        change({.isSubmitting = false});
        // Rethrows the original exception after the flag is cleared, so it ends the task instead
        // of a false result, which stands for no signed-in user.
        throw;
    }
    // Also clears isSubmitting, because a form made by initial() has it false.
    reset();
    // The new campaign shows in the list as soon as it is back on screen.
    ref().container().invalidate(myAdsProvider);
    co_return true;
}

} // namespace kavri::ads
