/*
 * Serves the local sign-in endpoints under /auth/v1 on top of the database's auth tables: sign-up,
 * password, SMS code, refresh, mail link and account picker. handle() chooses the endpoint method
 * and turns a thrown AuthFailure into its reply. An endpoint checks its input, then does its
 * database work in a transaction whose body only sets flags and returns false to give up; the
 * flags become error replies after the transaction, ahead of the general database error. The
 * sign-ins all end in newSession(), directly or after a code exchange. Tokens and codes are stored
 * as hashes, and their plain form leaves only in a reply, a redirect or the log.
 */
#include "auth.h"

#include "http_util.h"
#include "jwt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace kavri::devbackend {

namespace {

constexpr int kSmsCodeLifetimeSecs = 600;
constexpr int kMailLinkLifetimeSecs = 3600;
// Used for two spans: how long an authorize page can still be picked from, and how long the code
// issued at the end of a flow can be exchanged. The second starts anew when the code is issued.
constexpr int kFlowLifetimeSecs = 600;
constexpr int kMinPasswordLength = 6;

// Thrown while a request is handled (never inside a transaction body).
struct AuthFailure {
    HttpReply reply;
};

// The count has to be a multiple of 4, because the buffer starts uninitialised and is filled in
// whole 32-bit words: 24 bytes are 6 words and give 32 base64 characters, 12 bytes are 3 words and
// give 16. With 10, the last two bytes would stay unset.
QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return base64Url(raw);
}

// Gives 64 lower-case hex digits. Writers and lookups both go through it, so a token is found by
// plain equality of hashes; changing the form would orphan every stored row.
QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Double quotes are escaped as well, which the account links need because they place the result
// inside an href attribute.
QString htmlEscape(const QString &s)
{
    return s.toHtmlEscaped();
}

class AuthService
{
public:
    explicit AuthService(ServerContext &context) : m_context(context) {}

    HttpReply handle(const HttpRequest &request);

private:
    // The service's error body: the 2024-01-01 shape when the client asks for it, else the legacy one.
    HttpReply error(int status, const QString &code, const QString &message) const;
    // Throwing lets the checks stand as single statements with no return after them, and lets
    // helpers such as bodyObject() and requireUser() end the whole request. handle() catches it.
    [[noreturn]] void fail(int status, const QString &code, const QString &message) const
    {
        throw AuthFailure{error(status, code, message)};
    }
    // The SQL state and message go to the log only; the client gets a general 500.
    [[noreturn]] void failDb(const DbError &e) const
    {
        logLine(QStringLiteral("auth: database error %1: %2").arg(QString::fromLatin1(e.sqlState), e.message));
        fail(500, QStringLiteral("unexpected_failure"), QStringLiteral("Database error"));
    }

    QJsonObject bodyObject() const;
    QString issuer() const;
    // The token that replaces a refresh token, derived from it with the server's secret: only
    // hashes are stored, yet the active token can be handed again to the holder of its parent.
    QByteArray successorToken(const QByteArray &token) const;
    QString serverBase() const;

    // Creates a session for the user and returns the session JSON (access + refresh token).
    QJsonObject newSession(DbTransaction &tx, const QString &userId, const QString &method, bool *ok);
    // When something fails, *ok is false and the returned object is empty. Callers hand *ok on as
    // the result of their transaction body, so a half-made session is given up together with the
    // rest of the work.
    QJsonObject sessionJson(DbTransaction &tx, const QString &userId, const QString &sessionId,
                            const QByteArray &refreshToken, bool *ok);
    QJsonObject userJson(DbTransaction &tx, const QString &userId, bool *ok);
    // The caller's user and session from the bearer access token.
    struct Caller {
        QString userId;
        QString sessionId;
        QJsonObject claims;
    };
    Caller requireUser();

    bool redirectAllowed(const QString &url) const;
    QString safeRedirect(const QString &requested) const;
    void checkChallenge(const QString &challenge, const QString &method) const;

    HttpReply signup();
    HttpReply token();
    HttpReply passwordGrant(const QJsonObject &body);
    HttpReply refreshGrant(const QJsonObject &body);
    HttpReply pkceGrant(const QJsonObject &body);
    HttpReply otp();
    HttpReply verifyPost();
    HttpReply verifyGet();
    HttpReply recover();
    HttpReply logout();
    HttpReply getUser();
    HttpReply putUser();
    HttpReply authorize();
    HttpReply authorizePick();
    HttpReply settings() const;

    ServerContext &m_context;
    // Set by handle() before any endpoint runs and read by nearly all of them. It points at the
    // caller's request, so the service must not be used after that call.
    const HttpRequest *m_request = nullptr;
};

// For a 400 with validation_failed the newer shape is {"code":"validation_failed","message":...}
// and the legacy one {"code":400,"error_code":"validation_failed","msg":...}, so "code" changes
// its type between them. Any non-empty version header selects the newer shape. The weak_password
// details are added to both.
HttpReply AuthService::error(int status, const QString &code, const QString &message) const
{
    QJsonObject o;
    if (m_request && !m_request->header("x-supabase-api-version").isEmpty()) {
        o.insert(u"code", code);
        o.insert(u"message", message);
    } else {
        o.insert(u"code", status);
        o.insert(u"error_code", code);
        o.insert(u"msg", message);
    }
    if (code == u"weak_password")
        o.insert(u"weak_password", QJsonObject{{u"reasons"_qs, QJsonArray{u"length"_qs}}});
    return HttpReply::json(status, o);
}

// An empty body counts as an empty object, so missing fields are reported by each endpoint's own
// checks. Text that parses but is not an object, such as [1], is refused like broken JSON.
QJsonObject AuthService::bodyObject() const
{
    const auto text = m_request->body.trimmed();
    if (text.isEmpty())
        return {};
    QJsonParseError parseError;
    const auto doc = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        fail(400, QStringLiteral("bad_json"), QStringLiteral("Could not parse request body as JSON: %1").arg(parseError.errorString()));
    return doc.object();
}

// Both the issuer claim and the links written to the log or the account page are built on this
// address, so they follow the configured port.
QString AuthService::serverBase() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_context.config.port);
}

// The same token gives the same successor each time, which refreshGrant() relies on to repeat a
// lost answer. The prefix keeps this use of the secret apart from its use for signing access
// tokens. The first 24 of the 32 hash bytes are kept, so the result is as long as randomToken(24).
// After a change to prefix, length or secret, the successors already stored no longer match.
QByteArray AuthService::successorToken(const QByteArray &token) const
{
    const QByteArray mac = QMessageAuthenticationCode::hash("refresh-token:" + token, m_context.config.jwtSecret,
                                                            QCryptographicHash::Sha256);
    return base64Url(mac.left(24));
}

QString AuthService::issuer() const
{
    return serverBase() + QStringLiteral("/auth/v1");
}

// *ok is false when the query fails and also when the database returns no user object, so callers
// cannot tell the two apart from it.
QJsonObject AuthService::userJson(DbTransaction &tx, const QString &userId, bool *ok)
{
    DbRows rows;
    *ok = tx.exec("select auth.user_json($1::uuid)::text", {userId.toUtf8()}, &rows) && rows.size() == 1
          && rows.value(0, 0).has_value();
    return *ok ? QJsonDocument::fromJson(rows.text(0, 0)).object() : QJsonObject();
}

