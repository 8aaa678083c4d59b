// The Report and Block row: who sees which button, the blocked state read when the row starts, the
// report sheet (its answer, its reasons and details, dismissal) with every outcome's text, block and
// unblock with their failures, the sign-in messages of a guest, messages dropped once the row has
// gone, and a sign-in while the row is shown.

#include "features/listings/widgets/report_block_row_state.h"
#include "support/app_fixture.h"
#include "support/auth_answers.h"
#include "support/counting_transport.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::listings::ReportBlockRowState;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;
using kavri::test::jsonResponse;
using kavri::test::sentBody;

namespace {

// Request lines as line() writes them: the method, then the path and query below the backend's
// base address. They are compared as whole strings, so the order of the query parameters counts.
const QString kLoad = QStringLiteral("GET blocks?select=blocked_id&blocker_id=eq.user-1&blocked_id=eq.seller-1");
const QString kBlock = QStringLiteral("POST blocks");
const QString kUnblock = QStringLiteral("DELETE blocks?blocker_id=eq.user-1&blocked_id=eq.seller-1");
const QString kReport = QStringLiteral("POST reports");

QString line(const HttpRequest &request)
{
    return CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl()));
}

// How a scripted write fails.
enum class Failure { None, Duplicate, Backend, Transport };

struct RowFixture : AppFixture
{
    explicit RowFixture(std::optional<QString> user = QStringLiteral("user-1")) : AppFixture(std::move(user))
    {
        backend.fake().setHandler([this](const HttpRequest &r) { return answer(r); });
        // Answers take a while, so a test can act while a request runs.
        backend.fake().setDelay([](const HttpRequest &) { return 30; });
    }

    // The order of the checks matters. Sign-in and reads of blocks come before the write failure
    // is looked at, so `writeFailure` never touches them. A failing write returns or throws before
    // `blocked` is changed, which leaves the stored state as it was.
    HttpResponse answer(const HttpRequest &request)
    {
        const QString sent = line(request);
        if (request.url.path() == QLatin1String("/auth/v1/token"))
            return jsonResponse(200, kavri::test::sessionAnswerFor(QStringLiteral("user-2")));
        if (sent.startsWith(QLatin1String("GET blocks"))) {
            // Throwing means that no answer came at all, unlike the 403 and 409 below, which are
            // answers with an error body.
            if (loadFails)
                throw kavri::backend::TransportError("connection refused");
            return jsonResponse(200, blocked ? Json::array({{{"blocked_id", "seller-1"}}}) : Json::array());
        }
        switch (writeFailure) {
        case Failure::Duplicate:
            // 23505 is PostgreSQL's code for a broken unique constraint. The row is expected to
            // read it as "already reported" and not as a general failure.
            return jsonResponse(409, Json{{"code", "23505"},
                                          {"message", "duplicate key value violates unique constraint \"reports_reporter_target_key\""},
                                          {"details", "Key already exists."}, {"hint", nullptr}});
        case Failure::Backend:
            return jsonResponse(403, Json{{"code", "42501"}, {"message", "permission denied for table"},
                                          {"details", nullptr}, {"hint", nullptr}});
        case Failure::Transport:
            throw kavri::backend::TransportError("connection refused");
        case Failure::None:
            break;
        }
        // The insert has no query, so its line is compared in full. The delete carries its filters
        // in the query and is recognised by its beginning. Reports change nothing here and simply
        // get the 201.
        if (sent == kBlock)
            blocked = true;
        if (sent.startsWith(QLatin1String("DELETE blocks")))
            blocked = false;
        return HttpResponse{201, {}, {}};
    }

