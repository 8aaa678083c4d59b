/*
 * Signs users in, up and out through the backend client and keeps their row in `profiles` in step.
 * Password sign-in and sign-up first wait for the auth answer and then write the profile row from
 * the user it carries. That write is best effort, so its failure does not undo the sign-in,
 * whereas errors from updateProfile reach the caller. The class's methods are coroutines that take
 * their arguments by value, so the values stay alive in the coroutine frame across each wait.
 */
#include "data/repositories/auth_repository.h"

#include "core/logging.h"
#include "data/repositories/repository_support.h"

namespace kavri::data {

using backend::AuthOutcome;
using backend::Json;

namespace {
const QString kProfiles = QStringLiteral("profiles");
const QString kId = QStringLiteral("id");
// updateProfile finds the row by this column, while the upsert is given `id`. signInRow writes the
// same user id to both, so they meet on one row.
const QString kUserId = QStringLiteral("user_id");

Json signUpMetadata(const QString &email)
{
    return Json{{"email", email}};
}

Json signInRow(const QString &userId, const QString &email)
{
    return Json{{"id", userId}, {"user_id", userId}, {"email", email}};
}

// Only sign-up sends first_name; a later sign-in leaves it out and so sends nothing that could
// replace an edited name.
Json signUpRow(const QString &userId, const QString &email)
{
    Json row = signInRow(userId, email);
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // The text before the first "@": "abc@x" gives "abc", and a text without "@" is used whole.
    row["first_name"] = at < 0 ? email : email.left(at);
    return row;
}

Json profileChanges(const AuthRepository::ProfileUpdate &update)
{
    Json changes = Json::object();
    // Pointers into `update`, so no text is copied for the table. A new ProfileUpdate field is not
    // sent until it has a line here.
    const std::pair<const char *, const std::optional<QString> *> columns[] = {
        {"first_name", &update.firstName}, {"profile_photo", &update.profilePhoto},
        {"cover_photo", &update.coverPhoto}, {"bio", &update.bio},
        {"country", &update.country},       {"city", &update.city},
        {"contact_phone", &update.contactPhone}, {"whatsapp", &update.whatsapp},
        {"website", &update.website},       {"instagram", &update.instagram},
        {"facebook", &update.facebook},     {"tiktok", &update.tiktok},
        {"youtube", &update.youtube},       {"twitter", &update.twitter},
    };
    for (const auto &[column, value] : columns) {
        // Tests the optional, not its text: an unset field is left out, but an empty text is sent.
        if (*value)
            changes[column] = **value;
    }
    return changes;
}

backend::AuthException noSession()
{
    return backend::AuthException(QStringLiteral("The auth service answered without a session"));
}
} // namespace

QCoro::Task<void> AuthRepository::signInWithPhone(QString phone) const
{
    co_await m_client->auth().signInWithOtp(phone);
}

QCoro::Task<AuthOutcome> AuthRepository::verifyPhoneOtp(QString phone, QString code) const
{
    AuthOutcome outcome = co_await m_client->auth().verifyOtp(phone, code);
    // A caller that gets an outcome from here can rely on its session, unlike with the password
    // methods, which may return one without.
    if (!outcome.session)
        throw noSession();
    co_return outcome;
}

QCoro::Task<void> AuthRepository::sendPasswordReset(QString email) const
{
    co_await m_client->auth().resetPasswordForEmail(email);
}

QCoro::Task<void> AuthRepository::upsertProfile(Json row) const
{
    backend::QueryBuilder upsert = m_client->from(kProfiles);
    upsert.upsert(std::move(row), kId);
    try {
        co_await upsert.execute();
    } catch (...) {
        // Missing row rights or the network: the sign-in stands without it.
        qCDebug(lcData) << "swallowed:" << currentFailureText();
    }
}

QCoro::Task<AuthOutcome> AuthRepository::signInWithPassword(QString email, QString password) const
{
    AuthOutcome outcome = co_await m_client->auth().signInWithPassword(email, password);
    if (outcome.user) {
        // The address as typed, not the one the service reports.
        const Json row = signInRow(outcome.user->id(), email);
        co_await upsertProfile(row);
    }
    co_return outcome;
}

QCoro::Task<AuthOutcome> AuthRepository::signUpWithPassword(QString email, QString password) const
{
    const Json metadata = signUpMetadata(email);
    AuthOutcome outcome = co_await m_client->auth().signUp(email, password, metadata);
    if (outcome.user && !outcome.session) {
        // The address may belong to a confirmed account with this password.
        try {
            // Kept in its own variable so that a throw or an answer without a session leaves the
            // sign-up outcome untouched.
            AuthOutcome signedIn = co_await m_client->auth().signInWithPassword(email, password);
            if (signedIn.session)
                outcome = std::move(signedIn);
        } catch (...) {
            // Unconfirmed address or a wrong password: the sign-up answer stands.
            qCDebug(lcData) << "swallowed:" << currentFailureText();
        }
    }
    // Asks the client for the session instead of the outcome; with no session, as when the address
    // still awaits confirmation, no row is written.
    if (m_client->currentSession() && outcome.user) {
        const Json row = signUpRow(outcome.user->id(), email);
        co_await upsertProfile(row);
    }
    co_return outcome;
}

QCoro::Task<void> AuthRepository::signOut() const
{
    co_await m_client->auth().signOut();
}

// Without a signed-in user this returns quietly and sends nothing.
QCoro::Task<void> AuthRepository::updateProfile(ProfileUpdate update) const
{
    const std::optional<QString> userId = currentUserId(*m_client);
    if (!userId)
        co_return;
    backend::QueryBuilder query = m_client->from(kProfiles);
    query.update(profileChanges(update)).eq(kUserId, *userId);
    co_await query.execute();
}

} // namespace kavri::data
