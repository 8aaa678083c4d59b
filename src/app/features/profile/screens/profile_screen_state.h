#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"
#include "data/models/product.h"
#include "data/models/profile.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QColor>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::profile {

// The profile tab: the signed-in user's shop header (cover, avatar, name, place, counters, bio and the
// three buttons), then "My Listings" and "Saved". A visitor (signed out, or a guest with a session)
// sees the same page with sign-up prompts in place of the lists.
class ProfileScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // Built with this tab selected (0 My Listings, 1 Saved; other values are clamped).
    Q_PROPERTY(int initialTab READ initialTab WRITE setInitialTab REQUIRED)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    // "loading" (first load of the profile), "error", or "page".
    Q_PROPERTY(QString phase READ phase NOTIFY profileChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY profileChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY viewerChanged)
    Q_PROPERTY(bool admin READ admin NOTIFY viewerChanged)
    // The shown profile, or none.
    Q_PROPERTY(QVariant profile READ profileValue NOTIFY profileChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY profileChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY profileChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY profileChanged)
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY profileChanged)
    Q_PROPERTY(QString locationText READ locationText NOTIFY profileChanged)
    Q_PROPERTY(QString reviewsText READ reviewsText NOTIFY profileChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY profileChanged)
    Q_PROPERTY(QString bio READ bio NOTIFY profileChanged)
    Q_PROPERTY(bool verified READ verified NOTIFY profileChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *listings READ listings CONSTANT)
    Q_PROPERTY(kavri::ui::KeyedListModel *saved READ saved CONSTANT)
    // What each tab shows: "loading", "error", "prompt", "empty" or "grid".
    Q_PROPERTY(QString listingsPhase READ listingsPhase NOTIFY listsChanged)
    Q_PROPERTY(QString savedPhase READ savedPhase NOTIFY listsChanged)
    // The tab's own colours: the cover's placeholder gradient, the "Paused" badge, the Ads and
    // Analytics buttons, the cover's shade and the translucent discs on pictures.
    Q_PROPERTY(QColor coverTopColor MEMBER m_coverTop CONSTANT)
    Q_PROPERTY(QColor coverBottomColor MEMBER m_coverBottom CONSTANT)
    Q_PROPERTY(QColor pausedColor MEMBER m_paused CONSTANT)
    Q_PROPERTY(QColor adsColor MEMBER m_ads CONSTANT)
    Q_PROPERTY(QColor analyticsColor MEMBER m_analytics CONSTANT)
    Q_PROPERTY(QColor shadeColor MEMBER m_shade CONSTANT)
    Q_PROPERTY(QColor discColor MEMBER m_disc CONSTANT)
public:
    explicit ProfileScreenState(QObject *parent = nullptr);
    ~ProfileScreenState() override;

    // One decimal above 0 ("4.0"), else "—".
    static QString ratingLabel(double rating);
    // The first character of the name upper-cased, "U" without a profile.
    static QString initialOf(const std::optional<data::Profile> &profile);
    // The delete dialog's text: the title in double quotes and the warning.
    static QString deleteQuestion(const QString &title);
    // Only own listings whose status is "paused" are dimmed and badged.
    Q_INVOKABLE static bool isPaused(const QString &status) { return status == QLatin1String("paused"); }

    int initialTab() const { return m_initialTab; }
    void setInitialTab(int tab);
    int currentTab() const { return m_currentTab; }
    void setCurrentTab(int tab);
    QString phase() const;
    QString errorText() const;
    bool signedIn() const;
    bool admin() const;
    QVariant profileValue() const;
    QString displayName() const;
    QString avatarLetter() const { return initialOf(shownProfile()); }
    QString avatarUrl() const;
    QString coverUrl() const;
    QString locationText() const;
    QString reviewsText() const;
    QString ratingText() const;
    QString bio() const;
    bool verified() const;
    ui::KeyedListModel *listings() const { return m_listings; }
    ui::KeyedListModel *saved() const { return m_saved; }
    QString listingsPhase() const;
    QString savedPhase() const;

    // The failure of a tab's list (0 My Listings, 1 Saved); empty without one.
    Q_INVOKABLE QString tabError(int tab) const;
    // The avatar: a new picture when signed in, else the way in for a visitor.
    Q_INVOKABLE void tapAvatar();
    Q_INVOKABLE void pickCover();
    Q_INVOKABLE void openSettings();
    // "Edit Shop" (signed in: the editor with the shown profile) or "Sign Up".
    Q_INVOKABLE void editOrSignUp();
    Q_INVOKABLE void openAdmin();
    Q_INVOKABLE void openAds(QQuickItem *page);
    Q_INVOKABLE void openAnalytics();
    // The prompts' buttons and the avatar of a visitor: the sign-in flow.
    Q_INVOKABLE void signUp();
    Q_INVOKABLE void postListing();
    // Asks, then deletes an own listing; `page` is the screen's root the dialog opens on.
    Q_INVOKABLE void confirmDelete(const QString &productId, QQuickItem *page);

Q_SIGNALS:
    void currentTabChanged();
    void profileChanged();
    void viewerChanged();
    void listsChanged();

protected:
    void started() override;

private:
    std::optional<data::Profile> shownProfile() const;
    QString tabPhase(const ui::KeyedListModel *model) const;
    void onUser();
    QCoro::Task<void> runPick(bool cover);
    QCoro::Task<void> runDelete(data::Product product, QQuickItem *page);

    QColor m_coverTop = QColor::fromRgb(0xFF8B5CF6);
    QColor m_coverBottom = QColor::fromRgb(0xFF4C1D95);
    QColor m_paused = QColor::fromRgb(0xFFF59E0B);
    QColor m_ads = QColor::fromRgb(0xFF06B6D4);
    QColor m_analytics = QColor::fromRgb(0xFF10B981);
    QColor m_shade = QColor::fromRgba(0x8C000000);
    QColor m_disc = QColor::fromRgba(0x73000000);
    int m_initialTab = 0;
    int m_currentTab = 0;
    bool m_tabSet = false;
    ui::KeyedListModel *m_listings = nullptr;
    ui::KeyedListModel *m_saved = nullptr;
    state::ProviderSubscription m_user;
    state::ProviderSubscription m_profile;
    state::ProviderSubscription m_admin;
};

} // namespace kavri::profile
