/*
 * Presents the campaign form kept behind createAdProvider as texts and flags, and sends edits,
 * picked days and the submission back to it. Getters read the provider afresh through form(),
 * while setters go through its notifier, so the only form data held here is the opening text of
 * the four fields. started() copies those texts first and then subscribes, after which form
 * changes reach the view as formChanged. Date picking and submitting run as launched coroutines,
 * and a picked day passes the same range check as a direct call to chooseStartDay or chooseEndDay.
 */
#include "features/ads/screens/create_ad_screen_state.h"

#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "core/ui/modals.h"
#include "features/ads/providers/ads_providers.h"
#include "shared/widgets/picker_logic.h"

#include <QLocale>

#include <cmath>
#include <exception>

namespace kavri::ads {

namespace {

// Counted in elapsed seconds: 365 * 86400 = 31,536,000, which still fits an int before it is
// widened. The end of the range is therefore a moment, turned into a local day afterwards.
constexpr qint64 kPickerReachSeconds = 365 * 86400;

QString dayText(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

QDate localDay(const QDateTime &time)
{
    return time.toLocalTime().date();
}

DayRange rangeFrom(const QDateTime &selected, const QDate &first, const QDate &last)
{
    // The form's day can lie outside the range, for instance a start date that was today when the
    // form was filled but is yesterday now. Clamping lets the picker still open on a selectable
    // day.
    const QDate initial = shared::pick::clampDay(localDay(selected), first, last, first);
    return DayRange{dayText(initial), dayText(first), dayText(last)};
}

QString englishDate(const QDateTime &time)
{
    // The C locale keeps month names English whatever the system language: 5 March 2025 reads "Mar
    // 05, 2025".
    return QLocale::c().toString(time.toLocalTime(), QStringLiteral("MMM dd, yyyy"));
}

// The outcome of a submission, the failure as its text: nothing here throws.
struct SubmitOutcome
{
    bool created = false;
    std::optional<QString> failure;
};

// Turns an exception into a value, so that runSubmit can report it with ordinary branches after
// its wait. The notifier is held by reference and has to outlive the whole submission.
QCoro::Task<SubmitOutcome> trySubmit(CreateAdNotifier &notifier)
{
    try {
        const bool created = co_await notifier.submit();
        co_return SubmitOutcome{created, std::nullopt};
    } catch (...) {
        co_return SubmitOutcome{false, state::errorText(std::current_exception())};
    }
}

} // namespace

double parseAmount(const QString &text)
{
    // Plain C notation only: no group separators, so "1,5" is not a number; "inf" and "nan" read as
    // numbers to Qt but are none.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Blank text, unreadable text and a typed "0" all end as 0.0, so the form state cannot tell
    // them apart.
    return ok && std::isfinite(value) ? value : 0.0;
}

QString amountText(double value)
{
    // Non-finite values leave before the suffix step below, which would otherwise turn "inf" into
    // "inf.0".
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The shortest digits that read back as the same double. 100 gives "100" and gains ".0" below,
    // 12.5 stays "12.5", and 1e21 gives "1e+21", where a suffix after the exponent would make the
    // text unreadable as a number.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

DayRange startDayRange(const CreateAdState &form, const QDateTime &now)
{
    return rangeFrom(form.startDate(), localDay(now), localDay(now.addSecs(kPickerReachSeconds)));
}

DayRange endDayRange(const CreateAdState &form, const QDateTime &now)
{
    // The first day follows the form's current start, so a later start narrows this range the next
    // time it is computed. A stored end before that start opens the picker on the start day.
    return rangeFrom(form.endDate(), localDay(form.startDate()), localDay(now.addSecs(kPickerReachSeconds)));
}

CreateAdScreenState::CreateAdScreenState(QObject *parent) : ui::ScreenState(parent) {}

CreateAdScreenState::CreateAdScreenState(ui::AppContext &context, QObject *parent) : CreateAdScreenState(parent)
{
    // The delegated constructor has finished and the members exist by now, which started() relies
    // on when attaching runs it.
    attach(context);
}

CreateAdScreenState::~CreateAdScreenState() = default;

void CreateAdScreenState::started()
{
    // The field texts are taken once and not refreshed on later edits. Writing the parsed value
    // back while someone types would turn "12." into "12.0" under the cursor.
    const CreateAdState current = form();
    m_fields[0] = current.title();
    m_fields[1] = current.description();
    m_fields[2] = amountText(current.budget());
    m_fields[3] = amountText(current.dailyBudget());
    emit fieldsChanged();
    m_form = container().listen(createAdProvider, [this] { emit formChanged(); }, true);
}

CreateAdState CreateAdScreenState::form() const
{
    return container().read(createAdProvider);
}

QDateTime CreateAdScreenState::now() const
{
    return container().read(ui::clockProvider).now();
}

QString CreateAdScreenState::startDateText() const
{
    return isAttached() ? englishDate(form().startDate()) : QString();
}

QString CreateAdScreenState::endDateText() const
{
    return isAttached() ? englishDate(form().endDate()) : QString();
}

QString CreateAdScreenState::infoText() const
{
    // An end date already passed gives a negative count; anything below 1 is shown as 0.
    const qint64 days = isAttached() ? form().daysRemaining(now()) : 0;
    return QStringLiteral("Your ad will be shown to millions of active buyers and sellers across ")
           + QString::number(days < 1 ? 0 : days) + QStringLiteral(" days.");
}

bool CreateAdScreenState::canSubmit() const
{
    if (!isAttached())
        return false;
    const CreateAdState current = form();
    // Serves both the button's state and submit(), so a second press does nothing while the form
    // reports a submission under way.
    return current.isValid() && !current.isSubmitting();
}

bool CreateAdScreenState::submitting() const
{
    return isAttached() && form().isSubmitting();
}

void CreateAdScreenState::setTitle(const QString &text)
{
    container().read(createAdProvider.notifier).setTitle(text);
}

void CreateAdScreenState::setDescription(const QString &text)
{
    container().read(createAdProvider.notifier).setDescription(text);
}

void CreateAdScreenState::setBudgetText(const QString &text)
{
    // Each keystroke is parsed on its own, so a half-typed entry such as "-" stores 0.0 until it
    // becomes a number.
    container().read(createAdProvider.notifier).setBudget(parseAmount(text));
}

void CreateAdScreenState::setDailyBudgetText(const QString &text)
{
    container().read(createAdProvider.notifier).setDailyBudget(parseAmount(text));
}

DayRange CreateAdScreenState::startRange() const
{
    return startDayRange(form(), now());
}

DayRange CreateAdScreenState::endRange() const
{
    return endDayRange(form(), now());
}

void CreateAdScreenState::chooseStartDay(const QString &day)
{
    // The range is computed again at the moment of choice, so a picker left open past midnight is
    // judged against the new today.
    const DayRange range = startRange();
    const QDate picked = QDate::fromString(day, Qt::ISODate);
    if (!shared::pick::dayAllowed(picked, QDate::fromString(range.first, Qt::ISODate),
                                  QDate::fromString(range.last, Qt::ISODate)))
        return;
    // startOfDay() gives the first moment that exists on that day, which is later than 00:00 where
    // a clock change skips midnight.
    container().read(createAdProvider.notifier).setStartDate(picked.startOfDay());
}

void CreateAdScreenState::chooseEndDay(const QString &day)
{
    // Depends on the start date in the form: with a start of 2025-03-10, the day "2025-03-09" is
    // ignored.
    const DayRange range = endRange();
    const QDate picked = QDate::fromString(day, Qt::ISODate);
    if (!shared::pick::dayAllowed(picked, QDate::fromString(range.first, Qt::ISODate),
                                  QDate::fromString(range.last, Qt::ISODate)))
        return;
    container().read(createAdProvider.notifier).setEndDate(picked.startOfDay());
}

void CreateAdScreenState::pickStartDate(QQuickItem *page)
{
    launch(runPick(page, true));
}

void CreateAdScreenState::pickEndDate(QQuickItem *page)
{
    launch(runPick(page, false));
}

QCoro::Task<void> CreateAdScreenState::runPick(QQuickItem *page, bool start)
{
    const DayRange range = start ? startRange() : endRange();
    // The keys are property names of the sheet and have to stay in step with it.
    const QVariantMap properties{{QStringLiteral("selectedDate"), range.initial},
                                 {QStringLiteral("firstDate"), range.first},
                                 {QStringLiteral("lastDate"), range.last}};
    const std::optional<QVariant> answer = co_await guard(
        ui::showModal(page, QStringLiteral("features/ads/screens/AdDateSheet.qml"), properties));
    // Without an answer the form keeps its date.
    if (!answer)
        co_return;
    if (start)
        chooseStartDay(answer->toString());
    else
        chooseEndDay(answer->toString());
}

void CreateAdScreenState::submit()
{
    if (!canSubmit())
        return;
    launch(runSubmit());
}

QCoro::Task<void> CreateAdScreenState::runSubmit()
{
    const SubmitOutcome outcome = co_await guard(trySubmit(container().read(createAdProvider.notifier)));
    // Tested before the created flag, because a failure also carries created = false and would
    // otherwise end silently as the signed-out case.
    if (outcome.failure) {
        messages().show(ui::MessageBar::failure(QStringLiteral("Could not create campaign: ") + *outcome.failure));
        co_return;
    }
    if (!outcome.created)
        co_return; // nobody signed in: the form stays as it is
    messages().show(ui::MessageBar::success(QStringLiteral("Ad campaign created!")).withRadius(12));
    router().go(QStringLiteral("/ads"));
}

} // namespace kavri::ads
