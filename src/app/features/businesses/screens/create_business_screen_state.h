#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "features/businesses/widgets/business_extras_form.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kavri::businesses {

// The form that creates a business page ("/create/business") or opens a shop ("/create/shop"); the
// two differ only in wording. The texts live here until the user submits; the page's row is created
// through the create form's notifier, then type, hours, delivery areas and photo are written to the
// id the creation returned.
class CreateBusinessScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isShop READ isShop WRITE setIsShop NOTIFY isShopChanged REQUIRED)
    Q_PROPERTY(QString title READ title NOTIFY isShopChanged)
    Q_PROPERTY(QString firstSectionTitle READ firstSectionTitle NOTIFY isShopChanged)
    Q_PROPERTY(QString nameLabel READ nameLabel NOTIFY isShopChanged)
    Q_PROPERTY(QString nameHint READ nameHint NOTIFY isShopChanged)
    Q_PROPERTY(QString descriptionHint READ descriptionHint NOTIFY isShopChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY isShopChanged)
    // The seventeen texts by key: the sixteen of the create state ("name", "description", "phone",
    // "whatsapp", "email", "website", "city", "country", "address", the seven social keys) and
    // "delivery".
    Q_PROPERTY(QVariantMap fields READ fields NOTIFY fieldsChanged)
    // The name as typed holds at least two characters ("Create" takes the accent colour).
    Q_PROPERTY(bool nameReady READ nameReady NOTIFY fieldsChanged)
    Q_PROPERTY(kavri::businesses::BusinessExtrasForm *extras READ extras CONSTANT)
    Q_PROPERTY(QString photoLabel READ photoLabel NOTIFY photoLabelChanged)
    // The seven social links: key, name, hint, color, icon.
    Q_PROPERTY(QVariantList socialFields READ socialFields CONSTANT)
    // A creation, or the writes after it, is running: both buttons are disabled.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit CreateBusinessScreenState(QObject *parent = nullptr);
    ~CreateBusinessScreenState() override;

    bool isShop() const { return m_isShop; }
    void setIsShop(bool shop);
    QString title() const;
    QString firstSectionTitle() const;
    QString nameLabel() const;
    QString nameHint() const;
    QString descriptionHint() const;
    QString submitLabel() const;
    QString successMessage() const;

    QVariantMap fields() const { return m_fields; }
    Q_INVOKABLE void setField(const QString &key, const QString &text);
    QString field(const QString &key) const { return m_fields.value(key).toString(); }
    bool nameReady() const { return field(QStringLiteral("name")).size() >= 2; }
    BusinessExtrasForm *extras() const { return m_extras; }
    QString photoLabel() const;
    static QVariantList socialFields();
    bool busy() const;

    // "Create" and the submit button: checks the form, creates the page, writes its extras.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void isShopChanged();
    void fieldsChanged();
    void photoLabelChanged();
    void busyChanged();

protected:
    void started() override;

private:
    // The form as it is on opening: empty texts, no type, 09:00 to 18:00 Monday to Saturday, no photo.
    void resetForm();
    void setFinishing(bool finishing);
    QCoro::Task<void> runSubmit();

    bool m_isShop = false;
    QVariantMap m_fields;
    BusinessExtrasForm *m_extras;
    bool m_finishing = false;
    state::ProviderSubscription m_createState;
    state::ProviderSubscription m_user;
};

} // namespace kavri::businesses
