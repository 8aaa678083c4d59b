// The chat screen: day separators and times in local time, receipts on the last own message only,
// Enter and Shift+Enter, a failed send keeping the text, the delete sheet for own messages only,
// rows changed in place, and marking read only on real changes.

#include "app/features/messaging/chat_test_support.h"
#include "core/providers/settings_providers.h"
#include "core/ui/clock.h"
#include "core/ui/message_bars.h"
#include "features/messaging/providers/chat_providers.h"
#include "features/messaging/screens/chat_image_state.h"
#include "features/messaging/screens/chat_screen_state.h"
#include "core/ui/user_text.h"
#include "support/app_fixture.h"
#include "support/pause_meter.h"
#include "support/time_zone.h"

#include <QAnimationDriver>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QQuickWindow>
#include <QTest>

using kavri::backend::Json;
using namespace kavri;
using namespace kavri::messaging;
using namespace kavri::test;

namespace {

// Loads the real chat screen on a fake backend and checks what the user sees and what is sent,
// along with the static helpers behind labels, rows and picture links. A screen test sets the rows
// or failures on a Screen, calls open(), acts through clicks, keys or pushed realtime frames, and
// then looks at items by object name or counts request lines. The realtime channels stay
// unanswered until joinAndSettle() is called, so pushed events need that call first. Results that
// arrive through the event loop are polled, while the absence of something can only be checked
// after a fixed wait.
const QString Me = QStringLiteral("me");

// Builds a message without going through JSON, for the tests of the static helpers. Type and
// content keep whatever Fields gives them, since rows and receipts depend on sender, status and
// time.
ChatMessage message(const char *id, const char *sender, const QDateTime &at, const char *status = "sent")
{
    ChatMessage::Fields f;
    f.id = QString::fromLatin1(id);
    f.conversationId = QStringLiteral("c1");
    f.senderId = QString::fromLatin1(sender);
    f.status = QString::fromLatin1(status);
    f.createdAt = at;
    return ChatMessage(std::move(f));
}

QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// Everything one screen test needs: time zone, application, backend answers and picture folder.
// The handler installed by answer() captures `this`, so a Screen must stay where it was built.
struct Screen
{
    // overrides() runs while `f` is being built, before the members declared after it exist; being
    // static, it cannot touch them. answer() waits for the constructor body, when the rows and
    // flags its handler reads are ready.
    explicit Screen(std::optional<QString> user = Me) : f(user, QSize(400, 800), overrides()) { answer(); }

    static std::vector<state::Override> overrides()
    {
        // With a fixed clock, "Today" and "Yesterday" do not depend on the day the test is run.
        // The fake typing timers are not kept, so no test here can move them forward.
        return {ui::clockProvider.overrideWithValue(ui::Clock::fixed(utc(2026, 3, 5, 9, 0))),
                typingTimersProvider.overrideWithValue(
                    std::static_pointer_cast<backend::RealtimeTimers>(std::make_shared<FakeTimers>()))};
    }

    // Now: 5 March 2026, 12:00 in Nairobi (UTC+3).
    ScopedTimeZone zone{"Africa/Nairobi"};
    // Declared after the zone, so the application is created in Nairobi time and destroyed before
    // the zone object is.
    AppFixture f;
    // Tests reach into this list by position: index 2 is m3, the other user's message, and index 3
    // is m4, the last own one. open() waits for m4, so a test that changes the rows has to keep
    // it.
    Json rows = Json::array({chatMessage("m1", "u2", "2026-03-04T10:00:00Z", "read", "Yesterday's"),
                             chatMessage("m2", "me", "2026-03-05T06:05:00Z", "read", "Mine, read"),
                             chatMessage("m3", "u2", "2026-03-05T07:00:00Z", "sent", "Theirs"),
                             chatMessage("m4", "me", "2026-03-05T08:40:00Z", "sent", "Mine, last")});
    // Entries have the form "POST messages": the method and the last segment of the path. A match
    // is answered with 403 and a message that the screen is expected to show.
    QStringList failing;
    // Sending a message gets no answer at all (the server is down).
    bool unreachable = false;
    bool failUploads = false;
    // Null until open() succeeds; a test that loads the view by itself must not use it.
    ChatScreenState *state = nullptr;
    QTemporaryDir pictures;

