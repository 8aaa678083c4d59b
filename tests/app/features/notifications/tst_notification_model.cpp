// Reading notification rows: the older "message" / "related_id" columns, the defaults, kinds that
// fail a row, and a created_at that reads as the moment of reading when it is missing or bad.

#include "features/notifications/models/notification_model.h"
#include "support/record_sources.h"

#include <QTest>

using kavri::backend::Json;
using kavri::notifications::NotificationModel;
using namespace kavri::test;

namespace {

Json fullRow()
{
    return Json{{"id", "n1"},           {"user_id", "u1"},      {"title", "New order"},
                {"body", "Ana ordered"}, {"type", "order"},      {"entity_type", "product"},
                {"entity_id", "p9"},     {"is_read", true},      {"created_at", "2026-03-05T09:05:00+03:00"}};
}

} // namespace

class TestNotificationModel : public QObject
{
    Q_OBJECT
private slots:
    void readsFields_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<Json>("row");
        QTest::addColumn<QVariantList>("expected"); // body, entityId, isRead
        const auto add = [](const char *name, Json row, QVariant body, QVariant entityId, bool read) {
            forEachSource(name, [&](QTestData &r) { r << row << QVariantList{body, entityId, read}; });
        };
        add("current columns", fullRow(), "Ana ordered", "p9", true);
        Json legacy = withoutKey(withoutKey(fullRow(), "body"), "entity_id");
        legacy["message"] = "Ana ordered";
        legacy["related_id"] = "p9";
        add("legacy columns", legacy, "Ana ordered", "p9", true);
        Json nulls = withKey(withKey(fullRow(), "body", nullptr), "entity_id", nullptr);
        nulls["message"] = "from message";
        nulls["related_id"] = "r1";
        add("nulls fall back", nulls, "from message", "r1", true);
        Json both = fullRow();
        both["message"] = "ignored";
        both["related_id"] = "ignored";
        add("body and entity_id win", both, "Ana ordered", "p9", true);
        add("is_read missing is unread", withoutKey(fullRow(), "is_read"), "Ana ordered", "p9", false);
        add("is_read null is unread", withKey(fullRow(), "is_read", nullptr), "Ana ordered", "p9", false);
        add("nothing to read", Json{{"id", "n2"}}, QVariant(), QVariant(), false);
    }
    void readsFields()
    {
        QFETCH(int, source);
        QFETCH(Json, row);
        QFETCH(QVariantList, expected);
        const NotificationModel n = readRecord<NotificationModel>(RowSource(source), row);
        QCOMPARE(n.body() ? QVariant(*n.body()) : QVariant(), expected.at(0));
        QCOMPARE(n.entityId() ? QVariant(*n.entityId()) : QVariant(), expected.at(1));
        QCOMPARE(n.isRead(), expected.at(2).toBool());
    }

    void keepsEveryOtherField_data() { addSourceRows(); }
    void keepsEveryOtherField()
    {
        QFETCH(int, source);
        const NotificationModel n = readRecord<NotificationModel>(RowSource(source), fullRow());
        QCOMPARE(n.id(), QStringLiteral("n1"));
        QCOMPARE(n.title().value_or("<none>"), QStringLiteral("New order"));
        QCOMPARE(n.type().value_or("<none>"), QStringLiteral("order"));
        QCOMPARE(n.entityType().value_or("<none>"), QStringLiteral("product"));
        // Used as parsed: the instant of the text, whatever its offset.
        QCOMPARE(n.createdAt(), QDateTime(QDate(2026, 3, 5), QTime(6, 5), Qt::UTC));
        // Unknown types read as they are; the view shows them as general notifications.
        const NotificationModel other =
            readRecord<NotificationModel>(RowSource(source), withKey(fullRow(), "type", "weekly_digest"));
        QCOMPARE(other.type().value_or("<none>"), QStringLiteral("weekly_digest"));
    }

    // A missing or unreadable time is the moment the row was read.
    void lenientTime_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<Json>("row");
        forEachSource("missing", [](QTestData &r) { r << withoutKey(fullRow(), "created_at"); });
        forEachSource("null", [](QTestData &r) { r << withKey(fullRow(), "created_at", nullptr); });
        forEachSource("not a time", [](QTestData &r) { r << withKey(fullRow(), "created_at", "yesterday"); });
        forEachSource("empty", [](QTestData &r) { r << withKey(fullRow(), "created_at", ""); });
    }
    void lenientTime()
    {
        QFETCH(int, source);
        QFETCH(Json, row);
        const QDateTime before = QDateTime::currentDateTime();
        const NotificationModel n = readRecord<NotificationModel>(RowSource(source), row);
        QVERIFY(n.createdAt().isValid());
        QVERIFY(n.createdAt() >= before.addMSecs(-1));
        QVERIFY(n.createdAt() <= QDateTime::currentDateTime());
    }

    void wrongKindsFail_data()
    {
        addRowCases({{"no id", withoutKey(fullRow(), "id")},
                     {"numeric id", withKey(fullRow(), "id", 7)},
                     {"title a number", withKey(fullRow(), "title", 3)},
                     {"body a list", withKey(fullRow(), "body", Json::array())},
                     {"message a number when body is absent",
                      withKey(withoutKey(fullRow(), "body"), "message", 5)},
                     {"type a flag", withKey(fullRow(), "type", true)},
                     {"related_id a number when entity_id is null",
                      withKey(withKey(fullRow(), "entity_id", nullptr), "related_id", 12)},
                     {"is_read a text", withKey(fullRow(), "is_read", "true")},
                     {"is_read a number", withKey(fullRow(), "is_read", 1)},
                     {"created_at a number", withKey(fullRow(), "created_at", 1700000000)}});
    }
    void wrongKindsFail() { expectRowFails<NotificationModel>(); }
};

QTEST_MAIN(TestNotificationModel)
#include "tst_notification_model.moc"
