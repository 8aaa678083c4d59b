// Campaign rows read strictly (one bad row fails the list), the derived days and flags against a
// fixed moment, the click rate, and the new-campaign form's rules.

#include "features/ads/models/ad_model.h"
#include "support/record_sources.h"

#include <QTest>

#include <limits>

using namespace kavri;
using kavri::ads::AdModel;
using kavri::ads::CreateAdState;
using kavri::backend::Json;
using kavri::test::RowSource;

namespace {

// Gives every key the model reads a value, so a test can break or null one key and know that key
// alone caused the outcome. The budget is a whole number and the daily budget a fraction on
// purpose, and only created_at carries a zone.
Json fullRow()
{
    Json row = Json::parse(R"({
        "id": "ad-1", "user_id": "u-1", "title": "Summer sale", "description": "All shoes",
        "budget": 200, "daily_budget": 20.5,
        "start_date": "2026-03-01T00:00:00", "end_date": "2026-03-31T12:30:00.250",
        "status": "active", "impressions": 5400, "clicks": 320, "conversions": 12, "spend": 85.5,
        "entity_type": "product", "entity_id": "p-9", "created_at": "2026-02-28T10:00:00Z"
    })");
    // Not inside the raw text: moc reads the two slashes as the start of a comment.
    row["image_url"] = "https://img.example/a.png";
    return row;
}

// A row with only the required keys.
Json leanRow()
{
    // Here created_at has a +03:00 offset instead of the "Z" of the full row, so both ways of
    // writing an instant get read.
    return Json::parse(R"({
        "id": "ad-2", "user_id": "u-1", "title": "T", "budget": 50.0, "daily_budget": 5,
        "start_date": "2026-03-01T00:00:00", "end_date": "2026-03-02T00:00:00", "status": "paused",
        "created_at": "2026-03-01T08:00:00+03:00"
    })");
}

// The tests pass this moment into the model instead of letting it read the clock, so day counts
// come out the same on whatever date they run.
const QDateTime Now = QDateTime(QDate(2026, 6, 10), QTime(9, 0), Qt::UTC);

// Builds the model straight from its fields, without reading a row. Only the fields that the day,
// flag and click rate tests depend on are set.
AdModel adEnding(const QString &status, const QDateTime &end, qint64 impressions = 0, qint64 clicks = 0)
{
    AdModel::Fields f;
    f.id = QStringLiteral("a");
    f.status = status;
    f.endDate = end;
    f.impressions = impressions;
    f.clicks = clicks;
    return AdModel(f);
}

// The form tests start from this valid form. A fresh form has an empty title and description and
// so is invalid; filling both leaves the default budgets of 100 and 10 and the thirty-day span.
// Each validity case then changes one thing.
CreateAdState filledForm()
{
    return CreateAdState::initial(Now).copyWith({.title = QStringLiteral("Sale"), .description = QStringLiteral("Shoes")});
}

} // namespace

