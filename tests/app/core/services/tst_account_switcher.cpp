// The remembered accounts: what is recorded for the signed-in account, where its token goes, and
// how a switch resumes, keeps or forgets an account.

#include "channel_names.h"
#include "core/backend/auth_exception.h"
#include "core/backend/json.h"
#include "core/services/account_switcher.h"
#include "support/async.h"
#include "support/auth_answers.h"
#include "support/fake_backend.h"
#include "support/in_memory_platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace kavri;
using kavri::backend::Json;
using kavri::backend::JsonFormatError;
using kavri::engine::PluginRegistry;
using kavri::platform::PreferencesStore;
using kavri::platform::SecureStore;
using kavri::test::FakeBackend;
using kavri::test::InMemoryPlatform;
using kavri::test::failureOf;
using kavri::test::runTask;
using Entry = AccountSwitcher::Entry;

namespace {

// The preferences hold the list under this one key as JSON text; the tokens live in the secure
// store instead, under one key per account.
const QString AccountsKey = QStringLiteral("kavri:accounts");
// The answer to a switch whose reply carried no session: the account stays in the list and keeps
// its token.
const QString Expired = QStringLiteral("Session expired — sign in again.");
// The answer to a switch that could not resume the account at all: its entry and its token are
// both gone afterwards.
const QString Forgotten = QStringLiteral("That session expired — please sign in again.");

// The id is part of the key, so each account's token can be replaced or removed without touching
// the others.
QString tokenKey(const QString &id)
{
    return QStringLiteral("kavri:account-token:") + id;
}

// Builds the map form that load and rememberCurrent return, so whole lists can be compared with
// one QCOMPARE.
Entry entry(const QString &id, const QString &email)
{
    return Entry{{"id", id}, {"email", email}};
}

// A stored list in the form the switcher writes: "id" first, compact.
QString listText(const QList<Entry> &entries)
{
    // The tests compare this text exactly with what is stored, so the order of the members and the
    // spacing both count.
    Json array = Json::array();
    for (const Entry &e : entries)
        array.push_back(Json{{"id", e.value("id").toString()}, {"email", e.value("email").toString()}});
    return QString::fromUtf8(backend::dumpJson(array));
}

// A device: the platform's stores (prefilled) and a backend client signed in as `userId` (or out).
struct Device
{
    // A userId of nullopt gives a signed-out client. The preferences and secrets stand for what an
    // earlier run left on the device.
    Device(std::optional<QString> userId, QString email, QVariantMap preferences = {},
           QHash<QString, QString> secrets = {})
        : backend(userId, email)
    {
        // Both maps are filled before the preferences store is opened, so that the store starts
        // from the prefilled values.
        platform.preferences() = std::move(preferences);
        platform.secrets() = std::move(secrets);
        store = runTask(PreferencesStore::open(&registry));
    }

    // Each call makes a new SecureStore over the same registry, while the client and the opened
    // preferences store are shared, so successive operations in a test see each other's effects.
    AccountSwitcher::Stores stores() { return {&backend.client(), store, SecureStore(&registry)}; }

    // The list as the key-value store holds it now.
    QList<Entry> storedList()
    {
        // Reads the platform's own map, not the opened store, so it shows what was really written.
        // A missing or unreadable text gives an empty list here, since QJsonDocument then has no
        // array.
        QList<Entry> out;
        const QJsonDocument document =
            QJsonDocument::fromJson(platform.preferences().value(AccountsKey).toString().toUtf8());
        for (const QJsonValue &value : document.array())
            out.append(value.toObject().toVariantMap());
        return out;
    }

    // An empty string means that nobody is signed in.
    QString currentUserId()
    {
        const auto user = backend.client().currentUser();
        return user ? user->id() : QString();
    }

    // Every call that changed one of the two stores.
    int storeWrites() const
    {
        // Counts by exclusion: getAll and read are the two methods taken as reads, and a call of
        // any other method adds one. A new reading method would have to be named here as well.
        int writes = 0;
        for (const InMemoryPlatform::Call &call : platform.calls()) {
            if (call.method != QLatin1String("getAll") && call.method != QLatin1String("read"))
                ++writes;
        }
        return writes;
    }

    // No text of the key-value store holds anything like a refresh token.
    bool noTokenInPreferences()
    {
        // Works because the session tokens in these tests contain the word, as in refresh-user-1.
        // A test with differently named tokens needs another check.
        for (const QVariant &value : platform.preferences()) {
            if (value.toString().contains(QLatin1String("refresh")))
                return false;
        }
        return true;
    }

