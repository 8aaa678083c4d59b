#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::properties {

struct CreatePropertyState;

// The red bar's text after a failed publish: the sign-in hint when nobody is signed in, else the
// failure's text after "Could not post property: ".
QString publishFailureMessage(const std::optional<QString> &error);

// "—" for no count, else the count.
QString countText(std::optional<int> count);

// The form that lists a property ("/create/property") over the kept listing form
// (createPropertyProvider): its fields open on the kept texts, so what shows is what a publish sends.
class CreatePropertyScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString propertyType READ propertyType NOTIFY formChanged)
    Q_PROPERTY(QString title READ title NOTIFY formChanged)
    Q_PROPERTY(QString description READ description NOTIFY formChanged)
    Q_PROPERTY(QString price READ price NOTIFY formChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY formChanged)
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY formChanged)
    Q_PROPERTY(QString city READ city NOTIFY formChanged)
    Q_PROPERTY(QString country READ country NOTIFY formChanged)
    Q_PROPERTY(QString address READ address NOTIFY formChanged)
    Q_PROPERTY(QString bedroomsText READ bedroomsText NOTIFY formChanged)
    Q_PROPERTY(QString bathroomsText READ bathroomsText NOTIFY formChanged)
    // The form is valid: "Publish" in the accent colour.
    Q_PROPERTY(bool valid READ valid NOTIFY formChanged)
    // Valid and not publishing: both Publish buttons work.
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)
    // The six types: {value, label, icon}.
    Q_PROPERTY(QVariantList typeOptions READ typeOptions CONSTANT)
    Q_PROPERTY(QStringList currencies READ currencies CONSTANT)
    // The chips that are not chosen, which the theme has no role for.
    Q_PROPERTY(QColor chipFillDark READ chipFillDark CONSTANT)
    Q_PROPERTY(QColor chipBorderDark READ chipBorderDark CONSTANT)
    Q_PROPERTY(QColor chipFillLight READ chipFillLight CONSTANT)
    Q_PROPERTY(QColor chipBorderLight READ chipBorderLight CONSTANT)
public:
    explicit CreatePropertyScreenState(QObject *parent = nullptr);
    ~CreatePropertyScreenState() override;

    QString propertyType() const;
    QString title() const;
    QString description() const;
    QString price() const;
    QString currency() const;
    int currencyIndex() const;
    QString city() const;
    QString country() const;
    QString address() const;
    QString bedroomsText() const;
    QString bathroomsText() const;
    bool valid() const;
    bool canPublish() const;
    bool submitting() const;
    static QVariantList typeOptions();
    static QStringList currencies();
    static QColor chipFillDark() { return QColor::fromRgb(0xFF1F2937); }
    static QColor chipBorderDark() { return QColor::fromRgb(0xFF4B5563); }
    static QColor chipFillLight() { return QColor::fromRgb(0xFFF3F4F6); }
    static QColor chipBorderLight() { return QColor::fromRgb(0xFFE5E7EB); }

    Q_INVOKABLE void setType(const QString &value);
    Q_INVOKABLE void setTitle(const QString &text);
    Q_INVOKABLE void setDescription(const QString &text);
    Q_INVOKABLE void setPrice(const QString &text);
    Q_INVOKABLE void setCurrency(const QString &code);
    Q_INVOKABLE void setCity(const QString &text);
    Q_INVOKABLE void setCountry(const QString &text);
    Q_INVOKABLE void setAddress(const QString &text);
    Q_INVOKABLE void bedroomsUp();
    Q_INVOKABLE void bedroomsDown();
    Q_INVOKABLE void bathroomsUp();
    Q_INVOKABLE void bathroomsDown();
    // Either Publish button: a success resets the form, empties the fields, says so and goes home;
    // a failure says why in red and keeps everything.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void formChanged();
    // The six text fields are to show the form's texts again (on opening, after a publish, and
    // when another user signs in).
    void fieldsLoaded();

protected:
    void started() override;

private:
    CreatePropertyState form() const;
    QCoro::Task<void> runSubmit();

    state::ProviderSubscription m_form;
    state::ProviderSubscription m_user;
};

} // namespace kavri::properties
