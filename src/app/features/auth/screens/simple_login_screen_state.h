#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kavri::auth {

// The sign-in page: e-mail sign-in and sign-up (two modes of one form), Google sign-in in the
// browser, the password-reset mail and entry as a guest. Opening the page clears the guest flag.
//
// Every outcome is told in a message bar; the page leads to "/home". Work that outlives the page
// (a call, a pause) does nothing more once the page is gone.
class SimpleLoginScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool signUp READ signUp NOTIFY signUpChanged)
    Q_PROPERTY(bool showPassword READ showPassword NOTIFY showPasswordChanged)
    Q_PROPERTY(bool agreedToTerms READ agreedToTerms WRITE setAgreedToTerms NOTIFY agreedToTermsChanged)
    // A sign-in action is running (the main button is disabled and shows a spinner).
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString title READ title NOTIFY signUpChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY signUpChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY signUpChanged)
    Q_PROPERTY(QString switchPrompt READ switchPrompt NOTIFY signUpChanged)
    Q_PROPERTY(QString switchAction READ switchAction NOTIFY signUpChanged)
    // What the password-reset dialog starts with.
    Q_PROPERTY(QString resetEmail READ resetEmail NOTIFY emailChanged)
public:
    explicit SimpleLoginScreenState(QObject *parent = nullptr);
    // Without a view (tests): starts at once over this context.
    explicit SimpleLoginScreenState(ui::AppContext &context, QObject *parent = nullptr);
    ~SimpleLoginScreenState() override;

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool signUp() const { return m_signUp; }
    bool showPassword() const { return m_showPassword; }
    bool agreedToTerms() const { return m_agreedToTerms; }
    void setAgreedToTerms(bool agreed);
    bool busy() const;

    QString title() const;
    QString subtitle() const;
    QString submitLabel() const;
    QString switchPrompt() const;
    QString switchAction() const;
    QString resetEmail() const { return m_email.trimmed(); }

    Q_INVOKABLE void togglePasswordVisibility();
    // Sign-in <-> sign-up; both fields are emptied, the tick and the password visibility stay.
    Q_INVOKABLE void toggleMode();
    // The main button.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void signInWithGoogle();
    // Asks for the address in the reset dialog over `page`, then sends the link to it.
    Q_INVOKABLE void askPasswordReset(QQuickItem *page);
    // The reset dialog's result; an address without "@" is ignored.
    Q_INVOKABLE void sendPasswordReset(const QString &email);
    Q_INVOKABLE void skip();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacyPolicy();

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();
    void signUpChanged();
    void showPasswordChanged();
    void agreedToTermsChanged();
    void busyChanged();

protected:
    void started() override;

private:
    void setSignUp(bool signUp);
    void showFailure(const QString &text);
    void showSuccess(const QString &text);

    QCoro::Task<void> runSubmit(QString email, QString password, bool signUp);
    QCoro::Task<void> runGoogleSignIn();
    QCoro::Task<void> runPasswordReset(QString email);
    QCoro::Task<void> runAskPasswordReset(QQuickItem *page);

    state::ProviderSubscription m_auth;
    QString m_email;
    QString m_password;
    bool m_signUp = false;
    bool m_showPassword = false;
    bool m_agreedToTerms = false;
};

} // namespace kavri::auth
