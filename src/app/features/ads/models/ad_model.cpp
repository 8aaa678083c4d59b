/*
 * Turns rows of the ads table into campaign values and holds the form in which a new campaign is
 * entered. Both fromJson overloads go through one read template, which fills a whole Fields or
 * leaves with an exception. The day-based tests take the moment from the caller, so nothing here
 * reads the clock. CreateAdState starts from initial() and changes through copyWith(), which
 * leaves the old form untouched.
 */
#include "features/ads/models/ad_model.h"

namespace kavri::ads {

namespace {

const QString kActive = QStringLiteral("active");
const QString kPaused = QStringLiteral("paused");
const QString kCompleted = QStringLiteral("completed");

constexpr qint64 kMsPerDay = 86'400'000;

template<typename View>
double requiredReal(const data::RowReader<View> &row, const char *key)
{
    // The dereference below relies on fail() leaving by an exception, since an absent number must
    // not get that far.
    const std::optional<double> value = row.optionalReal(key);
    if (!value)
        row.fail(key, row.value(key), "a number");
    return *value;
}

} // namespace

qint64 wholeDaysUntil(const QDateTime &now, const QDateTime &end)
{
    // Integer division truncates toward zero, past ends included.
    return now.msecsTo(end) / kMsPerDay;
}

QString localDateTimeText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

template<typename View>
AdModel AdModel::read(const data::RowReader<View> &row)
{
    Fields f;
    f.id = row.requiredText("id");
    f.userId = row.requiredText("user_id");
    f.title = row.requiredText("title");
    f.description = row.optionalText("description");
    f.imageUrl = row.optionalText("image_url");
    f.budget = requiredReal(row, "budget");
    f.dailyBudget = requiredReal(row, "daily_budget");
    f.startDate = row.strictTime("start_date");
    f.endDate = row.strictTime("end_date");
    f.status = row.requiredText("status");
    f.impressions = row.integer("impressions");
    f.clicks = row.integer("clicks");
    f.conversions = row.optionalInteger("conversions");
    f.spend = row.real("spend");
    f.entityType = row.optionalText("entity_type");
    f.entityId = row.optionalText("entity_id");
    f.createdAt = row.strictTime("created_at");
    return AdModel(std::move(f));
}

AdModel AdModel::fromJson(const backend::Json &row)
{
    return read(data::RowReader(data::JsonView(&row), "AdModel"));
}

AdModel AdModel::fromJson(data::SimdView row)
{
    return read(data::RowReader(row, "AdModel"));
}

bool AdModel::isActive(const QDateTime &now) const
{
    return m.status == kActive && daysRemaining(now) > 0;
}

bool AdModel::isPaused() const
{
    return m.status == kPaused;
}

bool AdModel::isCompleted(const QDateTime &now) const
{
    // Overlaps with isPaused() too: a "paused" campaign ending in 5 hours has 0 days left and is
    // both paused and completed.
    return m.status == kCompleted || daysRemaining(now) < 1;
}

double AdModel::clickRate() const
{
    if (m.clicks == 0 || m.impressions == 0)
        return 0;
    // The casts prevent an integer division: 5 clicks on 200 impressions give 0.025 * 100 = 2.5,
    // not 0.
    return double(m.clicks) / double(m.impressions) * 100;
}

CreateAdState CreateAdState::initial(const QDateTime &now)
{
    CreateAdState state;
    state.m_startDate = now.toLocalTime();
    // Adds 2,592,000 elapsed seconds, not 30 calendar days, so a daylight saving change in between
    // shifts the local clock time of the end.
    state.m_endDate = state.m_startDate.addSecs(kInitialRunSeconds);
    return state;
}

bool CreateAdState::isValid() const
{
    // Written so that a NaN fails each comparison it takes part in.
    return !m_title.isEmpty() && !m_description.isEmpty() && m_budget > 0 && m_dailyBudget > 0
           && m_dailyBudget <= m_budget && m_endDate > m_startDate;
}

CreateAdState CreateAdState::copyWith(const Changes &changes) const
{
    // An unset optional keeps the old value, while a set but empty text replaces it, so clearing
    // the title differs from leaving it alone.
    CreateAdState next = *this;
    if (changes.title)
        next.m_title = *changes.title;
    if (changes.description)
        next.m_description = *changes.description;
    if (changes.budget)
        next.m_budget = *changes.budget;
    if (changes.dailyBudget)
        next.m_dailyBudget = *changes.dailyBudget;
    if (changes.startDate)
        next.m_startDate = *changes.startDate;
    if (changes.endDate)
        next.m_endDate = *changes.endDate;
    if (changes.isSubmitting)
        next.m_isSubmitting = *changes.isSubmitting;
    return next;
}

} // namespace kavri::ads