// Builds the reply for new and refreshed sessions alike. User and session are read inside the
// caller's transaction, so the claims include what it has just written, such as a confirmation or
// a new provider. The refresh token is only passed through; its hash must already be stored by the
// caller.
QJsonObject AuthService::sessionJson(DbTransaction &tx, const QString &userId, const QString &sessionId,
                                     const QByteArray &refreshToken, bool *ok)
{
    const QJsonObject user = userJson(tx, userId, ok);
    if (!*ok)
        return {};
    DbRows rows;
    if (!(*ok = tx.exec("select aal, amr::text from auth.sessions where id = $1::uuid", {sessionId.toUtf8()}, &rows)
                && rows.size() == 1))
        return {};
    // One reading of the clock serves all the times, so the claims and the reply agree: at 1000
    // with a lifetime of 3600, iat is 1000 and both exp and expires_at are 4600.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int lifetime = m_context.config.jwtExpirySeconds;
    QJsonObject claims{{u"iss"_qs, issuer()},
                       {u"sub"_qs, userId},
                       {u"aud"_qs, u"authenticated"_qs},
                       {u"exp"_qs, now + lifetime},
                       {u"iat"_qs, now},
                       {u"email"_qs, user.value(u"email")},
                       {u"phone"_qs, user.value(u"phone")},
                       {u"app_metadata"_qs, user.value(u"app_metadata")},
                       {u"user_metadata"_qs, user.value(u"user_metadata")},
                       {u"role"_qs, u"authenticated"_qs},
                       {u"aal"_qs, QString::fromUtf8(rows.text(0, 0))},
                       {u"amr"_qs, QJsonDocument::fromJson(rows.text(0, 1)).array()},
                       {u"session_id"_qs, sessionId},
                       {u"is_anonymous"_qs, user.value(u"is_anonymous").toBool()}};
    return QJsonObject{{u"access_token"_qs, QString::fromLatin1(signJwt(claims, m_context.config.jwtSecret))},
                       {u"token_type"_qs, u"bearer"_qs},
                       {u"expires_in"_qs, lifetime},
                       {u"expires_at"_qs, now + lifetime},
                       {u"refresh_token"_qs, QString::fromLatin1(refreshToken)},
                       {u"user"_qs, user}};
}

// Adds the session row, the time of sign-in and the first refresh token in the caller's
// transaction, next to the change that earned the session, such as using up a code. The method
// name is recorded in amr, from where sessionJson() copies it into later access tokens too.
QJsonObject AuthService::newSession(DbTransaction &tx, const QString &userId, const QString &method, bool *ok)
{
    DbRows rows;
    const QJsonArray amr{QJsonObject{{u"method"_qs, method}, {u"timestamp"_qs, QDateTime::currentSecsSinceEpoch()}}};
    *ok = tx.exec("insert into auth.sessions (user_id, amr) values ($1::uuid, $2::jsonb) returning id::text",
                  {userId.toUtf8(), QJsonDocument(amr).toJson(QJsonDocument::Compact)}, &rows)
          && tx.exec("update auth.users set last_sign_in_at = now() where id = $1::uuid", {userId.toUtf8()});
    if (!*ok)
        return {};
    const QString sessionId = QString::fromUtf8(rows.text(0, 0));
    // The first token of a chain is random and has no parent row. Its successors are derived from
    // it by refreshGrant(), so only this one needs fresh randomness.
    const QByteArray refresh = randomToken(24);
    if (!(*ok = tx.exec("insert into auth.refresh_tokens (token_hash, session_id, user_id) values ($1, $2::uuid, $3::uuid)",
                        {sha256Hex(refresh), sessionId.toUtf8(), userId.toUtf8()})))
        return {};
    return sessionJson(tx, userId, sessionId, refresh, ok);
}

// A valid signature is not enough: the session named in the token must still have its row. That is
// how logout() and the ending of a reused refresh chain also stop access tokens that have not yet
// expired.
AuthService::Caller AuthService::requireUser()
{
    const auto token = bearerToken(*m_request);
    if (token.isEmpty())
        fail(401, QStringLiteral("no_authorization"), QStringLiteral("This endpoint requires a Bearer token"));
    const auto check = verifyJwt(token, m_context.config.jwtSecret);
    if (!check.ok) {
        fail(403, QStringLiteral("bad_jwt"),
             QStringLiteral("invalid JWT: unable to parse or verify signature, %1").arg(check.error));
    }
    Caller c;
    c.claims = check.claims;
    c.userId = check.claims.value(u"sub").toString();
    c.sessionId = check.claims.value(u"session_id").toString();
    // A missing claim reads as an empty string. This test of length and characters turns it into a
    // 403 here, before the value reaches the ::uuid casts below.
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F-]{36}$"));
    if (!uuid.match(c.userId).hasMatch())
        fail(403, QStringLiteral("bad_jwt"), QStringLiteral("invalid claim: missing sub claim"));
    if (!uuid.match(c.sessionId).hasMatch())
        fail(403, QStringLiteral("session_not_found"), QStringLiteral("Session from session_id claim in JWT does not exist"));
    bool userExists = false, sessionExists = false;
    DbError e;
    if (!m_context.db->ownerTransaction(
            [&](DbTransaction &tx) {
                DbRows rows;
                // The query always yields one row with two booleans, so the row count needs no
                // check. The session has to belong to the same user, not merely exist.
                if (!tx.exec("select exists(select 1 from auth.users where id = $1::uuid), "
                             "exists(select 1 from auth.sessions where id = $2::uuid and user_id = $1::uuid)",
                             {c.userId.toUtf8(), c.sessionId.toUtf8()}, &rows))
                    return false;
                userExists = rows.text(0, 0) == "t";
                sessionExists = rows.text(0, 1) == "t";
                return true;
            },
            &e))
        failDb(e);
    // Asked before the session, because a session of a missing user also counts as absent; the
    // other order would hide the more exact error.
    if (!userExists)
        fail(403, QStringLiteral("user_not_found"), QStringLiteral("User from sub claim in JWT does not exist"));
    if (!sessionExists)
        fail(403, QStringLiteral("session_not_found"), QStringLiteral("Session from session_id claim in JWT does not exist"));
    return c;
}

// Loopback web addresses and the configured app links are the only places a code may be sent to.
bool AuthService::redirectAllowed(const QString &url) const
{
    if (url.isEmpty())
        return false;
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid())
        return false;
    // Scheme, host and path must equal the entry, while a query makes no difference, so a
    // configured app link still matches with ?x=1 after it. This loop comes before the scheme test
    // because app links may use schemes of their own.
    for (const auto &allowed : m_context.config.redirectAllowList) {
        const QUrl a(allowed);
        if (u.scheme() == a.scheme() && u.host() == a.host() && u.path() == a.path() && u.userInfo().isEmpty())
            return true;
    }
    if (u.scheme() != u"http" && u.scheme() != u"https")
        return false;
    // The host is compared as a whole, so localhost.example is refused. Port and path are free,
    // which suits a client that listens on whatever port it was given.
    const QString host = u.host();
    return u.userInfo().isEmpty() && (host == u"127.0.0.1" || host == u"localhost" || host == u"::1");
}

// A refused or empty address is no error: the flow goes on and ends at the configured site
// address, so a client that lands there should check its redirect_to.
QString AuthService::safeRedirect(const QString &requested) const
{
    return redirectAllowed(requested) ? requested : m_context.config.siteUrl;
}

// 43 is the length of a SHA-256 hash in unpadded base64url, the shortest challenge allowed. The
// method is accepted in either case, but pkceGrant() compares the stored value with "s256", so
// callers must store it in lower case.
void AuthService::checkChallenge(const QString &challenge, const QString &method) const
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    if (!re.match(challenge).hasMatch())
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("code challenge has to be between 43 and 128 characters"));
    const auto m = method.toLower();
    if (m != u"s256" && m != u"plain")
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("code challenge method not supported"));
}

static QString appendToUrl(const QString &url, QChar separator, const QString &params)
{
    if (separator == u'?')
        return url + (url.contains(u'?') ? u'&' : u'?') + params;
    return url + (url.contains(u'#') ? u'&' : u'#') + params;
}

static HttpReply redirect(const QString &location, int status = 302)
{
    HttpReply r = HttpReply::empty(status);
    r.withHeader("Location", QUrl(location).toEncoded());
    return r;
}

