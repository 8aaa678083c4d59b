// The verification request screen over a scripted backend: the two reads of the load and which of
// the three views they lead to (a verified level wins over any status, the refused note only for
// "rejected"), the legal name filled from the profile only while empty, a failed load, the object
// path's cleaning of file names, picking more documents, the order of the form's checks, the exact
// uploads and call of a submission (blank optional texts as null), the under-review card without a
// new read, the texts of failed uploads and calls, and a signed-out user.

#include "core/theme/app_theme.h"
#include "core/ui/clock.h"
#include "features/verification/screens/get_verified_screen_state.h"
#include "support/app_fixture.h"

#include <QQuickItem>
#include <QTimeZone>
#include <QTest>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;
using kavri::test::InMemoryPlatform;
using kavri::test::jsonResponse;
using kavri::test::sentBody;
using kavri::test::sentPath;
using kavri::test::sentQuery;
using kavri::verification::GetVerifiedScreenState;

Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {

const QString kMe = QStringLiteral("user-me");
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1765000000000, Qt::UTC);

const QStringList kLoadLines{
    QStringLiteral("GET profiles?select=verification_level,first_name,last_name&id=eq.user-me"),
    QStringLiteral("GET verification_requests?select=status&user_id=eq.user-me&order=created_at.desc.nullslast&limit=1")};

// "GET profiles?...", "POST rpc/...", "POST storage/v1/object/...": the request as the review notes
// write it.
QString line(const HttpRequest &r)
{
    QString path = sentPath(r).mid(kavri::test::FakeBackend::baseUrl().size() + 1);
    if (path.startsWith(QLatin1String("rest/v1/")))
        path = path.mid(8);
    const QString query = sentQuery(r);
    return QString::fromLatin1(r.method) + QLatin1Char(' ') + path + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
}

InMemoryPlatform::PickedFile picture(const QString &path, const QByteArray &bytes)
{
    return {path, path.section(QLatin1Char('/'), -1), bytes};
}

// The backend: the profile and the latest request (null: no row), a read that fails, and the answers
// to uploads (by their number, from 1) and to the call.
struct Backend
{
    Json profile = Json{{"verification_level", 0}, {"first_name", "Ana"}, {"last_name", "Mugisha"}};
    Json request = nullptr;
    QString failingRead;   // "profiles" or "verification_requests"
    int failingUpload = 0; // answered 403 by the storage service
    std::optional<HttpResponse> rpcAnswer;
    bool rpcUnanswered = false;
    int uploads = 0;

    HttpResponse answer(const HttpRequest &r)
    {
        const QString path = sentPath(r);
        if (path.contains(QLatin1String("/storage/v1/object/"))) {
            if (++uploads == failingUpload)
                return jsonResponse(403, Json{{"statusCode", "403"}, {"error", "Unauthorized"},
                                              {"message", "new row violates row-level security policy"}});
            return jsonResponse(200, Json{{"Key", "verification-docs/x"}, {"Id", "obj"}});
        }
        if (path.endsWith(QLatin1String("/rpc/kavri_apply_verification"))) {
            if (rpcUnanswered)
                throw backend::TransportError("connection reset");
            return rpcAnswer.value_or(jsonResponse(200, Json{{"id", "r1"}, {"status", "pending"}}));
        }
        const QString table = path.section(QLatin1Char('/'), -1);
        if (table == failingRead)
            return jsonResponse(500, Json{{"message", "down"}});
        const Json row = table == QLatin1String("profiles") ? profile : request;
        return jsonResponse(200, row.is_null() ? Json::array() : Json::array({row}));
    }
};

