// Reading chat rows: messages (both sources, defaults, strict times) and conversations seen from the
// signed-in user.

#include "features/messaging/models/chat_message.h"
#include "features/messaging/models/conversation_summary.h"
#include "support/record_sources.h"

#include <QTest>

using kavri::backend::Json;
using kavri::messaging::ChatMessage;
using kavri::messaging::ConversationSummary;
using namespace kavri::test;

namespace {

// Checks how rows from the backend become ChatMessage and ConversationSummary objects, and which
// malformed rows are refused. Message tests start from the complete row built here and change or
// remove keys in their own copy, so a failure points to the key that was touched. The field and
// default tests run once for each source that addSourceRows adds. Conversation rows are read
// together with the signed-in user's id, which decides which participant is the other one.
Json messageRow()
{
    return Json{{"id", "m1"},
                {"conversation_id", "c1"},
                {"sender_id", "u1"},
                {"content", "Hello"},
                {"message_type", "text"},
                {"attachment_url", nullptr},
                {"status", "read"},
                {"created_at", "2026-03-05T09:05:00+00:00"}};
}

// A null user id leaves the key out altogether instead of writing a JSON null. The profile may
// itself be null, which is how the "no profile" case is made.
Json participant(const char *userId, Json profile)
{
    Json p{{"profile", profile}};
    if (userId)
        p["user_id"] = userId;
    return p;
}

// The parameters are Json rather than strings so that a case can pass null for a missing name or a
// number to provoke an error, as conversationTimes does with 3.
Json profile(Json first, Json last, Json photo = nullptr)
{
    return Json{{"first_name", first}, {"last_name", last}, {"profile_photo", photo}};
}

} // namespace

class TestChatRecords : public QObject
{
    Q_OBJECT
private slots:
    void messageReadsEveryField_data() { addSourceRows(); }
    void messageReadsEveryField()
    {
        QFETCH(int, source);
        Json row = messageRow();
        row["message_type"] = "image";
        // Empty but present: an image message needs no text, and the empty string must be accepted
        // as it is.
        row["content"] = "";
        row["attachment_url"] = "u1/pic.jpg";
        // The source column travels as an int and is cast back here; the same row must give the
        // same record from either source.
        const ChatMessage m = readRecord<ChatMessage>(RowSource(source), row);
        QCOMPARE(m.id(), QStringLiteral("m1"));
        QCOMPARE(m.conversationId(), QStringLiteral("c1"));
        QCOMPARE(m.senderId(), QStringLiteral("u1"));
        QCOMPARE(m.messageType(), QStringLiteral("image"));
        QCOMPARE(m.attachmentUrl(), std::optional<QString>(QStringLiteral("u1/pic.jpg")));
        QVERIFY(m.isImage());
        QCOMPARE(m.status(), QStringLiteral("read"));
        QCOMPARE(m.createdAt(), QDateTime(QDate(2026, 3, 5), QTime(9, 5), Qt::UTC));
    }

    // A row without type, content or status is a text message with no content, "sent".
    void messageDefaults_data() { addSourceRows(); }
    void messageDefaults()
    {
        QFETCH(int, source);
        Json row = messageRow();
        row.erase("message_type");
        row.erase("content");
        row.erase("attachment_url");
        // The status is null while the other keys are missing, so both ways of having no value are
        // covered. The base row says "read", so getting "sent" shows that the default was really
        // applied.
        row["status"] = nullptr;
        const ChatMessage m = readRecord<ChatMessage>(RowSource(source), row);
        QCOMPARE(m.messageType(), QStringLiteral("text"));
        QCOMPARE(m.content(), QString());
        QCOMPARE(m.status(), QStringLiteral("sent"));
        QCOMPARE(m.attachmentUrl(), std::nullopt);
        QVERIFY(!m.isImage());
    }

    void messageFailures_data()
    {
        // A missing content falls back to a default, yet content of the wrong type is an error. Id
        // and time have no default, so leaving them out fails as well.
        addRowCases({{"created_at not a date", withKey(messageRow(), "created_at", "yesterday")},
                      {"created_at missing", withoutKey(messageRow(), "created_at")},
                      {"id missing", withoutKey(messageRow(), "id")},
                      {"sender_id a number", withKey(messageRow(), "sender_id", 5)},
                      {"content a number", withKey(messageRow(), "content", 1)},
                      {"attachment_url a list", withKey(messageRow(), "attachment_url", Json::array())}});
    }
    void messageFailures() { expectRowFails<ChatMessage>(); }

