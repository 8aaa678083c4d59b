#pragma once

#include "core/backend/json.h"
#include "core/ui/app_context.h"
#include "core/ui/provider_list_model.h"
#include "core/ui/screen_state.h"

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::backend {
class BackendClient;
}

namespace kavri::profile {

// What one load of a seller page gives: the profiles row (none when there is no such user), the
// number of followers and the listings on sale or sold, newest first.
struct SellerPageData
{
    std::optional<backend::Json> profile;
    int followers = 0;
    backend::Json products = backend::Json::array();
};

// The three reads of a seller page, one after another. The profile is read with the handle, and
// again without it on any failure (a backend without that column); only a failure of that second
// read fails the load. A failed follower count gives 0, a failed listings read no listings.
QCoro::Task<SellerPageData> loadSellerPage(backend::BackendClient *client, QString userId);

// The texts a seller page shows, decided from the profiles row as read (a value of another kind
// counts as absent), apart from the screen so tests read them as tables.
struct SellerTexts
{
    // The first and last names that are non-empty texts, joined by a space and trimmed;
    // "KAVRI Seller" when that leaves nothing.
    static QString displayName(const backend::Json &profile);
    // The first character of the name, upper-cased.
    static QString initial(const QString &name);
    // The tier chip: top rated (rating 4.7 or more with 25 reviews or more) before the
    // verification levels 3 and up, 2 and 1; none below.
    static std::optional<QString> tier(const backend::Json &profile);
    static int verificationLevel(const backend::Json &profile);
    // "@" and the handle; empty without one.
    static QString handle(const backend::Json &profile);
    // "📍 " and the city and country that are non-empty texts, joined by ", "; empty without both.
    static QString place(const backend::Json &profile);
    // "★ " and the rating with one decimal, or "★ —" for a rating that is absent or not above 0.
    static QString rating(const backend::Json &profile);
    static int reviewCount(const backend::Json &profile);
    // The text of a key when it is a non-empty text; empty otherwise.
    static QString text(const backend::Json &profile, const char *key);
    // A listing's price as the backend wrote it ("950000", "12.5"), a space and the currency; the
    // price alone without a currency.
    static QString price(const backend::Json &product);
};

// One tile of the seller's listings grid.
class SellerListingTile
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString priceText READ priceText CONSTANT)
    // The first picture; empty without one (the tile shows a grey box).
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
public:
    SellerListingTile() = default;
    static SellerListingTile fromJson(const backend::Json &row);

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &priceText() const { return m_priceText; }
    const QString &imageUrl() const { return m_imageUrl; }

private:
    QString m_id;
    QString m_title;
    QString m_priceText;
    QString m_imageUrl;
};

class SellerListingsModel : public kavri::ui::KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit SellerListingsModel(QObject *parent = nullptr);
    void setRows(const backend::Json &products);
};

// Another user's public page at "/seller/:id". It reads the backend itself (no provider, nothing
// kept): when it starts and each time it becomes the top page again (a page pushed above it was
// closed), never on a resize or a theme change. A reload keeps the page shown until its answer
// arrives; only the latest load's answer is shown, and a failed reload leaves the page as it was.
class PublicProfileScreenState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged REQUIRED)
    // "loading" (also after a first load that failed), "notFound" or "page".
    Q_PROPERTY(QString phase READ phase NOTIFY pageChanged)
    // Set by the view: false while another page lies above this one.
    Q_PROPERTY(bool pageShown READ pageShown WRITE setPageShown NOTIFY pageShownChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY pageChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY pageChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY pageChanged)
    Q_PROPERTY(QString coverUrl READ coverUrl NOTIFY pageChanged)
    Q_PROPERTY(bool verified READ verified NOTIFY pageChanged)
    // Empty without a tier.
    Q_PROPERTY(QString tierText READ tierText NOTIFY pageChanged)
    Q_PROPERTY(QString handleText READ handleText NOTIFY pageChanged)
    Q_PROPERTY(QString placeText READ placeText NOTIFY pageChanged)
    Q_PROPERTY(QString bio READ bio NOTIFY pageChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY pageChanged)
    Q_PROPERTY(QString reviewsText READ reviewsText NOTIFY pageChanged)
    Q_PROPERTY(QString followersText READ followersText NOTIFY pageChanged)
    Q_PROPERTY(QString listingsHeading READ listingsHeading NOTIFY pageChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *listings READ listings CONSTANT)
    // The cover's placeholder gradient, left to right.
    Q_PROPERTY(QColor gradientStart MEMBER m_gradientStart CONSTANT)
    Q_PROPERTY(QColor gradientEnd MEMBER m_gradientEnd CONSTANT)
