// Reads through /rest/v1 against the fixture server and its demo data.
#include "support/backend_client.h"

#include <QRegularExpression>
#include <QTest>

using namespace kavri::devbackend::test;

namespace {

const QString kAmina = QStringLiteral("00000000-0000-4000-8000-000000000002");
const QString kDavid = QStringLiteral("00000000-0000-4000-8000-000000000005");
const QString kProduct1 = QStringLiteral("a0000000-0000-4000-8000-000000000001");
const Headers kSingle = {{"Accept", "application/vnd.pgrst.object+json"}};

} // namespace

class TestRestRead : public QObject
{
    Q_OBJECT

    BackendClient m_client;
    QString m_davidToken;

private slots:
    void initTestCase()
    {
        const auto session = m_client.signIn(QStringLiteral("david@kavri.local"), QStringLiteral("david-demo-2026"));
        m_davidToken = accessToken(session);
        QVERIFY2(!m_davidToken.isEmpty(), "demo account david@kavri.local cannot sign in");
    }

    // To-one embeds come back as objects (or null), to-many as arrays; aliases rename them.
    void embedShapes()
    {
        const auto r = m_client.get(
            QStringLiteral("/rest/v1/products?select=") + enc(QStringLiteral("*,product_images(image_url,sort_order),"
                                                                             "seller:profiles(first_name,last_name,rating)"))
            + QStringLiteral("&id=eq.") + kProduct1);
        QCOMPARE(r.status, 200);
        const auto rows = r.array();
        QCOMPARE(rows.size(), 1);
        const auto row = rows.first().toObject();
        QCOMPARE(row.value(u"id").toString(), kProduct1);
        QVERIFY(row.contains(u"title"));      // `*` kept every column
        QVERIFY(row.value(u"seller").isObject());
        QVERIFY(!row.contains(u"profiles"));  // the alias replaces the table name
        QCOMPARE(row.value(u"seller").toObject().keys(),
                 (QStringList{u"first_name"_qs, u"last_name"_qs, u"rating"_qs}));
        QVERIFY(row.value(u"product_images").isArray());
        for (const auto &image : row.value(u"product_images").toArray())
            QCOMPARE(image.toObject().keys(), (QStringList{u"image_url"_qs, u"sort_order"_qs}));
    }