struct Screen
{
    explicit Screen(std::optional<QString> user = kMe)
        : f(std::move(user), QSize(400, 1200), {ui::clockProvider.overrideWithValue(ui::Clock::fixed(kNow))})
    {
        f.backend.fake().setHandler([this](const HttpRequest &r) { return backend.answer(r); });
    }
    bool open()
    {
        root = f.view.load(QStringLiteral("features/verification/screens/GetVerifiedScreen.qml"));
        state = root ? root->findChild<GetVerifiedScreenState *>() : nullptr;
        return state != nullptr;
    }
    // Opens the screen and waits for its load to be answered.
    bool openLoaded()
    {
        if (!open())
            return false;
        const bool answered = QTest::qWaitFor([this] { return f.backend.fake().requestCount() >= 2; }, 5000);
        f.view.settle(30);
        return answered;
    }
    bool shown(const QString &name) const
    {
        QQuickItem *item = f.view.find(name);
        return item && item->isVisible();
    }
    QStringList lines(int from = 0)
    {
        QStringList out;
        const QList<HttpRequest> &all = f.backend.fake().requests();
        for (int i = from; i < all.size(); ++i)
            out << line(all[i]);
        return out;
    }
    void pick(QList<InMemoryPlatform::PickedFile> files)
    {
        f.platform.filePanels().files = std::move(files);
        const int before = state->documentCount();
        QVERIFY(f.view.click(QStringLiteral("attachButton")));
        QTRY_VERIFY(state->documentCount() > before);
    }
    // Submits and waits until the submission has ended.
    void submit()
    {
        QVERIFY(f.view.click(QStringLiteral("submitButton")));
        QTRY_VERIFY(!state->submitting());
        f.view.settle(30);
    }

    Backend backend;
    AppFixture f;
    QQuickItem *root = nullptr;
    GetVerifiedScreenState *state = nullptr;
};

} // namespace