    // One bad row fails the whole list.
    void oneBadMessageFailsTheList()
    {
        // The first row is valid, so the exception shows that a list is decoded as a whole and the
        // good part is not handed over on its own.
        const QByteArray body = "[" + QByteArray::fromStdString(messageRow().dump()) + ","
                                + QByteArray::fromStdString(withKey(messageRow(), "created_at", "soon").dump()) + "]";
        QVERIFY_THROWS_EXCEPTION(kavri::data::RecordFormatError, kavri::data::decodeRecordsNow<ChatMessage>(body));
    }

    void conversationOtherParticipant_data()
    {
        QTest::addColumn<Json>("participants");
        QTest::addColumn<QString>("otherId");
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<QVariant>("otherPhoto");
        // An invalid QVariant stands for "no photo"; the test converts the optional in the same
        // way before comparing.
        const QVariant none;
        QTest::newRow("the other's full name and photo")
            << Json::array({participant("me", profile("Me", "Self")), participant("u2", profile("Amina", "Nakato", "https://x/a.jpg"))})
            << "u2" << "Amina Nakato" << QVariant(QStringLiteral("https://x/a.jpg"));
        // When no other participant is left, the id is empty and the name falls back to "User"
        // instead of the row being refused.
        QTest::newRow("only the signed-in user") << Json::array({participant("me", profile("Me", "Self"))}) << ""
                                                 << "User" << none;
        // A null here tells the test to leave the participants key out of the row, which is a
        // different case from an empty list.
        QTest::newRow("no participants key") << Json() << "" << "User" << none;
        // Joining an empty first name with "Nakato" must not leave a space in front of it.
        QTest::newRow("empty first name") << Json::array({participant("u2", profile("", "Nakato"))}) << "u2"
                                          << "Nakato" << none;
        QTest::newRow("both names empty") << Json::array({participant("u2", profile("", ""))}) << "u2" << "User" << none;
        QTest::newRow("names missing") << Json::array({participant("u2", profile(nullptr, nullptr))}) << "u2" << "User"
                                       << none;
        QTest::newRow("no profile") << Json::array({participant("u2", nullptr)}) << "u2" << "User" << none;
        QTest::newRow("the first other one") << Json::array({participant("u2", profile("Ann", "")), participant("u3", profile("Bo", ""))})
                                             << "u2" << "Ann" << none;
        // Without an id the participant cannot be matched with the signed-in user, so it is taken
        // as the other one: the id stays empty but the name is used.
        QTest::newRow("a participant without user id") << Json::array({participant(nullptr, profile("Ghost", ""))}) << ""
                                                       << "Ghost" << none;
    }
    void conversationOtherParticipant()
    {
        QFETCH(Json, participants);
        QFETCH(QString, otherId);
        QFETCH(QString, otherName);
        QFETCH(QVariant, otherPhoto);
        Json row{{"id", "c1"}, {"last_message_text", "hi"}, {"last_message_at", "2026-03-05T09:05:00Z"}};
        if (!participants.is_null())
            row["conversation_participants"] = participants;
        const ConversationSummary c = ConversationSummary::fromJson(row, QStringLiteral("me"));
        QCOMPARE(c.id(), QStringLiteral("c1"));
        QCOMPARE(c.lastMessageText(), std::optional<QString>(QStringLiteral("hi")));
        QCOMPARE(c.otherUserId(), otherId);
        QCOMPARE(c.otherUserName(), otherName);
        QCOMPARE(kavri::data::optionalToVariant(c.otherUserPhoto()), otherPhoto);
    }

    void conversationTimes()
    {
        // Builds the smallest row that can be read, with only the time varying. The Json parameter
        // lets a string, null or number through the same path.
        const auto read = [](Json at) {
            return ConversationSummary::fromJson(Json{{"id", "c1"}, {"last_message_at", at}}, QStringLiteral("me"));
        };
        QCOMPARE(read("2026-03-05T09:05:00Z").lastMessageAt(), QDateTime(QDate(2026, 3, 5), QTime(9, 5), Qt::UTC));
        // Text that is not a date, or null, gives an invalid time and the conversation is still
        // read. ChatMessage is stricter and refuses the row when created_at is not a date. A
        // number is the wrong type and fails in both.
        QVERIFY(!read("not a date").lastMessageAt().isValid());
        QVERIFY(!read(nullptr).lastMessageAt().isValid());
        QVERIFY_THROWS_EXCEPTION(kavri::data::RecordFormatError, read(5));
        // An error deep inside the row counts too: the first name of a participant's profile is a
        // number, and the whole conversation is refused.
        QVERIFY_THROWS_EXCEPTION(kavri::data::RecordFormatError,
                                 ConversationSummary::fromJson(
                                     Json{{"id", "c1"}, {"conversation_participants", Json::array({participant("u2", profile(3, ""))})}},
                                     QStringLiteral("me")));
    }
};

// Reading records needs no window, so the main without a GUI application is used.
QTEST_GUILESS_MAIN(TestChatRecords)
#include "tst_chat_records.moc"
