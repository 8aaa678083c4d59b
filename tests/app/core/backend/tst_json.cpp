// The JSON layer: integer and fraction literals stay apart, keys keep their order, large answers are
// decoded off the UI thread and handed back on it.

#include "core/backend/json.h"
#include "support/async.h"

#include <QThread>
#include <QtTest>

using namespace kavri::backend;
using kavri::test::runTask;

namespace {
// Records the thread on which the coroutine continues after the await, so that the caller can
// compare it with its own. The pointer is written after a suspension, so its target must outlive
// the task; the caller's local does, because runTask holds that frame until the result is there.
QCoro::Task<Json> decodeAndNote(QByteArray bytes, QThread **resumedOn)
{
    Json value = co_await decodeJson(std::move(bytes), 1024); // low threshold: take the worker path
    *resumedOn = QThread::currentThread();
    co_return value;
}
} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. parseJson decodes on the spot, while decodeJson returns a task that runTask drives to its
// end.
class TestJson : public QObject
{
    Q_OBJECT

private slots:
    void numberKinds_data();
    void numberKinds();
    void roundTripKeepsLiterals();
    void keysKeepTheirOrder();
    void qstringConverts();
    void malformedBodies_data();
    void malformedBodies();
    void largeAnswerDecodesOffThread();
    void largeMalformedAnswerFails();
    void deepNestingIsRefused_data();
    void deepNestingIsRefused();
};

// The spelling of the literal decides its kind, not its value: 5 and 5.0 are equal numbers but
// land in different columns.
void TestJson::numberKinds_data()
{
    QTest::addColumn<QByteArray>("literal");
    QTest::addColumn<bool>("integer");
    QTest::newRow("5") << QByteArray("5") << true;
    QTest::newRow("-5") << QByteArray("-5") << true;
    QTest::newRow("5.0") << QByteArray("5.0") << false;
    QTest::newRow("5e0") << QByteArray("5e0") << false;
    QTest::newRow("0.5") << QByteArray("0.5") << false;
    // This is 2^53 + 1, the first whole number a double cannot hold; a detour through double would
    // turn it into 9007199254740992.
    QTest::newRow("beyond 2^53") << QByteArray("9007199254740993") << true;
    // The largest unsigned 64-bit value, which still has to count as an integer although it does
    // not fit a signed one.
    QTest::newRow("beyond int64 (unsigned)") << QByteArray("18446744073709551615") << true;
}

void TestJson::numberKinds()
{
    QFETCH(QByteArray, literal);
    QFETCH(bool, integer);
    const Json row = parseJson("{\"v\":" + literal + "}");
    // Both questions are asked because a value that is no number at all would pass this check in a
    // fraction row and fail only the next one.
    QCOMPARE(row.at("v").is_number_integer(), integer);
    QCOMPARE(row.at("v").is_number_float(), !integer);
}

void TestJson::roundTripKeepsLiterals()
{
    // The text is already in the form the writer gives, without blanks and with ü as plain UTF-8,
    // so it can be compared byte for byte.
    const QByteArray text = R"({"a":5,"b":5.0,"c":9007199254740993,"d":-0.25,"e":null,"f":"ü \"q\""})";
    QCOMPARE(dumpJson(parseJson(text)), text);
}

void TestJson::keysKeepTheirOrder()
{
    // The keys are out of alphabetical order on purpose: a sorting map would return a, m, z.
    const Json row = parseJson(R"({"z":1,"a":2,"m":3})");
    QStringList keys;
    for (auto it = row.begin(); it != row.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    QCOMPARE(keys, (QStringList{"z", "a", "m"}));
}

void TestJson::qstringConverts()
{
    const QString text = QStringLiteral("Kampala — ü 日本");
    // The inner pair starts with a string, so the braces build an object with one member and not
    // an array.
    const Json value{{"city", text}};
    QCOMPARE(value.at("city").get<QString>(), text);
    // A string comes out without its quotes; the two values below come out in their JSON spelling,
    // with the .0 kept.
    QCOMPARE(jsonText(value.at("city")), text);
    QCOMPARE(jsonText(Json(5.0)), QStringLiteral("5.0"));
    QCOMPARE(jsonText(Json()), QStringLiteral("null"));
    // Reading a non-string as text is a type failure, not a silent conversion.
    QVERIFY_THROWS_EXCEPTION(Json::type_error, Json(5).get<QString>());
}

void TestJson::malformedBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::newRow("empty is null") << QByteArray() << true;
    QTest::newRow("blank is null") << QByteArray(" \n") << true;
    QTest::newRow("truncated") << QByteArray(R"([{"a":1)") << false;
    QTest::newRow("html") << QByteArray("<html>502</html>") << false;
    // A complete value followed by more text must fail as a whole, not yield the leading empty
    // array.
    QTest::newRow("trailing garbage") << QByteArray("[] x") << false;
}

