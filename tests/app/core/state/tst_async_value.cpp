/*
 * Checks what an AsyncValue<int> reports when it is loading, holds data or holds an error, and
 * what survives when one state follows another. make() builds the sample states, with 7 as the
 * only data value. The carryOver table pairs a previous state with a next one and merges them
 * through copyWithPrevious, while the last test runs real coroutines through guard.
 */
#include "core/state/async_value.h"

#include "support/async.h"

#include <QTest>

using kavri::state::AsyncValue;
using kavri::test::runTask;

namespace {

enum class Kind { Loading, Data, Error, ErrorAfterData };

AsyncValue<int> make(Kind kind)
{
    switch (kind) {
    case Kind::Loading:
        return AsyncValue<int>::loading();
    case Kind::Data:
        return AsyncValue<int>::data(7);
    case Kind::Error:
        return AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("boom")));
    // An error that has taken over the 7 of an earlier data state, so it has both an error and a
    // readable value.
    case Kind::ErrorAfterData:
        return AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("boom")))
            .copyWithPrevious(AsyncValue<int>::data(7));
    }
    return {};
}

QCoro::Task<int> succeed()
{
    co_return 3;
}

// The text is taken by value so that it lives in the coroutine frame rather than referring to the
// caller's string.
QCoro::Task<int> failWith(QString text)
{
    throw std::runtime_error(text.toStdString());
    // Never reached, but its co_return makes the function a coroutine: the exception ends up in
    // the returned task instead of escaping from the call.
    co_return 0;
}

} // namespace

// Lets Kind serve as a column type for addColumn and QFETCH. The macro specialises a Qt template,
// so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Kind)

class TestAsyncValue : public QObject
{
    Q_OBJECT

private slots:
    void plainStates()
    {
        const auto loading = AsyncValue<int>::loading();
        QVERIFY(loading.isLoading());
        QVERIFY(!loading.hasValue() && !loading.hasError());
        QVERIFY(!loading.isRefreshing() && !loading.isReloading());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, loading.value());
        QCOMPARE(loading.valueOr(-1), -1);

        const auto error = make(Kind::Error);
        QVERIFY(!error.isLoading());
        QCOMPARE(error.errorMessage(), QStringLiteral("boom"));
        // Without data, value() rethrows the error itself.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, error.value());
        QCOMPARE(error.valueOrNull(), std::nullopt);
    }

    void carryOver_data()
    {
        QTest::addColumn<Kind>("previous");
        QTest::addColumn<Kind>("next");
        QTest::addColumn<bool>("dependencyChanged");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<bool>("reloading");
        QTest::addColumn<int>("value"); // -1: none
        QTest::addColumn<bool>("error");

        QTest::newRow("refresh keeps data") << Kind::Data << Kind::Loading << false << true << true << false << 7 << false;
        QTest::newRow("reload keeps data") << Kind::Data << Kind::Loading << true << true << false << true << 7 << false;
        QTest::newRow("refresh after error keeps error")
            << Kind::Error << Kind::Loading << false << true << true << false << -1 << true;
        // Even with dependencyChanged true this is not a reload, because the previous state had
        // neither data nor an error to keep.
        QTest::newRow("loading after loading is plain")
            << Kind::Loading << Kind::Loading << true << true << false << false << -1 << false;
        QTest::newRow("error keeps last data") << Kind::Data << Kind::Error << false << false << false << false << 7 << true;
        QTest::newRow("data replaces everything")
            << Kind::ErrorAfterData << Kind::Data << false << false << false << false << 7 << false;
        // The 7 passes through two failures: make() merges it into the previous error, and the
        // merge under test must carry it on into the next.
        QTest::newRow("error after loaded-then-failed keeps data")
            << Kind::ErrorAfterData << Kind::Error << false << false << false << false << 7 << true;
    }
    void carryOver()
    {
        QFETCH(Kind, previous);
        QFETCH(Kind, next);
        QFETCH(bool, dependencyChanged);
        const auto value = make(next).copyWithPrevious(make(previous), dependencyChanged);
        QTEST(value.isLoading(), "loading");
        QTEST(value.isRefreshing(), "refreshing");
        QTEST(value.isReloading(), "reloading");
        // The fallback of -1 matches the table's mark for no value, which works because no sample
        // state holds -1 as data.
        QTEST(value.valueOr(-1), "value");
        QTEST(value.hasError(), "error");
    }

    void guardTurnsFailureIntoError()
    {
        const auto ok = runTask(AsyncValue<int>::guard([] { return succeed(); }));
        QVERIFY(ok.hasValue() && !ok.hasError());
        QCOMPARE(ok.value(), 3);

        // guard's task completes normally here, so runTask returns a state holding the error
        // instead of throwing.
        const auto failed = runTask(AsyncValue<int>::guard([] { return failWith(QStringLiteral("no network")); }));
        QVERIFY(!failed.hasValue() && failed.hasError() && !failed.isLoading());
        QCOMPARE(failed.errorMessage(), QStringLiteral("no network"));
    }
};

QTEST_GUILESS_MAIN(TestAsyncValue)
#include "tst_async_value.moc"