    // The picker hands over a picture file.
    void offerPicture()
    {
        // The file really exists on disk, so the path given to the fake panel can be opened. Its
        // folder is a temporary one that goes away with the Screen.
        const QString path = pictures.filePath(QStringLiteral("p.jpg"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("\xff\xd8\xff\xe0 not much of a jpeg");
        file.close();
        f.platform.filePanels().files = {{path, QStringLiteral("p.jpg"), QByteArray("\xff\xd8\xff\xe0")}};
    }
    // Counts upload requests whatever their answer was, so a refused upload counts too.
    // failedUploadClearsTheFlag relies on that to know when the attempt was made.
    int uploads()
    {
        int n = 0;
        for (const auto &r : f.backend.fake().requests())
            n += sentPath(r).contains(QLatin1String("/storage/v1/object/chat-media/"));
        return n;
    }

    // The order of the branches matters. Chosen failures come first so that they win over the
    // normal answers, and storage comes before the general GET, which would otherwise answer a
    // picture request with message rows.
    void answer()
    {
        f.backend.fake().setHandler([this](const backend::HttpRequest &r) -> backend::HttpResponse {
            if (failing.contains(QString::fromLatin1(r.method) + QLatin1Char(' ') + sentPath(r).section(QLatin1Char('/'), -1)))
                return backend::HttpResponse{403, {}, R"({"message":"blocked by the other user","code":"42501"})"};
            // Throws instead of answering, because an unreachable server gives no status code at
            // all. This drives a different error path from the 403 above.
            if (unreachable && r.method == "POST" && sentPath(r).endsWith(QLatin1String("/messages")))
                throw backend::TransportError(backend::TransportError::Reason::Unreachable,
                                              QStringLiteral("POST messages: Connection refused"));
            if (sentPath(r).contains(QLatin1String("/storage/v1/object/")))
                return failUploads ? backend::HttpResponse{400, {}, R"({"statusCode":"400","error":"Bad","message":"too big"})"}
                                   : backend::HttpResponse{200, {}, R"({"Key":"chat-media/x"})"};
            // Every remaining GET gets the message rows, whatever table it names. They are
            // serialised on each request, so a test can change `rows` and let the next reload pick
            // the change up.
            if (r.method == "GET")
                return backend::HttpResponse{200, {}, QByteArray::fromStdString(rows.dump())};
            if (r.method == "POST" && sentPath(r).contains(QLatin1String("/rpc/")))
                return backend::HttpResponse{200, {}, "null"};
            return backend::HttpResponse{r.method == "POST" ? 201 : 204, {}, {}};
        });
    }

    bool open()
    {
        // The name is given in lower case on purpose for the checks: the title must show it
        // unchanged while the avatar's initial becomes "A".
        QQuickItem *root = f.view.load(QStringLiteral("features/messaging/screens/ChatScreen.qml"),
                                       {{"conversationId", "c1"}, {"otherUserId", "u2"}, {"otherUserName", "amina"}});
        if (!root)
            return false;
        state = root->findChild<ChatScreenState *>();
        // A loaded view is not enough, since the rows arrive later through the backend. Waiting
        // for the entry of m4 means the list has been filled before a test touches it.
        return state && QTest::qWaitFor([&] { return f.view.find(QStringLiteral("chatEntry_m4")) != nullptr; });
    }

    // Lets the stream join and deliver, and the requests that follow settle.
    void joinAndSettle()
    {
        auto &server = f.backend.realtime();
        // Accepts only a connection that exists and is still pending, so the call is harmless when
        // nothing has connected or the connection is already open.
        if (server.connectionCount() && !server.current().open)
            server.accept();
        server.acceptJoins();
        f.view.settle(50);
    }

    QStringList sent() { return requestLines(f.backend.fake()); }
    // Compares whole lines, query included, so "POST messages" does not count requests to other
    // paths or with parameters.
    int count(const QString &line) { return int(sent().count(line)); }

    // Finds an item by name inside one message's entry. Names repeat from entry to entry, so a
    // search over the whole view could return another message's item.
    QQuickItem *inEntry(const char *id, const char *name) const
    {
        QQuickItem *entry = f.view.find(QStringLiteral("chatEntry_") + QLatin1String(id));
        if (!entry)
            return nullptr;
        const auto items = entry->findChildren<QQuickItem *>(QString::fromLatin1(name));
        for (QQuickItem *item : items) {
            // An entry may hold an item that is merely hidden. Skipping those makes nullptr mean
            // "the user does not see it", which the checks for missing receipts and separators
            // rely on.
            if (item->isVisible())
                return item;
        }
        return nullptr;
    }
    QString textIn(const char *id, const char *name) const
    {
        QQuickItem *item = inEntry(id, name);
        // The marker keeps a missing item apart from one that is shown with an empty text.
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QStringLiteral("\r"))
    {
        // The event goes to the window, which passes it to the item with the active focus, so the
        // input has to be focused beforehand.
        QTest::sendKeyEvent(QTest::Click, f.view.root()->window(), key, text, modifiers);
        f.view.settle();
    }
};

// The request that marks the conversation as read. It is counted to tell how often the screen did
// so.
const QString Rpc = QStringLiteral("POST rpc/mark_conversation_read");

// Animation time that moves only when the test moves it.
class ManualAnimationClock : public QAnimationDriver
{
public:
    qint64 now = 0;
    void advanceTo(qint64 time)
    {
        // Moves in steps of at most 16 ms and cuts the last one short to land exactly on the
        // target: reaching 7400 from 0 takes 462 full steps to 7392 and one of 8. A single jump
        // would leave no turns in between for animations that start or leave a pause.
        while (now < time) {
            now = std::min(time, now + 16);
            advance();
            // Animations that start or leave a pause do so on a later turn.
            QCoreApplication::processEvents();
        }
    }
    // Qt reads the animation time from here, so it stands still between calls to advanceTo.
    qint64 elapsed() const override { return now; }
};

backend::Json imageMessage(const char *id, const char *content, std::optional<const char *> attachment)
{
    backend::Json row = chatMessage(id, "u2", "2026-03-05T08:50:00Z", "sent", content);
    row["message_type"] = "image";
    // Without an attachment the key is left out, which gives an image message that has no picture
    // to show.
    if (attachment)
        row["attachment_url"] = *attachment;
    return row;
}

} // namespace

class TestChatScreen : public QObject
{
    Q_OBJECT
private slots:
    // The labels and times are of the local day: 22:30 UTC on the 4th is already the 5th in Nairobi.
    void dayLabelsAndTimes_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("time");
        QTest::newRow("today") << utc(2026, 3, 5, 6, 5) << QDate(2026, 3, 5) << "Today" << "09:05";
        // 22:30 plus three hours is 01:30 on the 5th. Grouping by the UTC date would put this
        // message under "Yesterday".
        QTest::newRow("late UTC evening is tomorrow here") << utc(2026, 3, 4, 22, 30) << QDate(2026, 3, 5) << "Today"
                                                           << "01:30";
        QTest::newRow("yesterday") << utc(2026, 3, 4, 18, 40) << QDate(2026, 3, 5) << "Yesterday" << "21:40";
        QTest::newRow("last day of last month") << utc(2026, 2, 28, 12, 0) << QDate(2026, 3, 1) << "February 28, 2026"
                                                << "15:00";
        // Nearly the same day and month as today, but a year earlier, so the label has to take the
        // year into account and show it.
        QTest::newRow("a year before") << utc(2025, 3, 4, 12, 0) << QDate(2026, 3, 5) << "March 4, 2025" << "15:00";
    }
    void dayLabelsAndTimes()
    {
        QFETCH(QDateTime, when);
        QFETCH(QDate, today);
        QFETCH(QString, label);
        QFETCH(QString, time);
        // Both helpers convert to the local zone, so it is set here; otherwise the expected times
        // would hold only on machines that run at UTC+3.
        ScopedTimeZone zone("Africa/Nairobi");
        QCOMPARE(ChatScreenState::dayLabel(when, today), label);
        QCOMPARE(ChatScreenState::formatTime(when), time);
    }

