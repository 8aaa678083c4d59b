// The specifications card: its one query (shape exact, the product id encoded whole), the lines in the
// order answered with every value in its text form (none as an empty text, never "null"), nothing shown
// while loading or for an empty or failed answer, and reload(): asked again, the old lines kept until
// the answer, an older answer arriving late dropped; nothing else asks again.

#include "features/listings/widgets/specs_card_state.h"
#include "support/app_fixture.h"
#include "support/card_readers.h"
#include "support/counting_transport.h"

#include <QQuickItem>
#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::listings::SpecLine;
using kavri::listings::SpecsCardState;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;

// Loads the real QML card over a scripted fake backend and compares the requests sent and the
// lines read back from the view with what is expected. Each test builds its own SpecsFixture,
// fills `answers` (and `delays` where timing matters) before load(), then lets the view settle.
// Whether a settle is shorter or longer than the scripted delay decides if the test looks before
// or after the answer. Json is made a metatype because the data-driven tests carry it as a table
// column.
Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {

// Puts the id in unencoded, so it only suits plain ids such as "p1"; an id with reserved
// characters has to be compared against the request's encoded URL.
QString specsQuery(const QString &productId)
{
    return QStringLiteral("GET product_specs?select=name,value&product_id=eq.") + productId
           + QStringLiteral("&order=sort_order.desc.nullslast");
}

HttpResponse json(int status, const Json &body)
{
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// The names are not in ascending order, so a client that sorted them A to Z would put Battery
// first and fail the comparison.
const Json kPhone = Json::array({{{"name", "Storage"}, {"value", "256 GB"}},
                                 {{"name", "Colour"}, {"value", "Graphite"}},
                                 {{"name", "Battery"}, {"value", "91%"}}});
// Shares no line with kPhone, so a test can tell which of the two answers is on screen.
const Json kLaptop = Json::array({{{"name", "Processor"}, {"value", "Intel Core i7"}},
                                  {{"name", "Disk"}, {"value", nullptr}}});

// The card over a product_specs table the test scripts: each request gets the next answer (or the
// last one again), after `delays` milliseconds (by request number, else 20).
struct SpecsFixture : AppFixture
{
    // The callbacks capture `this` and read the lists when a request comes, so a test may fill
    // them after construction, but the fixture must stay where it was built.
    SpecsFixture()
    {
        backend.fake().setHandler([this](const HttpRequest &) {
            // Picks by call count, whatever the request asks: with two answers, calls 0, 1 and 2
            // get answers 0, 1 and 1. With an empty list the minimum is -1, which the next check
            // turns into a transport error instead of a bad index.
            const qsizetype n = std::min<qsizetype>(served++, answers.size() - 1);
            if (n < 0)
                throw kavri::backend::TransportError("no answer scripted");
            // A plain string is a marker and not a body: "unreachable" fails without any response,
            // "refused" gives a 500 with an error body. is_string() must come first, because
            // get<std::string>() throws on an array or object.
            if (answers[n].is_string() && answers[n].get<std::string>() == "unreachable")
                throw kavri::backend::TransportError("connection refused");
            if (answers[n].is_string() && answers[n].get<std::string>() == "refused")
                return json(500, Json{{"code", "XX000"}, {"message", "boom"}, {"details", nullptr}, {"hint", nullptr}});
            return json(200, answers[n]);
        });
        backend.fake().setDelay([this](const HttpRequest &) {
            // Counts the current request as already recorded, so the first one reads delays[0].
            // With delays {10, 200} a third request falls back to 20.
            const qsizetype n = backend.fake().requestCount() - 1;
            return n < delays.size() ? delays[n] : 20;
        });
    }

    // Fails both when the card does not load and when it holds no SpecsCardState, so a test can
    // use `card` and `state` freely once this returned true.
    bool load(const QString &productId = QStringLiteral("p1"))
    {
        card = view.load(QStringLiteral("features/listings/widgets/SpecsCard.qml"),
                         {{QStringLiteral("productId"), productId}});
        state = card ? card->findChild<SpecsCardState *>() : nullptr;
        return state != nullptr;
    }
    // Lists every request since the fixture was made, so after a reload the expected list still
    // starts with the first load's query.
    QStringList sent()
    {
        QStringList out;
        for (const HttpRequest &r : backend.fake().requests())
            out.append(CountingTransport::requestLine(r.method, r.url, QUrl(FakeBackend::baseUrl())));
        return out;
    }
    // The names and values shown, "name=value" per line, read from the view.
    QStringList shown() const { return kavri::test::shownSpecLines(view, card); }

    QList<Json> answers;
    QList<int> delays;
    qsizetype served = 0;
    QQuickItem *card = nullptr;
    SpecsCardState *state = nullptr;
};

} // namespace

class TestSpecsCard : public QObject
{
    Q_OBJECT
private slots:
    void showsTheLinesInTheOrderAnswered()
    {
        SpecsFixture f;
        f.answers = {kPhone};
        QVERIFY(f.load());
        f.view.settle(100);
        QCOMPARE(f.sent(), QStringList{specsQuery(QStringLiteral("p1"))});
        QVERIFY(f.card->isVisible());
        QVERIFY(f.card->height() > 0);
        QCOMPARE(f.view.textOf(QStringLiteral("specsHeading")), QStringLiteral("SPECIFICATIONS"));
        // Not sorted by the client: the backend's order is kept as it came.
        QCOMPARE(f.shown(), (QStringList{"Storage=256 GB", "Colour=Graphite", "Battery=91%"}));
    }

    // Unencoded, this id would end the filter at "p1" and add a limit parameter of its own. The
    // fully encoded query is compared because there %26 and %3D stay distinct from the real
    // separators.
    void theProductIdIsSentAsOneValue()
    {
        SpecsFixture f;
        f.answers = {Json::array()};
        QVERIFY(f.load(QStringLiteral("p1&limit=1")));
        f.view.settle(100);
        QCOMPARE(f.backend.fake().requestCount(), 1);
        const QUrl url = f.backend.fake().lastRequest().url;
        QCOMPARE(url.query(QUrl::FullyEncoded),
                 QStringLiteral("select=name%2Cvalue&product_id=eq.p1%26limit%3D1&order=sort_order.desc.nullslast"));
    }

    void valuesShowTheirTextForm_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("text") << Json{{"name", "Colour"}, {"value", "Graphite"}} << "Colour" << "Graphite";
        QTest::newRow("null value: empty") << Json{{"name", "Disk"}, {"value", nullptr}} << "Disk" << "";
        QTest::newRow("missing value: empty") << Json{{"name", "Disk"}} << "Disk" << "";
        QTest::newRow("empty text") << Json{{"name", "Note"}, {"value", ""}} << "Note" << "";
        QTest::newRow("whole number") << Json{{"name", "Doors"}, {"value", 5}} << "Doors" << "5";
        QTest::newRow("fraction") << Json{{"name", "Weight"}, {"value", 2.5}} << "Weight" << "2.5";
        QTest::newRow("flag") << Json{{"name", "Boxed"}, {"value", true}} << "Boxed" << "true";
        QTest::newRow("number as name") << Json{{"name", 12}, {"value", "x"}} << "12" << "x";
        QTest::newRow("markup stays text") << Json{{"name", "<b>Bold</b>"}, {"value", "<img src=x>"}}
                                           << "<b>Bold</b>" << "<img src=x>";
    }
    void valuesShowTheirTextForm()
    {
        QFETCH(Json, row);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // The conversion is checked on its own first, so a failure here points at linesOf() and
        // not at the view.
        QCOMPARE(SpecsCardState::linesOf(Json::array({row})), (QList<SpecLine>{{name, value}}));

        // And so the view shows it.
        SpecsFixture f;
        f.answers = {Json::array({row})};
        QVERIFY(f.load());
        f.view.settle(100);
        QCOMPARE(f.shown(), QStringList{name + QLatin1Char('=') + value});
    }

    void nothingShownForAnEmptyOrFailedAnswer_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::newRow("no rows") << Json::array();
        // The two strings are the handler's markers and never reach the card as a body, while "not
        // a list" arrives as an object with status 200.
        QTest::newRow("backend error") << Json("refused");
        QTest::newRow("no answer") << Json("unreachable");
        QTest::newRow("not a list") << Json{{"name", "Storage"}};
    }
    void nothingShownForAnEmptyOrFailedAnswer()
    {
        QFETCH(Json, answer);
        SpecsFixture f;
        f.answers = {answer};
        QVERIFY(f.load());
        f.view.settle(100);
        // Still one request after the failure: the card does not retry by itself.
        QCOMPARE(f.backend.fake().requestCount(), 1);
        QVERIFY(!f.state->shown());
        QVERIFY(!f.card->isVisible());
        // Hiding alone is not enough; the implicit height must be zero too, so that a layout using
        // it reserves no room.
        QCOMPARE(f.card->implicitHeight(), 0.0);
        QVERIFY(f.context.messages()->current().text.isEmpty());
    }

    void nothingShownWhileLoading()
    {
        SpecsFixture f;
        f.answers = {kPhone};
        f.delays = {200};
        QVERIFY(f.load());
        // 50 ms is well before the 200 ms answer; the later 300 ms settle goes past it.
        f.view.settle(50);
        QVERIFY(!f.card->isVisible());
        QCOMPARE(f.card->implicitHeight(), 0.0);
        f.view.settle(300);
        QVERIFY(f.card->isVisible());
    }

    void reloadAsksAgainAndKeepsTheLinesMeanwhile()
    {
        SpecsFixture f;
        f.answers = {kPhone, kLaptop};
        f.delays = {10, 200};
        QVERIFY(f.load());
        f.view.settle(100);
        // Other changes of the page (its size here) ask nothing.
        f.view.resize(QSize(600, 800));
        f.view.settle(100);
        QCOMPARE(f.backend.fake().requestCount(), 1);

        // Called by name on the QML item, so this also fails if the card itself no longer offers
        // reload().
        QVERIFY(QMetaObject::invokeMethod(f.card, "reload"));
        f.view.settle(50);
        QCOMPARE(f.backend.fake().requestCount(), 2);
        QCOMPARE(f.shown(), (QStringList{"Storage=256 GB", "Colour=Graphite", "Battery=91%"}));
        f.view.settle(300);
        QCOMPARE(f.sent(), (QStringList{specsQuery("p1"), specsQuery("p1")}));
        QCOMPARE(f.shown(), (QStringList{"Processor=Intel Core i7", "Disk="}));
    }

    // Old lines last only until the reload is answered, and a failure counts as an answer: they
    // are not kept as a fallback.
    void aReloadThatFailsHidesTheCard()
    {
        SpecsFixture f;
        f.answers = {kPhone, Json("unreachable")};
        QVERIFY(f.load());
        f.view.settle(100);
        QVERIFY(f.card->isVisible());
        f.state->reload();
        f.view.settle(100);
        QCOMPARE(f.backend.fake().requestCount(), 2);
        QVERIFY(!f.card->isVisible());
    }

    // Two reloads in a row whose answers cross: the later request's answer is the one shown.
    void anOlderAnswerArrivingLateIsDropped()
    {
        SpecsFixture f;
        f.answers = {kPhone, kPhone, kLaptop};
        // The first entry serves the load. The first reload is answered with kPhone after 300 ms,
        // the second with kLaptop after 10 ms, so the newer answer arrives first.
        f.delays = {10, 300, 10};
        QVERIFY(f.load());
        f.view.settle(100);
        f.state->reload();
        f.state->reload();
        f.view.settle(100);
        QCOMPARE(f.shown(), (QStringList{"Processor=Intel Core i7", "Disk="}));
        // Runs past the 300 ms answer; if it were not dropped, the phone's lines would replace the
        // laptop's here.
        f.view.settle(400);
        // The load and both reloads each sent a request, so the second reload was not merged into
        // the one still running.
        QCOMPARE(f.backend.fake().requestCount(), 3);
        QCOMPARE(f.shown(), (QStringList{"Processor=Intel Core i7", "Disk="}));
    }

    void anotherProductShowsOnlyItsOwnLines()
    {
        SpecsFixture f;
        f.answers = {kPhone, kLaptop};
        f.delays = {10, 200};
        QVERIFY(f.load());
        f.view.settle(100);
        // Unlike reload(), a changed id must clear the lines before the answer comes, or one
        // product's values would stand under another for the 200 ms.
        f.card->setProperty("productId", QStringLiteral("p3"));
        f.view.settle(50);
        QVERIFY(!f.card->isVisible()); // the first product's lines are gone at once
        f.view.settle(300);
        QCOMPARE(f.sent(), (QStringList{specsQuery("p1"), specsQuery("p3")}));
        QCOMPARE(f.shown(), (QStringList{"Processor=Intel Core i7", "Disk="}));
    }
};

QTEST_MAIN(TestSpecsCard)
#include "tst_specs_card.moc"
