#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "features/ads/models/ad_model.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri::ads {

// A budget field's text as a number: a finite real number as typed (blanks around it allowed), else 0.
double parseAmount(const QString &text);
// A number as a budget field shows it: "100.0", "12.5".
QString amountText(double value);

// The selectable days and the day a date picker opens on, as local "yyyy-MM-dd" texts. The opening
// day always lies in the range.
struct DayRange
{
    QString initial;
    QString first;
    QString last;
};
// Start: from today to 365 days from now. End: from the start's day to 365 days from now.
DayRange startDayRange(const CreateAdState &form, const QDateTime &now);
DayRange endDayRange(const CreateAdState &form, const QDateTime &now);

// The form of a new campaign over the kept form state. The fields open on the values a submission
// would send; every edit goes to the form state at once.
class CreateAdScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // What the four fields open with (set once, when the screen starts).
    Q_PROPERTY(QString titleField READ titleField NOTIFY fieldsChanged)
    Q_PROPERTY(QString descriptionField READ descriptionField NOTIFY fieldsChanged)
    Q_PROPERTY(QString budgetField READ budgetField NOTIFY fieldsChanged)
    Q_PROPERTY(QString dailyBudgetField READ dailyBudgetField NOTIFY fieldsChanged)
    Q_PROPERTY(QString startDateText READ startDateText NOTIFY formChanged)
    Q_PROPERTY(QString endDateText READ endDateText NOTIFY formChanged)
    Q_PROPERTY(QString infoText READ infoText NOTIFY formChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)
public:
    explicit CreateAdScreenState(QObject *parent = nullptr);
    // Without a view (tests): starts at once over this context.
    explicit CreateAdScreenState(ui::AppContext &context, QObject *parent = nullptr);
    ~CreateAdScreenState() override;

    QString titleField() const { return m_fields[0]; }
    QString descriptionField() const { return m_fields[1]; }
    QString budgetField() const { return m_fields[2]; }
    QString dailyBudgetField() const { return m_fields[3]; }
    QString startDateText() const;
    QString endDateText() const;
    QString infoText() const;
    bool canSubmit() const;
    bool submitting() const;

    Q_INVOKABLE void setTitle(const QString &text);
    Q_INVOKABLE void setDescription(const QString &text);
    Q_INVOKABLE void setBudgetText(const QString &text);
    Q_INVOKABLE void setDailyBudgetText(const QString &text);

    // Open the date picker over `page`; a picked day becomes that day's local midnight.
    Q_INVOKABLE void pickStartDate(QQuickItem *page);
    Q_INVOKABLE void pickEndDate(QQuickItem *page);
    DayRange startRange() const;
    DayRange endRange() const;
    // A picked day ("yyyy-MM-dd"); a day outside the picker's range is ignored.
    Q_INVOKABLE void chooseStartDay(const QString &day);
    Q_INVOKABLE void chooseEndDay(const QString &day);

    // The main button: inserts the campaign; on success a green bar and "/ads", on failure a red
    // bar with the reason and the form as it was.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void fieldsChanged();
    void formChanged();

protected:
    void started() override;

private:
    CreateAdState form() const;
    QDateTime now() const;
    QCoro::Task<void> runPick(QQuickItem *page, bool start);
    QCoro::Task<void> runSubmit();

    state::ProviderSubscription m_form;
    QString m_fields[4];
};

} // namespace kavri::ads
