// The business extras card: the open-now decision at fixed local times (today's key from the local
// weekday, texts compared as texts, hours past midnight never open, days without hours and malformed
// hours), the chips and delivery line a row gives, and the card itself: its one query, nothing shown
// while loading, without a row or on failure, the texts and tones shown, and reload().

#include "core/ui/clock.h"
#include "features/businesses/widgets/business_extras_card_state.h"
#include "support/app_fixture.h"
#include "support/card_readers.h"
#include "support/counting_transport.h"
#include "support/time_zone.h"

#include <QQuickItem>
#include <QTest>

using namespace kavri;
using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::businesses::BusinessExtrasCardState;
using kavri::businesses::ExtrasChip;
using kavri::businesses::ExtrasContent;
using kavri::businesses::OpeningState;
using kavri::businesses::openingStateAt;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;

// Lets a Json value travel in a QVariant, which the addColumn<Json> and QFETCH(Json, ...) of the
// data tables need.
Q_DECLARE_METATYPE(kavri::backend::Json)

namespace {

// 14 December 2026 is a Monday.
QDateTime mondayAt(int hour, int minute)
{
    // Without a time zone argument the moment is local time. The rows therefore give the same
    // result on a machine in any zone.
    return QDateTime(QDate(2026, 12, 14), QTime(hour, minute));
}

Json day(const char *open, const char *close)
{
    // Both texts go in as given, unpadded and unchecked, so that a row can also store "9:00" or a
    // range past midnight.
    return Json{{"open", open}, {"close", close}};
}

const Json kNineToSix = Json{{"mon", day("09:00", "18:00")}};
const QString kBusiness = QStringLiteral("d0000000-0000-4000-8000-000000000001");
// The whole request line is compared, so another column, a different column order or an added
// filter fails the tests.
const QString kQuery = QStringLiteral("GET businesses?select=business_type,category,opening_hours,delivery_areas&id=eq.")
                       + kBusiness;

// Amani's page as stored: weekdays 08:00-19:00, Sunday closed.
const Json kAmani = Json{{"business_type", "Clothing Store"},
                         {"category", "Fashion & Apparel"},
                         {"opening_hours", Json{{"mon", day("08:00", "19:00")}, {"sun", nullptr}}},
                         {"delivery_areas", "Kampala, Entebbe, Mukono"}};

HttpResponse json(int status, const Json &body)
{
    // The status is passed through, so the same helper gives both the rows and the backend's error
    // bodies.
    return HttpResponse{status, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

// "kind:text:tone" per chip, then "delivery:<line>" when there is one.
QStringList describe(const ExtrasContent &content)
{
    // Chips keep the order of the content, so comparing the list also checks that order. A missing
    // delivery line adds nothing, while an empty one still adds "delivery:".
    QStringList out;
    for (const ExtrasChip &chip : content.chips)
        out.append(chip.kind + QLatin1Char(':') + chip.text + QLatin1Char(':') + chip.tone);
    if (content.deliveryLine)
        out.append(QStringLiteral("delivery:") + *content.deliveryLine);
    return out;
}

// The card over a businesses table the test scripts: each request gets the next answer (or the last
// one again), after `delays` milliseconds (by request number, else 20). The clock reads `now`.
struct ExtrasFixture : AppFixture
{
    // The clock reads the member `now` at each call, not a copy, so a test moves the time by
    // assigning f.now. AppFixture is built before `now` is set, so the clock must not be asked for
    // the time while the base is still being constructed.
    explicit ExtrasFixture(QDateTime at = mondayAt(10, 0))
        : AppFixture(std::nullopt, QSize(400, 800), {ui::clockProvider.overrideWith([this](state::Ref &) {
                         return ui::Clock{[this] { return now; }};
                     })})
        , now(std::move(at))
    {
        backend.fake().setHandler([this](const HttpRequest &) {
            // The index stops at the last answer: with one answer, the second request has served =
            // 1 and min(1, 0) gives answer 0 again. With no answers the index is -1, which the
            // next check turns into a transport failure before the list is read.
            const qsizetype n = std::min<qsizetype>(served++, answers.size() - 1);
            if (n < 0 || answers[n] == Json("unreachable"))
                throw kavri::backend::TransportError("connection refused");
            // "refused" and "unreachable" are script words and not payloads: the first is an
            // answer with status 500, the second no answer at all.
            if (answers[n] == Json("refused"))
                return json(500, Json{{"code", "XX000"}, {"message", "boom"}, {"details", nullptr}, {"hint", nullptr}});
            return json(200, answers[n]);
        });
        backend.fake().setDelay([this](const HttpRequest &) {
            // Relies on the count already including the request being delayed: the first request
            // has count 1 and takes delays[0]. Requests beyond the list get 20 ms.
            const qsizetype n = backend.fake().requestCount() - 1;
            return n < delays.size() ? delays[n] : 20;
        });
    }

    // Set the answers and delays before calling this, because the card sends its query by itself
    // once it is loaded.
    bool load()
    {
        card = view.load(QStringLiteral("features/businesses/widgets/BusinessExtrasCard.qml"),
                         {{QStringLiteral("businessId"), kBusiness}});
        // The state object is looked for below the card, so a card that failed to load and one
        // without its state both make load() return false. Tests must check the result before they
        // use `card` or `state`.
        state = card ? card->findChild<BusinessExtrasCardState *>() : nullptr;
        return state != nullptr;
    }
    QStringList sent()
    {
        QStringList out;
        // Built from the recorded requests relative to the fake's base address, so the expected
        // lines need no host.
        for (const HttpRequest &r : backend.fake().requests())
            out.append(CountingTransport::requestLine(r.method, r.url, QUrl(FakeBackend::baseUrl())));
        return out;
    }
    // The chips' texts shown, then the delivery line; empty while the card is hidden.
    QStringList shown() const { return kavri::test::shownExtras(view, card); }
    QColor chipColour(const char *kind) const
    {
        QQuickItem *label = view.find(QStringLiteral("extrasChip_") + QLatin1String(kind) + QStringLiteral("_text"));
        // A chip that is not there gives an invalid colour, which equals none of the theme's
        // colours, so the comparison fails instead of crashing on a null item.
        return label ? label->property("color").value<QColor>() : QColor();
    }

    QDateTime now;
    QList<Json> answers;
    QList<int> delays;
    // Counts the requests handled so far, failed ones included, and so picks the next answer.
    qsizetype served = 0;
    QQuickItem *card = nullptr;
    BusinessExtrasCardState *state = nullptr;
};

} // namespace

// The first half calls openingStateAt and ExtrasContent::of directly, with the time as an
// argument. The second half loads the real card through ExtrasFixture, where the time comes from
// the overridden clock.
class TestBusinessExtrasCard : public QObject
{
    Q_OBJECT
private slots:
    void openNowAtFixedTimes_data()
    {
        QTest::addColumn<Json>("hours");
        QTest::addColumn<QDateTime>("at");
        // The kind is carried as an int and cast on both sides of the comparison.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using K = OpeningState::Kind;
        const QString closedToday = QStringLiteral("● Closed · today 09:00 – 18:00");
        const QString openNow = QStringLiteral("● Open now · 09:00 – 18:00");

        // The four rows at 08:59, 09:00, 17:59 and 18:00 pin both ends of the range: the opening
        // minute is open and the closing minute is already closed.
        QTest::newRow("08:59 before opening") << kNineToSix << mondayAt(8, 59) << int(K::ClosedWithRange) << closedToday;
        QTest::newRow("09:00 opens") << kNineToSix << mondayAt(9, 0) << int(K::Open) << openNow;
        QTest::newRow("17:59 still open") << kNineToSix << mondayAt(17, 59) << int(K::Open) << openNow;
        QTest::newRow("18:00 closed") << kNineToSix << mondayAt(18, 0) << int(K::ClosedWithRange) << closedToday;
        // 08:59:59 is cut to "08:59" and not rounded up to the opening minute.
        QTest::newRow("seconds do not count") << kNineToSix << mondayAt(8, 59).addSecs(59) << int(K::ClosedWithRange)
                                              << closedToday;
        QTest::newRow("today null") << Json{{"mon", nullptr}, {"tue", day("09:00", "18:00")}} << mondayAt(10, 0)
                                    << int(K::Closed) << "● Closed";
        // A day left out of the object reads the same as one stored as null: closed, with no range
        // to show. Tuesday's range must not be borrowed.
        QTest::newRow("today missing") << Json{{"tue", day("09:00", "18:00")}} << mondayAt(10, 0) << int(K::Closed)
                                       << "● Closed";
        QTest::newRow("empty object") << Json::object() << mondayAt(10, 0) << int(K::Closed) << "● Closed";
        // At 23:00 the time is past "22:00" but not before "02:00". At 01:00 in the next row it is
        // before "02:00" but not past "22:00". Both conditions must hold, so such a range matches
        // at no time, yet it is still shown.
        QTest::newRow("past midnight, late") << Json{{"mon", day("22:00", "02:00")}} << mondayAt(23, 0)
                                             << int(K::ClosedWithRange) << "● Closed · today 22:00 – 02:00";
        QTest::newRow("past midnight, small hours") << Json{{"mon", day("22:00", "02:00")}} << mondayAt(1, 0)
                                                    << int(K::ClosedWithRange) << "● Closed · today 22:00 – 02:00";
        // Texts as stored, compared as texts: "9:00" sorts after "10:00".
        QTest::newRow("unpadded hour compared as text") << Json{{"mon", day("9:00", "18:00")}} << mondayAt(10, 0)
                                                        << int(K::ClosedWithRange) << "● Closed · today 9:00 – 18:00";
        // Malformed hours: no chip, or a day without a range; never a failure.
        QTest::newRow("hours null: no chip") << Json() << mondayAt(10, 0) << int(K::NoHours) << "";
        QTest::newRow("hours a text: no chip") << Json("mon-fri 9-5") << mondayAt(10, 0) << int(K::NoHours) << "";
        QTest::newRow("hours a list: no chip") << Json::array({day("09:00", "18:00")}) << mondayAt(10, 0)
                                               << int(K::NoHours) << "";
        QTest::newRow("hours a number: no chip") << Json(7) << mondayAt(10, 0) << int(K::NoHours) << "";
        QTest::newRow("day a text") << Json{{"mon", "09:00-18:00"}} << mondayAt(10, 0) << int(K::Closed) << "● Closed";
        QTest::newRow("day a number") << Json{{"mon", 9}} << mondayAt(10, 0) << int(K::Closed) << "● Closed";
        QTest::newRow("day a list") << Json{{"mon", Json::array({"09:00", "18:00"})}} << mondayAt(10, 0)
                                    << int(K::Closed) << "● Closed";
        // One unusable end is enough to lose the range: the text becomes plain "Closed", without
        // the half that could be read.
        QTest::newRow("open a number") << Json{{"mon", Json{{"open", 9}, {"close", "18:00"}}}} << mondayAt(10, 0)
                                       << int(K::Closed) << "● Closed";
        QTest::newRow("close null") << Json{{"mon", Json{{"open", "09:00"}, {"close", nullptr}}}} << mondayAt(10, 0)
                                    << int(K::Closed) << "● Closed";
        QTest::newRow("close missing") << Json{{"mon", Json{{"open", "09:00"}}}} << mondayAt(10, 0) << int(K::Closed)
                                       << "● Closed";
    }
    void openNowAtFixedTimes()
    {
        QFETCH(Json, hours);
        QFETCH(QDateTime, at);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const OpeningState state = openingStateAt(hours, at);
        QCOMPARE(int(state.kind), kind);
        // The text is checked next to the kind because the range in it comes from the stored
        // texts, unpadded where they were unpadded.
        QCOMPARE(state.chipText(), text);
    }

    // Today's key follows the local weekday, Monday "mon" to Sunday "sun": each day of one week
    // takes its own entry (the days' ranges differ).
    void todaysKeyIsTheLocalWeekday()
    {
        const QStringList keys{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
        // Entry i opens at 0i:00, so Monday opens at 00:00 and Sunday at 06:00. All close at
        // 23:00, so noon lies inside each range and only the opening hour tells which entry was
        // used.
        Json hours = Json::object();
        for (int i = 0; i < 7; ++i)
            hours[keys[i].toStdString()] = day(qPrintable(QStringLiteral("0%1:00").arg(i)), "23:00");
        for (int i = 0; i < 7; ++i) {
            // Day 0 is the Monday of mondayAt(), so adding i days lands on the weekday named by
            // keys[i].
            const QDateTime at(QDate(2026, 12, 14).addDays(i), QTime(12, 0));
            QCOMPARE(openingStateAt(hours, at).chipText(), QStringLiteral("● Open now · 0%1:00 – 23:00").arg(i));
        }

        // A moment given in UTC is taken in local time: Sunday 22:30 UTC is Monday 01:30 in Kampala.
        const test::ScopedTimeZone kampala("Africa/Kampala");
        // Sunday is closed, so a weekday taken from the UTC date would give "● Closed" and not the
        // range.
        const Json mondayOnly{{"mon", day("01:00", "02:00")}, {"sun", nullptr}};
        // Kampala is three hours ahead of UTC: 22:30 on Sunday the 20th becomes 01:30 on Monday
        // the 21st, inside 01:00–02:00. Weekday and time of day both have to be converted.
        const QDateTime sundayUtc(QDate(2026, 12, 20), QTime(22, 30), Qt::UTC);
        QCOMPARE(openingStateAt(mondayOnly, sundayUtc).chipText(), QStringLiteral("● Open now · 01:00 – 02:00"));
    }

    void chipsAndDeliveryLineOfARow_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QStringList>("shown");
        // The rows are judged at Monday 10:00, inside Amani's 08:00–19:00. The chips come in a
        // fixed order: type, category, opening.
        QTest::newRow("all four, open") << kAmani
                                        << QStringList{"type:Clothing Store:accent", "category:Fashion & Apparel:muted",
                                                       "opening:● Open now · 08:00 – 19:00:open",
                                                       "delivery:🚚 Delivers to: Kampala, Entebbe, Mukono"};
        QTest::newRow("closed today with a range")
            << Json{{"business_type", nullptr}, {"category", nullptr}, {"opening_hours", Json{{"mon", day("11:00", "15:00")}}},
                    {"delivery_areas", nullptr}}
            << QStringList{"opening:● Closed · today 11:00 – 15:00:closed"};
        // The category and delivery columns are absent here and not null; both cases simply drop
        // their part.
        QTest::newRow("closed today") << Json{{"business_type", "Bakery"}, {"opening_hours", Json{{"mon", nullptr}}}}
                                      << QStringList{"type:Bakery:accent", "opening:● Closed:closed"};
        QTest::newRow("hours null: no opening chip")
            << Json{{"business_type", "Bakery"}, {"category", "Food & Dining"}, {"opening_hours", nullptr}}
            << QStringList{"type:Bakery:accent", "category:Food & Dining:muted"};
        // Hours of the wrong shape cost only the opening chip; the rest of the row is still shown.
        QTest::newRow("malformed hours: no opening chip")
            << Json{{"category", "Food & Dining"}, {"opening_hours", "always"}} << QStringList{"category:Food & Dining:muted"};
        QTest::newRow("delivery alone") << Json{{"business_type", nullptr}, {"category", nullptr}, {"opening_hours", nullptr},
                                                {"delivery_areas", "Kilimani"}}
                                        << QStringList{"delivery:🚚 Delivers to: Kilimani"};
        // Only null or a missing column removes the delivery line. An empty text is a value, so
        // the label appears with nothing behind it.
        QTest::newRow("delivery empty text") << Json{{"delivery_areas", ""}} << QStringList{"delivery:🚚 Delivers to: "};
        QTest::newRow("none of the four")
            << Json{{"business_type", nullptr}, {"category", nullptr}, {"opening_hours", nullptr}, {"delivery_areas", nullptr}}
            << QStringList();
        QTest::newRow("no columns") << Json::object() << QStringList();
        // A null Json stands for "no row" and must give empty content, not an exception.
        QTest::newRow("no row") << Json() << QStringList();
    }
    void chipsAndDeliveryLineOfARow()
    {
        QFETCH(Json, row);
        QFETCH(QStringList, shown);
        const ExtrasContent content = ExtrasContent::of(row, mondayAt(10, 0));
        QCOMPARE(describe(content), shown);
        // shown() has to agree with the content: one chip or a delivery line alone is enough, even
        // a line with an empty text.
        QCOMPARE(content.shown(), !shown.isEmpty());
    }

    void theCardShowsTheRowsChipsAndLine_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<bool>("open");
        // The first two times are exactly the stored opening and closing minute. The third is a
        // Sunday, which Amani's page stores as null.
        QTest::newRow("open") << mondayAt(8, 0) << QStringLiteral("● Open now · 08:00 – 19:00") << true;
        QTest::newRow("closed") << mondayAt(19, 0) << QStringLiteral("● Closed · today 08:00 – 19:00") << false;
        QTest::newRow("closed day") << QDateTime(QDate(2026, 12, 20), QTime(12, 0)) << QStringLiteral("● Closed") << false;
    }
    void theCardShowsTheRowsChipsAndLine()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, opening);
        QFETCH(bool, open);
        ExtrasFixture f(at);
        // The backend answers with a list of rows, so the single row is wrapped in an array.
        f.answers = {Json::array({kAmani})};
        QVERIFY(f.load());
        // Long enough for the default delay of 20 ms and for the card to lay itself out.
        f.view.settle(100);
        QCOMPARE(f.sent(), QStringList{kQuery});
        QVERIFY(!f.backend.fake().lastRequest().url.query().contains(QLatin1String("limit")));
        QCOMPARE(f.shown(), (QStringList{"Clothing Store", "Fashion & Apparel", opening,
                                         "🚚 Delivers to: Kampala, Entebbe, Mukono"}));
        QVERIFY(f.card->implicitHeight() > 0);
        const auto theme = f.context.theme();
        QCOMPARE(f.chipColour("type"), theme.primary);
        QCOMPARE(f.chipColour("category"), theme.mutedText);
        // The opening chip has two tones only: a closed day takes the same error colour as a day
        // outside its range.
        QCOMPARE(f.chipColour("opening"), open ? theme.success : theme.error);
        // The checks above compare the card with the theme and would pass with any palette, so the
        // theme's own four values are pinned as well.
        QCOMPARE(theme.primary, QColor::fromRgb(0xFF7C3AED));
        QCOMPARE(theme.mutedText, QColor::fromRgb(0xFF9CA3AF));
        QCOMPARE(theme.success, QColor::fromRgb(0xFF10B981));
        QCOMPARE(theme.error, QColor::fromRgb(0xFFEF4444));
    }

    void nothingShownWithoutARowOrOnFailure_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::newRow("no row") << Json::array();
        // Here a row does arrive but has nothing to show, and the card must hide just as it does
        // without a row.
        QTest::newRow("none of the four")
            << Json::array({{{"business_type", nullptr}, {"category", nullptr}, {"opening_hours", nullptr}, {"delivery_areas", nullptr}}});
        QTest::newRow("backend error") << Json("refused");
        QTest::newRow("no answer") << Json("unreachable");
    }
    void nothingShownWithoutARowOrOnFailure()
    {
        QFETCH(Json, answer);
        ExtrasFixture f;
        f.answers = {answer};
        QVERIFY(f.load());
        f.view.settle(100);
        // One request even after a failure: the card does not try again by itself.
        QCOMPARE(f.backend.fake().requestCount(), 1);
        QVERIFY(!f.state->shown());
        QVERIFY(!f.card->isVisible());
        // A hidden card must also give up its height, or it would leave a gap in the page.
        QCOMPARE(f.card->implicitHeight(), 0.0);
        // The extras are optional, so a failure to load them is not reported to the user either.
        QVERIFY(f.context.messages()->current().text.isEmpty());
    }

    // Nothing while the first answer is on its way; on reload() the chips stay until the next answer,
    // whose opening state is taken from the clock at that moment. Nothing else asks again.
    void reloadAsksAgainAndKeepsTheChipsMeanwhile()
    {
        ExtrasFixture f(mondayAt(10, 0));
        f.answers = {Json::array({kAmani})};
        // Both answers take 150 ms. Each is looked at after 50 ms, while it is still on its way,
        // and again 250 ms later, when it has arrived.
        f.delays = {150, 150};
        QVERIFY(f.load());
        f.view.settle(50);
        QVERIFY(!f.card->isVisible());
        f.view.settle(250);
        QCOMPARE(f.shown().value(2), QStringLiteral("● Open now · 08:00 – 19:00"));
        // A new size lays the card out again, which must not count as a reason to ask again.
        f.view.resize(QSize(600, 800));
        f.now = mondayAt(20, 0); // the clock moves on: nothing is refreshed by itself
        f.view.settle(100);
        QCOMPARE(f.backend.fake().requestCount(), 1);
        // At 20:00 the page is closed, yet the chip still says open: the opening state is worked
        // out when an answer arrives, not when the card is drawn.
        QCOMPARE(f.shown().value(2), QStringLiteral("● Open now · 08:00 – 19:00"));

        // Called by name, as the page does from QML; invokeMethod returns false if the card has no
        // such method.
        QVERIFY(QMetaObject::invokeMethod(f.card, "reload"));
        f.view.settle(50);
        QCOMPARE(f.backend.fake().requestCount(), 2);
        // The second request is out but unanswered. Clearing the content at the start of a reload
        // would make the card vanish and come back.
        QCOMPARE(f.shown().value(2), QStringLiteral("● Open now · 08:00 – 19:00"));
        f.view.settle(250);
        QCOMPARE(f.sent(), (QStringList{kQuery, kQuery}));
        // The row is the same as before; only the clock differs. 20:00 is after the stored 19:00,
        // so the new answer turns the chip to closed.
        QCOMPARE(f.shown().value(2), QStringLiteral("● Closed · today 08:00 – 19:00"));
    }
};

// The card is a real QML item in a view, so the tests need a GUI application.
QTEST_MAIN(TestBusinessExtrasCard)
#include "tst_business_extras_card.moc"
