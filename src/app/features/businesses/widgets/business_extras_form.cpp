/*
 * Holds the business type, weekly hours and logo photo that a business form is editing, and
 * signals each change to the view. load() resets all of them together, the setters take single
 * values, and the two pick coroutines wait for a picker before they change anything. The hours
 * kept by load() are the reference for telling edited hours from untouched ones, so no other
 * method writes them.
 */
#include "features/businesses/widgets/business_extras_form.h"

#include "core/ui/app_context.h"
#include "core/ui/modals.h"
#include "features/businesses/providers/business_providers.h"

namespace kavri::businesses {

BusinessExtrasForm::BusinessExtrasForm(QObject *parent) : ScreenState(parent) {}

void BusinessExtrasForm::load(const QString &businessType, const WeekHours &hours)
{
    m_type = businessType;
    m_hours = hours;
    m_loadedHours = hours;
    m_photo.reset();
    emit businessTypeChanged();
    emit hoursChanged();
    emit photoChanged();
}

void BusinessExtrasForm::setBusinessType(const QString &type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit businessTypeChanged();
}

void BusinessExtrasForm::setOpenTime(const QString &time)
{
    // An invalid time, or the one already set, ends here without a signal, so a view that writes
    // back what it has just read causes no loop.
    const QTime parsed = parseTime(time);
    if (!parsed.isValid() || parsed == m_hours.open)
        return;
    m_hours.open = parsed;
    emit hoursChanged();
}

void BusinessExtrasForm::setCloseTime(const QString &time)
{
    const QTime parsed = parseTime(time);
    if (!parsed.isValid() || parsed == m_hours.close)
        return;
    m_hours.close = parsed;
    emit hoursChanged();
}

QVariantMap BusinessExtrasForm::dayOpen() const
{
    QVariantMap open;
    // Closed days get an entry too, so the view reads false for them and not undefined.
    for (const QString &day : weekDayKeys())
        open.insert(day, m_hours.isOpen(day));
    return open;
}

void BusinessExtrasForm::toggleDay(const QString &day)
{
    m_hours.toggle(day);
    emit hoursChanged();
}

void BusinessExtrasForm::pickPhoto()
{
    if (isAttached())
        launch(runPickPhoto());
}

QCoro::Task<void> BusinessExtrasForm::runPickPhoto()
{
    const auto picker = container().read(businessPhotoPickerProvider);
    std::optional<platform::PickedFile> picked = co_await guard(picker->pickImage());
    if (!picked)
        co_return;
    m_photo = std::move(picked);
    emit photoChanged();
}

void BusinessExtrasForm::pickTime(QQuickItem *page, bool opening)
{
    if (isAttached() && page)
        launch(runPickTime(page, opening));
}

QCoro::Task<void> BusinessExtrasForm::runPickTime(QQuickItem *page, bool opening)
{
    const QVariantMap properties{{QStringLiteral("time"), opening ? openTime() : closeTime()}};
    const std::optional<QVariant> picked = co_await guard(
        ui::showModal(page, QStringLiteral("features/businesses/widgets/TimePickerSheet.qml"), properties));
    if (!picked)
        co_return;
    // The setters parse the picked text, so an invalid or unchanged time leaves the hours as they
    // are.
    if (opening)
        setOpenTime(picked->toString());
    else
        setCloseTime(picked->toString());
}

} // namespace kavri::businesses