// Keeps digits only, so "+256 (700) 123-456" becomes "256700123456" and one number is stored and
// searched in one form. Any other character empties the whole result, which callers treat as no
// number given. The plus sign is not kept; logSmsCode() adds it again.
static QString normalisePhone(const QString &phone)
{
    QString digits;
    for (const QChar c : phone) {
        if (c.isDigit())
            digits += c;
        else if (c != u'+' && c != u' ' && c != u'-' && c != u'(' && c != u')')
            return {};
    }
    return digits;
}

// A new six-digit code for the phone (earlier unused ones stop working). Only its hash is kept.
static bool issueSmsCode(DbTransaction &tx, const QByteArray &userId, const QString &phone, QString *code)
{
    *code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QChar(u'0'));
    // Old codes are retired before the insert; the other way round the new code would be marked
    // used as well. The hash covers number and code together, as in "256700123456:004217", so
    // equal codes for two phones differ in the table, and verifyPost() has to build the same
    // string. A drawn 4217 is padded to 004217.
    return tx.exec("update auth.one_time_codes set used_at = now() where kind = 'sms' and target = $1 and used_at is null",
                   {phone.toUtf8()})
           && tx.exec("insert into auth.one_time_codes (user_id, kind, target, code_hash, expires_at) "
                      "values ($1::uuid, 'sms', $2, $3, now() + make_interval(secs => $4::int))",
                      {userId, phone.toUtf8(), sha256Hex(phone.toUtf8() + ':' + code->toUtf8()),
                       QByteArray::number(kSmsCodeLifetimeSecs)});
}

static void logSmsCode(const QString &phone, const QString &code)
{
    // There is no SMS gateway here: the code goes to the log, where a developer can read it.
    logLine(QStringLiteral("auth: SMS code for +%1: %2").arg(phone, code));
}

// Has three endings. An e-mail address without mail confirmation gets a session at once. A phone
// number alone gets the user object and a logged SMS code. An address with confirmation gets the
// user object and a logged link. When both address and phone are sent, both are stored and the
// address decides the path.
HttpReply AuthService::signup()
{
    const auto body = bodyObject();
    const QString email = body.value(u"email").toString().trimmed().toLower();
    const QString phone = normalisePhone(body.value(u"phone").toString());
    const QString password = body.value(u"password").toString();
    if (email.isEmpty() && phone.isEmpty())
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("To signup, please provide your email"));
    static const QRegularExpression emailRe(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!email.isEmpty() && !emailRe.match(email).hasMatch())
        fail(400, QStringLiteral("email_address_invalid"), QStringLiteral("Unable to validate email address: invalid format"));
    if (password.isEmpty())
        fail(422, QStringLiteral("validation_failed"), QStringLiteral("Signup requires a valid password"));
    if (password.size() < kMinPasswordLength)
        fail(422, QStringLiteral("weak_password"),
             QStringLiteral("Password should be at least %1 characters.").arg(kMinPasswordLength));
    const QJsonObject data = body.value(u"data").toObject();
    const QString challenge = body.value(u"code_challenge").toString();
    const QString challengeMethod = body.value(u"code_challenge_method").toString();
    // Checked out here because a refusal throws, which must not happen inside the transaction
    // body.
    if (!challenge.isEmpty())
        checkChallenge(challenge, challengeMethod);
    const bool confirm = m_context.config.mailConfirmation && !email.isEmpty();
    const QString provider = email.isEmpty() ? QStringLiteral("phone") : QStringLiteral("email");
    const QJsonObject appMeta{{u"provider"_qs, provider}, {u"providers"_qs, QJsonArray{provider}}};

    QJsonObject result;
    bool exists = false;
    QByteArray mailToken;
    QString smsCode;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            // The tests for '' keep a value that was not sent out of the comparison, so just the
            // identities that were given can clash with an existing user.
            if (!tx.exec("select 1 from auth.users where ($1 <> '' and email = $1) or ($2 <> '' and phone = $2)",
                         {email.toUtf8(), phone.toUtf8()}, &rows))
                return false;
            if (rows.size() > 0) {
                exists = true;
                return false;
            }
            // An empty address or phone is stored as null. The address counts as confirmed at once
            // only when one was given and confirmation is off; with "confirm", or for a phone
            // alone, it stays null. The phone is left unconfirmed here in each case, and
            // verifyPost() confirms it. The password is hashed by the database with a new salt.
            if (!tx.exec("insert into auth.users (email, phone, encrypted_password, email_confirmed_at, "
                         "phone_confirmed_at, confirmation_sent_at, raw_user_meta_data, raw_app_meta_data) "
                         "values (nullif($1, ''), nullif($2, ''), crypt($3, gen_salt('bf')), "
                         "case when $4 = 'confirm' or $1 = '' then null else now() end, null, "
                         "case when $4 = 'confirm' then now() end, $5::jsonb, $6::jsonb) returning id::text",
                         {email.toUtf8(), phone.toUtf8(), password.toUtf8(), confirm ? "confirm" : "auto",
                          QJsonDocument(data).toJson(QJsonDocument::Compact),
                          QJsonDocument(appMeta).toJson(QJsonDocument::Compact)},
                         &rows))
                return false;
            const QString userId = QString::fromUtf8(rows.text(0, 0));
            bool ok = true;
            if (!confirm && !email.isEmpty()) {
                result = newSession(tx, userId, QStringLiteral("password"), &ok);
                return ok;
            }
            if (email.isEmpty()) {
                // A phone sign-up is confirmed with an SMS code.
                if (!issueSmsCode(tx, userId.toUtf8(), phone, &smsCode))
                    return false;
                result = userJson(tx, userId, &ok);
                return ok;
            }
            if (confirm) {
                QByteArray flowId;
                // Without a challenge flowId stays empty, and the insert below turns it into null.
                // verifyGet() uses that difference to choose between sending a code and sending
                // the tokens themselves.
                if (!challenge.isEmpty()) {
                    if (!tx.exec("insert into auth.flow_state (user_id, code_challenge, code_challenge_method, "
                                 "authentication_method) values ($1::uuid, $2, $3, 'signup') returning id::text",
                                 {userId.toUtf8(), challenge.toUtf8(), challengeMethod.toLower().toUtf8()}, &rows))
                        return false;
                    flowId = rows.text(0, 0);
                }
                // The plain token is kept for the link and its hash goes into the table. A
                // non-empty value also tells the code after the transaction that there is a link
                // to log.
                mailToken = randomToken(24);
                if (!tx.exec("insert into auth.one_time_codes (user_id, kind, target, code_hash, flow_id, expires_at) "
                             "values ($1::uuid, 'signup', $2, $3, nullif($4, '')::uuid, now() + make_interval(secs => $5::int))",
                             {userId.toUtf8(), email.toUtf8(), sha256Hex(mailToken), flowId,
                              QByteArray::number(kMailLinkLifetimeSecs)}))
                    return false;
            }
            result = userJson(tx, userId, &ok);
            return ok;
        },
        &e);
    // Has to come before the test of ok, because the body returns false for an existing user too
    // and the client would otherwise see a database error.
    if (exists)
        fail(422, QStringLiteral("user_already_exists"), QStringLiteral("User already registered"));
    if (!ok)
        failDb(e);
    // Codes and links are logged only after the transaction has succeeded, so the log does not
    // offer one that was never stored.
    if (!smsCode.isEmpty())
        logSmsCode(phone, smsCode);
    if (!mailToken.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("token"), QString::fromLatin1(mailToken));
        q.addQueryItem(QStringLiteral("type"), QStringLiteral("signup"));
        // The address goes into the link already checked, and verifyGet() checks it again when the
        // link is opened, since the link's text can be changed in between.
        q.addQueryItem(QStringLiteral("redirect_to"), safeRedirect(m_request->queryValue(QStringLiteral("redirect_to"))));
        logLine(QStringLiteral("auth: confirmation mail for %1: %2/verify?%3")
                    .arg(email, issuer(), q.toString(QUrl::FullyEncoded)));
    }
    return HttpReply::json(200, result);
}

