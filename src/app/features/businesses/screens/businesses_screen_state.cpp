/*
 * Runs the business directory: it filters the ranked businesses by the search text, puts their
 * cards into a list model and starts the location lookup. started() subscribes to the ranking, the
 * place and the translator, and rebuild() turns the current ranking and m_query into rows. The
 * phase, the error and the place texts are not cached: their getters read the providers when
 * asked, and the signals tell QML when to ask again. DirectoryTexts holds the decisions that need
 * no screen.
 */
#include "features/businesses/screens/businesses_screen_state.h"

#include "core/logging.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "core/ui/message_bars.h"

#include <QUrl>

namespace kavri::businesses {

using data::Business;

namespace {
// Keeps an id within one segment of the route: "a/b" becomes "a%2Fb" instead of adding a level to
// the path. The encoded form is plain ASCII, so reading it as Latin-1 loses nothing.
QString encodedSegment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The detection's outcome without the State: none on success, else the text for the user.
QCoro::Task<std::optional<QString>> detectPlace(state::ProviderContainer *container)
{
    // Works on the container alone, and turns a std::exception into its text, so
    // runUseMyLocation() has just one kind of failure to show.
    try {
        co_return co_await container->read(home::userLocationProvider.notifier).detect();
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
}
} // namespace

DirectoryEntry::DirectoryEntry(Business business, QString distanceText)
    : m_business(std::move(business)), m_distanceText(std::move(distanceText))
{
}

QString DirectoryEntry::logoLetter() const
{
    return DirectoryTexts::logoLetter(m_business.businessName());
}

QList<RankedBusiness> DirectoryTexts::filter(const QList<RankedBusiness> &ranked, const QString &query)
{
    // The query must arrive lower-cased, as setSearchText() stores it, because only the texts are
    // lowered here: "cafe" finds "City Cafe", while "Cafe" would find nothing. The order of the
    // ranking is kept.
    if (query.isEmpty())
        return ranked;
    QList<RankedBusiness> kept;
    for (const RankedBusiness &entry : ranked) {
        const Business &business = entry.business();
        if (business.businessName().toLower().contains(query)
            || (business.description() && business.description()->toLower().contains(query)))
            kept.append(entry);
    }
    return kept;
}

QString DirectoryTexts::logoLetter(const QString &name)
{
    // Must come before name.at(0), which needs a non-empty string.
    if (name.isEmpty())
        return QStringLiteral("B");
    // A letter outside the basic plane is two UTF-16 units; keep it whole.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QString DirectoryTexts::distanceText(const i18n::Translator &tr, std::optional<double> km)
{
    // Tests whether a distance is present, not its size, so 0 km still gets a text.
    if (!km)
        return {};
    return tr(QStringLiteral("businesses.away"), {{QStringLiteral("distance"), formatDistanceKm(*km)}});
}

QString DirectoryTexts::nearTitle(const i18n::Translator &tr, const home::UserLocation &place)
{
    const QString where = place.label() ? *place.label() : tr(QStringLiteral("businesses.you"));
    return tr(QStringLiteral("businesses.near"), {{QStringLiteral("place"), where}});
}

QString DirectoryTexts::locationButtonText(const i18n::Translator &tr, const home::UserLocation &place)
{
    // Comes first, so a place that already has coordinates still reads as locating while a new
    // lookup runs.
    if (place.detecting())
        return tr(QStringLiteral("businesses.locating"));
    if (place.lat() && place.lng())
        return tr(QStringLiteral("businesses.updateLocation"));
    return tr(QStringLiteral("businesses.useLocation"));
}

DirectoryListModel::DirectoryListModel(QObject *parent) : KeyedListModel(DirectoryEntry::staticMetaObject, parent) {}

void DirectoryListModel::setEntries(const QList<DirectoryEntry> &entries)
{
    // Each row carries the business id as its key, so a card is identified by its business and not
    // by its position.
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const DirectoryEntry &entry : entries)
        rows.append(Row{entry.id(), QVariant::fromValue(entry)});
    applyRows(std::move(rows));
}

// The model is created once and owned through its QObject parent. The pointer stays the same for
// the screen's life, which lets the entries property be CONSTANT; only the rows change.
BusinessesScreenState::BusinessesScreenState(QObject *parent)
    : ScreenState(parent), m_entries(new DirectoryListModel(this))
{
}

BusinessesScreenState::~BusinessesScreenState() = default;

void BusinessesScreenState::started()
{
    m_ranked = container().listen(businessesNearbyProvider, [this] { rebuild(); }, true);
    m_place = container().listen(home::userLocationProvider, [this] { emit placeChanged(); });
    // The distance texts are stored in the rows already translated, so a new language needs the
    // rows built again. The title and the button text are translated on reading, and the signal is
    // enough for them.
    m_translator = container().listen(i18n::translateProvider, [this] {
        rebuild();
        emit placeChanged();
    });
    // The place getters answer empty or false until the screen is attached, so QML has to read
    // them once more now.
    emit placeChanged();
}

void BusinessesScreenState::rebuild()
{
    // A reload (a pull, a new place) keeps the rows shown until its outcome arrives.
    const auto value = container().read(businessesNearbyProvider);
    if (const auto &ranked = value.valueOrNull()) {
        const i18n::Translator tr = container().read(i18n::translateProvider);
        QList<DirectoryEntry> entries;
        for (const RankedBusiness &entry : DirectoryTexts::filter(*ranked, m_query))
            entries.append(DirectoryEntry(entry.business(), DirectoryTexts::distanceText(tr, entry.distanceKm())));
        m_entries->setEntries(entries);
    }
    // Emitted even when the rows were left alone, because phase() and errorText() depend on the
    // same provider and may have changed.
    emit listChanged();
}

QString BusinessesScreenState::phase() const
{
    if (!isAttached())
        return QStringLiteral("loading");
    const auto value = container().read(businessesNearbyProvider);
    // A value without an error wins over a running reload, so a refresh stays "loaded". After an
    // error this test fails even if an older value is still held: a retry then gives "loading",
    // and a settled failure "error".
    if (value.hasValue() && !value.hasError())
        return QStringLiteral("loaded");
    if (value.isLoading())
        return QStringLiteral("loading");
    return value.hasError() ? QStringLiteral("error") : QStringLiteral("loaded");
}

QString BusinessesScreenState::errorText() const
{
    if (!isAttached())
        return {};
    const auto value = container().read(businessesNearbyProvider);
    return value.hasError() ? QStringLiteral("Error: ") + value.errorMessage() : QString();
}

bool BusinessesScreenState::emptyShown() const
{
    // Counts the model's rows, so they must be in place before listChanged goes out, as rebuild()
    // ensures.
    return phase() == QLatin1String("loaded") && m_entries->rowCount() == 0;
}

QString BusinessesScreenState::nearTitle() const
{
    if (!isAttached())
        return {};
    return DirectoryTexts::nearTitle(container().read(i18n::translateProvider),
                                     container().read(home::userLocationProvider));
}

QString BusinessesScreenState::locationButtonText() const
{
    if (!isAttached())
        return {};
    return DirectoryTexts::locationButtonText(container().read(i18n::translateProvider),
                                              container().read(home::userLocationProvider));
}

bool BusinessesScreenState::detecting() const
{
    return isAttached() && container().read(home::userLocationProvider).detecting();
}

void BusinessesScreenState::setSearchText(const QString &text)
{
    // Lowered before the comparison, so a change of case alone ("cafe" to "Cafe") neither signals
    // nor rebuilds.
    const QString query = text.toLower();
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // Before the screen is attached the query is just kept; the next rebuild() applies it.
    if (isAttached())
        rebuild();
}

void BusinessesScreenState::openBusiness(const QString &id)
{
    if (isAttached())
        router().push(QStringLiteral("/business/") + encodedSegment(id));
}

void BusinessesScreenState::addBusiness()
{
    if (isAttached())
        router().push(QStringLiteral("/create/business"));
}

void BusinessesScreenState::back()
{
    if (isAttached())
        router().pop();
}

void BusinessesScreenState::refresh()
{
    // No rows are touched here; they change when the listener on businessesNearbyProvider runs
    // rebuild().
    if (isAttached())
        container().invalidate(businessesFeedProvider);
}

void BusinessesScreenState::useMyLocation()
{
    // The button is disabled while a detection runs; it is enabled again as soon as the place is
    // known, while the place is still being stored.
    if (!isAttached() || detecting())
        return;
    launch(runUseMyLocation());
}

QCoro::Task<void> BusinessesScreenState::runUseMyLocation()
{
    const std::optional<QString> failure = co_await guard(detectPlace(&container()));
    // Success needs no message: the listener on userLocationProvider emits placeChanged, and the
    // bar reads the new place.
    if (failure)
        messages().show(ui::MessageBar::failure(*failure));
}

} // namespace kavri::businesses