    // The row on a page, for the listing's seller unless told otherwise.
    bool load(const QString &blockedId = QStringLiteral("seller-1"), const QString &targetType = QStringLiteral("product"))
    {
        // The row is given the page it stands on through `page`. `targetId` is always p1, also
        // when the target type is "user", which is why p1 appears in each expected report body.
        const QString qml = QStringLiteral(
                                "import QtQuick\nimport Kavri\nItem {\n  id: page\n  width: 400; height: 800\n"
                                "  ReportBlockRow { width: 400; page: page; targetType: \"%1\"; targetId: \"p1\"; blockedId: \"%2\" }\n}\n")
                                .arg(targetType, blockedId);
        root = view.loadText(qml.toUtf8());
        return root != nullptr;
    }
    QStringList sent()
    {
        // Lists the requests in the order they were sent. Tests compare the whole list, so an
        // extra or repeated request fails them too.
        QStringList out;
        for (const HttpRequest &r : backend.fake().requests())
            out.append(line(r));
        return out;
    }
    QString body(const QString &request)
    {
        // Gives the body of the first request with that line. The fallback text makes a request
        // that never went out easy to recognise in a failed comparison.
        for (const HttpRequest &r : backend.fake().requests()) {
            if (line(r) == request)
                return QString::fromUtf8(sentBody(r));
        }
        return QStringLiteral("(not sent)");
    }
    QString shownText() { return context.messages()->current().text; }
    // Goes by whether the item is found, so the button has to be missing altogether when a user
    // looks at their own listing.
    bool blockShown() { return view.find(QStringLiteral("blockButton")) != nullptr; }
    QString blockLabel() { return view.textOf(QStringLiteral("blockLabel")); }
    ReportBlockRowState *state() { return root->findChild<ReportBlockRowState *>(); }

    // Taps Report and waits for the sheet.
    bool openSheet()
    {
        if (!view.click(QStringLiteral("reportButton")))
            return false;
        // The button can be found as soon as the sheet starts to open, while it is still moving.
        // The pause after it lets a following click land where the button comes to rest.
        const bool open = QTest::qWaitFor([this] { return view.find(QStringLiteral("sendReportButton")) != nullptr; });
        view.settle(300); // the sheet slides in
        return open;
    }
    // Waits until a message bar shows; false when none came.
    bool waitForMessage() { return QTest::qWaitFor([this] { return context.messages()->shown(); }, 2000); }

    // Set before load() to choose what the row reads when it starts; the successful block and
    // unblock requests update it afterwards.
    bool blocked = false;
    bool loadFails = false;
    Failure writeFailure = Failure::None;
    QQuickItem *root = nullptr;
};

// Compared as text, so the order of the keys counts, and missing details must be sent as null and
// not left out.
const QString kDefaultReport = QStringLiteral(
    R"({"reporter_id":"user-1","target_type":"product","target_id":"p1","reason":"Scam or fraud","details":null})");

} // namespace

