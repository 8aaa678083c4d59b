/*
 * Drives the home screen from the feed providers. started() creates one list model per provider
 * and listens to the same providers, and each change leads to updateSections(), which works out
 * what every section shows and signals only a real difference. The models supply the rows while
 * the section values choose between placeholder, message and list.
 */
#include "features/home/screens/home_screen_state.h"

#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/ui/app_context.h"
#include "features/home/providers/home_provider.h"

#include <QUrl>

namespace kavri::home {

using data::Product;
using data::Service;

namespace {

// An error counts as nothing to show: the feed never shows an error text.
template<typename T>
HomeScreenState::Section sectionOf(const state::AsyncValue<QList<T>> &value)
{
    // Tested first, so a reload shows the placeholder even if an earlier value or error is still
    // held.
    if (value.isLoading())
        return HomeScreenState::Loading;
    if (value.hasError() || value.valueOr({}).isEmpty())
        return HomeScreenState::Empty;
    return HomeScreenState::Filled;
}

QString productKey(const Product &product)
{
    return product.id();
}

QString serviceKey(const Service &service)
{
    return service.id();
}

} // namespace

HomeScreenState::HomeScreenState(QObject *parent) : ScreenState(parent) {}

HomeScreenState::~HomeScreenState() = default;

void HomeScreenState::started()
{
    auto &c = container();
    m_recommended = new ui::ProviderListModel<Product>(c, recommendedProductsProvider, productKey, this);
    m_trending = new ui::ProviderListModel<Product>(c, trendingProductsProvider, productKey, this);
    m_services = new ui::ProviderListModel<Service>(c, featuredServicesProvider, serviceKey, this);
    m_justListed = new ui::ProviderListModel<Product>(c, justListedProvider, productKey, this);
    const auto update = [this] { updateSections(); };
    // The subscriptions are kept in members, so listening lasts as long as the screen.
    m_recommendedWatch = c.listen(recommendedProductsProvider, update);
    m_trendingWatch = c.listen(trendingProductsProvider, update);
    m_servicesWatch = c.listen(featuredServicesProvider, update);
    m_justListedWatch = c.listen(justListedProvider, update);
    // The sections first: a view that sees the lists also sees what their sections show.
    updateSections();
    Q_EMIT listsChanged();
}

QVariantList HomeScreenState::banners()
{
    // Filled on the first call and reused. Without an AppContext the banners come straight from
    // HomeBanner::all(), which is also the provider's source.
    if (m_banners.isEmpty()) {
        auto *appContext = ui::AppContext::of(this);
        const QList<data::HomeBanner> banners =
            appContext ? appContext->container().read(bannersProvider) : data::HomeBanner::all();
        for (const data::HomeBanner &banner : banners)
            m_banners.append(QVariant::fromValue(banner));
    }
    return m_banners;
}

void HomeScreenState::updateSections()
{
    auto &c = container();
    // Not passed through sectionOf, which would report Loading during a reload and make the
    // section vanish. An error hides it only once no load is running.
    const auto recommended = c.read(recommendedProductsProvider);
    // Shown once loaded with at least one product; a reload keeps the previous list.
    const bool recommendedShown = !(recommended.hasError() && !recommended.isLoading())
                                  && !recommended.valueOr({}).isEmpty();
    const Section trending = sectionOf(c.read(trendingProductsProvider));
    const Section services = sectionOf(c.read(featuredServicesProvider));
    const Section justListed = sectionOf(c.read(justListedProvider));
    // One signal serves all four values, so it is held back when none has changed.
    if (recommendedShown == m_recommendedShown && trending == m_trendingSection && services == m_servicesSection
        && justListed == m_justListedSection)
        return;
    m_recommendedShown = recommendedShown;
    m_trendingSection = trending;
    m_servicesSection = services;
    m_justListedSection = justListed;
    Q_EMIT sectionsChanged();
}

void HomeScreenState::refresh()
{
    auto &c = container();
    c.invalidate(trendingProductsProvider);
    c.invalidate(featuredServicesProvider);
    c.invalidate(justListedProvider);
    c.invalidate(recommendedProductsProvider);
    // Brings the sections in line with the invalidated providers at once, without waiting for a
    // listener.
    updateSections();
}

void HomeScreenState::open(const QString &location)
{
    // Only the path is matched, so a query does not get in the way: "/search?q=sofa" is looked up
    // as "/search". A path without a match is pushed.
    const auto match = router::matchRoute(QUrl(location).path());
    if (match && match->route->onShell)
        router().go(location);
    else
        router().push(location);
}

void HomeScreenState::openSearch()
{
    router().go(QStringLiteral("/search"));
}

} // namespace kavri::home
