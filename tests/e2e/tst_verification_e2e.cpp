// The verification request against the local backend. A new user applies with two pictures of the
// same name: two objects in their own folder of "verification-docs", one pending request naming
// them, the under-review card; the same user applying again from a second device gets the
// procedure's own refusal. Esther (a request under review), Amina (verified) and David (a refused
// request) each see their view after the load's two reads.

#include "features/auth/providers/auth_providers.h"
#include "features/verification/screens/get_verified_screen_state.h"
#include "support/local_app_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

using namespace kavri;
using kavri::backend::Json;
using kavri::test::LocalAppFixture;
using kavri::test::runTask;
using kavri::verification::GetVerifiedScreenState;

namespace {

// Encodes a 48 by 32 picture of a single colour in memory, so a test needs no image file and tells
// two documents apart by their colour.
QByteArray jpeg(QRgb colour)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The two reads a load must send for one user, in this order: the profile, then the newest
// verification request (newest first, limit 1). The tests compare the whole list, so an extra,
// missing or swapped request fails them.
QStringList loadLines(const QString &userId)
{
    return {QStringLiteral("GET profiles?select=verification_level,first_name,last_name&id=eq.") + userId,
            QStringLiteral("GET verification_requests?select=status&user_id=eq.") + userId
                + QStringLiteral("&order=created_at.desc.nullslast&limit=1")};
}

// One running copy of the app with a fixture of its own, so several can be signed in side by side,
// even to the same account. Call order matters: sign in, then open(), and only then pick() or
// submit(), which use the state that open() finds.
struct Device
{
    LocalAppFixture f{QSize(400, 1200)};
    // Both stay null until open() has loaded the screen; the state is looked up among the root
    // item's children.
    QQuickItem *root = nullptr;
    GetVerifiedScreenState *state = nullptr;

    // Signs in through the client, not through the sign-in page, and therefore hands the user's id
    // to the container itself. Without a session no later step means anything, so a failure ends
    // the whole test program.
    void signIn(const QString &email, const QString &password)
    {
        runTask(f.client->auth().signInWithPassword(email, password));
        if (!f.client->currentSession())
            qFatal("sign-in failed");
        f.container.setUserKey(f.currentUserId());
    }
    // Opens the screen and waits for its load; the requests it sent.
    QStringList open()
    {
        // Lets earlier requests finish and drops them from the log, so the list returned below
        // holds only what the screen's own load sends.
        f.counter->waitIdle();
        f.counter->take();
        root = f.view.load(QStringLiteral("features/verification/screens/GetVerifiedScreen.qml"));
        // If the screen does not load or holds no such state, the empty list returned here differs
        // from loadLines(), and the caller's comparison fails before it touches the null state.
        state = root ? root->findChild<GetVerifiedScreenState *>() : nullptr;
        if (!state)
            return {};
        // The log is complete only when the load's requests have ended; the short settling then
        // lets the view take up their result.
        f.counter->waitIdle();
        f.view.settle(50);
        return f.counter->take();
    }
    bool shown(const QString &name) const
    {
        // An item that does not exist counts as not shown, just like one that exists but is
        // hidden.
        QQuickItem *item = f.view.find(name);
        return item && item->isVisible();
    }
    void pick(const QString &path, const QByteArray &bytes)
    {
        // Sets what the fake file panel will hand over before the click opens it. The name is the
        // part after the last slash: "/home/zawadi/licence.png" gives "licence.png".
        f.platform.filePanels().files = {{path, path.section(QLatin1Char('/'), -1), bytes}};
        // Comparing with the count before the click, not with a fixed number, lets a test pick
        // several times: 0 to 1, then 1 to 2.
        const int before = state->documentCount();
        QVERIFY(f.view.click(QStringLiteral("attachButton")));
        QTRY_VERIFY(state->documentCount() > before);
    }
    void submit()
    {
        QVERIFY(f.view.click(QStringLiteral("submitButton")));
        // The flag falls after a refusal as well as after a success, so callers must check error()
        // or view() to learn which it was.
        QTRY_VERIFY_WITH_TIMEOUT(!state->submitting(), 10000);
        f.view.settle(30);
    }
};

} // namespace