// One query fetches the user together with the verdicts on password, confirmation and ban; the
// body then sets at most one flag. An unknown user and a wrong password share one answer.
HttpReply AuthService::passwordGrant(const QJsonObject &body)
{
    const QString email = body.value(u"email").toString().trimmed().toLower();
    const QString phone = normalisePhone(body.value(u"phone").toString());
    const QString password = body.value(u"password").toString();
    if (email.isEmpty() && phone.isEmpty())
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("missing email or phone"));
    QJsonObject session;
    bool invalid = false, unconfirmed = false, banned = false;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            // The phone is compared only when no address was sent, so at most one of the two
            // selects the user. crypt() hashes the given password again with the salt and settings
            // held in the stored hash, so equal results mean equal passwords. A user without a
            // password, such as one made by otp(), gives false.
            if (!tx.exec("select id::text, encrypted_password is not null and encrypted_password = crypt($3, encrypted_password), "
                         "email_confirmed_at is null and phone_confirmed_at is null, "
                         "banned_until is not null and banned_until > now() "
                         "from auth.users where ($1 <> '' and email = $1) or ($1 = '' and phone = $2)",
                         {email.toUtf8(), phone.toUtf8(), password.toUtf8()}, &rows))
                return false;
            // Judged first, so the answers about confirmation and bans below go only to a caller
            // who knows the password.
            if (rows.size() != 1 || rows.text(0, 1) != "t") {
                invalid = true;
                return false;
            }
            // True in the column means neither address nor phone was ever confirmed. With mail
            // confirmation switched off, such a user may still sign in by address, but a request
            // that gives a phone number is held to it in any case.
            if (rows.text(0, 2) == "t" && (m_context.config.mailConfirmation || !phone.isEmpty())) {
                unconfirmed = true;
                return false;
            }
            if (rows.text(0, 3) == "t") {
                banned = true;
                return false;
            }
            bool ok = true;
            session = newSession(tx, QString::fromUtf8(rows.text(0, 0)), QStringLiteral("password"), &ok);
            return ok;
        },
        &e);
    if (invalid)
        fail(400, QStringLiteral("invalid_credentials"), QStringLiteral("Invalid login credentials"));
    if (unconfirmed) {
        if (!phone.isEmpty())
            fail(400, QStringLiteral("phone_not_confirmed"), QStringLiteral("Phone not confirmed"));
        fail(400, QStringLiteral("email_not_confirmed"), QStringLiteral("Email not confirmed"));
    }
    if (banned)
        fail(400, QStringLiteral("user_banned"), QStringLiteral("User is banned"));
    if (!ok)
        failDb(e);
    return HttpReply::json(200, session);
}

// Exchanges a refresh token for its successor and a new access token. Take a chain T1, T2 with T2
// active: sending T2 revokes it and returns T3. Sending T1 while T2 is still active returns T2
// once more. Sending T1 after T3 exists deletes the session, and the client has to sign in again.
HttpReply AuthService::refreshGrant(const QJsonObject &body)
{
    const QByteArray token = body.value(u"refresh_token").toString().toUtf8();
    if (token.isEmpty())
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("refresh_token required"));
    enum class Outcome { Ok, NotFound, Reused } outcome = Outcome::Ok;
    QJsonObject session;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            // The row stays locked until the transaction ends, so two refreshes with the same
            // token are handled one after the other and cannot both add a successor.
            if (!tx.exec("select id, session_id::text, user_id::text, revoked from auth.refresh_tokens "
                         "where token_hash = $1 for update",
                         {sha256Hex(token)}, &rows))
                return false;
            if (rows.size() != 1) {
                outcome = Outcome::NotFound;
                return false;
            }
            const auto tokenId = rows.text(0, 0);
            const auto sessionId = rows.text(0, 1);
            const auto userId = rows.text(0, 2);
            // Needed in both branches: as the token to store on a normal refresh, and as the one
            // to compare and hand out again on a repeated one.
            const QByteArray next = successorToken(token);
            if (rows.text(0, 3) == "t") {
                // The parent of the active token: its holder lost the answer of its last refresh
                // and gets that answer again, with the same active token.
                DbRows child;
                if (!tx.exec("select token_hash, revoked from auth.refresh_tokens where parent_id = $1::bigint for update",
                             {tokenId}, &child))
                    return false;
                // All three must hold: there is one successor, it has not been used itself, and
                // its hash is that of the derived token. The last also proves that the plain value
                // about to be returned is the stored one.
                if (child.size() == 1 && child.text(0, 1) == "f" && child.text(0, 0) == sha256Hex(next)) {
                    bool ok = tx.exec("update auth.sessions set updated_at = now() where id = $1::uuid", {sessionId});
                    if (ok)
                        session = sessionJson(tx, QString::fromUtf8(userId), QString::fromUtf8(sessionId), next, &ok);
                    return ok;
                }
                // An older token used again: someone else may hold the chain, so the session ends.
                outcome = Outcome::Reused;
                // Returns the result of the delete rather than false, since the deletion has to
                // last although the request is refused. The refusal itself follows from outcome
                // after the transaction.
                return tx.exec("delete from auth.sessions where id = $1::uuid", {sessionId});
            }
            // Revoking, adding the successor and touching the session belong together: a revoked
            // token without a successor would leave its holder locked out. The parent_id written
            // here is what the branch above searches by when the same token returns.
            if (!tx.exec("update auth.refresh_tokens set revoked = true, updated_at = now() where id = $1::bigint", {tokenId})
                || !tx.exec("insert into auth.refresh_tokens (token_hash, session_id, user_id, parent_id) "
                            "values ($1, $2::uuid, $3::uuid, $4::bigint)",
                            {sha256Hex(next), sessionId, userId, tokenId})
                || !tx.exec("update auth.sessions set updated_at = now() where id = $1::uuid", {sessionId}))
                return false;
            bool ok = true;
            session = sessionJson(tx, QString::fromUtf8(userId), QString::fromUtf8(sessionId), next, &ok);
            return ok;
        },
        &e);
    // Both outcomes are looked at before ok: for an unknown token the body returned false, while
    // for a reused one it normally returned true with no session to send.
    if (outcome == Outcome::NotFound)
        fail(400, QStringLiteral("refresh_token_not_found"), QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    if (outcome == Outcome::Reused)
        fail(400, QStringLiteral("refresh_token_already_used"), QStringLiteral("Invalid Refresh Token: Already Used"));
    if (!ok)
        failDb(e);
    return HttpReply::json(200, session);
}