    // Members are built in this order whatever the constructor's list says: the platform takes the
    // registry in its initialiser, so the registry must come first.
    PluginRegistry registry;
    InMemoryPlatform platform{registry};
    FakeBackend backend;
    std::shared_ptr<PreferencesStore> store;
};

// Five accounts remembered before, each with its token.
QList<Entry> fiveAccounts()
{
    // Five is the most that the switcher writes, so this list is exactly full.
    QList<Entry> entries;
    for (int i = 1; i <= 5; ++i)
        entries.append(entry(QStringLiteral("user-%1").arg(i), QStringLiteral("u%1@example.com").arg(i)));
    return entries;
}
// The prefix "stored-" sets these apart from a live session's token: if user-1 goes from
// stored-user-1 to refresh-user-1, the token was recorded anew; if not, it was left alone.
QHash<QString, QString> tokensOf(const QList<Entry> &entries)
{
    QHash<QString, QString> tokens;
    for (const Entry &e : entries)
        tokens.insert(tokenKey(e.value("id").toString()), QStringLiteral("stored-") + e.value("id").toString());
    return tokens;
}

using Script = std::function<void(Device &)>;

} // namespace

// Lets the type serve as a test data column. It stands outside the anonymous namespace because the
// macro specialises a template of the global namespace.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestAccountSwitcher : public QObject
{
    Q_OBJECT
private slots:
    // With no stored list, load gives an empty one rather than failing, and the first remembered
    // account creates the text and its token.
    void rememberingWithoutAListStartsOne()
    {
        Device device(QStringLiteral("user-1"), QStringLiteral("ana@example.com"));
        QCOMPARE(runTask(AccountSwitcher::load(device.stores())), QList<Entry>());

        const QList<Entry> list = runTask(AccountSwitcher::rememberCurrent(device.stores()));
        QCOMPARE(list, QList<Entry>{entry("user-1", "ana@example.com")});
        // Compared as raw text, which pins the member order and shows that an entry holds nothing
        // but the id and the email.
        QCOMPARE(device.platform.preferences().value(AccountsKey),
                 QVariant(QStringLiteral(R"([{"id":"user-1","email":"ana@example.com"}])")));
        QCOMPARE(device.platform.secrets(), (QHash<QString, QString>{{tokenKey("user-1"), "refresh-user-1"}}));
        QVERIFY(device.noTokenInPreferences());
        QCOMPARE(runTask(AccountSwitcher::load(device.stores())), list);
    }

    // The current account is found by its id and updated where it stands: user-1 stays second of
    // three and is not moved to the end.
    void rememberingAgainChangesOnlyEmailAndToken()
    {
        const QList<Entry> before{entry("user-0", "zed@example.com"), entry("user-1", "old@example.com"),
                                  entry("user-2", "")};
        QHash<QString, QString> secrets = tokensOf(before);
        Device device(QStringLiteral("user-1"), QStringLiteral("new@example.com"), {{AccountsKey, listText(before)}},
                      secrets);

        const QList<Entry> list = runTask(AccountSwitcher::rememberCurrent(device.stores()));
        const QList<Entry> expected{entry("user-0", "zed@example.com"), entry("user-1", "new@example.com"),
                                    entry("user-2", "")};
        QCOMPARE(list, expected);
        QCOMPARE(device.storedList(), expected);
        // Only this one token is expected to change; the "stored-" tokens of user-0 and user-2
        // must survive as they were.
        secrets.insert(tokenKey("user-1"), "refresh-user-1");
        QCOMPARE(device.platform.secrets(), secrets);
    }

    // A full list turns a new account away instead of pushing out an old one. Neither the text nor
    // the secrets change, so no token is left without an entry.
    void aSixthAccountIsNotRemembered()
    {
        const QString stored = listText(fiveAccounts());
        Device device(QStringLiteral("user-6"), QStringLiteral("six@example.com"), {{AccountsKey, stored}},
                      tokensOf(fiveAccounts()));

        QCOMPARE(runTask(AccountSwitcher::rememberCurrent(device.stores())), fiveAccounts());
        QCOMPARE(device.platform.preferences().value(AccountsKey), QVariant(stored));
        QCOMPARE(device.platform.secrets(), tokensOf(fiveAccounts()));
    }

    void onlyFiveAreWrittenBack()
    {
        // A longer list (not written by this client) is cut to its first five; the sixth, though
        // current, gets no token, since its entry is not written.
        QList<Entry> six = fiveAccounts();
        six.append(entry("user-6", "six@example.com"));
        Device device(QStringLiteral("user-6"), QStringLiteral("new@example.com"), {{AccountsKey, listText(six)}},
                      tokensOf(fiveAccounts()));

        // The cut applies to what is written, not to what is returned: the caller still gets six
        // entries.
        QCOMPARE(runTask(AccountSwitcher::rememberCurrent(device.stores())).size(), 6);
        QCOMPARE(device.platform.preferences().value(AccountsKey), QVariant(listText(fiveAccounts())));
        QCOMPARE(device.platform.secrets(), tokensOf(fiveAccounts()));
    }

    void aPhoneAccountHasAnEmptyEmail()
    {
        Device device(QStringLiteral("user-p"), QString());
        // The client reports a null email for such an account, while the entry must hold an empty
        // string, so that the stored member is a JSON string and not null.
        QVERIFY(device.backend.client().currentUser()->email().isNull());
        QCOMPARE(runTask(AccountSwitcher::rememberCurrent(device.stores())), QList<Entry>{entry("user-p", "")});
        QCOMPARE(device.platform.preferences().value(AccountsKey),
                 QVariant(QStringLiteral(R"([{"id":"user-p","email":""}])")));
    }

    // Without a session there is nothing to record, and the existing list comes back as it is.
    void signedOutRemembersNothing_data()
    {
        QTest::addColumn<QVariantMap>("preferences");
        QTest::addColumn<QList<Entry>>("expected");
        QTest::newRow("no list") << QVariantMap() << QList<Entry>();
        const QList<Entry> two{entry("user-1", "ana@example.com"), entry("user-2", "")};
        QTest::newRow("two accounts") << QVariantMap{{AccountsKey, listText(two)}} << two;
    }
    void signedOutRemembersNothing()
    {
        QFETCH(QVariantMap, preferences);
        QFETCH(QList<Entry>, expected);
        // A token is stored even in the row without a list, to show that being signed out does not
        // clean up secrets either.
        Device device(std::nullopt, QString(), preferences, {{tokenKey("user-1"), "stored-user-1"}});
        QCOMPARE(runTask(AccountSwitcher::rememberCurrent(device.stores())), expected);
        // Equal contents alone would not reveal a rewrite of the same text, so the writes are
        // counted too.
        QCOMPARE(device.storeWrites(), 0);
        QCOMPARE(device.platform.preferences(), preferences);
    }

    // Every row is a value that is present but is not a JSON list of objects. It must be reported,
    // unlike a missing value, which counts as an empty list.
    void malformedListFailsEveryOperation_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("not JSON") << QVariant("[{\"id\":");
        QTest::newRow("empty text") << QVariant("");
        QTest::newRow("an object") << QVariant(R"({"id":"user-1","email":""})");
        // One bad element spoils the whole list; the good entry before it is not rescued.
        QTest::newRow("an element that is no object") << QVariant(R"([{"id":"user-1","email":""},"user-2"])");
        QTest::newRow("a number") << QVariant("5");
        // The preferences can hold other types than text, so the type of the value is checked as
        // well as its content.
        QTest::newRow("not a text") << QVariant(true);
    }
    void malformedListFailsEveryOperation()
    {
        QFETCH(QVariant, stored);
        // user-2 has a token, so a failing switch can be put down to the list and not to a missing
        // secret.
        Device device(QStringLiteral("user-1"), QStringLiteral("ana@example.com"), {{AccountsKey, stored}},
                      {{tokenKey("user-2"), "stored-user-2"}});
        failureOf<JsonFormatError>(AccountSwitcher::load(device.stores()));
        failureOf<JsonFormatError>(AccountSwitcher::rememberCurrent(device.stores()));
        // Here the switch throws; it does not return one of its message texts. Those are for a
        // session that cannot be resumed.
        failureOf<JsonFormatError>(AccountSwitcher::switchTo(entry("user-2", ""), device.stores()));
        // The list must be read before anything is written or sent. Otherwise a damaged list could
        // be overwritten, or the session changed, before the error shows.
        QCOMPARE(device.storeWrites(), 0);
        QCOMPARE(device.backend.fake().requestCount(), 0);
        QCOMPARE(device.currentUserId(), QStringLiteral("user-1"));
    }

    // The full path of a switch: the current account is remembered, the chosen one's token is
    // exchanged for a session, and the new token replaces the used one.
    void switchResumesTheChosenAccount()
    {
        // user-a is signed in but not yet in the list, so its entry afterwards can only come from
        // the switch itself.
        Device device(QStringLiteral("user-a"), QStringLiteral("ana@example.com"),
                      {{AccountsKey, listText({entry("user-b", "bo@example.com")})}},
                      {{tokenKey("user-b"), "refresh-b-old"}});
        device.backend.fake().respondJson(200, test::sessionAnswer("access-b", "refresh-b-new", test::nowSecs() + 3600,
                                                                   test::userJson("user-b", "bo@example.com")));

        // No text means success; a failed resume gives the message to show.
        QCOMPARE(runTask(AccountSwitcher::switchTo(entry("user-b", "bo@example.com"), device.stores())), std::nullopt);

        // The exchange is the only request: no sign-out is sent for the account left behind, whose
        // token must stay usable for switching back.
        QCOMPARE(device.backend.fake().requestCount(), 1);
        const backend::HttpRequest &request = device.backend.fake().lastRequest();
        QCOMPARE(request.url.toString(), FakeBackend::baseUrl() + "/auth/v1/token?grant_type=refresh_token");
        // The token sent is the one from the secure store, not that of the session being left.
        QCOMPARE(test::sentBody(request), QByteArray(R"({"refresh_token":"refresh-b-old"})"));
        QCOMPARE(device.currentUserId(), QStringLiteral("user-b"));
        QCOMPARE(device.backend.client().currentSession()->accessToken(), QStringLiteral("access-b"));

        // The account left behind is remembered with its newest token; the one entered has its new one.
        QCOMPARE(device.storedList(), (QList<Entry>{entry("user-b", "bo@example.com"), entry("user-a", "ana@example.com")}));
        QCOMPARE(device.platform.secrets(), (QHash<QString, QString>{{tokenKey("user-b"), "refresh-b-new"},
                                                                     {tokenKey("user-a"), "refresh-user-a"}}));
        QVERIFY(device.noTokenInPreferences());
    }

    // A successful status without a session is treated more gently than a refusal: the switch
    // fails, but user-b can be tried again with the same token.
    void answerWithoutSessionKeepsTheAccount()
    {
        Device device(QStringLiteral("user-a"), QStringLiteral("ana@example.com"),
                      {{AccountsKey, listText({entry("user-b", "bo@example.com")})}},
                      {{tokenKey("user-b"), "refresh-b-old"}});
        // A bare user object, with neither an access token nor a refresh token in it.
        device.backend.fake().respondJson(200, test::userJson("user-b", "bo@example.com"));

        QCOMPARE(runTask(AccountSwitcher::switchTo(entry("user-b", "bo@example.com"), device.stores())),
                 std::optional<QString>(Expired));
        QCOMPARE(device.currentUserId(), QStringLiteral("user-a"));
        // user-a is in the list although the switch failed, because remembering comes before the
        // resume.
        QCOMPARE(device.storedList(), (QList<Entry>{entry("user-b", "bo@example.com"), entry("user-a", "ana@example.com")}));
        QCOMPARE(device.platform.secrets(), (QHash<QString, QString>{{tokenKey("user-b"), "refresh-b-old"},
                                                                     {tokenKey("user-a"), "refresh-user-a"}}));
    }

    // However the resume fails, the chosen account is dropped and the current session stays. The
    // requests column tells failures before sending (0) from those after it (1).
    void failedResumeForgetsTheAccount_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<int>("requests");
        QTest::newRow("token refused") << Script([](Device &d) {
            d.backend.fake().respondJson(400, Json{{"code", "refresh_token_already_used"},
                                                   {"message", "Invalid Refresh Token: Already Used"}});
        }) << 1;
        // A lost connection is handled like a refused token here: the account is forgotten too.
        QTest::newRow("no network") << Script([](Device &d) { d.backend.fake().failNext(); }) << 1;
        QTest::newRow("no stored token") << Script([](Device &d) { d.platform.secrets().remove(tokenKey("user-b")); }) << 0;
        // An empty token counts as none, so it is never sent to the backend.
        QTest::newRow("empty token") << Script([](Device &d) { d.platform.secrets().insert(tokenKey("user-b"), ""); }) << 0;
        // Only reading fails. Writing and removing still work, which is why user-a's token can be
        // stored and user-b's removed in the same switch.
        QTest::newRow("secure store unreadable") << Script([](Device &d) {
            d.platform.failCalls(kavri::channels::SecureStorage, "read", "error", "locked");
        }) << 0;
    }
    void failedResumeForgetsTheAccount()
    {
        QFETCH(Script, script);
        QFETCH(int, requests);
        // user-c takes no part in the switch; it is there to show that forgetting user-b leaves
        // other entries and tokens alone.
        Device device(QStringLiteral("user-a"), QStringLiteral("ana@example.com"),
                      {{AccountsKey, listText({entry("user-c", "cy@example.com"), entry("user-b", "bo@example.com")})}},
                      {{tokenKey("user-b"), "refresh-b-old"}, {tokenKey("user-c"), "refresh-c"}});
        // Runs after the device is built, since the constructor fills the secrets that some
        // scripts take away or change.
        script(device);

        QCOMPARE(runTask(AccountSwitcher::switchTo(entry("user-b", "bo@example.com"), device.stores())),
                 std::optional<QString>(Forgotten));
        QCOMPARE(device.backend.fake().requestCount(), requests);
        QCOMPARE(device.currentUserId(), QStringLiteral("user-a"));
        // user-b is gone, user-c keeps its place, and user-a is appended by the remembering that
        // came first.
        QCOMPARE(device.storedList(), (QList<Entry>{entry("user-c", "cy@example.com"), entry("user-a", "ana@example.com")}));
        QCOMPARE(device.platform.secrets(), (QHash<QString, QString>{{tokenKey("user-c"), "refresh-c"},
                                                                     {tokenKey("user-a"), "refresh-user-a"}}));
    }

    // A deleted account leaves the list and its token the secure store, signed in or not; the
    // other accounts keep theirs. An id that is not remembered leaves the list unwritten.
    void forgettingAnAccount_data()
    {
        QTest::addColumn<std::optional<QString>>("signedIn");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<Entry>>("left");
        const QList<Entry> three{entry("user-a", "ana@example.com"), entry("user-b", ""), entry("user-c", "cy@example.com")};
        // user-a is signed in while user-b is forgotten. Its token must stay stored-user-a, so
        // forgetting does not also record the current account.
        QTest::newRow("signed in") << std::optional<QString>(QStringLiteral("user-a")) << "user-b"
                                   << QList<Entry>{three[0], three[2]};
        QTest::newRow("signed out") << std::optional<QString>() << "user-a" << QList<Entry>{three[1], three[2]};
        // The expected list is the full one, which the body also uses to tell that a single write
        // is due.
        QTest::newRow("not remembered") << std::optional<QString>() << "user-z" << three;
    }
    void forgettingAnAccount()
    {
        QFETCH(std::optional<QString>, signedIn);
        QFETCH(QString, id);
        QFETCH(QList<Entry>, left);
        const QList<Entry> three{entry("user-a", "ana@example.com"), entry("user-b", ""), entry("user-c", "cy@example.com")};
        QHash<QString, QString> secrets = tokensOf(three);
        // A token without an entry: it must be removed even though the list has nothing to change.
        secrets.insert(tokenKey("user-z"), "stray");
        Device device(signedIn, QStringLiteral("ana@example.com"), {{AccountsKey, listText(three)}}, secrets);
        // Taken after the setup so that only the calls made by forget are counted.
        const int writesBefore = device.storeWrites();

        runTask(AccountSwitcher::forget(id, device.stores()));
        // Checked on the platform's map and then through load, so that the opened store and the
        // written text are known to agree.
        QCOMPARE(device.storedList(), left);
        QCOMPARE(runTask(AccountSwitcher::load(device.stores())), left);
        secrets.remove(tokenKey(id));
        QCOMPARE(device.platform.secrets(), secrets);
        // One removal of the token, one write of the list when it changed.
        QCOMPARE(device.storeWrites() - writesBefore, left == three ? 1 : 2);
        // Forgetting is local to the device; the backend is not told, even when someone is signed
        // in.
        QCOMPARE(device.backend.fake().requestCount(), 0);
    }
};


QTEST_GUILESS_MAIN(TestAccountSwitcher)
#include "tst_account_switcher.moc"
