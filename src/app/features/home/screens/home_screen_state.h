#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kavri::home {

// The home feed: the banners, the four listing sections and what each shows (placeholder, empty
// message or its list), pull-to-refresh and the feed's navigations. The lists live in the home
// providers, so a new visit shows them without asking again.
class HomeScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList banners READ banners CONSTANT)
    Q_PROPERTY(kavri::ui::KeyedListModel *recommended READ recommended NOTIFY listsChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *trending READ trending NOTIFY listsChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *services READ services NOTIFY listsChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *justListed READ justListed NOTIFY listsChanged)
    Q_PROPERTY(bool recommendedShown READ recommendedShown NOTIFY sectionsChanged)
    Q_PROPERTY(Section trendingSection READ trendingSection NOTIFY sectionsChanged)
    Q_PROPERTY(Section servicesSection READ servicesSection NOTIFY sectionsChanged)
    Q_PROPERTY(Section justListedSection READ justListedSection NOTIFY sectionsChanged)
public:
    // What a section shows under its header.
    enum Section { Loading, Empty, Filled };
    Q_ENUM(Section)

    explicit HomeScreenState(QObject *parent = nullptr);
    ~HomeScreenState() override;

    // Fixed for the life of the screen: read once, so the carousel never builds its pages twice.
    QVariantList banners();
    ui::KeyedListModel *recommended() const { return m_recommended; }
    ui::KeyedListModel *trending() const { return m_trending; }
    ui::KeyedListModel *services() const { return m_services; }
    ui::KeyedListModel *justListed() const { return m_justListed; }

    bool recommendedShown() const { return m_recommendedShown; }
    Section trendingSection() const { return m_trendingSection; }
    Section servicesSection() const { return m_servicesSection; }
    Section justListedSection() const { return m_justListedSection; }

    // Pull-to-refresh: the four lists load again (not the banners, not the categories); returns at once.
    Q_INVOKABLE void refresh();
    // Opens an app path from the feed (a banner, "See all", a shortcut). A tab's path switches to
    // that tab instead of stacking a second tab shell above the first.
    Q_INVOKABLE void open(const QString &location);
    // The search field and the bar's search icon: the search tab replaces the current location.
    Q_INVOKABLE void openSearch();

Q_SIGNALS:
    void sectionsChanged();
    // The list models are there (once, when the State starts).
    void listsChanged();

protected:
    void started() override;

private:
    void updateSections();

    QVariantList m_banners;
    ui::KeyedListModel *m_recommended = nullptr;
    ui::KeyedListModel *m_trending = nullptr;
    ui::KeyedListModel *m_services = nullptr;
    ui::KeyedListModel *m_justListed = nullptr;
    bool m_recommendedShown = false;
    Section m_trendingSection = Loading;
    Section m_servicesSection = Loading;
    Section m_justListedSection = Loading;
    state::ProviderSubscription m_recommendedWatch;
    state::ProviderSubscription m_trendingWatch;
    state::ProviderSubscription m_servicesWatch;
    state::ProviderSubscription m_justListedWatch;
};

} // namespace kavri::home