// Last step of a flow that began with a challenge: the client trades the code from the redirect,
// plus the verifier it kept, for a session. Success deletes the flow row, so a code works once.
HttpReply AuthService::pkceGrant(const QJsonObject &body)
{
    const QString code = body.value(u"auth_code").toString();
    const QString verifier = body.value(u"code_verifier").toString();
    if (code.isEmpty() || verifier.isEmpty())
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("invalid request: both auth code and code verifier should be non-empty"));
    // The same alphabet and length as in checkChallenge(), because with the plain method the
    // verifier is the challenge itself.
    static const QRegularExpression verifierRe(QStringLiteral("^[A-Za-z0-9._~-]{43,128}$"));
    if (!verifierRe.match(verifier).hasMatch())
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("code verifier should be at least 43 characters and at most 128 characters"));
    enum class Outcome { Ok, NotFound, Expired, BadVerifier } outcome = Outcome::Ok;
    QJsonObject session;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            // Age is worked out by the database, whose clock also stamped the code, and comes back
            // as a column instead of a filter, so an expired code can be told from an unknown one.
            // Flows for which no account has been chosen have no user_id and are passed over.
            if (!tx.exec("select id::text, user_id::text, code_challenge, code_challenge_method, authentication_method, "
                         "auth_code_issued_at < now() - make_interval(secs => $2::int) "
                         "from auth.flow_state where auth_code_hash = $1 and user_id is not null for update",
                         {sha256Hex(code.toUtf8()), QByteArray::number(kFlowLifetimeSecs)}, &rows))
                return false;
            if (rows.size() != 1) {
                outcome = Outcome::NotFound;
                return false;
            }
            const auto flowId = rows.text(0, 0);
            if (rows.text(0, 5) == "t") {
                outcome = Outcome::Expired;
                // The result of the delete is returned so that the removal of the expired flow
                // stands. A wrong verifier below returns false instead and leaves the row in
                // place, so the right one can still be sent until the code expires.
                return tx.exec("delete from auth.flow_state where id = $1::uuid", {flowId});
            }
            const QByteArray expected = rows.text(0, 2);
            // For s256 the hash of the verifier, in base64url, must equal the stored challenge;
            // otherwise the verifier is compared as it is. This works only because the method was
            // stored in lower case.
            const QByteArray computed = rows.text(0, 3) == "s256"
                                            ? base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256))
                                            : verifier.toUtf8();
            if (!constantTimeEquals(expected, computed)) {
                outcome = Outcome::BadVerifier;
                return false;
            }
            if (!tx.exec("delete from auth.flow_state where id = $1::uuid", {flowId}))
                return false;
            const auto method = QString::fromUtf8(rows.text(0, 4));
            bool ok = true;
            // Flows recorded as signup or recovery are reported as otp, the method the link
            // sign-ins without a challenge use as well.
            session = newSession(tx, QString::fromUtf8(rows.text(0, 1)),
                                 method == u"oauth" ? QStringLiteral("oauth") : QStringLiteral("otp"), &ok);
            return ok;
        },
        &e);
    // fail() does not return, so the cases cannot run into one another, and only Ok reaches the
    // test of ok below.
    switch (outcome) {
    case Outcome::NotFound:
        fail(404, QStringLiteral("flow_state_not_found"), QStringLiteral("invalid flow state, no valid flow state found"));
    case Outcome::Expired:
        fail(422, QStringLiteral("flow_state_expired"), QStringLiteral("invalid flow state, flow state has expired"));
    case Outcome::BadVerifier:
        fail(400, QStringLiteral("bad_code_verifier"), QStringLiteral("code challenge does not match previously saved code verifier"));
    case Outcome::Ok:
        break;
    }
    if (!ok)
        failDb(e);
    return HttpReply::json(200, session);
}

// The grant type comes from the query and its fields from the body. The body is parsed first, so
// broken JSON is reported even when the grant type is unknown as well.
HttpReply AuthService::token()
{
    const auto grant = m_request->queryValue(QStringLiteral("grant_type"));
    const auto body = bodyObject();
    if (grant == u"password")
        return passwordGrant(body);
    if (grant == u"refresh_token")
        return refreshGrant(body);
    if (grant == u"pkce")
        return pkceGrant(body);
    fail(400, QStringLiteral("validation_failed"), QStringLiteral("unsupported_grant_type"));
}

// Sends a sign-in code to a phone number and creates the user first if there is none. The session
// is made only when verifyPost() receives the code. The message id in the reply is random and not
// stored.
HttpReply AuthService::otp()
{
    const auto body = bodyObject();
    if (!body.value(u"email").toString().isEmpty())
        fail(422, QStringLiteral("email_provider_disabled"), QStringLiteral("Email logins are disabled"));
    const QString phone = normalisePhone(body.value(u"phone").toString());
    // Counts digits without the plus sign. A number that normalisePhone() refused arrives here
    // empty and is turned down as well.
    if (phone.size() < 8 || phone.size() > 15)
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("Invalid phone number format (E.164 required)"));
    const QString channel = body.value(u"channel").toString(QStringLiteral("sms"));
    if (channel != u"sms")
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("Unsupported channel: only sms is available here"));
    // Missing or not a boolean counts as true, so a client has to send false to keep unknown
    // numbers from becoming users.
    const bool createUser = body.value(u"create_user").toBool(true);
    const QJsonObject data = body.value(u"data").toObject();
    const QJsonObject appMeta{{u"provider"_qs, u"phone"_qs}, {u"providers"_qs, QJsonArray{u"phone"_qs}}};

    bool noUser = false;
    QString code;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            if (!tx.exec("select id::text from auth.users where phone = $1", {phone.toUtf8()}, &rows))
                return false;
            QByteArray userId;
            if (rows.size() == 1) {
                userId = rows.text(0, 0);
            } else if (!createUser) {
                noUser = true;
                return false;
            } else {
                // No confirmation time is given to the new user; entering the code in verifyPost()
                // supplies it.
                if (!tx.exec("insert into auth.users (phone, raw_user_meta_data, raw_app_meta_data) "
                             "values ($1, $2::jsonb, $3::jsonb) returning id::text",
                             {phone.toUtf8(), QJsonDocument(data).toJson(QJsonDocument::Compact),
                              QJsonDocument(appMeta).toJson(QJsonDocument::Compact)},
                             &rows))
                    return false;
                userId = rows.text(0, 0);
            }
            return issueSmsCode(tx, userId, phone, &code);
        },
        &e);
    if (noUser)
        fail(422, QStringLiteral("otp_disabled"), QStringLiteral("Signups not allowed for otp"));
    if (!ok)
        failDb(e);
    logSmsCode(phone, code);
    return HttpReply::json(200, QJsonObject{{u"message_id"_qs, QString::fromLatin1(randomToken(12))}});
}

// Accepts either an SMS code with its phone number or the ready hash of a mail token. Both kinds
// end the same way: the code is marked used, the address or phone is confirmed, and a session is
// made, all in one transaction.
HttpReply AuthService::verifyPost()
{
    const auto body = bodyObject();
    const QString type = body.value(u"type").toString();
    const QString token = body.value(u"token").toString().trimmed();
    const QString tokenHash = body.value(u"token_hash").toString();
    QString kind;
    QString target;
    QByteArray hash;
    if (type == u"sms") {
        target = normalisePhone(body.value(u"phone").toString());
        kind = QStringLiteral("sms");
        // Must be put together exactly as issueSmsCode() does it, with the number in its
        // normalised form, or no code would ever match.
        hash = sha256Hex(target.toUtf8() + ':' + token.toUtf8());
        if (target.isEmpty() || token.isEmpty())
            fail(400, QStringLiteral("validation_failed"), QStringLiteral("Only an email address or phone number should be provided on verify"));
    } else if (type == u"signup" || type == u"recovery" || type == u"email") {
        // The type "email" is looked up among the sign-up codes, since rows are written only as
        // sms, signup or recovery.
        kind = type == u"recovery" ? QStringLiteral("recovery") : QStringLiteral("signup");
        if (tokenHash.isEmpty())
            fail(400, QStringLiteral("validation_failed"), QStringLiteral("Verify requires a token_hash for this type"));
        // This goes to the lookup as it came: the client sends the hash, not the token of the
        // link, so hashing it again would match nothing.
        hash = tokenHash.toUtf8();
    } else {
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("Verify requires a verification type"));
    }
    bool invalid = false;
    QJsonObject session;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            // Finding the code and marking it used is one statement. A code that was used, has
            // expired or was replaced by a newer one gives no row and so the same answer as a
            // wrong one. For the mail kinds $2 is empty and the target is not compared; among
            // several matches the newest is taken.
            if (!tx.exec("update auth.one_time_codes set used_at = now() where id = (select id from auth.one_time_codes "
                         "where kind = $1 and ($2 = '' or target = $2) and code_hash = $3 and used_at is null "
                         "and expires_at > now() order by id desc limit 1) returning user_id::text",
                         {kind.toUtf8(), target.toUtf8(), hash}, &rows))
                return false;
            if (rows.size() != 1) {
                invalid = true;
                return false;
            }
            const auto userId = rows.text(0, 0);
            if (kind == u"sms") {
                // coalesce keeps the time of the first confirmation, so later sign-ins do not move
                // it. The branch for mail codes does the same for the address.
                if (!tx.exec("update auth.users set phone_confirmed_at = coalesce(phone_confirmed_at, now()) where id = $1::uuid",
                             {userId}))
                    return false;
            } else if (!tx.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()) "
                                "where id = $1::uuid",
                                {userId})) {
                return false;
            }
            bool ok = true;
            session = newSession(tx, QString::fromUtf8(userId), QStringLiteral("otp"), &ok);
            return ok;
        },
        &e);
    if (invalid)
        fail(403, QStringLiteral("otp_expired"), QStringLiteral("Token has expired or is invalid"));
    if (!ok)
        failDb(e);
    return HttpReply::json(200, session);
}