class TestReportBlockRow : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. guestMode is a global that
    // guestsAreAskedToSignIn() switches on and does not switch back, so without this reset it
    // would carry over into the tests after it.
    void init() { kavri::guestMode = false; }

    // Who sees the Block button, and who reads the blocked state when the row starts.
    void visibilityAndTheBlockedStateLoad_data()
    {
        QTest::addColumn<QString>("viewer"); // "" for a guest
        QTest::addColumn<QString>("blockedId");
        QTest::addColumn<bool>("storedBlock");
        QTest::addColumn<bool>("loadFails");
        QTest::addColumn<bool>("blockShown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("sent");
        // The stored block is true here on purpose: a guest's row must still say "Block", as
        // nothing may be read without a user.
        QTest::newRow("guest: both buttons, nothing read") << "" << "seller-1" << true << false << true << "Block" << QStringList();
        QTest::newRow("self: Report alone, nothing read") << "user-1" << "user-1" << false << false << false << "" << QStringList();
        QTest::newRow("another user, blocked") << "user-1" << "seller-1" << true << false << true << "Unblock" << QStringList{kLoad};
        QTest::newRow("another user, not blocked") << "user-1" << "seller-1" << false << false << true << "Block" << QStringList{kLoad};
        // Again a stored block that the row cannot learn of. The label falls back to "Block", and
        // the test also checks that no message bar appears.
        QTest::newRow("load fails: Block, silent") << "user-1" << "seller-1" << true << true << true << "Block" << QStringList{kLoad};
    }
    void visibilityAndTheBlockedStateLoad()
    {
        QFETCH(QString, viewer);
        QFETCH(QString, blockedId);
        QFETCH(bool, storedBlock);
        QFETCH(bool, loadFails);
        QFETCH(bool, blockShown);
        QFETCH(QString, label);
        QFETCH(QStringList, sent);
        RowFixture f(viewer.isEmpty() ? std::nullopt : std::optional<QString>(viewer));
        f.blocked = storedBlock;
        f.loadFails = loadFails;
        QVERIFY(f.load(blockedId));
        // A fixed pause, well above the 30 ms an answer takes, because several rows expect that
        // nothing happens and so leave nothing to wait for.
        f.view.settle(200);
        QVERIFY(f.view.find(QStringLiteral("reportButton")));
        QCOMPARE(f.view.textOf(QStringLiteral("reportLabel")), QStringLiteral("Report"));
        QCOMPARE(f.blockShown(), blockShown);
        // A user's own listing has no block button and so no label to compare.
        if (blockShown)
            QCOMPARE(f.blockLabel(), label);
        QCOMPARE(f.sent(), sent);
        QVERIFY(!f.context.messages()->shown());
    }

    // The sheet sent untouched reports the first reason without details; every outcome has its text.
    void reportOutcomes_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("sent") << int(Failure::None) << "Report sent — thank you. Our team will review it.";
        QTest::newRow("already reported (23505)") << int(Failure::Duplicate) << "You already reported this — our team is on it.";
        // Only the error's message part is shown for a report. A failed block, tested further
        // down, shows the whole exception text with code, details and hint.
        QTest::newRow("other backend error: its message") << int(Failure::Backend) << "Could not send report: permission denied for table";
        QTest::newRow("no answer") << int(Failure::Transport) << "Could not send report — try again.";
    }
    void reportOutcomes()
    {
        QFETCH(int, failure);
        QFETCH(QString, text);
        RowFixture f;
        QVERIFY(f.load());
        // Lets the read of the blocked state finish first, so the recorded order is the load and
        // then the report.
        f.view.settle(200);
        f.writeFailure = Failure(failure);
        QVERIFY(f.openSheet());
        QCOMPARE(f.view.textOf(QStringLiteral("reportHeading")), QStringLiteral("Report this product"));
        QVERIFY(f.view.find(QStringLiteral("reportReason0"))->property("checked").toBool());
        QVERIFY(f.view.click(QStringLiteral("sendReportButton")));
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.shownText(), text);
        QCOMPARE(f.sent(), (QStringList{kLoad, kReport}));
        QCOMPARE(f.body(kReport), kDefaultReport);
        // A plain bar made here serves as the reference: success and failures alike are shown on
        // the neutral background, with no colour of their own for errors.
        const auto plain = kavri::ui::MessageBar::plain(QString());
        QCOMPARE(f.context.messages()->current().background, plain.background);
        QVERIFY(!f.view.find(QStringLiteral("reportPanel")));
    }

    void reasonAndDetails_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("body");
        // Index 1 is "Counterfeit or fake item". The two blanks at either end of the typed details
        // must be gone from the body.
        QTest::newRow("a reason and trimmed details")
            << 1 << "  fake logo, wrong serial  "
            << R"({"reporter_id":"user-1","target_type":"user","target_id":"p1","reason":"Counterfeit or fake item","details":"fake logo, wrong serial"})";
        // Index 6 is the last reason, "Other". Three blanks trim to nothing, and that has to be
        // sent as null, not as an empty string.
        QTest::newRow("details of blanks are none")
            << 6 << "   "
            << R"({"reporter_id":"user-1","target_type":"user","target_id":"p1","reason":"Other","details":null})";
    }
    void reasonAndDetails()
    {
        QFETCH(int, reason);
        QFETCH(QString, details);
        QFETCH(QString, body);
        RowFixture f;
        QVERIFY(f.load(QStringLiteral("seller-1"), QStringLiteral("user")));
        QVERIFY(f.openSheet());
        QCOMPARE(f.view.textOf(QStringLiteral("reportHeading")), QStringLiteral("Report this user"));
        for (int i = 0; i < 7; ++i)
            QCOMPARE(f.view.find(QStringLiteral("reportReason%1").arg(i))->property("text").toString(),
                     ReportBlockRowState::reasons().at(i));
        QVERIFY(f.view.click(QStringLiteral("reportReason%1").arg(reason)));
        QVERIFY(f.view.find(QStringLiteral("reportReason%1").arg(reason))->property("checked").toBool());
        // The reasons exclude each other: choosing another one must clear the first, which is
        // chosen when the sheet opens.
        QVERIFY(!f.view.find(QStringLiteral("reportReason0"))->property("checked").toBool());
        QVERIFY(f.view.type(QStringLiteral("reportDetailsField"), details));
        QVERIFY(f.view.click(QStringLiteral("sendReportButton")));
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.body(kReport), body);
    }

    // Dismissing sends and shows nothing; the next opening starts again from the first reason and an
    // empty field.
    void aDismissedSheetSendsNothing()
    {
        RowFixture f;
        QVERIFY(f.load());
        QVERIFY(f.openSheet());
        QVERIFY(f.view.click(QStringLiteral("reportReason3")));
        QVERIFY(f.view.type(QStringLiteral("reportDetailsField"), QStringLiteral("typed")));
        QVERIFY(f.view.click(QStringLiteral("sheetOutside")));
        QVERIFY(QTest::qWaitFor([&] { return f.view.find(QStringLiteral("reportPanel")) == nullptr; }));
        // Longer than the 30 ms answer delay, so a report sent by mistake would have been recorded
        // and its message shown by now.
        f.view.settle(200);
        QCOMPARE(f.sent(), QStringList{kLoad});
        QVERIFY(!f.context.messages()->shown());

        QVERIFY(f.openSheet());
        QVERIFY(f.view.find(QStringLiteral("reportReason0"))->property("checked").toBool());
        QVERIFY(!f.view.find(QStringLiteral("reportReason3"))->property("checked").toBool());
        QCOMPARE(f.view.textOf(QStringLiteral("reportDetailsField")), QString());
        // The second dismissal goes through the keyboard, sent to the window as a real key press,
        // where the first one tapped beside the sheet.
        QTest::keyClick(f.view.window(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return f.view.find(QStringLiteral("reportPanel")) == nullptr; }));
        f.view.settle(200);
        QCOMPARE(f.sent(), QStringList{kLoad});
        QVERIFY(!f.context.messages()->shown());
    }

    void guestsAreAskedToSignIn()
    {
        RowFixture f(std::nullopt);
        // Has to be set before the row is loaded and clicked; init() clears it again ahead of the
        // next test.
        kavri::guestMode = true;
        QVERIFY(f.load());
        QVERIFY(f.view.click(QStringLiteral("reportButton")));
        f.view.settle(300);
        QVERIFY(!f.view.find(QStringLiteral("reportPanel")));
        // Read before the block button is tapped, because the next message takes this one's place
        // as the current one.
        QCOMPARE(f.shownText(), QStringLiteral("Sign in to report."));
        QVERIFY(f.view.click(QStringLiteral("blockButton")));
        f.view.settle(100);
        QCOMPARE(f.shownText(), QStringLiteral("Sign in to block."));
        QCOMPARE(f.blockLabel(), QStringLiteral("Block"));
        const auto plain = kavri::ui::MessageBar::plain(QString());
        QCOMPARE(f.context.messages()->current().background, plain.background);
        QVERIFY(f.sent().isEmpty());
    }

    void blockThenUnblock()
    {
        RowFixture f;
        QVERIFY(f.load());
        f.view.settle(200);
        QCOMPARE(f.blockLabel(), QStringLiteral("Block"));

        // The fixture's 30 ms delay keeps this insert open while the second tap comes. The list of
        // requests below must hold a single POST.
        QVERIFY(f.view.click(QStringLiteral("blockButton")));
        // A second tap while the insert runs is ignored.
        QVERIFY(f.view.click(QStringLiteral("blockButton")));
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.shownText(), QStringLiteral("Blocked — they can no longer message you."));
        QCOMPARE(f.blockLabel(), QStringLiteral("Unblock"));
        QCOMPARE(f.sent(), (QStringList{kLoad, kBlock}));
        QCOMPARE(f.body(kBlock), QStringLiteral(R"({"blocker_id":"user-1","blocked_id":"seller-1"})"));
        QVERIFY(f.blocked);

        // waitForMessage() is content with whatever bar is showing. With the first message still
        // up it would return at once, before the unblock was answered.
        f.context.messages()->hide();
        QVERIFY(f.view.click(QStringLiteral("blockButton")));
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.shownText(), QStringLiteral("Unblocked."));
        QCOMPARE(f.blockLabel(), QStringLiteral("Block"));
        QCOMPARE(f.sent(), (QStringList{kLoad, kBlock, kUnblock}));
        QVERIFY(!f.blocked);
    }

    void aFailedToggleKeepsTheLabel_data()
    {
        QTest::addColumn<bool>("startBlocked");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        // The whole exception text is expected after the prefix, built from the 403 body that
        // answer() gives.
        QTest::newRow("block refused") << false << int(Failure::Backend)
                                       << "Could not update block: PostgrestException(message: permission denied for table, "
                                          "code: 42501, details: null, hint: null)";
        QTest::newRow("unblock without answer") << true << int(Failure::Transport)
                                                << "Could not update block: connection refused";
    }
    void aFailedToggleKeepsTheLabel()
    {
        QFETCH(bool, startBlocked);
        QFETCH(int, failure);
        QFETCH(QString, text);
        RowFixture f;
        // Comes before load(), which reads it, while the write failure is set after the label was
        // checked.
        f.blocked = startBlocked;
        QVERIFY(f.load());
        f.view.settle(200);
        const QString label = startBlocked ? QStringLiteral("Unblock") : QStringLiteral("Block");
        QCOMPARE(f.blockLabel(), label);
        f.writeFailure = Failure(failure);
        QVERIFY(f.view.click(QStringLiteral("blockButton")));
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.shownText(), text);
        QCOMPARE(f.blockLabel(), label);
        // A row that starts blocked must have tried the delete, the other one the insert, so this
        // shows that the tap went in the right direction.
        QCOMPARE(f.sent().last(), startBlocked ? kUnblock : kBlock);
    }

    // Answers that arrive once the row has gone change nothing and show nothing.
    void noMessageOnceTheRowHasGone_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("report") << "report";
        QTest::newRow("block") << "block";
    }
    void noMessageOnceTheRowHasGone()
    {
        QFETCH(QString, action);
        RowFixture f;
        QVERIFY(f.load());
        f.view.settle(200);
        if (action == QLatin1String("report")) {
            QVERIFY(f.openSheet());
            QVERIFY(f.view.click(QStringLiteral("sendReportButton")));
            // Both branches make sure the request is out before the row is deleted; otherwise
            // there would be no late answer to ignore. The report may go out a moment after the
            // click, so it is waited for, while the block request is expected at once.
            QVERIFY(QTest::qWaitFor([&] { return f.sent().contains(kReport); }));
        } else {
            QVERIFY(f.view.click(QStringLiteral("blockButton")));
            QVERIFY(f.sent().contains(kBlock));
        }
        // Deletes the row alone. The page and the message bar stay, so a late message would still
        // have a place to appear, and the 300 ms that follow are ample for the 30 ms answer.
        delete f.view.find(QStringLiteral("reportBlockRow"));
        f.view.settle(300);
        QVERIFY(!f.context.messages()->shown());
    }

    // A row made for a guest acts for whoever signs in meanwhile: the blocked state is read for the
    // new user, and the report goes out with their id.
    void aSignInWhileShownActsForTheNewUser()
    {
        RowFixture f(std::nullopt);
        // The block exists from the start, but the guest's row shows "Block" until someone signs
        // in. The label's change to "Unblock" therefore proves that the state was read again.
        f.blocked = true;
        QVERIFY(f.load());
        f.view.settle(100);
        QCOMPARE(f.blockLabel(), QStringLiteral("Block"));
        QVERIFY(f.sent().isEmpty());

        kavri::test::runTask(f.backend.client().auth().signInWithPassword(QStringLiteral("ana@example.com"),
                                                                           QStringLiteral("secret")));
        QVERIFY(QTest::qWaitFor([&] { return f.blockLabel() == QLatin1String("Unblock"); }));
        // Written out because kLoad names user-1, while the scripted sign-in answers with user-2.
        // The filter must carry the new id.
        QCOMPARE(f.sent().last(), QStringLiteral("GET blocks?select=blocked_id&blocker_id=eq.user-2&blocked_id=eq.seller-1"));
        QVERIFY(f.openSheet());
        QVERIFY(f.view.click(QStringLiteral("sendReportButton")));
        QVERIFY(f.waitForMessage());
        QCOMPARE(f.body(kReport),
                 QStringLiteral(R"({"reporter_id":"user-2","target_type":"product","target_id":"p1","reason":"Scam or fraud","details":null})"));
    }
};

// The test class is declared in this source file, so its moc output is included below; without it
// the Q_OBJECT parts would be missing at link time.
QTEST_MAIN(TestReportBlockRow)
#include "tst_report_block_row.moc"