void TestJson::malformedBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    if (ok) {
        QVERIFY(parseJson(body).is_null());
        QVERIFY(runTask(decodeJson(body)).is_null());
    } else {
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, parseJson(body));
        // The error is raised inside the task and has to come out of runTask with its type intact.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, runTask(decodeJson(body)));
    }
}

void TestJson::largeAnswerDecodesOffThread()
{
    QByteArray body = "[";
    // The comma goes before each row except the first, so none trails. Row 7 reads id 7 and price
    // 7.0: the same value in both number kinds.
    for (int i = 0; i < 3000; ++i)
        body += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) + R"(,"price":)"
                + QByteArray::number(i) + R"(.0,"title":"item ü"})";
    body += "]";
    // Keeps the sample sizeable next to the real threshold; the worker path itself is forced by
    // the low limit in decodeAndNote.
    QVERIFY(body.size() > kOffThreadDecodeBytes / 4);

    QThread *resumedOn = nullptr;
    const Json rows = runTask(decodeAndNote(body, &resumedOn));
    QCOMPARE(resumedOn, QThread::currentThread());
    QCOMPARE(rows.size(), size_t(3000));
    QVERIFY(rows.at(2999).at("id").is_number_integer());
    QVERIFY(rows.at(2999).at("price").is_number_float());
    QCOMPARE(rows.at(2999).at("title").get<QString>(), QStringLiteral("item ü"));
}

void TestJson::largeMalformedAnswerFails()
{
    // Each of the 5000 ones becomes "1,", so the only mistake is the last comma before the
    // bracket, at the far end of about 10,000 bytes.
    const QByteArray body = "[" + QByteArray(5000, '1').replace('1', "1,") + "]";
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, runTask(decodeJson(body, 16)));
}

void TestJson::deepNestingIsRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    const auto arrays = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    // Writes depth - 1 openers, an innermost empty object and depth - 1 closers: depth 3 gives
    // {"a":{"a":{}}}.
    const auto objects = [](int depth) {
        QByteArray text;
        for (int i = 1; i < depth; ++i)
            text += R"({"a":)";
        return text + "{}" + QByteArray(depth - 1, '}');
    };
    QTest::newRow("512 arrays") << arrays(512) << true;
    QTest::newRow("512 objects") << objects(512) << true;
    QTest::newRow("513 arrays") << arrays(513) << false;
    QTest::newRow("513 objects") << objects(513) << false;
    QTest::newRow("20,000 levels") << arrays(20000) << false;
    QTest::newRow("100,000 nested arrays") << arrays(100000) << false;
    QTest::newRow("unclosed 100,000 levels") << QByteArray(100000, '[') << false;
    // Brackets inside strings are text, also after escaped quotes and backslashes.
    QTest::newRow("brackets in strings") << R"([")" + QByteArray(2000, '[') + R"(","\\","\")" + QByteArray(2000, '{')
                                                + R"("])"
                                         << true;
}

// Refused before anything recursive (a copy back from the worker, a dump, a destructor) meets the depth.
void TestJson::deepNestingIsRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    if (ok) {
        QCOMPARE(dumpJson(parseJson(body)), body);
        // The accepted bodies are all far longer than 16 bytes, so this run takes the worker path.
        QCOMPARE(dumpJson(runTask(decodeJson(body, 16))), body);
        return;
    }
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, parseJson(body));
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, runTask(decodeJson(body, 16)));
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, runTask(decodeJson(body)));
}

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