// Qt Test runs each private slot as a test and pairs it with the slot of the same name plus
// "_data", so the two must be renamed together. The columns added there are fetched by name and
// type in the test body.
class TestAdModel : public QObject
{
    Q_OBJECT
private slots:
    void readsEveryField_data() { test::addSourceRows(); }
    void readsEveryField()
    {
        QFETCH(int, source);
        const AdModel ad = test::readRecord<AdModel>(RowSource(source), fullRow());
        QCOMPARE(ad.id(), QStringLiteral("ad-1"));
        QCOMPARE(ad.userId(), QStringLiteral("u-1"));
        QCOMPARE(ad.title(), QStringLiteral("Summer sale"));
        // Optional keys are compared as optionals, so an absent text and an empty one would not
        // count as equal.
        QCOMPARE(ad.description(), std::optional<QString>(QStringLiteral("All shoes")));
        QCOMPARE(ad.imageUrl(), std::optional<QString>(QStringLiteral("https://img.example/a.png")));
        // Any JSON number is a real.
        QCOMPARE(ad.budget(), 200.0);
        QCOMPARE(ad.dailyBudget(), 20.5);
        // Zone-less texts are local times; "Z" is the instant.
        QCOMPARE(ad.startDate(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        // The fraction .250 has to survive as 250 ms. The expected value is built without a zone,
        // hence also in local time, so the check holds in whatever zone the machine uses.
        QCOMPARE(ad.endDate(), QDateTime(QDate(2026, 3, 31), QTime(12, 30, 0, 250)));
        QCOMPARE(ad.createdAt(), QDateTime(QDate(2026, 2, 28), QTime(10, 0), Qt::UTC));
        QCOMPARE(ad.status(), QStringLiteral("active"));
        QCOMPARE(ad.impressions(), qint64(5400));
        QCOMPARE(ad.clicks(), qint64(320));
        QCOMPARE(ad.conversions(), std::optional<qint64>(12));
        QCOMPARE(ad.spend(), 85.5);
        QCOMPARE(ad.entityType(), std::optional<QString>(QStringLiteral("product")));
        QCOMPARE(ad.entityId(), std::optional<QString>(QStringLiteral("p-9")));
    }

    void absentOptionalValuesTakeTheirDefaults_data() { test::addSourceRows(); }
    void absentOptionalValuesTakeTheirDefaults()
    {
        QFETCH(int, source);
        const AdModel ad = test::readRecord<AdModel>(RowSource(source), leanRow());
        QVERIFY(!ad.description());
        QVERIFY(!ad.imageUrl());
        QCOMPARE(ad.impressions(), qint64(0));
        QCOMPARE(ad.clicks(), qint64(0));
        // Conversions stay without a value when absent, while impressions, clicks and spend fall
        // back to zero. Callers can tell "not reported" from "none" for conversions only.
        QVERIFY(!ad.conversions());
        QCOMPARE(ad.spend(), 0.0);
        QVERIFY(!ad.entityType());
        // 08:00 at +03:00 is 05:00 UTC, so the offset is applied and not dropped.
        QCOMPARE(ad.createdAt(), QDateTime(QDate(2026, 3, 1), QTime(5, 0), Qt::UTC));
        // Nulls count as absent.
        Json nulls = fullRow();
        // These keys held real values in the full row, for example 5400 impressions, so the zero
        // below can only come from the null.
        for (const char *key : {"description", "image_url", "impressions", "clicks", "conversions", "spend"})
            nulls[key] = nullptr;
        const AdModel fromNulls = test::readRecord<AdModel>(RowSource(source), nulls);
        QCOMPARE(fromNulls.impressions(), qint64(0));
        QCOMPARE(fromNulls.spend(), 0.0);
        QVERIFY(!fromNulls.imageUrl());
    }

    void badRowsFail_data()
    {
        using test::withKey;
        using test::withoutKey;
        const Json row = fullRow();
        // Optional does not mean lenient: a null description is accepted above, but a number in
        // its place fails the row. Counts are judged by their JSON type, so 3.0 fails for
        // impressions although its value is whole, while a budget takes either kind of number.
        // Numbers written as text fail too.
        test::addRowCases({
            {"budget null", withKey(row, "budget", nullptr)},
            {"budget absent", withoutKey(row, "budget")},
            {"daily budget as text", withKey(row, "daily_budget", "20")},
            {"end date not a date", withKey(row, "end_date", "next week")},
            {"start date null", withKey(row, "start_date", nullptr)},
            {"created_at absent", withoutKey(row, "created_at")},
            {"status null", withKey(row, "status", nullptr)},
            {"title absent", withoutKey(row, "title")},
            {"id a number", withKey(row, "id", 7)},
            {"impressions fractional", withKey(row, "impressions", 3.0)},
            {"clicks as text", withKey(row, "clicks", "3")},
            {"spend a flag", withKey(row, "spend", true)},
            {"description a number", withKey(row, "description", 1)},
        });
    }
    void badRowsFail() { test::expectRowFails<AdModel>(); }

    void oneBadRowFailsTheList()
    {
        // The first row is good and the second has a null budget. Decoding must throw for the
        // whole answer and not return the one readable campaign.
        const QByteArray answer = '[' + backend::dumpJson(fullRow()) + ','
                                  + backend::dumpJson(test::withKey(leanRow(), "budget", nullptr)) + ']';
        QVERIFY_THROWS_EXCEPTION(data::RecordFormatError, data::decodeRecordsNow<AdModel>(answer));
    }

    void daysAndFlagsFollowTheClock_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("endInMs");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("completed");
        // Days are whole 24-hour spans cut toward zero: 47 h gives 1, 23 h gives 0, and -25 h
        // gives -1 where rounding down would give -2. "Active" needs the stored status and at
        // least one whole day left; "completed" is the stored status or no whole day left.
        constexpr qint64 hour = 3'600'000;
        QTest::newRow("active, 23 h left") << "active" << 23 * hour << qint64(0) << false << false << true;
        QTest::newRow("active, 12 h left") << "active" << 12 * hour << qint64(0) << false << false << true;
        QTest::newRow("active, 47 h left") << "active" << 47 * hour << qint64(1) << true << false << false;
        QTest::newRow("active, exactly a day") << "active" << 24 * hour << qint64(1) << true << false << false;
        // 86,399,999 ms is one short of a day, so the count drops to 0 and the campaign turns from
        // active to completed, although its end still lies ahead.
        QTest::newRow("active, a day less 1 ms") << "active" << 24 * hour - 1 << qint64(0) << false << false << true;
        QTest::newRow("active, ended 25 h ago") << "active" << -25 * hour << qint64(-1) << false << false << true;
        QTest::newRow("active, ended 2 days ago") << "active" << -48 * hour << qint64(-2) << false << false << true;
        // The flags do not exclude each other. Paused looks at the status alone and completed also
        // at the days, so a paused campaign that ended five hours ago is both.
        QTest::newRow("paused, ended") << "paused" << -5 * hour << qint64(0) << false << true << true;
        QTest::newRow("paused, 10 days left") << "paused" << 240 * hour << qint64(10) << false << true << false;
        QTest::newRow("completed, days left") << "completed" << 240 * hour << qint64(10) << false << false << true;
        // A status the model does not know sets no flag while days remain, so code that branches
        // on the flags needs a case for none of them.
        QTest::newRow("unknown status") << "archived" << 240 * hour << qint64(10) << false << false << false;
    }
    void daysAndFlagsFollowTheClock()
    {
        QFETCH(QString, status);
        QFETCH(qint64, endInMs);
        QFETCH(qint64, days);
        QFETCH(bool, active);
        QFETCH(bool, paused);
        QFETCH(bool, completed);
        const AdModel ad = adEnding(status, Now.addMSecs(endInMs));
        QCOMPARE(ad.daysRemaining(Now), days);
        QCOMPARE(ad.isActive(Now), active);
        QCOMPARE(ad.isPaused(), paused);
        QCOMPARE(ad.isCompleted(Now), completed);
        // The same moment in another zone gives the same answer.
        QCOMPARE(ad.daysRemaining(Now.toOffsetFromUtc(5 * 3600)), days);
    }

    void clickRate_data()
    {
        QTest::addColumn<qint64>("impressions");
        QTest::addColumn<qint64>("clicks");
        QTest::addColumn<double>("rate");
        QTest::newRow("nothing yet") << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("shown, never clicked") << qint64(900) << qint64(0) << 0.0;
        // With zero impressions the rate is 0, whatever the clicks, so there is never a division
        // by zero.
        QTest::newRow("clicks without impressions") << qint64(0) << qint64(12) << 0.0;
        QTest::newRow("one in ten") << qint64(100) << qint64(10) << 10.0;
        // The rate is a percentage and is not capped: 6 / 4 * 100 = 150.
        QTest::newRow("more clicks than impressions") << qint64(4) << qint64(6) << 150.0;
    }
    void clickRate()
    {
        QFETCH(qint64, impressions);
        QFETCH(qint64, clicks);
        QFETCH(double, rate);
        QCOMPARE(adEnding(QStringLiteral("active"), Now, impressions, clicks).clickRate(), rate);
    }

    void freshFormStartsNowForThirtyDays()
    {
        const CreateAdState form = CreateAdState::initial(Now);
        QCOMPARE(form.title(), QString());
        QCOMPARE(form.description(), QString());
        QCOMPARE(form.budget(), 100.0);
        QCOMPARE(form.dailyBudget(), 10.0);
        QCOMPARE(form.startDate(), Now);
        // Comparing two date-times compares instants, so the check above passes whether the start
        // is kept in UTC or in local time. This one pins the conversion to local time.
        QCOMPARE(form.startDate().timeSpec(), Qt::LocalTime);
        // 2,592,000 s is 30 * 86,400. Adding seconds and not calendar days keeps the span at
        // exactly thirty days across a daylight saving change.
        QCOMPARE(form.endDate(), Now.addSecs(2'592'000));
        QVERIFY(!form.isSubmitting());
        QVERIFY(!form.imageUrl());
        QCOMPARE(form.daysRemaining(Now), qint64(30));
        // One second later 29 days, 23:59:59 are left, which is cut to 29.
        QCOMPARE(form.daysRemaining(Now.addSecs(1)), qint64(29));
        QVERIFY(!form.isValid());
    }

    void formValidity_data()
    {
        QTest::addColumn<CreateAdState>("form");
        QTest::addColumn<bool>("valid");
        // Each comparison with NaN is false, so a rule written as "reject when the budget is 0 or
        // less" would let NaN through. The two NaN rows guard against rewriting the check that
        // way.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const CreateAdState ok = filledForm();
        QTest::newRow("filled defaults") << ok << true;
        // Only emptiness counts: the title is not trimmed, so a single blank passes.
        QTest::newRow("title of one blank") << ok.copyWith({.title = QStringLiteral(" ")}) << true;
        // An empty text passed to copyWith is a given value and replaces the old title. If it were
        // taken as "not given", the form would keep "Sale" and stay valid.
        QTest::newRow("empty title") << ok.copyWith({.title = QString()}) << false;
        QTest::newRow("empty description") << ok.copyWith({.description = QString()}) << false;
        QTest::newRow("budget 0") << ok.copyWith({.budget = 0.0}) << false;
        QTest::newRow("negative daily budget") << ok.copyWith({.dailyBudget = -1.0}) << false;
        QTest::newRow("budget NaN") << ok.copyWith({.budget = nan}) << false;
        QTest::newRow("daily budget NaN") << ok.copyWith({.dailyBudget = nan}) << false;
        // The total is the default 100, so a daily budget may reach it but not pass it, as 100.5
        // does in the next row.
        QTest::newRow("daily equal to total") << ok.copyWith({.dailyBudget = 100.0}) << true;
        QTest::newRow("daily above total") << ok.copyWith({.dailyBudget = 100.5}) << false;
        QTest::newRow("end equal to start") << ok.copyWith({.endDate = ok.startDate()}) << false;
        // The end must be strictly later than the start, but there is no minimum length: one
        // millisecond is enough.
        QTest::newRow("end 1 ms after start") << ok.copyWith({.endDate = ok.startDate().addMSecs(1)}) << true;
        QTest::newRow("end before start") << ok.copyWith({.startDate = ok.endDate().addDays(1)}) << false;
    }
    void formValidity()
    {
        QFETCH(CreateAdState, form);
        QFETCH(bool, valid);
        QCOMPARE(form.isValid(), valid);
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const CreateAdState form = filledForm();
        // Designated initializers must follow the order in which the fields are declared, so
        // budget has to stand before isSubmitting.
        const CreateAdState next = form.copyWith({.budget = 250.0, .isSubmitting = true});
        QCOMPARE(next.budget(), 250.0);
        QVERIFY(next.isSubmitting());
        QCOMPARE(next.title(), form.title());
        QCOMPARE(next.description(), form.description());
        QCOMPARE(next.dailyBudget(), form.dailyBudget());
        QCOMPARE(next.startDate(), form.startDate());
        QCOMPARE(next.endDate(), form.endDate());
    }

    void dateTextsAreLocalWithoutZone()
    {
        QCOMPARE(ads::localDateTimeText(QDate(2026, 3, 4).startOfDay()), QStringLiteral("2026-03-04T00:00:00.000"));
        // Each part is padded to a fixed width: 9 s becomes "09" and 7 ms becomes "007".
        QCOMPARE(ads::localDateTimeText(QDateTime(QDate(2026, 12, 31), QTime(23, 5, 9, 7))),
                 QStringLiteral("2026-12-31T23:05:09.007"));
        // An instant is written as the local time it is.
        const QDateTime instant(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
        // The expected text is worked out through local time, not written as a literal, because it
        // depends on the machine's zone.
        QCOMPARE(ads::localDateTimeText(instant),
                 instant.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    }
};

// These tests touch no windows or items, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestAdModel)
#include "tst_ad_model.moc"