// The link of a confirmation or reset mail: signs in and goes on to the redirect address,
// with a PKCE code when the flow started with a challenge, else with the tokens in the fragment.
HttpReply AuthService::verifyGet()
{
    const QString type = m_request->queryValue(QStringLiteral("type"));
    const QByteArray token = m_request->queryValue(QStringLiteral("token")).toUtf8();
    // Worked out before the transaction because the answer to an invalid link needs it too: that
    // error also travels to the app as a redirect.
    const QString target = safeRedirect(m_request->queryValue(QStringLiteral("redirect_to")));
    // Unknown types also become "signup" here for a moment; the check that follows refuses them
    // before the value is used.
    const QString kind = type == u"recovery" ? QStringLiteral("recovery") : QStringLiteral("signup");
    if (type != u"recovery" && type != u"signup" && type != u"email")
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("Verify requires a verification type"));
    bool invalid = false;
    QJsonObject session;
    QByteArray authCode;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            // Here the link carries the plain token, so it is hashed before the lookup, unlike the
            // token_hash of verifyPost(). The flow id comes back with the user and decides how the
            // sign-in goes on.
            if (!tx.exec("update auth.one_time_codes set used_at = now() where kind = $1 and code_hash = $2 "
                         "and used_at is null and expires_at > now() returning user_id::text, flow_id::text",
                         {kind.toUtf8(), sha256Hex(token)}, &rows))
                return false;
            if (rows.size() != 1) {
                invalid = true;
                return false;
            }
            const auto userId = rows.text(0, 0);
            if (!tx.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()) where id = $1::uuid",
                         {userId}))
                return false;
            // With a flow no session is made yet: the code is stored as a hash on the flow row and
            // pkceGrant() creates the session when the code returns with its verifier. Without a
            // flow the session is made right here.
            if (rows.value(0, 1).has_value()) {
                authCode = randomToken(24);
                return tx.exec("update auth.flow_state set auth_code_hash = $1, auth_code_issued_at = now() "
                               "where id = $2::uuid",
                               {sha256Hex(authCode), rows.text(0, 1)});
            }
            bool ok = true;
            session = newSession(tx, QString::fromUtf8(userId), QStringLiteral("otp"), &ok);
            return ok;
        },
        &e);
    if (invalid) {
        // The link is opened in a browser, so the error is put into the fragment of the app's
        // address for the app to show, and not returned as JSON.
        return redirect(appendToUrl(target, u'#',
                                    QStringLiteral("error=access_denied&error_code=otp_expired&error_description=")
                                        + QString::fromLatin1(QUrl::toPercentEncoding(
                                            QStringLiteral("Email link is invalid or has expired")))),
                        303);
    }
    if (!ok)
        failDb(e);
    // The code goes into the query, which a browser sends to the server it is led to; the tokens
    // below go into the fragment, which it keeps to itself.
    if (!authCode.isEmpty())
        return redirect(appendToUrl(target, u'?', QStringLiteral("code=") + QString::fromLatin1(authCode)), 303);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("access_token"), session.value(u"access_token").toString());
    // JSON numbers are read as doubles. The cast to a whole number keeps all the digits, where
    // printing the double by default would give something like 1.7e+09.
    q.addQueryItem(QStringLiteral("expires_at"), QString::number(qint64(session.value(u"expires_at").toDouble())));
    q.addQueryItem(QStringLiteral("expires_in"), QString::number(session.value(u"expires_in").toInt()));
    q.addQueryItem(QStringLiteral("refresh_token"), session.value(u"refresh_token").toString());
    q.addQueryItem(QStringLiteral("token_type"), QStringLiteral("bearer"));
    q.addQueryItem(QStringLiteral("type"), type);
    return redirect(appendToUrl(target, u'#', q.toString(QUrl::FullyEncoded)), 303);
}

// Prepares a reset link that signs the user in through verifyGet(); the new password is then set
// with putUser(). With a challenge, a flow row already bound to the user is added, so the link
// ends in a code instead of tokens.
HttpReply AuthService::recover()
{
    const auto body = bodyObject();
    const QString email = body.value(u"email").toString().trimmed().toLower();
    if (email.isEmpty())
        fail(422, QStringLiteral("validation_failed"), QStringLiteral("Password recovery requires an email"));
    const QString challenge = body.value(u"code_challenge").toString();
    const QString challengeMethod = body.value(u"code_challenge_method").toString();
    if (!challenge.isEmpty())
        checkChallenge(challenge, challengeMethod);
    QByteArray token;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            if (!tx.exec("select id::text from auth.users where email = $1", {email.toUtf8()}, &rows))
                return false;
            if (rows.size() != 1)
                return true;  // the answer does not tell whether the address is known
            const auto userId = rows.text(0, 0);
            QByteArray flowId;
            if (!challenge.isEmpty()) {
                DbRows flow;
                if (!tx.exec("insert into auth.flow_state (user_id, code_challenge, code_challenge_method, "
                             "authentication_method) values ($1::uuid, $2, $3, 'recovery') returning id::text",
                             {userId, challenge.toUtf8(), challengeMethod.toLower().toUtf8()}, &flow))
                    return false;
                flowId = flow.text(0, 0);
            }
            token = randomToken(24);
            return tx.exec("insert into auth.one_time_codes (user_id, kind, target, code_hash, flow_id, expires_at) "
                           "values ($1::uuid, 'recovery', $2, $3, nullif($4, '')::uuid, now() + make_interval(secs => $5::int))",
                           {userId, email.toUtf8(), sha256Hex(token), flowId, QByteArray::number(kMailLinkLifetimeSecs)});
        },
        &e);
    if (!ok)
        failDb(e);
    // Empty when no user has the address. In that case nothing is logged, and the reply is the
    // same empty object.
    if (!token.isEmpty()) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("token"), QString::fromLatin1(token));
        q.addQueryItem(QStringLiteral("type"), QStringLiteral("recovery"));
        q.addQueryItem(QStringLiteral("redirect_to"), safeRedirect(m_request->queryValue(QStringLiteral("redirect_to"))));
        // No mail is sent here: the link goes to the log.
        logLine(QStringLiteral("auth: password reset link for %1: %2/verify?%3")
                    .arg(email, issuer(), q.toString(QUrl::FullyEncoded)));
    }
    return HttpReply::json(200, QJsonObject{});
}

