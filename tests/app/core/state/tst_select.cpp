// Watching and listening to a part of a provider's value: only a change of that part rebuilds or
// notifies (a place detected again, a flag flipping beside it, reloads nothing).

#include "core/state/state.h"

#include <QTest>

#include <stdexcept>

using namespace kavri::state;

namespace {

struct Place
{
    QString city;
    bool detecting = false;
    // Compares both fields, so a flipped flag is a change of the whole place. Skipping it is the
    // work of select(), not of this operator.
    bool operator==(const Place &) const = default;
};

int listRuns = 0;
int labelBuilds = 0;
// A plain global, not a provider: flipping it triggers no rebuild. A test must also change
// placeProvider to make checkedPlaceProvider run again.
bool failPlace = false;

const StateProvider<Place> placeProvider{"placeProvider", Place{QStringLiteral("Oslo"), false}};

// A list loaded for the city only.
const FutureProvider<QString> nearbyProvider{"nearbyProvider", [](Ref &ref) -> QCoro::Task<QString> {
                                                 ++listRuns;
                                                 // Depends on the city field alone and runs before
                                                 // the coroutine could suspend. Watching the whole
                                                 // place here would reload the list on each flip of
                                                 // the flag.
                                                 const QString city = ref.watch(placeProvider.select(&Place::city));
                                                 co_return city + QStringLiteral(" shops");
                                             }};

const Provider<QString> cityLabelProvider{"cityLabelProvider", [](Ref &ref) {
                                              // The selector may compute a new value; the
                                              // uppercased result is what gets compared. "Oslo"
                                              // with the flag on or off gives "OSLO" both times,
                                              // so no new build.
                                              ++labelBuilds;
                                              return ref.watch(placeProvider.select(
                                                  [](const Place &place) { return place.city.toUpper(); }));
                                          }};

// A computed place that can fail, and a label over a part of it.
const Provider<Place> checkedPlaceProvider{"checkedPlaceProvider", [](Ref &ref) {
                                               // Watched before the possible throw, so a failed run
                                               // still has its dependency and the next change of
                                               // the place can bring it back.
                                               const Place place = ref.watch(placeProvider);
                                               if (failPlace)
                                                   throw std::runtime_error("no place");
                                               return place;
                                           }};
const Provider<QString> checkedCityProvider{"checkedCityProvider", [](Ref &ref) {
                                                return ref.watch(checkedPlaceProvider.select(&Place::city));
                                            }};

} // namespace

class TestSelect : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        listRuns = 0;
        labelBuilds = 0;
        failPlace = false;
    }

    void watchRebuildsOnlyWhenThePartChanges()
    {
        ProviderContainer container;
        auto list = container.listen(nearbyProvider, [] {});
        QTRY_COMPARE(container.read(nearbyProvider).valueOr({}), QStringLiteral("Oslo shops"));
        QCOMPARE(listRuns, 1);

        // A detection that ends on the same place.
        auto &place = container.read(placeProvider.notifier);
        // The two updates change the place twice but leave the city at "Oslo", which is the part
        // nearbyProvider compares.
        place.update([](Place p) { p.detecting = true; return p; });
        place.update([](Place p) { p.detecting = false; return p; });
        // Lets a scheduled reload run, so that the unchanged count means none was scheduled.
        QCoreApplication::processEvents();
        QCOMPARE(listRuns, 1);
        QVERIFY(!container.read(nearbyProvider).isLoading());

        place.setState(Place{QStringLiteral("Bergen"), false});
        QTRY_COMPARE(container.read(nearbyProvider).valueOr({}), QStringLiteral("Bergen shops"));
        QCOMPARE(listRuns, 2);

        // Watching the same part again after the rebuild still works.
        place.setState(Place{QStringLiteral("Bergen"), true});
        // The first of these two writes leaves the city at "Bergen" and the second changes it. One
        // more run is expected, bringing the count to 3.
        place.setState(Place{QStringLiteral("Tromsø"), true});
        QTRY_COMPARE(container.read(nearbyProvider).valueOr({}), QStringLiteral("Tromsø shops"));
        QCOMPARE(listRuns, 3);
    }

    void unwatchedReaderSeesTheNewPartAtOnce()
    {
        ProviderContainer container;
        QCOMPARE(container.read(cityLabelProvider), QStringLiteral("OSLO"));
        auto &place = container.read(placeProvider.notifier);
        // Nothing listens to the label here, so the next read must decide whether it is stale. The
        // city is unchanged, and the cached label serves without a build.
        place.setState(Place{QStringLiteral("Oslo"), true});
        QCOMPARE(container.read(cityLabelProvider), QStringLiteral("OSLO"));
        QCOMPARE(labelBuilds, 1);
        // Read before the event loop turns: fresh, not the old part.
        place.setState(Place{QStringLiteral("Bergen"), true});
        QCOMPARE(container.read(cityLabelProvider), QStringLiteral("BERGEN"));
        QCOMPARE(labelBuilds, 2);
    }

    void failureOfTheSelectedProviderReachesTheWatcher()
    {
        ProviderContainer container;
        QCOMPARE(container.read(checkedCityProvider), QStringLiteral("Oslo"));
        failPlace = true;
        // The city stays "Oslo"; the flag is flipped to make the place differ, which reruns
        // checkedPlaceProvider with failPlace set.
        container.read(placeProvider.notifier).setState(Place{QStringLiteral("Oslo"), true});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(checkedCityProvider));
        failPlace = false;
        // The flag changes back for the same reason: an equal place would be ignored and the error
        // would stay.
        container.read(placeProvider.notifier).setState(Place{QStringLiteral("Oslo"), false});
        QCOMPARE(container.read(checkedCityProvider), QStringLiteral("Oslo"));
    }

    void listenerHearsOnlyChangesOfThePart()
    {
        ProviderContainer container;
        QStringList heard;
        auto subscription = container.listen(
            placeProvider.select(&Place::city),
            [&](const std::optional<QString> &previous, const QString &next) {
                // The previous part is empty on the first call, shown as "-". That call comes from
                // the final argument true, which reports the current value on subscribing and
                // gives "->Oslo".
                heard << previous.value_or(QStringLiteral("-")) + QStringLiteral(">") + next;
            },
            true);
        auto &place = container.read(placeProvider.notifier);
        place.setState(Place{QStringLiteral("Oslo"), true});
        place.setState(Place{QStringLiteral("Bergen"), true});
        place.setState(Place{QStringLiteral("Bergen"), false});
        place.setState(Place{QStringLiteral("Oslo"), false});
        // Four writes but two further entries: the first and third writes change only the flag.
        // The comparison needs no event loop, since the listener is called during setState.
        QCOMPARE(heard, (QStringList{QStringLiteral("->Oslo"), QStringLiteral("Oslo>Bergen"),
                                     QStringLiteral("Bergen>Oslo")}));

        // Closed: nothing more.
        subscription.close();
        place.setState(Place{QStringLiteral("Tromsø"), false});
        QCOMPARE(heard.size(), 3);
    }
};

// Supplies the QCoreApplication whose event loop the waiting checks above rely on.
QTEST_GUILESS_MAIN(TestSelect)
#include "tst_select.moc"
