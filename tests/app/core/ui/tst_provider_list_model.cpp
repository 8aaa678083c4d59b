// The list model over a provider's list: a new list is brought in place row by row (never a
// reset), its loading / refreshing / error state, and refresh from the view.

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"

#include "app/core/state/gate.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace kavri;
using namespace kavri::state;

namespace {

// The record behind each row. Its Q_PROPERTY names are what the model offers as roles, so renaming
// one changes the role names the tests expect. The items helper gives each record the same price,
// so between two lists only id and title can differ.
struct Item
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(int price MEMBER price)
public:
    QString id;
    QString title;
    int price = 1;
};

// What the next ungated load returns. Tests set it before making the container or calling refresh,
// since build reads it when it runs.
QList<Item> serverItems;
// While set, a load waits for the test to open it.
kavri::test::Gate<QList<Item>> *held = nullptr;

// Stands in for a real data source: it either answers at once from serverItems or waits on a gate,
// so a test decides when and how a load ends.
class ItemsNotifier : public AsyncNotifier<QList<Item>>
{
public:
    QCoro::Task<QList<Item>> build() override
    {
        // The pointer is read when a build starts. It refers to a gate on a test's stack, so it
        // must be null again before that gate is gone.
        if (held)
            co_return co_await held->wait();
        co_return serverItems;
    }
};

const AsyncNotifierProvider<ItemsNotifier> itemsProvider{"itemsProvider"};

// "a" is {a, "a"}; "b=Bee" gives b the title "Bee".
QList<Item> items(const QStringList &entries)
{
    QList<Item> list;
    for (const QString &entry : entries) {
        // "b=Bee" splits into "b" and "Bee"; plain "a" has no second part, so its key serves as
        // the title too.
        const QStringList parts = entry.split(QLatin1Char('='));
        list.append(Item{parts.at(0), parts.value(1, parts.at(0)), 1});
    }
    return list;
}

// Reads the keys back row by row through the model, so a test can compare order and content in one
// step.
QStringList keys(const ui::KeyedListModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.keyAt(row);
    return list;
}

// What the model told its views, in order.
QStringList recordSignals(ui::KeyedListModel &model, QStringList &log)
{
    // The handlers keep a reference to the log, so it must stay alive for as long as the model may
    // still signal. Callers read that log; the returned list is only a copy taken before any
    // change.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&log](const QModelIndex &, int first, int last) {
        log << QStringLiteral("insert %1-%2").arg(first).arg(last);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&log](const QModelIndex &, int first, int last) {
        log << QStringLiteral("remove %1-%2").arg(first).arg(last);
    });
    // The second number follows Qt's rule for moves: the row before which the moved one is placed,
    // counted before the move.
    QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                     [&log](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                         log << QStringLiteral("move %1>%2").arg(start).arg(row);
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&log, &model](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                         QStringList names;
                         for (int role : roles)
                             names << QString::fromLatin1(model.roleNames().value(role));
                         // Sorted so that the expected text, such as "change 1-1 record,title",
                         // doesn't depend on the order in which the model lists the roles.
                         names.sort();
                         log << QStringLiteral("change %1-%2 %3").arg(from.row()).arg(to.row()).arg(names.join(u','));
                     });
    // Resets are logged as well, so a model that fell back to one would fail the in-place cases.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&log] { log << QStringLiteral("reset"); });
    return log;
}

// Reverse lookup from name to role number. An unknown name gives 0, which is Qt::DisplayRole,
// rather than an error.
int roleOf(const ui::KeyedListModel &model, const char *name)
{
    return model.roleNames().key(name);
}

} // namespace

