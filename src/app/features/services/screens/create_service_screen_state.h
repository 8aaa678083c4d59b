#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::services {

class CreateServiceState;

// The red bar's text after a failed publication: the sign-in hint when the failure says nobody is
// signed in, else the failure's text (or "please try again" without one) after "Could not post
// service: ".
QString serviceFailureMessage(const std::optional<QString> &error);

// "Offer a Service", over the kept form (createServiceProvider). The text fields open filled with
// what the form holds, so a publication sends what the user sees.
class CreateServiceScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // Valid and not sending: both publish controls work.
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY formChanged)
    // Valid: "Publish" in the accent colour.
    Q_PROPERTY(bool valid READ valid NOTIFY formChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY formChanged)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY categoriesChanged)
    // {id, name} per category in the catalogue's order; empty while loading or after a failure.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    // The chosen category's id; undefined before one is chosen.
    Q_PROPERTY(QVariant categoryId READ categoryId NOTIFY formChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY formChanged)
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY formChanged)
    Q_PROPERTY(QStringList currencies READ currencies CONSTANT)
    // What the text fields open with: the form's texts when the screen was made.
    Q_PROPERTY(QString keptTitle READ keptTitle NOTIFY fieldsOpened)
    Q_PROPERTY(QString keptDescription READ keptDescription NOTIFY fieldsOpened)
    Q_PROPERTY(QString keptPrice READ keptPrice NOTIFY fieldsOpened)
    Q_PROPERTY(QString keptServiceArea READ keptServiceArea NOTIFY fieldsOpened)
public:
    explicit CreateServiceScreenState(QObject *parent = nullptr);
    ~CreateServiceScreenState() override;

    bool canPublish() const;
    bool valid() const;
    bool submitting() const;
    bool categoriesLoading() const;
    QVariantList categories() const;
    QVariant categoryId() const;
    QString currency() const;
    int currencyIndex() const;
    QStringList currencies() const;
    QString keptTitle() const;
    QString keptDescription() const;
    QString keptPrice() const;
    QString keptServiceArea() const;

    // Each passes the whole text to the form.
    Q_INVOKABLE void setTitle(const QString &text);
    Q_INVOKABLE void setDescription(const QString &text);
    Q_INVOKABLE void setPrice(const QString &text);
    Q_INVOKABLE void setServiceArea(const QString &text);
    Q_INVOKABLE void setCurrency(const QString &currency);
    Q_INVOKABLE void chooseCategory(qint64 id);

    // "Publish" and "Publish Service": a success resets the form, clears the fields, shows the green
    // bar and goes to the profile; a failure shows the red bar and keeps everything. A success whose
    // screen has gone meanwhile still resets the form, so it cannot be sent twice.
    Q_INVOKABLE void submit();
    // The cross: the page is popped, the form kept.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void formChanged();
    void categoriesChanged();
    // The four text fields are to be emptied.
    void fieldsCleared();
    // The kept texts were read (once, when the screen starts).
    void fieldsOpened();

protected:
    void started() override;

private:
    CreateServiceState form() const;
    QCoro::Task<void> runSubmit();

    // Title, description, price and service area as the form held them at the start.
    QStringList m_kept{QString(), QString(), QString(), QString()};
    state::ProviderSubscription m_form;
    state::ProviderSubscription m_categories;
};

} // namespace kavri::services