class TestGetVerifiedScreen : public QObject
{
    Q_OBJECT
private slots:
    // The name part of an object path: runs of anything but [A-Za-z0-9_.-] become one "_", the
    // folders of the picked file's path are left out.
    void objectPath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/home/ana/id.jpg" << "u1/1765000000000-id.jpg";
        QTest::newRow("blanks and brackets") << "/tmp/my passport (1).jpg" << "u1/1765000000000-my_passport_1_.jpg";
        QTest::newRow("kept marks") << "scan_2-b.v2.PNG" << "u1/1765000000000-scan_2-b.v2.PNG";
        QTest::newRow("letters outside ASCII") << "/d/Führerschein ñ.jpg" << "u1/1765000000000-F_hrerschein_.jpg";
        QTest::newRow("a whole name outside ASCII") << "/d/паспорт.jpg" << "u1/1765000000000-_.jpg";
        QTest::newRow("emoji, one run") << "/d/😀😀id.jpg" << "u1/1765000000000-_id.jpg";
        QTest::newRow("backslashes stay in the name") << "C:\\Users\\ana\\id.jpg" << "u1/1765000000000-C_Users_ana_id.jpg";
        QTest::newRow("dots cannot leave the folder") << "/d/.." << "u1/1765000000000-..";
        QTest::newRow("control characters") << "/d/a\tb\nc.jpg" << "u1/1765000000000-a_b_c.jpg";
    }
    void objectPath()
    {
        QFETCH(QString, file);
        QFETCH(QString, path);
        QCOMPARE(verification::documentObjectPath(QStringLiteral("u1"), 1765000000000, file), path);
        // Whatever the name, the object lies directly in the user's folder.
        QCOMPARE(path.count(QLatin1Char('/')), 1);
    }

    // The load's two reads and the view they lead to.
    void views_data()
    {
        QTest::addColumn<Json>("level");
        QTest::addColumn<Json>("status"); // null: no request row
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("rejectedNote");

        QTest::newRow("verified wins over pending") << Json(2) << Json("pending") << "verified" << false;
        QTest::newRow("verified wins over rejected") << Json(1) << Json("rejected") << "verified" << false;
        QTest::newRow("verified without a request") << Json(3) << Json(nullptr) << "verified" << false;
        QTest::newRow("under review") << Json(0) << Json("pending") << "pending" << false;
        QTest::newRow("refused") << Json(0) << Json("rejected") << "form" << true;
        QTest::newRow("another status") << Json(0) << Json("approved") << "form" << false;
        QTest::newRow("no request") << Json(0) << Json(nullptr) << "form" << false;
        QTest::newRow("level missing") << Json(nullptr) << Json(nullptr) << "form" << false;
    }
    void views()
    {
        QFETCH(Json, level);
        QFETCH(Json, status);
        QFETCH(QString, view);
        QFETCH(bool, rejectedNote);
        Screen s;
        if (level.is_null())
            s.backend.profile.erase("verification_level");
        else
            s.backend.profile["verification_level"] = level;
        if (!status.is_null())
            s.backend.request = Json{{"status", status}};
        QVERIFY(s.openLoaded());
        QCOMPARE(s.lines(), kLoadLines);
        QTRY_COMPARE(s.state->view(), view);

        QCOMPARE(s.f.view.textOf(QStringLiteral("appBarTitle")), QStringLiteral("Get verified"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("badgeHeading")), QStringLiteral("The blue badge"));
        QCOMPARE(s.f.view.find(QStringLiteral("headingBadge"))->property("size").toInt(), 22);
        QCOMPARE(s.shown(QStringLiteral("verifiedCard")), view == QLatin1String("verified"));
        QCOMPARE(s.shown(QStringLiteral("pendingCard")), view == QLatin1String("pending"));
        QCOMPARE(s.shown(QStringLiteral("applicationForm")), view == QLatin1String("form"));
        QCOMPARE(s.shown(QStringLiteral("rejectedNote")), rejectedNote);
        if (view == QLatin1String("verified"))
            QCOMPARE(s.f.view.textOf(QStringLiteral("verifiedText")), QStringLiteral("You're already verified 🎉"));
        if (view == QLatin1String("pending")) {
            QCOMPARE(s.f.view.textOf(QStringLiteral("pendingTitle")), QStringLiteral("Application under review ⏳"));
            QCOMPARE(s.f.view.textOf(QStringLiteral("pendingText")),
                     QStringLiteral("We received your documents. You'll get a notification once reviewed."));
        }
        if (rejectedNote) {
            QCOMPARE(s.f.view.textOf(QStringLiteral("rejectedNote")),
                     QStringLiteral("Your previous application was not approved — you can re-apply below."));
            QCOMPARE(s.f.view.find(QStringLiteral("rejectedNote"))->property("color").value<QColor>(), QColor(0xF59E0B));
        }
        if (view == QLatin1String("form")) {
            QCOMPARE(s.f.view.textOf(QStringLiteral("legalNameField")), QStringLiteral("Ana Mugisha"));
            QCOMPARE(s.f.view.find(QStringLiteral("legalNameField"))->property("label").toString(),
                     QStringLiteral("Legal name *"));
            QCOMPARE(s.f.view.find(QStringLiteral("businessNameField"))->property("label").toString(),
                     QStringLiteral("Business name (optional)"));
            QCOMPARE(s.f.view.textOf(QStringLiteral("noteLabel")),
                     QStringLiteral("Anything else? (links, registration numbers…)"));
            QCOMPARE(s.f.view.textOf(QStringLiteral("attachButton")), QStringLiteral("Attach legal documents *"));
            QCOMPARE(s.f.view.textOf(QStringLiteral("submitButton")), QStringLiteral("Submit application"));
            // The upload icon is a glyph of the icon font, not its name spelled out.
            QQuickItem *icon = s.f.view.find(QStringLiteral("attachIcon"));
            QVERIFY(icon);
            QVERIFY(icon->property("contentWidth").toReal() <= icon->property("size").toReal() + 0.5);
        }
        // Nothing else is read.
        s.f.view.settle(100);
        QCOMPARE(s.f.backend.fake().requestCount(), 2);
    }

    // The profile's name fills the field only while it is empty; the name is the non-empty parts.
    void legalNamePrefill_data()
    {
        QTest::addColumn<Json>("first");
        QTest::addColumn<Json>("last");
        QTest::addColumn<QString>("typedFirst");
        QTest::addColumn<QString>("field");
        QTest::newRow("both names") << Json("Ana") << Json("Mugisha") << "" << "Ana Mugisha";
        QTest::newRow("last name empty") << Json("Ana") << Json("") << "" << "Ana";
        QTest::newRow("first name null") << Json(nullptr) << Json("Mugisha") << "" << "Mugisha";
        QTest::newRow("no names") << Json(nullptr) << Json(nullptr) << "" << "";
        QTest::newRow("typed before the load") << Json("Ana") << Json("Mugisha") << "Ana B. Mugisha" << "Ana B. Mugisha";
    }
    void legalNamePrefill()
    {
        QFETCH(Json, first);
        QFETCH(Json, last);
        QFETCH(QString, typedFirst);
        QFETCH(QString, field);
        Screen s;
        s.backend.profile["first_name"] = first;
        s.backend.profile["last_name"] = last;
        // Answers take a while, so the user can type first.
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 150; });
        QVERIFY(s.open());
        if (!typedFirst.isEmpty())
            QVERIFY(s.f.view.type(QStringLiteral("legalNameField"), typedFirst));
        QTRY_COMPARE(s.f.backend.fake().requestCount(), 2);
        s.f.view.settle(200);
        QCOMPARE(s.state->view(), QStringLiteral("form"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("legalNameField")), field);
        QCOMPARE(s.state->legalName(), field);
    }

    // A failed read leaves the form as it started: no name, no view change, no message.
    void failedLoad_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("requests");
        QTest::newRow("profile") << "profiles" << 1;
        QTest::newRow("latest request, after a verified profile") << "verification_requests" << 2;
    }
    void failedLoad()
    {
        QFETCH(QString, failing);
        QFETCH(int, requests);
        Screen s;
        s.backend.profile["verification_level"] = 2;
        s.backend.failingRead = failing;
        QVERIFY(s.open());
        QTRY_COMPARE(s.f.backend.fake().requestCount(), requests);
        s.f.view.settle(100);
        QCOMPARE(s.f.backend.fake().requestCount(), requests);
        QCOMPARE(s.state->view(), QStringLiteral("form"));
        QVERIFY(!s.shown(QStringLiteral("rejectedNote")));
        QCOMPARE(s.f.view.textOf(QStringLiteral("legalNameField")), QString());
        QVERIFY(!s.shown(QStringLiteral("formError")));
    }

    // The checks in order: the legal name first (spaces only count as empty), then the documents;
    // nothing is sent while either fails.
    void validation()
    {
        {
            Screen s;
            s.backend.profile["first_name"] = nullptr;
            s.backend.profile["last_name"] = nullptr;
            QVERIFY(s.openLoaded());
            s.submit();
            QCOMPARE(s.f.view.textOf(QStringLiteral("formError")), QStringLiteral("Enter your legal name."));
            QCOMPARE(s.f.view.find(QStringLiteral("formError"))->property("color").value<QColor>(),
                     theme::AppTheme::light().error);

            s.pick({picture(QStringLiteral("/d/id.jpg"), "jpeg-bytes")});
            QVERIFY(s.f.view.type(QStringLiteral("legalNameField"), QStringLiteral("   ")));
            s.submit();
            QCOMPARE(s.f.view.textOf(QStringLiteral("formError")), QStringLiteral("Enter your legal name."));
            QCOMPARE(s.f.backend.fake().requestCount(), 2);
        }
        Screen s;
        QVERIFY(s.openLoaded());
        s.submit();
        QCOMPARE(s.f.view.textOf(QStringLiteral("formError")),
                 QStringLiteral("Attach at least one legal document (ID, registration, license…)."));
        QCOMPARE(s.f.backend.fake().requestCount(), 2);
    }

    // The note grows to two lines, then scrolls; what is typed reaches the form.
    void noteTwoLines()
    {
        Screen s;
        QVERIFY(s.openLoaded());
        QQuickItem *area = s.f.view.find(QStringLiteral("noteArea"));
        QQuickItem *field = s.f.view.find(QStringLiteral("noteField"));
        QVERIFY(area && field);
        area->forceActiveFocus();
        area->setProperty("text", QStringLiteral("one line"));
        s.f.view.settle(20);
        const qreal oneLine = field->height();
        area->setProperty("text", QStringLiteral("first\nsecond"));
        s.f.view.settle(20);
        const qreal twoLines = field->height();
        QVERIFY(twoLines > oneLine);
        area->setProperty("text", QStringLiteral("first\nsecond\nthird\nfourth"));
        s.f.view.settle(20);
        QCOMPARE(field->height(), twoLines);
        QCOMPARE(s.state->note(), QStringLiteral("first\nsecond\nthird\nfourth"));
    }

    // Two picks add up; a cancelled pick changes nothing; the picker is asked for several pictures.
    void pickingAppends()
    {
        Screen s;
        QVERIFY(s.openLoaded());
        s.pick({picture(QStringLiteral("/d/id front.jpg"), "a")});
        QCOMPARE(s.f.view.textOf(QStringLiteral("attachButton")), QStringLiteral("1 document(s) attached — add more"));
        s.pick({picture(QStringLiteral("/d/id back.jpg"), "b")});
        QCOMPARE(s.f.view.textOf(QStringLiteral("attachButton")), QStringLiteral("2 document(s) attached — add more"));

        s.f.platform.filePanels().cancel = true;
        QVERIFY(s.f.view.click(QStringLiteral("attachButton")));
        QTRY_COMPARE(s.f.platform.filePanels().requests.size(), 3);
        s.f.view.settle(50);
        QCOMPARE(s.state->documentCount(), 2);
        QCOMPARE(s.f.platform.filePanels().requests, (QList<bool>{true, true, true}));

        s.f.platform.filePanels().cancel = false;
        s.pick({picture(QStringLiteral("/d/licence.png"), "c"), picture(QStringLiteral("/d/permit.png"), "d")});
        QCOMPARE(s.f.view.textOf(QStringLiteral("attachButton")), QStringLiteral("4 document(s) attached — add more"));
        QStringList names;
        for (const platform::PickedFile &file : s.state->documents())
            names << file.name;
        QCOMPARE(names, (QStringList{"id front.jpg", "id back.jpg", "licence.png", "permit.png"}));
    }

    // A submission: each document uploaded in turn under the user's folder (a new millisecond for
    // each, even when the clock has not moved), then the call with trimmed texts, blank ones as
    // null; "Submitting…" meanwhile; the under-review card at the end without another read.
    void submission_data()
    {
        QTest::addColumn<QString>("business");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QByteArray>("optionals");
        QTest::newRow("blank optionals are null") << "   " << "" << QByteArray(R"("p_business_name":null,"p_note":null)");
        QTest::newRow("trimmed optionals") << " Ana Shop " << " see example.com/ana "
                                           << QByteArray(R"("p_business_name":"Ana Shop","p_note":"see example.com/ana")");
    }
    void submission()
    {
        QFETCH(QString, business);
        QFETCH(QString, note);
        QFETCH(QByteArray, optionals);
        Screen s;
        QVERIFY(s.openLoaded());
        QVERIFY(s.f.view.type(QStringLiteral("legalNameField"), QStringLiteral("  ")));
        QVERIFY(s.f.view.type(QStringLiteral("businessNameField"), business));
        QVERIFY(s.f.view.type(QStringLiteral("noteArea"), note));
        s.pick({picture(QStringLiteral("/home/ana/my passport (1).jpg"), "first-bytes")});
        s.pick({picture(QStringLiteral("/home/ana/my passport (1).jpg"), "second-bytes")});
        s.f.backend.fake().setDelay([](const HttpRequest &) { return 80; });

        QVERIFY(s.f.view.click(QStringLiteral("submitButton")));
        QVERIFY(s.state->submitting());
        s.f.view.settle(10);
        QCOMPARE(s.f.view.textOf(QStringLiteral("submitButton")), QStringLiteral("Submitting…"));
        QVERIFY(!s.f.view.find(QStringLiteral("submitButton"))->isEnabled());
        // A second press while it runs sends nothing more.
        s.state->submit();
        QTRY_VERIFY(!s.state->submitting());
        s.f.view.settle(100);

        const QString first = QStringLiteral("user-me/1765000000000-my_passport_1_.jpg");
        const QString second = QStringLiteral("user-me/1765000000001-my_passport_1_.jpg");
        QCOMPARE(s.lines(2), (QStringList{"POST storage/v1/object/verification-docs/" + first,
                                          "POST storage/v1/object/verification-docs/" + second,
                                          "POST rpc/kavri_apply_verification"}));
        const QList<HttpRequest> &sent = s.f.backend.fake().requests();
        QCOMPARE(sent[2].body, QByteArray("first-bytes"));
        QCOMPARE(sent[3].body, QByteArray("second-bytes"));
        QCOMPARE(sent[2].header("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(sent[2].header("x-upsert"), QByteArray("false"));
        QCOMPARE(sentBody(sent[4]), R"({"p_legal_name":"Ana Mugisha",)" + optionals + R"(,"p_documents":[")"
                                        + first.toUtf8() + R"(",")" + second.toUtf8() + R"("]})");

        QCOMPARE(s.state->view(), QStringLiteral("pending"));
        QVERIFY(s.shown(QStringLiteral("pendingCard")));
        QVERIFY(!s.shown(QStringLiteral("applicationForm")));
        QCOMPARE(s.f.backend.fake().requestCount(), 5);
    }

    // What a failure says, and what it leaves: the form, the documents, no further request.
    void failures_data()
    {
        QTest::addColumn<int>("failingUpload");
        QTest::addColumn<int>("rpcStatus"); // 0: the call is not answered at all
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("requests"); // after the load
        QTest::newRow("second upload refused") << 2 << 200 << "Something went wrong — try again." << 2;
        QTest::newRow("call refused with a message") << 0 << 400 << "You already have an application under review." << 3;
        QTest::newRow("call without an answer") << 0 << 0 << "Something went wrong — try again." << 3;
    }
    void failures()
    {
        QFETCH(int, failingUpload);
        QFETCH(int, rpcStatus);
        QFETCH(QString, text);
        QFETCH(int, requests);
        Screen s;
        s.backend.failingUpload = failingUpload;
        if (rpcStatus == 0)
            s.backend.rpcUnanswered = true;
        else if (rpcStatus == 400)
            s.backend.rpcAnswer = jsonResponse(400, Json{{"code", "23505"}, {"details", nullptr}, {"hint", nullptr},
                                                         {"message", "You already have an application under review."}});
        QVERIFY(s.openLoaded());
        s.pick({picture(QStringLiteral("/d/a.jpg"), "a"), picture(QStringLiteral("/d/b.jpg"), "b")});
        s.submit();
        QCOMPARE(s.f.view.textOf(QStringLiteral("formError")), text);
        QCOMPARE(s.lines(2).size(), requests);
        QCOMPARE(s.state->view(), QStringLiteral("form"));
        QCOMPARE(s.state->documentCount(), 2);
        QCOMPARE(s.f.view.textOf(QStringLiteral("submitButton")), QStringLiteral("Submit application"));
        QVERIFY(s.f.view.find(QStringLiteral("submitButton"))->isEnabled());

        // Trying again clears the message and uploads every document anew.
        s.backend.failingUpload = 0;
        s.backend.rpcUnanswered = false;
        s.backend.rpcAnswer.reset();
        s.submit();
        QCOMPARE(s.state->view(), QStringLiteral("pending"));
        QCOMPARE(s.state->error(), QString());
        QCOMPARE(s.lines(2 + requests).size(), 3);
    }

    // Signed out: nothing is read, and submitting does nothing at all (not even a message).
    void signedOut()
    {
        Screen s(std::nullopt);
        QVERIFY(s.open());
        s.f.view.settle(100);
        QCOMPARE(s.state->view(), QStringLiteral("form"));
        s.pick({picture(QStringLiteral("/d/a.jpg"), "a")});
        QVERIFY(s.f.view.type(QStringLiteral("legalNameField"), QStringLiteral("Ana")));
        s.submit();
        s.state->setLegalName(QString());
        s.submit();
        s.f.view.settle(100);
        QCOMPARE(s.f.backend.fake().requestCount(), 0);
        QVERIFY(!s.shown(QStringLiteral("formError")));
        QCOMPARE(s.state->view(), QStringLiteral("form"));
    }
};

QTEST_MAIN(TestGetVerifiedScreen)
#include "tst_get_verified_screen.moc"
