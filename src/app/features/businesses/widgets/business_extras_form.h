#pragma once

#include "core/backend/json.h"
#include "core/platform/image_picker.h"
#include "core/ui/screen_state.h"
#include "features/businesses/models/business_extras.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::businesses {

// The part of the business forms that is written beside the page's row: the business type, the
// logo photo, the opening and closing times and the open days. The create form and the edit sheet
// each own one and attach it to their context.
class BusinessExtrasForm : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a business form.")
    Q_PROPERTY(QStringList types READ types CONSTANT)
    Q_PROPERTY(QString businessType READ businessType WRITE setBusinessType NOTIFY businessTypeChanged)
    // The chosen type's category; empty while no type (or one the table lacks) is chosen.
    Q_PROPERTY(QString category READ category NOTIFY businessTypeChanged)
    Q_PROPERTY(bool photoPicked READ photoPicked NOTIFY photoChanged)
    Q_PROPERTY(QString openTime READ openTime WRITE setOpenTime NOTIFY hoursChanged)
    Q_PROPERTY(QString closeTime READ closeTime WRITE setCloseTime NOTIFY hoursChanged)
    Q_PROPERTY(QStringList dayKeys READ dayKeys CONSTANT)
    Q_PROPERTY(QStringList openDays READ openDays NOTIFY hoursChanged)
    // Day key -> open.
    Q_PROPERTY(QVariantMap dayOpen READ dayOpen NOTIFY hoursChanged)
    // The chosen type's place in `types`; -1 while none (or one the list lacks) is chosen.
    Q_PROPERTY(int typeIndex READ typeIndex NOTIFY businessTypeChanged)
public:
    explicit BusinessExtrasForm(QObject *parent = nullptr);

    // Back to a type and hours as given, without a photo; these hours count as unchanged.
    void load(const QString &businessType, const WeekHours &hours);

    QStringList types() const { return sortedBusinessTypes(); }
    QString businessType() const { return m_type; }
    void setBusinessType(const QString &type);
    QString category() const { return categoryForType(m_type).value_or(QString()); }
    bool photoPicked() const { return m_photo.has_value(); }
    const std::optional<platform::PickedFile> &photo() const { return m_photo; }
    QString openTime() const { return timeText(m_hours.open); }
    // "HH:mm" (or "H:M"); anything else is ignored.
    void setOpenTime(const QString &time);
    QString closeTime() const { return timeText(m_hours.close); }
    void setCloseTime(const QString &time);
    QStringList dayKeys() const { return weekDayKeys(); }
    QStringList openDays() const { return m_hours.openDays; }
    QVariantMap dayOpen() const;
    int typeIndex() const { return int(sortedBusinessTypes().indexOf(m_type)); }
    const WeekHours &hours() const { return m_hours; }
    // Whether the days or times differ from what load() gave.
    bool hoursEdited() const { return !(m_hours == m_loadedHours); }

    Q_INVOKABLE void toggleDay(const QString &day);
    // Asks the file panel for one picture; a picked one replaces the earlier, a cancel keeps it.
    Q_INVOKABLE void pickPhoto();
    // Opens the time picker over `page` at the opening (or closing) time; a picked time replaces it.
    Q_INVOKABLE void pickTime(QQuickItem *page, bool opening);

Q_SIGNALS:
    void businessTypeChanged();
    void photoChanged();
    void hoursChanged();

private:
    QCoro::Task<void> runPickPhoto();
    QCoro::Task<void> runPickTime(QQuickItem *page, bool opening);

    QString m_type;
    WeekHours m_hours = WeekHours::defaults();
    WeekHours m_loadedHours = WeekHours::defaults();
    std::optional<platform::PickedFile> m_photo;
};

} // namespace kavri::businesses