class TestVerificationE2e : public QObject
{
    Q_OBJECT
private slots:
    void newUserApplies()
    {
        // The random part makes the account new on each run, so no earlier request of the same
        // user can get in the way. The legal name is random too, because the alert is looked up by
        // it further down.
        const QString email =
            QStringLiteral("verify-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        const QString password = QStringLiteral("secret-pass-8");
        const QString legalName = QStringLiteral("Zawadi Applicant ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        Device first;
        // Signing up already yields a session, so signIn() is not needed; only the container has
        // to be told the user.
        runTask(first.f.client->auth().signUp(email, password));
        QVERIFY(first.f.client->currentSession());
        first.f.container.setUserKey(first.f.currentUserId());
        const QString me = first.f.currentUserId();

        QCOMPARE(first.open(), loadLines(me));
        QCOMPARE(first.state->view(), QStringLiteral("form"));
        QVERIFY(!first.shown(QStringLiteral("rejectedNote")));
        QCOMPARE(first.f.view.textOf(QStringLiteral("legalNameField")), QString());
        // The trailing space and the blank business name are deliberate input: the state keeps the
        // text as typed, while the stored row must hold the trimmed name and null for the
        // business.
        QVERIFY(first.f.view.type(QStringLiteral("legalNameField"), legalName + QLatin1Char(' ')));
        QVERIFY(first.f.view.type(QStringLiteral("businessNameField"), QStringLiteral("  ")));
        QCOMPARE(first.state->legalName(), legalName + QLatin1Char(' '));
        // Same path and name twice, with different colours: both must be kept as separate
        // documents.
        first.pick(QStringLiteral("/home/zawadi/my passport (1).jpg"), jpeg(0xFF7C3AED));
        first.pick(QStringLiteral("/home/zawadi/my passport (1).jpg"), jpeg(0xFF10B981));
        QCOMPARE(first.f.view.textOf(QStringLiteral("attachButton")), QStringLiteral("2 document(s) attached — add more"));

        // The same account on a second device, with the form open before the first one applies.
        Device second;
        // This load runs before any request exists, so the second device gets the form and keeps
        // it after the first one applies. That is how it can reach the procedure's refusal later.
        second.signIn(email, password);
        QCOMPARE(second.open(), loadLines(me));
        QCOMPARE(second.state->view(), QStringLiteral("form"));

        // Empties the log, so that what is taken after submitting holds the submission alone.
        first.f.counter->take();
        first.submit();
        QCOMPARE(first.state->error(), QString());
        QCOMPARE(first.state->view(), QStringLiteral("pending"));
        QVERIFY(first.shown(QStringLiteral("pendingCard")));

        // Two uploads one after the other, then the call; nothing read back.
        first.f.counter->waitIdle();
        const QStringList sent = first.f.counter->take();
        QCOMPARE(sent.size(), 3);
        // The stored name is a number, a dash and the cleaned file name, in which a run of other
        // characters becomes one underscore: "my passport (1).jpg" turns into
        // "my_passport_1_.jpg".
        const QRegularExpression upload(QStringLiteral("^POST storage/v1/object/verification-docs/%1/(\\d+)-my_passport_1_\\.jpg$")
                                            .arg(QRegularExpression::escape(me)));
        QVERIFY2(upload.match(sent[0]).hasMatch(), qPrintable(sent[0]));
        QVERIFY2(upload.match(sent[1]).hasMatch(), qPrintable(sent[1]));
        // The cleaned names are equal, so only the number keeps the second object apart from the
        // first; it must also grow in upload order.
        QVERIFY(upload.match(sent[0]).captured(1).toLongLong() < upload.match(sent[1]).captured(1).toLongLong());
        QCOMPARE(sent[2], QStringLiteral("POST rpc/kavri_apply_verification"));

        // The objects lie in the user's folder; the request names them, in order.
        const backend::StorageBucket bucket = first.f.client->storage().from(QStringLiteral("verification-docs"));
        const Json listed = runTask(bucket.list(me));
        QStringList names;
        for (const Json &entry : listed)
            names << entry.at("name").get<QString>();
        // Sorting by name restores the upload order, since each name starts with its growing
        // number. The bucket lists bare names, so the folder is put in front below to match the
        // paths in the request.
        names.sort();
        QCOMPARE(names.size(), 2);
        QStringList paths;
        for (const QString &name : names)
            paths << me + QLatin1Char('/') + name;
        backend::QueryBuilder requests = first.f.client->from(QStringLiteral("verification_requests"));
        // This query is kept and run a second time after the refused attempt, to show that there
        // is still just one row.
        requests.select(QStringLiteral("status,legal_name,business_name,note,documents"))
            .eq(QStringLiteral("user_id"), Json(me));
        const Json rows = runTask(requests.execute());
        QCOMPARE(rows.size(), std::size_t(1));
        QCOMPARE(rows[0].at("status").get<QString>(), QStringLiteral("pending"));
        QCOMPARE(rows[0].at("legal_name").get<QString>(), legalName);
        QVERIFY(rows[0].at("business_name").is_null());
        QVERIFY(rows[0].at("note").is_null());
        QStringList documents;
        for (const Json &path : rows[0].at("documents"))
            documents << path.get<QString>();
        QCOMPARE(documents, paths);

        // Applying again is refused by the procedure, whose message the form shows.
        QVERIFY(second.f.view.type(QStringLiteral("legalNameField"), legalName));
        second.pick(QStringLiteral("/home/zawadi/licence.png"), jpeg(0xFFEF4444));
        second.submit();
        QCOMPARE(second.f.view.textOf(QStringLiteral("formError")),
                 QStringLiteral("You already have an application under review."));
        QCOMPARE(second.state->view(), QStringLiteral("form"));
        QCOMPARE(runTask(requests.execute()).size(), std::size_t(1));

        // A new visit reads the request back: under review.
        {
            // A fresh fixture has seen nothing of the submission, so the pending view can only
            // come from the load's second read.
            Device later;
            later.signIn(email, password);
            QCOMPARE(later.open(), loadLines(me));
            QCOMPARE(later.state->view(), QStringLiteral("pending"));
        }

        // The administrators were alerted, once; the alert is resolved again so the open ones stay
        // as the demo data made them.
        Device admin;
        admin.signIn(QStringLiteral("admin@kavri.local"), QStringLiteral("kavri-admin-2026"));
        backend::QueryBuilder alerts = admin.f.client->from(QStringLiteral("admin_alerts"));
        // The alert's body is the legal name, which is unique to this run, so exactly one match
        // proves that one alert was raised.
        alerts.select(QStringLiteral("id,title")).eq(QStringLiteral("body"), Json(legalName));
        const Json alerted = runTask(alerts.execute());
        QCOMPARE(alerted.size(), std::size_t(1));
        QCOMPARE(alerted[0].at("title").get<QString>(), QStringLiteral("New verification request"));
        backend::QueryBuilder resolve = admin.f.client->from(QStringLiteral("admin_alerts"));
        // Filtering by the id just read limits the update to this run's alert.
        resolve.update(Json::object({{"is_resolved", true}})).eq(QStringLiteral("id"), alerted[0].at("id"));
        runTask(resolve.execute());
    }

    // Demo users: Esther waits for a review, Amina is verified, David was refused.
    void demoUsersSeeTheirView_data()
    {
        // The last three columns are the object name of the card, the object name of a text item
        // and the text it must show.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("textItem");
        QTest::addColumn<QString>("text");
        QTest::newRow("Esther") << "esther@kavri.local" << "esther-demo-2026" << "pendingCard" << "pendingTitle"
                                << "Application under review ⏳";
        QTest::newRow("Amina") << "amina@kavri.local" << "amina-demo-2026" << "verifiedCard" << "verifiedText"
                               << "You're already verified 🎉";
        // A refused user gets the form again, not a card of its own, with a note about the earlier
        // refusal.
        QTest::newRow("David") << "david@kavri.local" << "david-demo-2026" << "applicationForm" << "rejectedNote"
                               << "Your previous application was not approved — you can re-apply below.";
    }
    void demoUsersSeeTheirView()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, card);
        QFETCH(QString, textItem);
        QFETCH(QString, text);
        Device d;
        d.signIn(email, password);
        QCOMPARE(d.open(), loadLines(d.f.currentUserId()));
        QTRY_VERIFY(d.shown(card));
        QVERIFY(d.shown(textItem));
        QCOMPARE(d.f.view.textOf(textItem), text);
        // The form starts with the legal name from the profile's first and last name; a new user
        // without them starts with an empty field, as newUserApplies() checks.
        if (card == QLatin1String("applicationForm"))
            QCOMPARE(d.f.view.textOf(QStringLiteral("legalNameField")), QStringLiteral("David Kato"));
    }
};

QTEST_MAIN(TestVerificationE2e)
#include "tst_verification_e2e.moc"
