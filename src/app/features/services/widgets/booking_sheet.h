#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "data/models/service.h"
#include "features/services/providers/booking_form_provider.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::services {

// The booking sheet while it is open: its step (package, date and time, notes, summary) over the
// service's booking form, and the confirmation. Every text and rule the view shows is decided here.
class BookingSheet : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showBookingSheet.")
    Q_PROPERTY(QString serviceTitle READ serviceTitle CONSTANT)
    Q_PROPERTY(QVariantList packageRows READ packageRows CONSTANT)
    Q_PROPERTY(QStringList timeLabels READ timeLabels CONSTANT)
    // 0..3
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString stepText READ stepText NOTIFY stepChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stepChanged)
    Q_PROPERTY(QString mainText READ mainText NOTIFY stepChanged)
    Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY formChanged)
    Q_PROPERTY(QString packageId READ packageId NOTIFY formChanged)
    Q_PROPERTY(bool dateChosen READ dateChosen NOTIFY formChanged)
    // "Choose date" without a bookable day, else "7/3/2026".
    Q_PROPERTY(QString dateText READ dateText NOTIFY formChanged)
    // The picker's days, local "yyyy-MM-dd": the first and last allowed and the one it opens on.
    Q_PROPERTY(QString firstDay READ firstDay NOTIFY formChanged)
    Q_PROPERTY(QString lastDay READ lastDay NOTIFY formChanged)
    Q_PROPERTY(QString pickerDay READ pickerDay NOTIFY formChanged)
    Q_PROPERTY(QString selectedTime READ selectedTime NOTIFY formChanged)
    // What the notes field opens with: the notes the form holds (what a confirmation would send).
    Q_PROPERTY(QString keptNotes READ keptNotes CONSTANT)
    // {label, value} rows of the summary.
    Q_PROPERTY(QVariantList summaryRows READ summaryRows NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)
    // Why the last confirmation of this opening failed; empty otherwise.
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureChanged)
public:
    BookingSheet(data::Service service, std::optional<data::ServicePackage> initialPackage,
                 QObject *parent = nullptr);
    ~BookingSheet() override;

    static QString signInText() { return QStringLiteral("Sign in to book."); }
    // "7/3/2026"
    static QString dayText(const QDate &day);
    // What a failed confirmation says: a guest is asked to sign in, else the failure's text.
    static QString failureTextOf(const QString &error);

    QString serviceTitle() const { return m_service.title(); }
    QVariantList packageRows() const;
    QStringList timeLabels() const { return bookingTimeLabels(); }
    int step() const { return m_step; }
    QString stepText() const { return QString::number(m_step + 1) + QStringLiteral("/4"); }
    double progress() const { return (m_step + 1) / 4.0; }
    QString mainText() const;
    bool mainEnabled() const;
    QString packageId() const;
    bool dateChosen() const { return bookableDate().has_value(); }
    QString dateText() const;
    QString firstDay() const;
    QString lastDay() const;
    QString pickerDay() const;
    QString selectedTime() const;
    QString keptNotes() const { return m_keptNotes; }
    QVariantList summaryRows() const;
    bool submitting() const;
    QString failureText() const { return m_failure; }

    Q_INVOKABLE void selectPackage(const QString &packageId, const QString &packageName);
    // A local "yyyy-MM-dd" day from the picker; days outside the allowed range are ignored.
    Q_INVOKABLE void pickDate(const QString &day);
    Q_INVOKABLE void selectTime(const QString &label);
    Q_INVOKABLE void setNotes(const QString &notes);
    // "Continue" (one step on) or, on the summary, "Confirm Booking".
    Q_INVOKABLE void next();
    Q_INVOKABLE void back();

Q_SIGNALS:
    void stepChanged();
    void formChanged();
    void failureChanged();
    // The booking was sent: the sheet closes.
    void finished();

protected:
    void started() override;

private:
    std::pair<QString, QString> key() const { return {m_service.id(), m_service.providerId()}; }
    BookingFormState form() const;
    BookingFormNotifier &notifier() const;
    BookingDays days() const;
    std::optional<QDate> bookableDate() const;
    void setStep(int step);
    void setFailure(const QString &text);
    QCoro::Task<void> runConfirm();

    data::Service m_service;
    std::optional<data::ServicePackage> m_initialPackage;
    QString m_keptNotes;
    int m_step = 0;
    QString m_failure;
    state::ProviderSubscription m_formWatch;
};

// Opens the booking sheet of `service` over `page`, starting on the first step with `initialPackage`
// chosen when given, and resumes once it closed: true when a booking was sent.
QCoro::Task<bool> showBookingSheet(QQuickItem *page, data::Service service,
                                   std::optional<data::ServicePackage> initialPackage);

} // namespace kavri::services
