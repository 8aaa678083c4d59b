#pragma once

#include "core/state/state.h"
#include "features/services/providers/create_service_provider.h"
#include "shared/posting/posting_screen_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::services {

// The red bar's text after a failed publication: the sign-in hint when the failure says nobody is
// signed in, else the failure's text (or "please try again" without one) after "Could not post
// service: ".
QString serviceFailureMessage(const std::optional<QString> &error);

// "Offer a Service", over the kept form (createServiceProvider). The text fields open filled with
// what the form holds, so a publication sends what the user sees. "Publish" and "Publish Service":
// a success resets the form, clears the fields, shows the green bar and goes to the profile. A
// success whose screen has gone meanwhile still resets the form, so it cannot be sent twice.
class CreateServiceScreenState : public kavri::posting::PostingScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // Valid and not sending: both publish controls work.
    Q_PROPERTY(bool canPublish READ canSend NOTIFY formChanged)
    // What the text fields open with: the form's texts when the screen was made.
    Q_PROPERTY(QString keptTitle READ keptTitle NOTIFY fieldsOpened)
    Q_PROPERTY(QString keptDescription READ keptDescription NOTIFY fieldsOpened)
    Q_PROPERTY(QString keptPrice READ keptPrice NOTIFY fieldsOpened)
    Q_PROPERTY(QString keptServiceArea READ keptServiceArea NOTIFY fieldsOpened)
public:
    explicit CreateServiceScreenState(QObject *parent = nullptr);
    ~CreateServiceScreenState() override;

    bool canPublish() const { return canSend(); }
    QString keptTitle() const { return m_kept.title(); }
    QString keptDescription() const { return m_kept.description(); }
    QString keptPrice() const { return m_kept.price(); }
    QString keptServiceArea() const { return m_kept.serviceArea(); }

    Q_INVOKABLE void setServiceArea(const QString &text);
    Q_INVOKABLE void chooseCategory(qint64 id);
    // The cross: the page is popped, the form kept.
    Q_INVOKABLE void close();

Q_SIGNALS:
    // The four text fields are to be emptied.
    void fieldsCleared();
    // The kept texts were read (once, when the screen starts).
    void fieldsOpened();

protected:
    void opened() override;
    QCoro::Task<bool> send(posting::PostingEditor &form) override;
    void posted(posting::PostingEditor &form) override;

private:
    CreateServiceNotifier &notifier() const;

    // The form as it was when the screen started.
    CreateServiceState m_kept;
    state::ProviderSubscription m_form;
};

} // namespace kavri::services