// Runs the model against a real provider and container and watches it as a view would, through
// roles, signals and persistent indexes. The reload table pins down the exact row operations,
// while the later tests step through the loading, refreshing and error states. Each test makes its
// own container, but serverItems and held are shared, so each test must set or clear what it
// relies on.
class TestProviderListModel : public QObject
{
    Q_OBJECT
private slots:
    void rolesAreTheRecordsProperties()
    {
        serverItems = items({QStringLiteral("a=Apple")});
        ProviderContainer container;
        ui::ProviderListModel<Item> model(container, itemsProvider, &Item::id);
        // The first load completes asynchronously, so the row has to be waited for.
        QTRY_COMPARE(model.rowCount(), 1);
        const QModelIndex first = model.index(0);
        QCOMPARE(model.data(first, roleOf(model, "id")).toString(), QStringLiteral("a"));
        QCOMPARE(model.data(first, roleOf(model, "title")).toString(), QStringLiteral("Apple"));
        QCOMPARE(model.data(first, roleOf(model, "price")).toInt(), 1);
        // Beside one role for each property, "record" hands over the whole Item.
        QCOMPARE(model.data(first, roleOf(model, "record")).value<Item>().title, QStringLiteral("Apple"));
    }

    void reloadUpdatesRowsInPlace_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("told");
        const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("same list") << abc << abc << QStringList{};
        // A changed title also changes the record that contains it, so both roles are announced.
        QTest::newRow("one changed") << abc << QStringList{"a", "b=Bee", "c"}
                                     << QStringList{"change 1-1 record,title"};
        QTest::newRow("one inserted") << QStringList{"a", "c"} << abc << QStringList{"insert 1-1"};
        // Neighbouring rows are reported as one range, not one signal each.
        QTest::newRow("two appended") << QStringList{"a"} << abc << QStringList{"insert 1-2"};
        QTest::newRow("one removed") << abc << QStringList{"a", "c"} << QStringList{"remove 1-1"};
        QTest::newRow("last to first") << abc << QStringList{"c", "a", "b"} << QStringList{"move 2>0"};
        // From a,b,c the first move gives c,a,b, and the second takes b from row 2 to row 1:
        // c,b,a.
        QTest::newRow("reversed") << abc << QStringList{"c", "b", "a"} << QStringList{"move 2>0", "move 2>1"};
        QTest::newRow("empty to data") << QStringList{} << QStringList{"a", "b"} << QStringList{"insert 0-1"};
        QTest::newRow("data to empty") << abc << QStringList{} << QStringList{"remove 0-2"};
        // From a,b,c,d: removing row 2 leaves a,b,d and removing row 0 leaves b,d. The move gives
        // d,b, then b gets its new title and e is added at row 2. Removing from the back keeps the
        // earlier row numbers valid.
        QTest::newRow("all at once") << QStringList{"a", "b", "c", "d"} << QStringList{"d", "b=Bee", "e"}
                                     << QStringList{"remove 2-2", "remove 0-0", "move 1>0",
                                                    "change 1-1 record,title", "insert 2-2"};
        // Two rows with the same key can't be told apart, so no row-by-row match is possible and
        // the model resets.
        QTest::newRow("repeated keys start over") << abc << QStringList{"a", "a"} << QStringList{"reset"};
    }
    void reloadUpdatesRowsInPlace()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, told);
        serverItems = items(before);
        ProviderContainer container;
        ui::ProviderListModel<Item> model(container, itemsProvider, &Item::id);
        // Checks the model's consistency on each signal and reports violations as test failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_COMPARE(model.rowCount(), before.size());

        // Rows that stay keep their identity: what a view's delegate holds on to.
        QList<QPersistentModelIndex> held;
        // This local held is a list of row handles and hides the gate pointer of the same name.
        for (int row = 0; row < model.rowCount(); ++row)
            held << QPersistentModelIndex(model.index(row));
        // The spies and the log are attached after the first rows are in, so that they record the
        // reload.
        QSignalSpy counted(&model, &ui::KeyedListModel::countChanged);
        QStringList log;
        recordSignals(model, log);

        QSignalSpy state(&model, &ui::KeyedListModel::stateChanged);
        serverItems = items(after);
        model.refresh();
        // Refreshing, then the new list.
        QTRY_COMPARE(state.size(), 2);
        QVERIFY(!model.refreshing());
        // Compares the operations and their order, not just the resulting rows.
        QCOMPARE(log, told);

        const QList<Item> expected = items(after);
        QCOMPARE(model.rowCount(), expected.size());
        for (int row = 0; row < expected.size(); ++row) {
            QCOMPARE(model.data(model.index(row), roleOf(model, "id")).toString(), expected.at(row).id);
            QCOMPARE(model.data(model.index(row), roleOf(model, "title")).toString(), expected.at(row).title);
        }
        // A reset invalidates all persistent indexes, so their survival can only be checked
        // without one.
        if (!told.contains(QStringLiteral("reset"))) {
            for (int i = 0; i < held.size(); ++i) {
                const QString key = before.at(i).section(u'=', 0, 0);
                const bool stays = std::any_of(expected.begin(), expected.end(), [&](const Item &item) { return item.id == key; });
                // An index must stay valid exactly when its key is in the new list, and then
                // follow that key to its new row.
                QCOMPARE(held.at(i).isValid(), stays);
                if (stays)
                    QCOMPARE(held.at(i).data(roleOf(model, "id")).toString(), key);
            }
        }
        // The count is announced once at most for each reload. Going from four rows to three takes
        // two removals and an insert, yet gives one signal; equal sizes give none.
        QCOMPARE(counted.size(), before.size() == after.size() ? 0 : 1);
    }

    void loadingRefreshingAndError()
    {
        serverItems = items({QStringLiteral("a"), QStringLiteral("b")});
        kavri::test::Gate<QList<Item>> gate;
        // Set before the model is made, so that its first load finds the gate.
        held = &gate;
        ProviderContainer container;
        ui::ProviderListModel<Item> model(container, itemsProvider, &Item::id);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Nothing known yet.
        QVERIFY(model.loading());
        QVERIFY(!model.refreshing());
        QCOMPARE(model.rowCount(), 0);

        gate.open(0, serverItems);
        QTRY_VERIFY(!model.loading());
        // Cleared once the first load is through, so no later build waits on this test's local
        // gate.
        held = nullptr;
        // From here the states are set by hand, so each one can be examined without waiting for a
        // load.
        auto &notifier = container.read(itemsProvider.notifier);
        QCOMPARE(keys(model), (QStringList{"a", "b"}));

        // A new run shows the rows meanwhile.
        QSignalSpy state(&model, &ui::KeyedListModel::stateChanged);
        notifier.setLoading();
        QVERIFY(model.refreshing());
        QVERIFY(!model.loading());
        QCOMPARE(model.rowCount(), 2);

        // A failure keeps the rows and tells the error.
        QStringList log;
        recordSignals(model, log);
        // The model's error text is the exception's what() string.
        notifier.setState(AsyncValue<QList<Item>>::error(std::make_exception_ptr(std::runtime_error("offline"))));
        QCOMPARE(model.error(), QStringLiteral("offline"));
        QVERIFY(!model.refreshing());
        QCOMPARE(keys(model), (QStringList{"a", "b"}));
        // Keeping the rows must also be silent: no removal and reinsertion behind the view's back.
        QVERIFY(log.isEmpty());

        // Trying again hides the error while it runs, and a success clears it.
        notifier.setLoading();
        QVERIFY(model.error().isEmpty());
        QVERIFY(model.refreshing());
        notifier.setState(AsyncValue<QList<Item>>::data(items({QStringLiteral("b")})));
        QVERIFY(model.error().isEmpty());
        QCOMPARE(keys(model), QStringList{"b"});
        // The log has been running since before the failure, so the single removal of "a" is the
        // only row change through error, retry and success.
        QCOMPARE(log, QStringList{"remove 0-0"});
        // Loading, error, loading again and data: one signal each.
        QCOMPARE(state.size(), 4);
    }

    // With no earlier list to fall back on, a failure ends the loading state and leaves the model
    // empty with only the error to show.
    void firstLoadFailureShowsTheErrorWithoutRows()
    {
        kavri::test::Gate<QList<Item>> gate;
        held = &gate;
        ProviderContainer container;
        ui::ProviderListModel<Item> model(container, itemsProvider, &Item::id);
        QVERIFY(model.loading());
        gate.fail(0, std::make_exception_ptr(std::runtime_error("down")));
        // Cleared before the wait below, so that a further build wouldn't use a gate local to this
        // test.
        held = nullptr;
        QTRY_COMPARE(model.error(), QStringLiteral("down"));
        QVERIFY(!model.loading());
        QCOMPARE(model.rowCount(), 0);
    }
};

// The model needs no window or GUI, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestProviderListModel)
#include "tst_provider_list_model.moc"
