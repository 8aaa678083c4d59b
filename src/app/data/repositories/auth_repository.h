#pragma once

#include "core/backend/backend_client.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavri::data {

// The sign-in screens' way to the auth service, and the writer of the user's own profiles row on
// sign-in, sign-up and profile edits. Holds no state: signed in means the client holds a session.
// Failures are the client's own (AuthException, TransportError, BackendError), passed on unwrapped.
class AuthRepository
{
public:
    // The columns updateProfile writes; only those given are sent (an empty text is given).
    struct ProfileUpdate
    {
        std::optional<QString> firstName;
        std::optional<QString> profilePhoto;
        std::optional<QString> coverPhoto;
        std::optional<QString> bio;
        std::optional<QString> country;
        std::optional<QString> city;
        // The shop's contact and social accounts (the shop profile editor).
        std::optional<QString> contactPhone;
        std::optional<QString> whatsapp;
        std::optional<QString> website;
        std::optional<QString> instagram;
        std::optional<QString> facebook;
        std::optional<QString> tiktok;
        std::optional<QString> youtube;
        std::optional<QString> twitter;
    };

    explicit AuthRepository(backend::BackendClient &client) : m_client(&client) {}

    std::optional<backend::AuthUser> currentUser() const { return m_client->currentUser(); }
    std::optional<backend::AuthSession> currentSession() const { return m_client->currentSession(); }
    // Auth state changes; a new listener first receives the most recent event.
    [[nodiscard]] backend::Subscription authStateChanges(backend::EventStream<backend::AuthEvent>::Listener listener) const
    {
        return m_client->onAuthStateChange(std::move(listener));
    }

    // Sends a one-time code by SMS; the service creates a user for a number without an account.
    QCoro::Task<void> signInWithPhone(QString phone) const;
    // Checks an SMS code; the session becomes current. An answer without a session fails
    // (AuthException).
    QCoro::Task<backend::AuthOutcome> verifyPhoneOtp(QString phone, QString code) const;
    // Mails a reset link to the service's default return address.
    QCoro::Task<void> sendPasswordReset(QString email) const;
    // Signs in and refreshes the profile's e-mail (a failed write is ignored).
    QCoro::Task<backend::AuthOutcome> signInWithPassword(QString email, QString password) const;
    // Signs up; a user returned without a session is tried with a plain sign-in (an existing confirmed
    // account with the same password). Ending signed in, the profile gets the e-mail and a first
    // name. Whether the user is signed in is for currentSession() to say, not the answer.
    QCoro::Task<backend::AuthOutcome> signUpWithPassword(QString email, QString password) const;
    // Ends this device's session: signed out locally first, then the service is told; its failure
    // reaches the caller with the device already signed out.
    QCoro::Task<void> signOut() const;
    // Writes the given columns of the signed-in user's profile; signed out, nothing is sent.
    QCoro::Task<void> updateProfile(ProfileUpdate update) const;

private:
    // Upserts the user's profiles row on id, merging into an existing one; failures are ignored.
    QCoro::Task<void> upsertProfile(backend::Json row) const;

    backend::BackendClient *m_client;
};

} // namespace kavri::data