    // Modifiers addressed to an embed by its name shape only that embed.
    void embedModifiers()
    {
        const auto r = m_client.get(QStringLiteral("/rest/v1/products?select=") + enc(u"id,product_images(sort_order,image_url)"_qs)
                                    + QStringLiteral("&product_images.order=sort_order.desc&product_images.limit=1")
                                    + QStringLiteral("&order=id.asc&limit=5"));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array().size(), 5);
        for (const auto &v : r.array()) {
            const auto product = v.toObject();
            const auto images = product.value(u"product_images").toArray();
            QVERIFY(images.size() <= 1);
            const auto highest = sqlScalar("select max(sort_order) from public.product_images where product_id = $1",
                                           {product.value(u"id").toString().toUtf8()});
            QCOMPARE(images.size(), highest.isEmpty() ? 0 : 1);
            if (!images.isEmpty())
                QCOMPARE(QByteArray::number(images.first().toObject().value(u"sort_order").toInt()), highest);
        }
    }

    void embedWithForeignKeyHints()
    {
        const auto select = QStringLiteral("*,service:services(title),client:profiles!bookings_client_id_fkey(first_name),"
                                           "provider:profiles!bookings_provider_id_fkey(first_name)");
        const auto r = m_client.get(QStringLiteral("/rest/v1/bookings?select=") + enc(select) + QStringLiteral("&client_id=eq.")
                                        + kDavid,
                                    {}, m_davidToken);
        QCOMPARE(r.status, 200);
        QVERIFY2(!r.array().isEmpty(), "David has demo bookings");
        for (const auto &v : r.array()) {
            const auto b = v.toObject();
            QVERIFY(b.value(u"service").isObject());
            QCOMPARE(b.value(u"client").toObject().value(u"first_name").toString(), u"David"_qs);
            QVERIFY(b.value(u"provider").isObject());
            QVERIFY(b.value(u"provider").toObject().value(u"first_name") != u"David"_qs);
        }

        // Without the hint the two keys to profiles are ambiguous.
        const auto ambiguous = m_client.get(QStringLiteral("/rest/v1/bookings?select=") + enc(QStringLiteral("id,profiles(first_name)")),
                                            {}, m_davidToken);
        QCOMPARE(ambiguous.status, 300);
        QCOMPARE(ambiguous.object().value(u"code").toString(), u"PGRST201"_qs);
        QCOMPARE(ambiguous.object().value(u"details").toArray().size(), 2);
    }

    void nestedEmbedsAndStarInEmbed()
    {
        const auto r = m_client.get(
            QStringLiteral("/rest/v1/conversations?select=")
                + enc(QStringLiteral("*,conversation_participants(user_id,profile:profiles(first_name,last_name,profile_photo))"))
                + QStringLiteral("&order=last_message_at.desc.nullslast"),
            {}, m_davidToken);
        QCOMPARE(r.status, 200);
        QVERIFY(!r.array().isEmpty());
        for (const auto &v : r.array()) {
            const auto participants = v.toObject().value(u"conversation_participants").toArray();
            QVERIFY(participants.size() >= 2);
            for (const auto &p : participants)
                QVERIFY(p.toObject().value(u"profile").isObject());
        }

        const auto services = m_client.get(QStringLiteral("/rest/v1/services?select=")
                                           + enc(QStringLiteral("id,service_packages(*)")) + QStringLiteral("&limit=3"));
        QCOMPARE(services.status, 200);
        for (const auto &v : services.array())
            QVERIFY(v.toObject().value(u"service_packages").isArray());
    }

    // `!inner` drops parents whose embed is empty after its own filters; the default keeps them.
    void innerEmbedFiltersParents()
    {
        const auto inner = m_client.get(QStringLiteral("/rest/v1/products?select=")
                                        + enc(QStringLiteral("id,seller_id,seller:profiles!inner(first_name)"))
                                        + QStringLiteral("&seller.first_name=eq.Amina"));
        QCOMPARE(inner.status, 200);
        QVERIFY(!inner.array().isEmpty());
        for (const auto &v : inner.array())
            QCOMPARE(v.toObject().value(u"seller_id").toString(), kAmina);

        const auto left = m_client.get(QStringLiteral("/rest/v1/products?select=")
                                       + enc(QStringLiteral("id,seller_id,seller:profiles(first_name)"))
                                       + QStringLiteral("&seller.first_name=eq.Amina"));
        QCOMPARE(left.status, 200);
        QVERIFY(left.array().size() > inner.array().size());
        for (const auto &v : left.array()) {
            const auto o = v.toObject();
            QCOMPARE(o.value(u"seller").isNull(), o.value(u"seller_id").toString() != kAmina);
        }
    }

    void singularAcceptType()
    {
        const auto one = m_client.get(QStringLiteral("/rest/v1/products?select=id,title&id=eq.") + kProduct1, kSingle);
        QCOMPARE(one.status, 200);
        QVERIFY(one.header("Content-Type").startsWith("application/vnd.pgrst.object+json"));
        QVERIFY(one.json().isObject());
        QCOMPARE(one.object().value(u"id").toString(), kProduct1);

        // Ids that are not uuids are just unknown ids.
        const auto none = m_client.get(QStringLiteral("/rest/v1/products?select=id&id=eq.p1"), kSingle);
        QCOMPARE(none.status, 406);
        QCOMPARE(none.object().value(u"code").toString(), u"PGRST116"_qs);
        QVERIFY(none.object().value(u"details").toString().contains(u"0 rows"));

        const auto many = m_client.get(QStringLiteral("/rest/v1/products?select=id&seller_id=eq.") + kAmina, kSingle);
        QCOMPARE(many.status, 406);
        const auto details = many.object().value(u"details").toString();
        const auto m = QRegularExpression(QStringLiteral("^The result contains (\\d+) rows$")).match(details);
        QVERIFY2(m.hasMatch() && m.captured(1).toInt() > 1, qPrintable(details));

        // Maybe-single is decided by the client on a plain read: zero rows is an empty array.
        const auto maybe = m_client.get(QStringLiteral("/rest/v1/products?select=id&id=eq.p1"));
        QCOMPARE(maybe.status, 200);
        QCOMPARE(maybe.array().size(), 0);
    }

    void orderingWithNulls_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("nullFirst");
        QTest::newRow("desc nullslast") << u"sort_order.desc.nullslast"_qs << false;
        QTest::newRow("desc nullsfirst") << u"sort_order.desc.nullsfirst"_qs << true;
        QTest::newRow("asc default (nulls last)") << u"sort_order.asc"_qs << false;
        QTest::newRow("desc default (nulls first)") << u"sort_order.desc"_qs << true;
    }

    void orderingWithNulls()
    {
        QFETCH(QString, order);
        QFETCH(bool, nullFirst);
        const auto r = m_client.get(QStringLiteral("/rest/v1/categories?select=id,sort_order&is_active=eq.true&order=") + order);
        QCOMPARE(r.status, 200);
        const auto rows = r.array();
        QVERIFY(rows.size() > 2);
        QVERIFY2(rows.at(nullFirst ? 0 : rows.size() - 1).toObject().value(u"sort_order").isNull(), r.body.constData());
        QVERIFY(!rows.at(nullFirst ? rows.size() - 1 : 0).toObject().value(u"sort_order").isNull());
        const bool descending = order.contains(u"desc");
        int previous = descending ? INT_MAX : INT_MIN;
        for (const auto &v : rows) {
            const auto s = v.toObject().value(u"sort_order");
            if (s.isNull())
                continue;
            QVERIFY(descending ? s.toInt() <= previous : s.toInt() >= previous);
            previous = s.toInt();
        }
    }

    void severalOrderClauses()
    {
        const auto r = m_client.get(QStringLiteral("/rest/v1/products?select=seller_id,created_at&order=seller_id.asc,created_at.desc"));
        QCOMPARE(r.status, 200);
        const auto rows = r.array();
        for (int i = 1; i < rows.size(); ++i) {
            const auto a = rows.at(i - 1).toObject(), b = rows.at(i).toObject();
            const auto sa = a.value(u"seller_id").toString(), sb = b.value(u"seller_id").toString();
            QVERIFY(sa <= sb);
            if (sa == sb)
                QVERIFY(a.value(u"created_at").toString() >= b.value(u"created_at").toString());
        }
    }

    void filterOperators_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expectedIds");
        // categories: 1 Electronics … 11 Services, 12 Other (sort_order null)
        QTest::newRow("eq int") << u"id=eq.3"_qs << QStringList{u"3"_qs};
        QTest::newRow("in list") << u"id=in.(1,4,12)"_qs << QStringList{u"1"_qs, u"4"_qs, u"12"_qs};
        QTest::newRow("in quoted with comma") << (u"name=in.("_qs + enc(u"\"Phones & Tablets\",\"Home & Furniture\",\"a,b\""_qs) + u")"_qs)
                                              << QStringList{u"2"_qs, u"5"_qs};
        QTest::newRow("is null") << u"sort_order=is.null"_qs << QStringList{u"12"_qs};
        QTest::newRow("neq leaves out nulls") << u"sort_order=neq.100&id=lte.3"_qs << QStringList{u"2"_qs, u"3"_qs};
        QTest::newRow("not in") << u"id=not.in.(1,2,3,4,5,6,7,8,9,10)"_qs << QStringList{u"11"_qs, u"12"_qs};
        QTest::newRow("ilike with star") << u"name=ilike.*PHONES*"_qs << QStringList{u"2"_qs};
        QTest::newRow("or group") << (u"or="_qs + enc(u"(id.eq.1,name.eq.Other)"_qs)) << QStringList{u"1"_qs, u"12"_qs};
        QTest::newRow("gt and lt") << u"id=gt.9&id=lt.12"_qs << QStringList{u"10"_qs, u"11"_qs};
        QTest::newRow("eq bool") << u"is_active=eq.false"_qs << QStringList{};
        // Form encoding, as the clients send it: "+" is a space, a real plus is %2B.
        QTest::newRow("plus is a space") << u"name=eq.Health+%26+Beauty"_qs << QStringList{u"7"_qs};
        QTest::newRow("encoded plus in a timestamp") << u"id=lte.2&created_at=lte.2999-01-01T00:00:00%2B00:00"_qs
                                                     << QStringList{u"1"_qs, u"2"_qs};
    }

    void filterOperators()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expectedIds);
        const auto r = m_client.get(QStringLiteral("/rest/v1/categories?select=id&order=id.asc&") + query);
        QCOMPARE(r.status, 200);
        QStringList ids;
        for (const auto &v : r.array())
            ids << QString::number(v.toObject().value(u"id").toInt());
        QCOMPARE(ids, expectedIds);
    }

    void aliasesAndCasts()
    {
        const auto r = m_client.get(QStringLiteral("/rest/v1/products?select=") + enc(QStringLiteral("name:title,price::text,view_count"))
                                    + QStringLiteral("&id=eq.") + kProduct1);
        QCOMPARE(r.status, 200);
        const auto o = r.array().first().toObject();
        QVERIFY(o.value(u"name").isString());
        QVERIFY(o.value(u"price").isString());
        QVERIFY(o.value(u"view_count").isDouble());
        QCOMPARE(o.keys().size(), 3);
    }

    void rangesAndCounts()
    {
        const auto total = sqlScalar("select count(*) from public.categories").toInt();
        QVERIFY(total > 5);

        const auto page = m_client.get(QStringLiteral("/rest/v1/categories?select=id&order=id.asc&limit=3&offset=2"),
                                       {{"Prefer", "count=exact"}});
        QCOMPARE(page.status, 206);
        QCOMPARE(page.array().size(), 3);
        QCOMPARE(page.header("Content-Range"), QByteArray("2-4/") + QByteArray::number(total));

        const auto uncounted = m_client.get(QStringLiteral("/rest/v1/categories?select=id&order=id.asc"),
                                            {{"Range-Unit", "items"}, {"Range", "0-1"}});
        QCOMPARE(uncounted.status, 200);
        QCOMPARE(uncounted.array().size(), 2);
        QCOMPARE(uncounted.header("Content-Range"), QByteArray("0-1/*"));

        const auto past = m_client.get(QStringLiteral("/rest/v1/categories?select=id&offset=1000"), {{"Prefer", "count=exact"}});
        QCOMPARE(past.status, 416);
        QCOMPARE(past.object().value(u"code").toString(), u"PGRST103"_qs);

        const auto empty = m_client.get(QStringLiteral("/rest/v1/categories?select=id&id=eq.-1"), {{"Prefer", "count=exact"}});
        QCOMPARE(empty.status, 200);
        QCOMPARE(empty.header("Content-Range"), QByteArray("*/0"));
    }

    // The admin counters read whole-table counts without rows; row rules still apply.
    void headWithExactCount()
    {
        // Other tests add products meanwhile: the count lies between the totals before and after.
        const auto before = sqlScalar("select count(*) from public.products").toLongLong();
        const auto r = m_client.head(QStringLiteral("/rest/v1/products?select=*"), {{"Prefer", "count=exact"}});
        const auto after = sqlScalar("select count(*) from public.products").toLongLong();
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.isEmpty());
        const auto range = r.header("Content-Range");
        const auto m = QRegularExpression(QStringLiteral("^0-(\\d+)/(\\d+)$")).match(QString::fromLatin1(range));
        QVERIFY2(m.hasMatch(), range.constData());
        const auto total = m.captured(2).toLongLong();
        QVERIFY2(total >= before && total <= after, range.constData());
        QCOMPARE(m.captured(1).toLongLong(), total - 1);

        const auto filtered = m_client.head(QStringLiteral("/rest/v1/categories?id=lte.3"), {{"Prefer", "count=exact"}});
        QCOMPARE(filtered.header("Content-Range"), QByteArray("0-2/3"));
    }

    // The unread query has no conversation filter: the row rules alone keep it to the caller's chats.
    void unfilteredUnreadSeesOnlyOwnConversations()
    {
        const auto r = m_client.get(QStringLiteral("/rest/v1/messages?select=id,conversation_id&sender_id=neq.") + kDavid
                                        + QStringLiteral("&status=neq.read"),
                                    {}, m_davidToken);
        QCOMPARE(r.status, 200);
        // Whatever David still has unread (other tests may read his chats) lies in his own chats.
        for (const auto &v : r.array()) {
            const auto conversation = v.toObject().value(u"conversation_id").toString().toUtf8();
            QCOMPARE(sqlScalar("select count(*) from public.conversation_participants where conversation_id = $1 and user_id = $2",
                               {conversation, kDavid.toUtf8()}),
                     QByteArray("1"));
        }
        // A fresh chat between two new users: only its receiver sees the new message as unread.
        const auto sender = m_client.signUpFresh(QStringLiteral("unread-sender"));
        const auto receiver = m_client.signUpFresh(QStringLiteral("unread-receiver"));
        const auto stranger = m_client.signUpFresh(QStringLiteral("unread-stranger"));
        const Headers single = {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}};
        const auto chat = m_client.post(QStringLiteral("/rest/v1/conversations?select=id"), "{}", single, accessToken(sender));
        QCOMPARE(chat.status, 201);
        const auto chatId = chat.object().value(u"id").toString();
        const auto members = toJson(QJsonArray{QJsonObject{{u"conversation_id"_qs, chatId}, {u"user_id"_qs, userId(sender)}},
                                               QJsonObject{{u"conversation_id"_qs, chatId}, {u"user_id"_qs, userId(receiver)}}});
        QCOMPARE(m_client.post(QStringLiteral("/rest/v1/conversation_participants"), members, {}, accessToken(sender)).status, 201);
        const auto sent = m_client.post(QStringLiteral("/rest/v1/messages?select=id"),
                                        toJson(QJsonObject{{u"conversation_id"_qs, chatId},
                                                           {u"sender_id"_qs, userId(sender)},
                                                           {u"content"_qs, u"hello"_qs}}),
                                        single, accessToken(sender));
        QCOMPARE(sent.status, 201);
        const auto messageId = sent.object().value(u"id").toString();
        auto unreadOf = [&](const QJsonObject &session) {
            QStringList ids;
            const auto list = m_client.get(QStringLiteral("/rest/v1/messages?select=id&sender_id=neq.") + userId(session)
                                               + QStringLiteral("&status=neq.read"),
                                           {}, accessToken(session));
            for (const auto &v : list.array())
                ids << v.toObject().value(u"id").toString();
            return ids;
        };
        QCOMPARE(unreadOf(receiver), QStringList{messageId});
        QVERIFY(unreadOf(sender).isEmpty());
        QVERIFY(unreadOf(stranger).isEmpty());
        for (const auto &v : r.array())
            QVERIFY(v.toObject().value(u"id").toString() != messageId);
        const auto anonymous = m_client.get(QStringLiteral("/rest/v1/messages?select=id"));
        QCOMPARE(anonymous.array().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRestRead)
#include "tst_rest_read.moc"
