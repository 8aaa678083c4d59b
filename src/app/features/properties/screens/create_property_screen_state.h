#pragma once

#include "core/state/state.h"
#include "features/properties/providers/property_providers.h"
#include "shared/posting/posting_screen_state.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::properties {

// The red bar's text after a failed publish: the sign-in hint when nobody is signed in, else the
// failure's text after "Could not post property: ".
QString publishFailureMessage(const std::optional<QString> &error);

// "—" for no count, else the count.
QString countText(std::optional<int> count);

// The form that lists a property ("/create/property") over the kept listing form
// (createPropertyProvider): its fields open on the kept texts, so what shows is what a publish sends.
// Either Publish button: a success resets the form, empties the fields, says so and goes home.
class CreatePropertyScreenState : public kavri::posting::PostingScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // Valid and not publishing: both Publish buttons work.
    Q_PROPERTY(bool canPublish READ canSend NOTIFY formChanged)
    Q_PROPERTY(QString propertyType READ propertyType NOTIFY formChanged)
    // The six types: {value, label, icon}.
    Q_PROPERTY(QVariantList typeOptions READ typeOptions CONSTANT)
    Q_PROPERTY(QString city READ city NOTIFY formChanged)
    Q_PROPERTY(QString country READ country NOTIFY formChanged)
    Q_PROPERTY(QString address READ address NOTIFY formChanged)
    Q_PROPERTY(QString bedroomsText READ bedroomsText NOTIFY formChanged)
    Q_PROPERTY(QString bathroomsText READ bathroomsText NOTIFY formChanged)
    // The chips that are not chosen, which the theme has no role for.
    Q_PROPERTY(QColor chipFillDark READ chipFillDark CONSTANT)
    Q_PROPERTY(QColor chipBorderDark READ chipBorderDark CONSTANT)
    Q_PROPERTY(QColor chipFillLight READ chipFillLight CONSTANT)
    Q_PROPERTY(QColor chipBorderLight READ chipBorderLight CONSTANT)
public:
    explicit CreatePropertyScreenState(QObject *parent = nullptr);
    ~CreatePropertyScreenState() override;

    bool canPublish() const { return canSend(); }
    QString propertyType() const { return form().propertyType.value_or(QString()); }
    static QVariantList typeOptions();
    QString city() const { return form().city; }
    QString country() const { return form().country; }
    QString address() const { return form().address; }
    QString bedroomsText() const { return countText(form().bedrooms); }
    QString bathroomsText() const { return countText(form().bathrooms); }
    static QColor chipFillDark() { return QColor::fromRgb(0xFF1F2937); }
    static QColor chipBorderDark() { return QColor::fromRgb(0xFF4B5563); }
    static QColor chipFillLight() { return QColor::fromRgb(0xFFF3F4F6); }
    static QColor chipBorderLight() { return QColor::fromRgb(0xFFE5E7EB); }

    Q_INVOKABLE void setType(const QString &value);
    Q_INVOKABLE void setCity(const QString &text);
    Q_INVOKABLE void setCountry(const QString &text);
    Q_INVOKABLE void setAddress(const QString &text);
    Q_INVOKABLE void bedroomsUp() { stepBedrooms(&CreatePropertyState::countUp); }
    Q_INVOKABLE void bedroomsDown() { stepBedrooms(&CreatePropertyState::countDown); }
    Q_INVOKABLE void bathroomsUp() { stepBathrooms(&CreatePropertyState::countUp); }
    Q_INVOKABLE void bathroomsDown() { stepBathrooms(&CreatePropertyState::countDown); }
    Q_INVOKABLE void close();

Q_SIGNALS:
    // The six text fields are to show the form's texts again (on opening, after a publish, and
    // when another user signs in).
    void fieldsLoaded();

protected:
    void opened() override;
    void posted(posting::PostingEditor &form) override;

private:
    using Step = std::optional<int> (*)(std::optional<int>);

    CreatePropertyState form() const;
    CreatePropertyNotifier &notifier() const;
    void stepBedrooms(Step step);
    void stepBathrooms(Step step);

    state::ProviderSubscription m_form;
    state::ProviderSubscription m_user;
};

} // namespace kavri::properties