    void rows_data()
    {
        QTest::addColumn<QString>("ownId");
        QTest::addColumn<QString>("lastOwnStatus");
        QTest::addColumn<QStringList>("receipts");
        QTest::addColumn<QStringList>("separators");
        // Messages a and b fall on the 4th, c to e on the 5th. Only the first of each day carries
        // a label, so the other places are empty.
        const QStringList days{"Yesterday", "", "Today", "", ""};
        // Only d, the last own message, has a receipt. The earlier own messages a and c have none,
        // and e, which comes later from the other user, does not take it away.
        QTest::newRow("seen") << "me" << "read" << QStringList{"", "", "", "Seen", ""} << days;
        QTest::newRow("delivered") << "me" << "delivered" << QStringList{"", "", "", "Delivered", ""} << days;
        // A status the screen has no words for still gives "Sent" rather than an empty receipt.
        QTest::newRow("any other status") << "me" << "pending" << QStringList{"", "", "", "Sent", ""} << days;
        // With an empty own id no sender may match, so there is no receipt even though the status
        // is "read".
        QTest::newRow("signed out: nothing is own") << "" << "read" << QStringList{"", "", "", "", ""} << days;
    }
    void rows()
    {
        QFETCH(QString, ownId);
        QFETCH(QString, lastOwnStatus);
        QFETCH(QStringList, receipts);
        QFETCH(QStringList, separators);
        ScopedTimeZone zone("Africa/Nairobi");
        // qPrintable points into a temporary that lives only until the end of this statement. That
        // is long enough, because message() copies the text into a QString.
        const QList<ChatMessage> list{message("a", "me", utc(2026, 3, 4, 8, 0), "sent"),
                                      message("b", "u2", utc(2026, 3, 4, 9, 0)),
                                      message("c", "me", utc(2026, 3, 5, 6, 0), "read"),
                                      message("d", "me", utc(2026, 3, 5, 7, 0), qPrintable(lastOwnStatus)),
                                      message("e", "u2", utc(2026, 3, 5, 8, 0))};
        const QList<ChatRow> rows = ChatScreenState::rowsFor(list, ownId, QDate(2026, 3, 5));
        QStringList gotReceipts, gotSeparators;
        for (const ChatRow &row : rows) {
            gotReceipts << row.receipt;
            gotSeparators << row.separator;
            QCOMPARE(row.own, !ownId.isEmpty() && row.message.senderId() == ownId);
        }
        QCOMPARE(gotReceipts, receipts);
        QCOMPARE(gotSeparators, separators);
    }