// Deletes session rows, after which requireUser() refuses their access tokens at once. The scope
// decides which of the user's sessions go: this one, all of them, or all but this one.
HttpReply AuthService::logout()
{
    const auto caller = requireUser();
    // Only an absent scope means global. One that is present but empty matches none of the names
    // below and is refused.
    const QString scope = m_request->hasQuery(QStringLiteral("scope")) ? m_request->queryValue(QStringLiteral("scope"))
                                                                        : QStringLiteral("global");
    // The three statements receive the same two parameters, and the database expects each to be
    // used. That is why the global one tests $2 although the id, already checked by requireUser(),
    // is never empty.
    QByteArray sql;
    if (scope == u"local")
        sql = "delete from auth.sessions where id = $2::uuid and user_id = $1::uuid";
    else if (scope == u"global")
        sql = "delete from auth.sessions where user_id = $1::uuid and $2 <> ''";
    else if (scope == u"others")
        sql = "delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid";
    else
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("Unsupported logout scope \"%1\"").arg(scope));
    DbError e;
    if (!m_context.db->ownerTransaction(
            [&](DbTransaction &tx) { return tx.exec(sql, {caller.userId.toUtf8(), caller.sessionId.toUtf8()}); }, &e))
        failDb(e);
    return HttpReply::empty(204);
}

// Reads the user afresh instead of answering from the token's claims, so changes made since the
// token was issued are visible. The user can vanish between the check in requireUser() and this
// read, hence the second test.
HttpReply AuthService::getUser()
{
    const auto caller = requireUser();
    QJsonObject user;
    DbError e;
    bool found = true;
    if (!m_context.db->ownerTransaction([&](DbTransaction &tx) {
            user = userJson(tx, caller.userId, &found);
            return true;
        }, &e))
        failDb(e);
    if (!found)
        fail(403, QStringLiteral("user_not_found"), QStringLiteral("User from sub claim in JWT does not exist"));
    return HttpReply::json(200, user);
}

// Changes the password, the user's own metadata, or both. All checks on the input come first, so a
// request that is refused for one field has not changed another.
HttpReply AuthService::putUser()
{
    const auto caller = requireUser();
    const auto body = bodyObject();
    const QString password = body.value(u"password").toString();
    // Asks whether the field is present, not whether it is empty: a missing password leaves the
    // old one alone, while "" is refused as too short. Inside the transaction a non-empty password
    // has therefore passed this test.
    if (body.contains(u"password") && password.size() < kMinPasswordLength)
        fail(422, QStringLiteral("weak_password"),
             QStringLiteral("Password should be at least %1 characters.").arg(kMinPasswordLength));
    if (body.contains(u"email") || body.contains(u"phone"))
        fail(422, QStringLiteral("validation_failed"), QStringLiteral("Changing the e-mail address or phone number is not available here"));
    QJsonObject user;
    bool found = true;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            if (!password.isEmpty()
                && !tx.exec("update auth.users set encrypted_password = crypt($2, gen_salt('bf')), updated_at = now() "
                            "where id = $1::uuid",
                            {caller.userId.toUtf8(), password.toUtf8()}))
                return false;
            // The || operator merges top-level keys: {"a":1,"b":2} with {"b":3} gives
            // {"a":1,"b":3}. A nested object is replaced as a whole. Data that is not an object is
            // read as an empty one and leaves the metadata as it was.
            if (body.contains(u"data")
                && !tx.exec("update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb, updated_at = now() "
                            "where id = $1::uuid",
                            {caller.userId.toUtf8(),
                             QJsonDocument(body.value(u"data").toObject()).toJson(QJsonDocument::Compact)}))
                return false;
            // Read after the updates and in the same transaction, so the reply already shows the
            // new metadata.
            user = userJson(tx, caller.userId, &found);
            return true;
        },
        &e);
    if (!ok)
        failDb(e);
    return HttpReply::json(200, user);
}

// The stand-in for the Google consent screen: a page listing the local accounts.
HttpReply AuthService::authorize()
{
    const QString provider = m_request->queryValue(QStringLiteral("provider"));
    if (provider != u"google")
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("Unsupported provider: provider is not enabled"));
    const QString target = safeRedirect(m_request->queryValue(QStringLiteral("redirect_to")));
    const QString challenge = m_request->queryValue(QStringLiteral("code_challenge"));
    const QString method = m_request->queryValue(QStringLiteral("code_challenge_method"));
    // Either both are given or neither. Neither means the implicit flow, where authorizePick()
    // returns tokens instead of a code.
    if (challenge.isEmpty() != method.isEmpty())
        fail(400, QStringLiteral("validation_failed"), QStringLiteral("PKCE flow requires code_challenge_method and code_challenge"));
    if (!challenge.isEmpty())
        checkChallenge(challenge, method);
    QByteArray flowId;
    DbRows accounts;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            // The new flow has no user until an account is picked. It keeps the checked redirect
            // address, so authorizePick() takes it from this row and not from the page's links.
            // Without a challenge "-" fills the column, which no verifier can equal, since those
            // have at least 43 characters.
            if (!tx.exec("delete from auth.flow_state where created_at < now() - make_interval(secs => $1::int)",
                         {QByteArray::number(kFlowLifetimeSecs)})
                || !tx.exec("insert into auth.flow_state (code_challenge, code_challenge_method, authentication_method, "
                            "provider_type, redirect_to) values ($1, $2, 'oauth', 'google', $3) returning id::text",
                            {challenge.isEmpty() ? QByteArray("-") : challenge.toUtf8(),
                             challenge.isEmpty() ? QByteArray("plain") : method.toLower().toUtf8(), target.toUtf8()},
                            &rows))
                return false;
            // The prefix travels through the page's links and tells authorizePick() that no
            // challenge was given.
            flowId = challenge.isEmpty() ? "implicit:" + rows.text(0, 0) : rows.text(0, 0);
            // The name shown is first and last name, trimmed: "Ada" with no last name gives "Ada",
            // and with neither the address is shown. The left join keeps users that have no
            // profile. Users without an address are not offered.
            return tx.exec("select u.id::text, u.email, coalesce(nullif(trim(coalesce(p.first_name, '') || ' ' || "
                           "coalesce(p.last_name, '')), ''), u.email) "
                           "from auth.users u left join public.profiles p on p.id = u.id::text "
                           "where u.email is not null and u.deleted_at is null order by u.created_at, u.email limit 200",
                           {}, &accounts);
        },
        &e);
    if (!ok)
        failDb(e);
    QString items;
    for (int i = 0; i < accounts.size(); ++i) {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("flow"), QString::fromLatin1(flowId));
        q.addQueryItem(QStringLiteral("user"), QString::fromUtf8(accounts.text(i, 0)));
        // The query is URL-encoded first and HTML-escaped second, because its & has to be written
        // as an entity inside the attribute. Passing all values to one arg() call matters: chained
        // calls would take an encoded %20 in an earlier value for a placeholder.
        items += QStringLiteral("<li><a href=\"%1/authorize/pick?%2\">%3</a> <small>%4</small></li>\n")
                     .arg(issuer(), htmlEscape(q.toString(QUrl::FullyEncoded)),
                          htmlEscape(QString::fromUtf8(accounts.text(i, 2))),
                          htmlEscape(QString::fromUtf8(accounts.text(i, 1))));
    }
    const QString page = QStringLiteral(
                             "<!doctype html><html><head><meta charset=\"utf-8\"><title>Sign in with Google (local)</title>"
                             "<style>body{font-family:sans-serif;max-width:36em;margin:3em auto}li{margin:.5em 0}</style>"
                             "</head><body><h1>Choose an account</h1><p>Local development sign-in: pick an account to "
                             "continue to <code>%1</code>.</p><ul>\n%2</ul></body></html>")
                             .arg(htmlEscape(target), items);
    HttpReply r;
    r.status = 200;
    r.body = page.toUtf8();
    r.withHeader("Content-Type", "text/html; charset=utf-8");
    // Each page belongs to a flow that can be picked from once and for a limited time, so a cached
    // copy would hold dead links.
    r.withHeader("Cache-Control", "no-store");
    return r;
}