public:
    explicit PublicProfileScreenState(QObject *parent = nullptr);
    ~PublicProfileScreenState() override;

    QString userId() const { return m_userId; }
    void setUserId(const QString &id);
    bool pageShown() const { return m_pageShown; }
    void setPageShown(bool shown);
    QString phase() const;
    QString displayName() const;
    QString initial() const;
    QString avatarUrl() const;
    QString coverUrl() const;
    bool verified() const;
    QString tierText() const;
    QString handleText() const;
    QString placeText() const;
    QString bio() const;
    QString ratingText() const;
    QString reviewsText() const;
    QString followersText() const;
    QString listingsHeading() const;
    ui::KeyedListModel *listings() const { return m_listings; }

    // Opens the chat with the user: "/login" when nobody is signed in; a failure (the own page
    // among them) in a red bar. Taps while a conversation is being found are ignored.
    Q_INVOKABLE void message();
    Q_INVOKABLE void openListing(const QString &productId);

    static QString chatFailedPrefix() { return QStringLiteral("Could not open chat: "); }

Q_SIGNALS:
    void userIdChanged();
    void pageShownChanged();
    void pageChanged();
    // A load has ended (with or without an answer); tests wait for it.
    void loadFinished();

protected:
    void started() override;

private:
    void reload();
    QCoro::Task<void> runLoad(int turn);
    QCoro::Task<void> runMessage();
    backend::Json shownProfile() const;

    QString m_userId;
    bool m_pageShown = true;
    bool m_loaded = false;
    bool m_chatBusy = false;
    int m_turn = 0;
    std::optional<backend::Json> m_profile;
    int m_followers = 0;
    SellerListingsModel *m_listings = nullptr;
    QColor m_gradientStart = QColor::fromRgb(0xFF8B5CF6);
    QColor m_gradientEnd = QColor::fromRgb(0xFF4C1D95);
};

// The follow button of a seller page. Its flag is read once, when the button is first shown (not for
// a visitor or the own page), and again when another user signs in; a tap writes or deletes the
// signed-in user's follows row and flips the flag only after the backend took it. Failures change
// and show nothing; taps while a change is on its way are ignored. Signed out, a tap opens "/login".
class FollowButtonState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString followingId READ followingId WRITE setFollowingId NOTIFY followingIdChanged REQUIRED)
    Q_PROPERTY(bool following READ following NOTIFY followingChanged)
    // False on the own page, where the button is an empty box.
    Q_PROPERTY(bool shown READ shown NOTIFY viewerChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString label READ label NOTIFY followingChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY followingChanged)
public:
    explicit FollowButtonState(QObject *parent = nullptr);
    ~FollowButtonState() override;

    QString followingId() const { return m_followingId; }
    void setFollowingId(const QString &id);
    bool following() const { return m_following; }
    bool shown() const;
    bool busy() const { return m_busy; }
    QString label() const;
    QString iconName() const;

    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void followingIdChanged();
    void followingChanged();
    void viewerChanged();
    void busyChanged();

protected:
    void started() override;

private:
    QString viewerId() const;
    void onViewer();
    QCoro::Task<void> runLoad(QString viewer, int turn);
    QCoro::Task<void> runToggle(QString viewer, bool following);
    void setFollowing(bool following);
    void setBusy(bool busy);

    QString m_followingId;
    bool m_following = false;
    bool m_busy = false;
    QString m_viewer;
    int m_turn = 0;
    state::ProviderSubscription m_userWatch;
};

} // namespace kavri::profile

Q_DECLARE_METATYPE(kavri::profile::SellerListingTile)