    void showsTheConversation()
    {
        Screen s;
        QVERIFY(s.open());
        QCOMPARE(s.f.view.textOf(QStringLiteral("chatName")), QStringLiteral("amina"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("chatAvatarInitial")), QStringLiteral("A"));
        QCOMPARE(s.textIn("m1", "chatSeparatorLabel"), QStringLiteral("Yesterday"));
        QCOMPARE(s.textIn("m2", "chatSeparatorLabel"), QStringLiteral("Today"));
        // m3 is from the same day as m2, so it has no separator of its own.
        QCOMPARE(s.inEntry("m3", "chatSeparatorLabel"), nullptr);
        // 06:05 UTC is shown as 09:05 in Nairobi.
        QCOMPARE(s.textIn("m2", "chatTime"), QStringLiteral("09:05"));
        // The receipt under the last own message only; ticks under own messages only.
        QCOMPARE(s.inEntry("m2", "chatReceipt"), nullptr);
        QCOMPARE(s.textIn("m4", "chatReceipt"), QStringLiteral("Sent"));
        QCOMPARE(s.inEntry("m3", "chatReceipt"), nullptr);
        QCOMPARE(s.inEntry("m3", "chatStatusIcon"), nullptr);
        // The icon follows each message's own status: m2 is read and has the double tick, m4 is
        // only sent and has the single one. Unlike the receipt, it is not limited to the last own
        // message.
        QCOMPARE(s.inEntry("m2", "chatStatusIcon")->property("name").toString(), QStringLiteral("done_all"));
        QCOMPARE(s.inEntry("m4", "chatStatusIcon")->property("name").toString(), QStringLiteral("done"));
        // Own bubbles at the end edge (the right, the left in a mirrored layout), the other's at the start.
        const qreal ownX = s.inEntry("m4", "chatBubble")->x();
        const qreal otherX = s.inEntry("m3", "chatBubble")->x();
        QVERIFY(s.f.context.rightToLeft() ? ownX < otherX : ownX > otherX);
        // Without a name the avatar shows "U"; the title opens the other user's page.
        s.state->setOtherUserName(QString());
        QCOMPARE(s.f.view.textOf(QStringLiteral("chatAvatarInitial")), QStringLiteral("U"));
        QVERIFY(s.f.view.click(QStringLiteral("chatTitle")));
        QTRY_COMPARE(s.f.router.location(), QStringLiteral("/seller/u2"));
    }

    // A receipt read by the other side changes the row in place and marks read once: the same
    // bubble, no second mark for an equal reload.
    void changesInPlaceAndMarksReadOnRealChangesOnly()
    {
        Screen s;
        QVERIFY(s.open());
        s.joinAndSettle();
        // Kept to compare the pointer later: a row replaced instead of updated would get a new
        // bubble item.
        QQuickItem *bubbleBefore = s.inEntry("m4", "chatBubble");
        // Opening marks read, and so does the first list; the stream's own reload of an equal list
        // does not.
        QCOMPARE(s.count(Rpc), 2);

        // The backend's row changes before the event is pushed, so the reload caused by the event
        // already finds the new status.
        s.rows[3]["status"] = "read";
        QString topic;
        // The typing channel joins as well, so the topic cannot be taken from the last join. The
        // list's channel is the one whose join asks for table changes.
        for (const Json &join : s.f.backend.realtime().sentWith(QStringLiteral("phx_join")))
            if (!join["payload"]["config"]["postgres_changes"].empty())
                topic = QString::fromStdString(join["topic"].get<std::string>());
        s.f.backend.realtime().push(
            topic, QStringLiteral("postgres_changes"),
            Json{{"ids", Json::array({100})},
                 {"data", Json{{"schema", "public"}, {"table", "messages"}, {"type", "UPDATE"},
                               {"commit_timestamp", "2026-03-05T09:00:00Z"}, {"record", s.rows[3]}}}});
        QTRY_COMPARE(s.textIn("m4", "chatReceipt"), QStringLiteral("Seen"));
        // The receipt text has changed but the item is the same one, so the row was updated in
        // place.
        QCOMPARE(s.inEntry("m4", "chatBubble"), bubbleBefore);
        s.f.view.settle(50);
        // The two marks from opening plus one for the changed status make 3. The wait before this
        // gives a surplus mark time to show up.
        QCOMPARE(s.count(Rpc), 3);

        // The same list again: nothing more.
        runTask(s.f.container.read(chatNotifierProvider(QStringLiteral("c1")).notifier).refresh());
        s.f.view.settle(50);
        QCOMPARE(s.count(Rpc), 3);
    }