// Handles the click on an account. It binds the flow to that user and redirects to the app, with a
// code when the flow has a challenge and with the tokens of a new session when it is implicit.
HttpReply AuthService::authorizePick()
{
    QString flow = m_request->queryValue(QStringLiteral("flow"));
    const QString user = m_request->queryValue(QStringLiteral("user"));
    const bool implicit = flow.startsWith(QStringLiteral("implicit:"));
    // 9 is the length of "implicit:"; what remains is the id of the flow row.
    if (implicit)
        flow = flow.mid(9);
    static const QRegularExpression uuid(QStringLiteral("^[0-9a-fA-F-]{36}$"));
    // Values that cannot be ids are answered like an unknown flow, before they reach the ::uuid
    // casts of the query.
    if (!uuid.match(flow).hasMatch() || !uuid.match(user).hasMatch())
        fail(404, QStringLiteral("flow_state_not_found"), QStringLiteral("invalid flow state, no valid flow state found"));
    bool missing = false;
    QString target;
    QByteArray authCode;
    QJsonObject session;
    DbError e;
    const bool ok = m_context.db->ownerTransaction(
        [&](DbTransaction &tx) {
            DbRows rows;
            // Gives a row only if the flow is recent and unclaimed and the user exists. Once a
            // code flow has its user_id set, a second click finds nothing and gets the 404. The
            // lock covers the flow row alone, not the user.
            if (!tx.exec("select f.redirect_to from auth.flow_state f, auth.users u where f.id = $1::uuid "
                         "and f.user_id is null and f.created_at > now() - make_interval(secs => $3::int) "
                         "and u.id = $2::uuid and u.deleted_at is null for update of f",
                         {flow.toUtf8(), user.toUtf8(), QByteArray::number(kFlowLifetimeSecs)}, &rows))
                return false;
            if (rows.size() != 1) {
                missing = true;
                return false;
            }
            target = QString::fromUtf8(rows.text(0, 0));
            // Adds google to the list of providers without doubling it: ["email"] becomes
            // ["email","google"], and a second sign-in leaves that unchanged. A missing list
            // starts as empty. It runs before newSession(), so the token's app_metadata has the
            // new list.
            if (!tx.exec("update auth.users set raw_app_meta_data = jsonb_set(raw_app_meta_data, '{providers}', "
                         "(select coalesce(jsonb_agg(distinct p), '[]'::jsonb) from jsonb_array_elements_text("
                         "coalesce(raw_app_meta_data -> 'providers', '[]'::jsonb) || '[\"google\"]'::jsonb) p)) "
                         "where id = $1::uuid",
                         {user.toUtf8()}))
                return false;
            // An implicit flow is finished here, as there is no code to exchange, so its row is
            // removed. Otherwise the row stays for pkceGrant(), which deletes it.
            if (implicit) {
                bool ok = true;
                session = newSession(tx, user, QStringLiteral("oauth"), &ok);
                return ok && tx.exec("delete from auth.flow_state where id = $1::uuid", {flow.toUtf8()});
            }
            authCode = randomToken(24);
            // User, code hash and time of issue are set together, since pkceGrant() needs the
            // first to accept the flow and the last to judge the code's age.
            return tx.exec("update auth.flow_state set user_id = $2::uuid, auth_code_hash = $3, auth_code_issued_at = now() "
                           "where id = $1::uuid",
                           {flow.toUtf8(), user.toUtf8(), sha256Hex(authCode)});
        },
        &e);
    if (missing)
        fail(404, QStringLiteral("flow_state_not_found"), QStringLiteral("invalid flow state, no valid flow state found"));
    if (!ok)
        failDb(e);
    // The address was checked when the flow started; check again before sending a code there.
    target = safeRedirect(target);
    if (!implicit)
        return redirect(appendToUrl(target, u'?', QStringLiteral("code=") + QString::fromLatin1(authCode)));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("access_token"), session.value(u"access_token").toString());
    q.addQueryItem(QStringLiteral("expires_at"), QString::number(qint64(session.value(u"expires_at").toDouble())));
    q.addQueryItem(QStringLiteral("expires_in"), QString::number(session.value(u"expires_in").toInt()));
    q.addQueryItem(QStringLiteral("provider_token"), QString());
    q.addQueryItem(QStringLiteral("refresh_token"), session.value(u"refresh_token").toString());
    q.addQueryItem(QStringLiteral("token_type"), QStringLiteral("bearer"));
    return redirect(appendToUrl(target, u'#', q.toString(QUrl::FullyEncoded)));
}

// Tells clients which ways of signing in exist. Only mailer_autoconfirm varies: it is the opposite
// of the mailConfirmation setting, which also decides in signup() whether a session comes at once.
HttpReply AuthService::settings() const
{
    const QJsonObject external{{u"email"_qs, true}, {u"phone"_qs, true}, {u"google"_qs, true},
                               {u"anonymous_users"_qs, false}};
    return HttpReply::json(200, QJsonObject{{u"external"_qs, external},
                                            {u"disable_signup"_qs, false},
                                            {u"mailer_autoconfirm"_qs, !m_context.config.mailConfirmation},
                                            {u"phone_autoconfirm"_qs, false},
                                            {u"sms_provider"_qs, u"log"_qs},
                                            {u"saml_enabled"_qs, false}});
}

// Picks the endpoint by method and path, in two groups: pages opened in a browser come before the
// key check, the rest after it. A new route has to be placed on the right side of that check.
HttpReply AuthService::handle(const HttpRequest &request)
{
    m_request = &request;
    try {
        // Cuts the prefix off, so /auth/v1/token is matched as /token.
        const QString path = request.path.mid(QStringLiteral("/auth/v1").size());
        const auto &m = request.method;
        // The browser-facing pages need no key (the visitor's browser has none).
        if (m == "GET" && path == u"/authorize")
            return authorize();
        if (m == "GET" && path == u"/authorize/pick")
            return authorizePick();
        if (m == "GET" && path == u"/verify")
            return verifyGet();
        if (m == "GET" && path == u"/health")
            return HttpReply::json(200, QJsonObject{{u"version"_qs, u"devbackend"_qs},
                                                    {u"name"_qs, u"GoTrue"_qs},
                                                    {u"description"_qs, u"Local auth service"_qs}});

        // Everything else goes through the gateway's key check (the bearer is looked at per call).
        HttpRequest keyOnly = request;
        // The header is removed from a copy, so checkCaller() judges the request without its user
        // token. m_request still points at the original, where requireUser() reads the bearer for
        // the endpoints that need one.
        keyOnly.headers.removeIf([](const auto &h) { return h.first.compare("authorization", Qt::CaseInsensitive) == 0; });
        const auto keyCheck = checkCaller(keyOnly, m_context.config);
        if (!keyCheck.ok)
            return keyCheck.error;

        if (m == "GET" && path == u"/settings")
            return settings();
        if (m == "POST" && path == u"/signup")
            return signup();
        if (m == "POST" && path == u"/token")
            return token();
        if (m == "POST" && path == u"/otp")
            return otp();
        if (m == "POST" && path == u"/verify")
            return verifyPost();
        if (m == "POST" && path == u"/recover")
            return recover();
        if (m == "POST" && path == u"/logout")
            return logout();
        if (m == "GET" && path == u"/user")
            return getUser();
        if (m == "PUT" && path == u"/user")
            return putUser();
        // Also reached by a known path with the wrong method, such as GET on /signup, which
        // therefore gets 404. The error shape follows the client's version header as elsewhere.
        return error(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
    } catch (const AuthFailure &f) {
        return f.reply;
    }
}

} // namespace

// The handler holds the context by reference, so the context has to live as long as the route can
// be called.
void registerAuthRoutes(ServerContext &context)
{
    // One service per request: it keeps the request it works on, and requests run side by side.
    context.addRoute(QStringLiteral("/auth/v1"),
                     [&context](const HttpRequest &request) { return AuthService(context).handle(request); });
}

} // namespace kavri::devbackend
