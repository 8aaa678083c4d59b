/*
 * Walks the user through a booking in four steps and sends it. The choices live in a form provider
 * keyed by service and provider ids, so they can be found again at the next opening; the sheet
 * itself keeps only the step, the failure text and the notes it opened with. Getters read the form
 * afresh, and the day is checked against today each time. showBookingSheet owns the sheet while
 * the modal is open and turns its answer into a bool.
 */
#include "features/services/widgets/booking_sheet.h"

#include "core/logging.h"
#include "core/ui/app_context.h"
#include "core/ui/clock.h"
#include "core/ui/modals.h"
#include "features/services/screens/service_detail_screen_state.h"

#include <QPointer>
#include <QQuickItem>

#include <memory>

namespace kavri::services {

namespace {
// Steps count from 0. The step text and the progress in the header divide by a literal 4, so a
// change here must be matched there.
constexpr int kLastStep = 3;
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

QVariantMap summaryRow(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}
} // namespace

BookingSheet::BookingSheet(data::Service service, std::optional<data::ServicePackage> initialPackage, QObject *parent)
    : ScreenState(parent), m_service(std::move(service)), m_initialPackage(std::move(initialPackage))
{
}

BookingSheet::~BookingSheet() = default;

QString BookingSheet::dayText(const QDate &day)
{
    return QString::number(day.day()) + QLatin1Char('/') + QString::number(day.month()) + QLatin1Char('/') +
           QString::number(day.year());
}

QString BookingSheet::failureTextOf(const QString &error)
{
    if (error.contains(QLatin1String("Not authenticated")))
        return signInText();
    return error;
}

void BookingSheet::started()
{
    // The package chosen on the page replaces an earlier choice; without one the earlier stays.
    if (m_initialPackage)
        notifier().selectPackage(m_initialPackage->id(), m_initialPackage->packageName());
    // Copied once, since the view reads it as a constant: later edits go to the form and do not
    // come back into the notes field.
    m_keptNotes = form().notes();
    m_formWatch = container().listen(bookingFormProvider(key()), this, &BookingSheet::formChanged);
}

BookingFormState BookingSheet::form() const
{
    // Without a container there is no kept form to read, so a blank one for the same service lets
    // the getters answer with their empty values.
    if (!isAttached())
        return BookingFormState(m_service.id(), m_service.providerId());
    return container().read(bookingFormProvider(key()));
}

BookingFormNotifier &BookingSheet::notifier() const
{
    return container().read(bookingFormProvider(key()).notifier);
}

BookingDays BookingSheet::days() const
{
    // Worked out at each call and not stored, so the allowed range moves on if midnight passes
    // while the sheet is open.
    const QDateTime now = isAttached() ? container().read(ui::clockProvider).now() : QDateTime::currentDateTimeUtc();
    return BookingDays::at(now);
}

std::optional<QDate> BookingSheet::bookableDate() const
{
    // The form may still hold a day that can no longer be booked. Going through this check makes
    // such a day count as not chosen in the button, the date text and the summary alike.
    return form().bookableDate(days().today);
}

QVariantList BookingSheet::packageRows() const
{
    return ServiceTexts::packageRows(m_service);
}

QString BookingSheet::mainText() const
{
    return m_step < kLastStep ? QStringLiteral("Continue") : QStringLiteral("Confirm Booking");
}

bool BookingSheet::mainEnabled() const
{
    // Only the date step demands a choice; package, time and notes may be left out. On the summary
    // the button is off while a booking is being sent.
    if (m_step == 1)
        return dateChosen();
    if (m_step == kLastStep)
        return !submitting();
    return true;
}

QString BookingSheet::packageId() const
{
    return form().packageId().value_or(QString());
}

QString BookingSheet::dateText() const
{
    const auto day = bookableDate();
    return day ? dayText(*day) : QStringLiteral("Choose date");
}

QString BookingSheet::firstDay() const
{
    return days().first.toString(kDayFormat);
}

QString BookingSheet::lastDay() const
{
    return days().last.toString(kDayFormat);
}

QString BookingSheet::pickerDay() const
{
    const auto day = bookableDate();
    return (day ? *day : days().first).toString(kDayFormat);
}

QString BookingSheet::selectedTime() const
{
    return form().selectedTime().value_or(QString());
}

QVariantList BookingSheet::summaryRows() const
{
    const BookingFormState f = form();
    QVariantList rows{summaryRow(QStringLiteral("Service"), m_service.title()),
                      summaryRow(QStringLiteral("Provider"), m_service.providerName().value_or(QStringLiteral("Provider")))};
    if (f.packageName())
        rows.append(summaryRow(QStringLiteral("Package"), *f.packageName()));
    if (const auto day = bookableDate())
        rows.append(summaryRow(QStringLiteral("Date"), dayText(*day)));
    if (f.selectedTime())
        rows.append(summaryRow(QStringLiteral("Time"), *f.selectedTime()));
    if (!f.notes().isEmpty())
        rows.append(summaryRow(QStringLiteral("Notes"), f.notes()));
    return rows;
}

bool BookingSheet::submitting() const
{
    return form().isSubmitting();
}

void BookingSheet::selectPackage(const QString &packageId, const QString &packageName)
{
    if (isAttached())
        notifier().selectPackage(packageId, packageName);
}

void BookingSheet::pickDate(const QString &day)
{
    if (!isAttached())
        return;
    // Text that does not parse gives an invalid date, which is dropped below like a day out of
    // range. Both ends of the range are allowed.
    const QDate date = QDate::fromString(day, kDayFormat);
    const BookingDays allowed = days();
    if (!date.isValid() || date < allowed.first || date > allowed.last)
        return;
    notifier().selectDate(date);
}

void BookingSheet::selectTime(const QString &label)
{
    if (isAttached() && bookingTimeLabels().contains(label))
        notifier().selectTime(label);
}

void BookingSheet::setNotes(const QString &notes)
{
    if (isAttached() && notes != form().notes())
        notifier().setNotes(notes);
}

void BookingSheet::setStep(int step)
{
    if (m_step == step)
        return;
    m_step = step;
    emit stepChanged();
    // mainEnabled depends on the step but is announced by formChanged, so without this signal the
    // button would keep the state of the previous step.
    emit formChanged();
}

void BookingSheet::setFailure(const QString &text)
{
    if (m_failure == text)
        return;
    m_failure = text;
    emit failureChanged();
}

void BookingSheet::next()
{
    // The same rule that disables the button is checked here, which keeps a second tap on the
    // summary from starting another submission while one is running.
    if (!isAttached() || !mainEnabled())
        return;
    if (m_step < kLastStep) {
        setStep(m_step + 1);
        return;
    }
    launch(runConfirm());
}

void BookingSheet::back()
{
    if (m_step > 0)
        setStep(m_step - 1);
}

QCoro::Task<void> BookingSheet::runConfirm()
{
    if (!bookableDate()) {
        // The day kept from an earlier opening has come or passed: a new one is needed.
        setStep(1);
        co_return;
    }
    // Cleared before the new attempt, so a message left by the previous one is not taken for its
    // result.
    setFailure(QString());
    QCoro::Task<bool> submitting = notifier().submit();
    const bool sent = co_await guard(std::move(submitting));
    if (sent) {
        emit finished();
        co_return;
    }
    // An error held by the form is shown first. Failing without one, the day may have lapsed since
    // the check above, and the user is taken back to choose another.
    const auto error = form().error();
    if (error)
        setFailure(failureTextOf(*error));
    else if (!bookableDate())
        setStep(1);
}

QCoro::Task<bool> showBookingSheet(QQuickItem *page, data::Service service,
                                   std::optional<data::ServicePackage> initialPackage)
{
    QPointer<QQuickItem> guardPage(page);
    ui::AppContext *context = page ? ui::AppContext::of(page) : nullptr;
    if (!context) {
        qCWarning(lcUi) << "the booking sheet has no page to open on";
        co_return false;
    }
    // Owned by this coroutine's frame, which lasts until the modal has closed; the view receives
    // only a plain pointer. Attaching comes before showing so that the view's first reads reach
    // the kept form.
    auto sheet = std::make_unique<BookingSheet>(std::move(service), std::move(initialPackage));
    sheet->attach(*context);
    QVariantMap properties;
    properties.insert(QStringLiteral("sheet"), QVariant::fromValue(static_cast<QObject *>(sheet.get())));
    QCoro::Task<std::optional<QVariant>> showing =
        ui::showModal(guardPage.data(), QStringLiteral("features/services/widgets/BookingBottomSheet.qml"), properties);
    const std::optional<QVariant> answer = co_await std::move(showing);
    // A modal closed without an answer counts as no booking sent.
    co_return answer && answer->toBool();
}

} // namespace kavri::services