    void enterSendsShiftEnterAddsALine()
    {
        Screen s;
        QVERIFY(s.open());
        QVERIFY(s.f.view.type(QStringLiteral("chatInput"), QStringLiteral("Hello")));
        // Shift+Return must stay inside the field as a line break; the text typed next shows that
        // it went in and that nothing was sent.
        s.key(Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(s.f.view.type(QStringLiteral("chatInput"), QStringLiteral("there ")));
        QCOMPARE(s.state->inputText(), QStringLiteral("Hello\nthere "));
        QCOMPARE(s.count(QStringLiteral("POST messages")), 0);

        s.key(Qt::Key_Return);
        QTRY_COMPARE(s.count(QStringLiteral("POST messages")), 1);
        // The space after "there" is trimmed while the inner line break stays. Request lines and
        // requests have the same indexes, so the position found in one list is valid in the other.
        QCOMPARE(jsonBody(s.f.backend.fake().requests().at(s.sent().indexOf(QStringLiteral("POST messages"))))["content"].get<std::string>(),
                 std::string("Hello\nthere"));
        QCOMPARE(s.f.view.textOf(QStringLiteral("chatInput")), QString());

        // Blank input sends nothing and stays as typed.
        QVERIFY(s.f.view.type(QStringLiteral("chatInput"), QStringLiteral("   ")));
        // The other Enter key code is used here, so the rule for blank text is checked for that
        // key as well.
        s.key(Qt::Key_Enter);
        // Nothing is expected to happen, so there is no condition to poll for; the short wait
        // gives a wrong send time to appear.
        s.f.view.settle(30);
        QCOMPARE(s.count(QStringLiteral("POST messages")), 1);
        QCOMPARE(s.f.view.textOf(QStringLiteral("chatInput")), QStringLiteral("   "));
    }

    void failedSendKeepsTheText()
    {
        Screen s;
        // Only the insert is refused. The GET that fills the list still works, so the screen opens
        // normally.
        s.failing << QStringLiteral("POST messages");
        QVERIFY(s.open());
        QVERIFY(s.f.view.type(QStringLiteral("chatInput"), QStringLiteral("Are you there?")));
        QVERIFY(s.f.view.click(QStringLiteral("chatSend")));
        QTRY_COMPARE(s.f.view.textOf(QStringLiteral("chatInput")), QStringLiteral("Are you there?"));
        const ui::MessageBar bar = s.f.context.messages()->current();
        // The bar joins a fixed beginning with the server's own message, which lets the user see
        // why the send was refused.
        QVERIFY2(bar.text.startsWith(QStringLiteral("Could not send: ")), qPrintable(bar.text));
        QVERIFY(bar.text.contains(QStringLiteral("blocked by the other user")));
        // Compared with a failure bar built on the spot, so the check follows the application's
        // failure colour instead of repeating its value.
        QCOMPARE(bar.background, ui::MessageBar::failure(QString()).background);
    }

    // Enter is the send button: with the server down both keep the text and say why.
    void enterFailsLikeTheSendButton_data()
    {
        QTest::addColumn<int>("key");
        // 0 is no key the test sends; it selects the click on the button.
        QTest::newRow("send button") << 0;
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterFailsLikeTheSendButton()
    {
        QFETCH(int, key);
        Screen s;
        s.unreachable = true;
        QVERIFY(s.open());
        QVERIFY(s.f.view.type(QStringLiteral("chatInput"), QStringLiteral("Are you there?")));
        if (key == 0)
            QVERIFY(s.f.view.click(QStringLiteral("chatSend")));
        else
            s.key(Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The exception's own text, "Connection refused", must not reach the user; the bar shows
        // this plain sentence in its place.
        QTRY_COMPARE(s.f.context.messages()->current().text,
                     QStringLiteral("Could not send: the server cannot be reached"));
        QCOMPARE(s.f.context.messages()->current().background, ui::MessageBar::failure(QString()).background);
        QCOMPARE(s.f.view.textOf(QStringLiteral("chatInput")), QStringLiteral("Are you there?"));
        QCOMPARE(s.state->inputText(), QStringLiteral("Are you there?"));
        // One attempt only: a failed send is not repeated behind the user's back, and the text
        // stays for another try.
        QCOMPARE(s.count(QStringLiteral("POST messages")), 1);
    }

    // A press anywhere in the rounded box reaches the field, its edges included.
    void wholeInputBoxTakesPresses_data()
    {
        // The press lands at the box's size times the fraction, plus the offset. For a box of 200
        // by 40 the bottom edge row gives (100, 40) + (0, -1) = (100, 39), the last pixel inside.
        QTest::addColumn<QPointF>("fraction");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("bottom edge") << QPointF(0.5, 1) << QPointF(0, -1);
        QTest::newRow("top edge") << QPointF(0.5, 0) << QPointF(0, 1);
        QTest::newRow("start side") << QPointF(0, 0.5) << QPointF(4, 0);
        QTest::newRow("end side") << QPointF(1, 0.5) << QPointF(-4, 0);
        QTest::newRow("middle") << QPointF(0.5, 0.5) << QPointF(0, 0);
    }
    void wholeInputBoxTakesPresses()
    {
        QFETCH(QPointF, fraction);
        QFETCH(QPointF, offset);
        Screen s;
        QVERIFY(s.open());
        QQuickItem *box = s.f.view.find(QStringLiteral("chatInputBox"));
        QQuickItem *field = s.f.view.find(QStringLiteral("chatInput"));
        QVERIFY(box && field);
        // The focus is first moved away and checked, since a field that already had it would pass
        // without the press doing anything.
        s.f.view.find(QStringLiteral("chatSend"))->forceActiveFocus();
        QVERIFY(!field->hasActiveFocus());
        // The position is relative to the box, not the field, so the rows near the edges can hit
        // parts that the field itself may not cover.
        QVERIFY(s.f.view.clickAt(box, QPointF(box->width() * fraction.x(), box->height() * fraction.y()) + offset));
        QVERIFY(field->hasActiveFocus());
    }

    // The box and the picture button stand apart from the bar in both themes.
    void inputBoxStandsOutOfTheBar()
    {
        Screen s;
        QVERIFY(s.open());
        for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            // The mode is set through the provider, and the next line waits until the context has
            // taken it over before any colour is read.
            runTask(s.f.container.read(themeModeProvider.notifier).set(mode));
            QTRY_COMPARE(s.f.context.dark(), mode == ThemeMode::dark);
            s.f.view.settle(300); // the colours move over 200 ms
            const QColor bar = s.f.view.find(QStringLiteral("chatInputBar"))->property("color").value<QColor>();
            const QColor box = s.f.view.find(QStringLiteral("chatInputBox"))->property("color").value<QColor>();
            QVERIFY2(box != bar, qPrintable(box.name()));
            QCOMPARE(box, s.f.context.theme().pageBackground);
            QQuickItem *picture = s.f.view.find(QStringLiteral("chatPictureButton"));
            // The picture button's background must have the same colour as the box, so it differs
            // from the bar as well.
            QCOMPARE(picture->property("background").value<QQuickItem *>()->property("color").value<QColor>(), box);
        }
    }

    void deleteSheetOnlyForOwnMessages()
    {
        Screen s;
        QVERIFY(s.open());
        // Another user's message: a right click and a press-and-hold do nothing.
        QQuickItem *theirs = s.inEntry("m3", "chatBubbleArea");
        QTest::mouseClick(theirs->window(), Qt::RightButton, Qt::NoModifier,
                          theirs->mapToScene(QPointF(10, 10)).toPoint());
        // Absence cannot be polled for, so the test gives a sheet 300 ms to appear before it
        // checks that there is none.
        s.f.view.settle(300);
        QCOMPARE(s.f.view.find(QStringLiteral("deleteMessageRow")), nullptr);

        QQuickItem *mine = s.inEntry("m4", "chatBubbleArea");
        // QTest clicks in window coordinates, so the point inside the bubble is mapped to the
        // scene first.
        QTest::mouseClick(mine->window(), Qt::RightButton, Qt::NoModifier, mine->mapToScene(QPointF(10, 10)).toPoint());
        QTRY_VERIFY(s.f.view.find(QStringLiteral("deleteMessageRow")) != nullptr);
        s.f.view.settle(300);
        QVERIFY(s.f.view.click(QStringLiteral("deleteMessageRow")));
        // The id in the query shows that the sheet acts on the message it was opened for.
        QTRY_COMPARE(s.count(QStringLiteral("DELETE messages?id=eq.m4")), 1);
    }

    // The button shows a spinner and takes no second picture while one is on its way; the message
    // row is written after the upload.
    void pictureUploadsThenSends()
    {
        Screen s;
        s.offerPicture();
        QVERIFY(s.open());
        QList<bool> uploading;
        // The handler runs at the moment the flag changes, which is the one sure time to see the
        // spinner and to try a second picture while the first is still on its way.
        QObject::connect(s.state, &ChatScreenState::uploadingChanged, s.state, [&] {
            uploading << s.state->uploading();
            if (s.state->uploading()) {
                QVERIFY(s.f.view.find(QStringLiteral("chatUploading")) != nullptr);
                s.state->pickAndSendImage(); // ignored
            }
        });
        QVERIFY(s.f.view.click(QStringLiteral("chatPictureButton")));
        // Exactly one rise and one fall: a second upload would add another pair.
        QTRY_COMPARE(uploading, (QList<bool>{true, false}));
        // One panel request for two attempts shows that the second was turned away before the
        // picker opened.
        QCOMPARE(s.f.platform.filePanels().requests.size(), 1);
        QCOMPARE(s.uploads(), 1);
        QTRY_COMPARE(s.count(QStringLiteral("POST messages")), 1);
        const auto body = jsonBody(s.f.backend.fake().requests().at(s.sent().indexOf(QStringLiteral("POST messages"))));
        QCOMPARE(body["message_type"].get<std::string>(), std::string("image"));
        // The stored path begins with the signed-in user's id as its folder, and the message
        // refers to the picture by that path.
        QVERIFY(QString::fromStdString(body["attachment_url"].get<std::string>()).startsWith(QStringLiteral("me/")));
    }

    // A refused upload ends quietly: the flag clears, no message row, nothing escapes.
    void failedUploadClearsTheFlag()
    {
        Screen s;
        s.failUploads = true;
        s.offerPicture();
        QVERIFY(s.open());
        QVERIFY(s.f.view.click(QStringLiteral("chatPictureButton")));
        // The upload is awaited first. The flag is also false before anything starts, so checking
        // the flag alone could pass too early.
        QTRY_COMPARE(s.uploads(), 1);
        QTRY_VERIFY(!s.state->uploading());
        s.f.view.settle(30);
        QCOMPARE(s.count(QStringLiteral("POST messages")), 0);
    }

    // Signed out no message could be written, so the picture is not uploaded either.
    void signedOutUploadsNothing()
    {
        Screen s(std::nullopt);
        s.offerPicture();
        QVERIFY(s.open());
        QVERIFY(s.inEntry("m4", "chatReceipt") == nullptr); // nothing is the user's own
        QVERIFY(s.f.view.click(QStringLiteral("chatPictureButton")));
        // The picker still opens when signed out; the stop comes after the choice. Waiting for
        // this request makes sure the check for uploads below is not made too soon.
        QTRY_COMPARE(s.f.platform.filePanels().requests.size(), 1);
        s.f.view.settle(50);
        QCOMPARE(s.uploads(), 0);
        QVERIFY(!s.state->uploading());
    }

    void typingShowsTheLineAndTheBubble()
    {
        Screen s;
        QVERIFY(s.open());
        s.joinAndSettle();
        QCOMPARE(s.f.view.find(QStringLiteral("chatTypingBubble")), nullptr);
        // The presence frame comes from u2, the other user. It is pushed only after the join,
        // since before that the typing channel is not yet open to receive it.
        s.f.backend.realtime().push(
            QStringLiteral("realtime:typing:c1"), QStringLiteral("presence_diff"),
            Json{{"joins", Json{{"k", Json{{"metas", Json::array({Json{{"user_id", "u2"}, {"is_typing", true}, {"phx_ref", "r"}}})}}}}},
                 {"leaves", Json::object()}});
        QTRY_VERIFY(s.f.view.find(QStringLiteral("chatTypingBubble")) != nullptr);
        QCOMPARE(s.f.view.textOf(QStringLiteral("chatTypingLine")), QStringLiteral("typing..."));
    }
    // Chat pictures come from the backend's own storage only.
    void pictureLinksInStorageOnly_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("shown");
        const QString storage = QStringLiteral("https://abc.supabase.co/storage/v1");
        QTest::newRow("signed link") << storage + "/object/sign/chat-media/me/a.jpg?token=t" << true;
        // 443 is the default port of https, so this is the same server as the base address, which
        // names no port.
        QTest::newRow("public object, default port spelled out")
            << QStringLiteral("https://abc.supabase.co:443/storage/v1/object/public/avatars/a.png") << true;
        QTest::newRow("another host") << QStringLiteral("https://tracker.example/storage/v1/object/a.png") << false;
        // The base host is only the beginning of this longer host name. Comparing the addresses as
        // text from the left is not enough; the whole host has to match.
        QTest::newRow("a host that starts alike") << QStringLiteral("https://abc.supabase.co.evil.example/storage/v1/a") << false;
        QTest::newRow("another port") << QStringLiteral("https://abc.supabase.co:8443/storage/v1/object/a.png") << false;
        QTest::newRow("plain http") << QStringLiteral("http://abc.supabase.co/storage/v1/object/a.png") << false;
        QTest::newRow("same host, not storage") << QStringLiteral("https://abc.supabase.co/rest/v1/profiles") << false;
        // Once the dots are resolved the path is /auth/v1/user, which lies outside storage
        // although the text of the link begins with the storage address.
        QTest::newRow("out of storage by dots") << QStringLiteral("https://abc.supabase.co/storage/v1/../auth/v1/user") << false;
        // "v10" begins with "v1", so the match has to end at a path separator.
        QTest::newRow("a path that starts alike") << QStringLiteral("https://abc.supabase.co/storage/v10/a.png") << false;
        QTest::newRow("local network") << QStringLiteral("http://192.168.1.1/admin") << false;
        // A bare storage path has no host or scheme, so it does not count as a link into storage;
        // it needs a full address first.
        QTest::newRow("not a link") << QStringLiteral("me/a.jpg") << false;
    }
    void pictureLinksInStorageOnly()
    {
        QFETCH(QString, link);
        QFETCH(bool, shown);
        QCOMPARE(ChatImageState::inStorage(QUrl(link), QUrl(QStringLiteral("https://abc.supabase.co/storage/v1"))), shown);
    }

    // An image message naming an outside address shows the failure box and links nowhere; one
    // without a picture shows its text with no inner space.
    void outsidePicturesAndPicturelessImageMessages()
    {
        Screen s;
        // Three rows are added after m4: an image with an outside link, an image without a
        // picture, and a plain text as the measure for normal spacing.
        s.rows.push_back(imageMessage("m5", "", "https://tracker.example/pixel.png?reader=1"));
        s.rows.push_back(imageMessage("m6", "A caption", std::nullopt));
        s.rows.push_back(chatMessage("m7", "u2", "2026-03-05T08:55:00Z", "sent", "Plain text"));
        QVERIFY(s.open());
        QTRY_VERIFY(s.f.view.find(QStringLiteral("chatEntry_m7")) != nullptr);
        QTRY_VERIFY(s.inEntry("m5", "chatImageBroken") != nullptr);
        QCOMPARE(s.inEntry("m5", "chatImagePicture"), nullptr);
        // The broken box alone does not prove that nothing was asked for, so the requests logged
        // by the fake transport are searched for the outside address as well.
        for (const auto &request : s.f.backend.fake().requests())
            QVERIFY2(!request.url.toString().contains(QLatin1String("tracker")), qPrintable(request.url.toString()));

        QQuickItem *caption = s.inEntry("m6", "chatBubbleText");
        QVERIFY(caption);
        QCOMPARE(caption->property("text").toString(), QStringLiteral("A caption"));
        QCOMPARE(caption->x(), 0.0);
        QCOMPARE(caption->y(), 0.0);
        // With no inner space the bubble is exactly as high as its text.
        QCOMPARE(s.inEntry("m6", "chatBubble")->height(), caption->height());
        QQuickItem *plain = s.inEntry("m7", "chatBubbleText");
        // An ordinary message keeps 14 at the side and 10 at the top, so the zeros above belong to
        // image messages only.
        QCOMPARE(plain->x(), 14.0);
        QCOMPARE(plain->y(), 10.0);
    }

    // The three dots keep one period: each is the first one 150 ms later, however long it runs.
    void typingDotsKeepOneRhythm()
    {
        Screen s;
        QVERIFY(s.open());
        s.joinAndSettle();
        ManualAnimationClock clock;
        // Installed before the bubble appears, so the dots' animations run on the manual time from
        // their start.
        clock.install();
        s.f.backend.realtime().push(
            QStringLiteral("realtime:typing:c1"), QStringLiteral("presence_diff"),
            Json{{"joins", Json{{"k", Json{{"metas", Json::array({Json{{"user_id", "u2"}, {"is_typing", true}, {"phx_ref", "r"}}})}}}}},
                 {"leaves", Json::object()}});
        QTRY_VERIFY(s.f.view.find(QStringLiteral("chatTypingBubble")) != nullptr);
        const auto value = [&](int i) {
            return s.f.view.find(QStringLiteral("typingDot%1").arg(i))->property("value").toReal();
        };
        // Well into the run, where differing periods would have drifted apart.
        const qint64 t = 7400;
        // A small difference between the periods adds up with every round, so the comparison is
        // made after several seconds and not in the first round.
        clock.advanceTo(t);
        const qreal first = value(0);
        // The first dot has to be caught in motion. At rest near either end the three values could
        // agree even if the rhythm were off.
        QVERIFY2(first > 0.05 && first < 0.95, qPrintable(QString::number(first)));
        // The second dot runs 150 ms behind the first, so it should have at 7550 the value the
        // first had at 7400; the third dot should have it at 7700.
        clock.advanceTo(t + 150);
        const qreal second = value(1);
        clock.advanceTo(t + 300);
        const qreal third = value(2);
        clock.uninstall();
        // A tolerance is needed because each dot is read at the end of a separate run of steps
        // rather than at one shared moment.
        QVERIFY2(qAbs(second - first) < 0.03, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
        QVERIFY2(qAbs(third - first) < 0.03, qPrintable(QStringLiteral("%1 %2").arg(first).arg(third)));
    }

    // A megabyte from the other user (one word, or lines of words), as a message and as their name:
    // the chat shows its first part and never holds the UI thread for long.
    void longTextsShowQuickly_data()
    {
        kavri::test::addLongTextRows();
    }
    void longTextsShowQuickly()
    {
        QFETCH(QString, text);
        Screen s;
        // Index 2 is m3, a message of the other user, so the long text arrives the way a received
        // one would.
        s.rows[2]["content"] = text.toStdString();
        // Started before the view is loaded, so that the first layout of the long name and message
        // is measured too.
        kavri::test::PauseMeter pauses;
        // Loaded directly instead of through open(), which passes a fixed short name. `s.state`
        // therefore stays null in this test.
        QQuickItem *root = s.f.view.load(QStringLiteral("features/messaging/screens/ChatScreen.qml"),
                                         {{"conversationId", "c1"}, {"otherUserId", "u2"}, {"otherUserName", text}});
        QVERIFY(root);
        QTRY_VERIFY(s.f.view.find(QStringLiteral("chatEntry_m3")));
        s.f.view.settle(50);
        QVERIFY2(pauses.longest() < 1500, qPrintable(QString::number(pauses.longest())));
        QCOMPARE(s.f.view.textOf(QStringLiteral("chatName")), ui::user_text::shown(text));
        QStringList bubbles;
        // Walks the tree of visual children and collects each bubble text, hidden ones included,
        // unlike inEntry. The comparison then demands exactly one text item holding the shortened
        // text, so no second one may carry the rest.
        QList<QQuickItem *> todo{s.f.view.find(QStringLiteral("chatEntry_m3"))};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName() == QLatin1String("chatBubbleText"))
                bubbles << item->property("text").toString();
            todo.append(item->childItems());
        }
        QCOMPARE(bubbles, QStringList{ui::user_text::shown(text)});
    }
};

// The screen needs windows, input events and fonts, so this test uses the main that creates a GUI
// application, unlike the tests of providers and records.
QTEST_MAIN(TestChatScreen)
#include "tst_chat_screen.moc"
