// The kept saved state of a product: asked once per user, a failure not kept, a stored change written
// in for the user who made it only, another user asking again, nothing sent while signed out.

#include "features/saved/providers/saved_state_provider.h"
#include "support/app_fixture.h"
#include "support/async.h"
#include "support/counting_transport.h"

#include <QTest>

using kavri::backend::HttpRequest;
using kavri::backend::HttpResponse;
using kavri::backend::Json;
using kavri::test::AppFixture;
using kavri::test::CountingTransport;
using kavri::test::FakeBackend;
using kavri::test::runTask;

namespace {

// The only request that counts as a look-up here. It names user-1 and stays the same in every row,
// as the backend's session user never changes during a test.
const QString kLookup = QStringLiteral("GET favorites?select=*&user_id=eq.user-1&entity_type=eq.product&entity_id=eq.p1");

HttpResponse rows(const Json &body)
{
    return HttpResponse{200, {{"Content-Type", "application/json"}}, QByteArray::fromStdString(body.dump())};
}

} // namespace

class TestSavedStateProvider : public QObject
{
    Q_OBJECT
private slots:
    void keptPerUser_data()
    {
        QTest::addColumn<bool>("signedIn");
        // The answers are used up in order, one for each look-up that is really sent, not one for
        // each read.
        QTest::addColumn<QStringList>("answers"); // one per look-up: "saved", "none" or "fail"
        QTest::addColumn<QString>("between");     // what happens between the two reads
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::addColumn<int>("lookUps");
        QTest::newRow("signed out: nothing sent") << false << QStringList() << "" << false << false << 0;
        QTest::newRow("kept") << true << QStringList{"saved"} << "" << true << true << 1;
        // The failed look-up reads as false. The second read asks again and gets true, which it
        // could not if the failure had been kept as an answer.
        QTest::newRow("failure not kept") << true << QStringList{"fail", "saved"} << "" << false << true << 2;
        // The look-up said false, then the change is remembered as true. The second read returns
        // true with still only one request, so the value came from what was kept.
        QTest::newRow("stored change kept") << true << QStringList{"none"} << "remember" << false << true << 1;
        // The change belongs to user-0 while the key is user-1. The kept false must stay, and no
        // new look-up may be caused either.
        QTest::newRow("change of an earlier user ignored")
            << true << QStringList{"none"} << "remember earlier user" << false << false << 1;
        // Saved for the first user, not saved for the second: the second false shows that the
        // earlier user's true is not handed on.
        QTest::newRow("another user asks again") << true << QStringList{"saved", "none"} << "other user" << true << false
                                                 << 2;
    }
    void keptPerUser()
    {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, answers);
        QFETCH(QString, between);
        QFETCH(bool, first);
        QFETCH(bool, second);
        QFETCH(int, lookUps);

        AppFixture f(signedIn ? std::optional<QString>(QStringLiteral("user-1")) : std::nullopt);
        const QString key = signedIn ? QStringLiteral("user-1") : QString();
        // The kept state follows this key, which the test sets by hand. It has to be in place
        // before the first read, so that the answer is kept under the right user.
        f.container.setUserKey(key);
        int asked = 0;
        f.backend.fake().setHandler([&](const HttpRequest &request) -> HttpResponse {
            // Any other request gets a 500 and leaves asked alone, so it would make requestCount()
            // differ from the number of look-ups.
            if (CountingTransport::requestLine(request.method, request.url, QUrl(FakeBackend::baseUrl())) != kLookup)
                return HttpResponse{500, {}, {}};
            // asked goes up before the answer is chosen, so failed look-ups count too. value()
            // returns an empty string past the end of the list, so one look-up too many reads as
            // "none" and shows up in the count below.
            const QString answer = answers.value(asked++);
            if (answer == QLatin1String("fail"))
                throw kavri::backend::TransportError("connection refused");
            // A row found means saved, an empty array means not saved.
            return rows(answer == QLatin1String("saved") ? Json::array({{{"id", "f1"}}}) : Json::array());
        });

        QCOMPARE(runTask(kavri::saved::savedStateOf(&f.container, QStringLiteral("p1"))), first);
        if (between == QLatin1String("remember"))
            kavri::saved::rememberSaved(f.container, key, QStringLiteral("p1"), true);
        else if (between == QLatin1String("remember earlier user"))
            kavri::saved::rememberSaved(f.container, QStringLiteral("user-0"), QStringLiteral("p1"), true);
        else if (between == QLatin1String("other user"))
            f.container.setUserKey(QStringLiteral("user-2"));
        QCOMPARE(runTask(kavri::saved::savedStateOf(&f.container, QStringLiteral("p1"))), second);
        // Both counts are needed: asked covers the expected look-ups, while requestCount() would
        // also reveal requests of another kind.
        QCOMPARE(asked, lookUps);
        QCOMPARE(f.backend.fake().requestCount(), lookUps);
    }
};

QTEST_MAIN(TestSavedStateProvider)
#include "tst_saved_state_provider.moc"
