#pragma once

#include "core/state/state.h"
#include "core/ui/provider_list_model.h"
#include "data/models/product.h"
#include "data/models/review.h"
#include "shared/detail/detail_screen_state.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::listings {

// A list of products set as a whole (the similar listings after the page's own choice).
class ProductListModel : public ui::KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    explicit ProductListModel(QObject *parent = nullptr);
    void setProducts(const QList<data::Product> &products);
};

// The texts and colours the page chooses from a listing, apart from the screen so tests read them as
// tables.
struct ListingTexts
{
    // The listing's pictures, or one placeholder picture of the product when it has none.
    static QStringList images(const data::Product &product);
    // "Sponsored" wins over "Featured"; empty for neither.
    static QString badge(const data::Product &product);
    static QColor conditionColor(const QString &condition);
    // The shown seller name: the profile's name, or "Seller" without a profile.
    static QString sellerName(const data::Product &product);
    // The first letter of the shown name, upper-cased; "U" for an empty name.
    static QString avatarLetter(const QString &shownName);
    static QColor trustColor(const QString &badge);
    static QString trustIcon(const QString &badge);
    // The description, or the title when there is none.
    static QString description(const data::Product &product);
    // The rows of the details card: {label, value}.
    static QVariantList details(const data::Product &product, const QDateTime &now);
    // Title, " — ", price, a line break and "Find it on KAVRI".
    static QString shareText(const data::Product &product);
    // The WhatsApp share link of the listing.
    static QUrl whatsAppLink(const data::Product &product);
    // The listings under "Similar Listings": the answer without the shown listing, at most five.
    static QList<data::Product> similar(const QList<data::Product> &answer, const QString &shownId);
    // The first five reviews as {name, rating, comment}; "User" for a reviewer without a name.
    static QVariantList reviewRows(const QList<data::Review> &reviews);
};

// The product listing page: the listing (loading, failed, not found, loaded), the heart, sharing,
// the seller's shop and page, the chat with the seller, the reviews with writing one, and the
// similar listings. Who looks decides what shows: the owner gets no order, report or bottom bar; a
// guest cannot write a review.
class ListingDetailScreenState : public kavri::shared::DetailScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "notFound" or "loaded".
    Q_PROPERTY(QString phase READ phase NOTIFY listingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listingChanged)
    Q_PROPERTY(QVariant product READ recordValue NOTIFY listingChanged)
    // "owner", "visitor" or "guest".
    Q_PROPERTY(QString viewer READ viewer NOTIFY listingChanged)
    Q_PROPERTY(bool ordersShown READ ordersShown NOTIFY listingChanged)
    Q_PROPERTY(bool reportShown READ reportShown NOTIFY listingChanged)
    Q_PROPERTY(bool actionBarShown READ actionBarShown NOTIFY listingChanged)
    Q_PROPERTY(QStringList images READ images NOTIFY listingChanged)
    Q_PROPERTY(int currentImage READ currentImage WRITE setCurrentImage NOTIFY currentImageChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY listingChanged)
    Q_PROPERTY(QColor conditionColor READ conditionColor NOTIFY listingChanged)
    Q_PROPERTY(QString ageText READ ageText NOTIFY listingChanged)
    Q_PROPERTY(QString viewsText READ viewsText NOTIFY listingChanged)
    Q_PROPERTY(QString sellerName READ sellerName NOTIFY listingChanged)
    Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY listingChanged)
    Q_PROPERTY(QColor trustColor READ trustColor NOTIFY listingChanged)
    Q_PROPERTY(QString trustIcon READ trustIcon NOTIFY listingChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY listingChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText NOTIFY listingChanged)
    Q_PROPERTY(bool descExpanded READ descExpanded NOTIFY descExpandedChanged)
    Q_PROPERTY(QString descToggleText READ descToggleText NOTIFY descExpandedChanged)
    Q_PROPERTY(QVariantList detailRows READ detailRows NOTIFY listingChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)
    Q_PROPERTY(QString reviewsHeading READ reviewsHeading NOTIFY reviewsChanged)
    Q_PROPERTY(QVariantList reviewRows READ reviewRows NOTIFY reviewsChanged)
    Q_PROPERTY(bool canWriteReview READ canWriteReview NOTIFY listingChanged)
    // "loading" (empty space), "none" (nothing) or "shown".
    Q_PROPERTY(QString similarState READ similarState NOTIFY similarChanged)
    Q_PROPERTY(kavri::ui::KeyedListModel *similar READ similar CONSTANT)
public:
    explicit ListingDetailScreenState(QObject *parent = nullptr);
    ~ListingDetailScreenState() override;

    static QString shareCopiedText() { return QStringLiteral("Link copied — paste it anywhere."); }
    static QString signInToSaveText() { return QStringLiteral("Sign in to save listings."); }

    const std::optional<data::Product> &product() const { return m_product; }
    bool ordersShown() const;
    bool reportShown() const;
    bool actionBarShown() const { return reportShown(); }
    QStringList images() const;
    int currentImage() const { return m_currentImage; }
    void setCurrentImage(int index);
    QString badgeText() const;
    QColor conditionColor() const;
    QString ageText() const;
    QString viewsText() const;
    QString sellerName() const;
    QString avatarLetter() const;
    QColor trustColor() const;
    QString trustIcon() const;
    QString ratingText() const;
    QString descriptionText() const;
    bool descExpanded() const { return m_descExpanded; }
    QString descToggleText() const;
    QVariantList detailRows() const;
    bool saved() const { return m_saved; }
    QString reviewsHeading() const;
    QVariantList reviewRows() const;
    QString similarState() const;
    ui::KeyedListModel *similar() const { return m_similar; }

    Q_INVOKABLE void toggleSaved();
    Q_INVOKABLE void toggleDescription();
    // The top bar's share: the text goes to the clipboard and a bar says so.
    Q_INVOKABLE void share();
    Q_INVOKABLE void shareWhatsApp();
    Q_INVOKABLE void openChat();
    Q_INVOKABLE void openShop();
    Q_INVOKABLE void openSeller();
    // The price and currency the listing's row holds now (read by the order button): the page shows
    // them in place of what it loaded.
    Q_INVOKABLE void showCurrentPrice(double price, const QString &currency);
    Q_INVOKABLE void writeReview(QQuickItem *page);

Q_SIGNALS:
    void listingChanged();
    void currentImageChanged();
    void descExpandedChanged();
    void savedChanged();
    void reviewsChanged();
    void similarChanged();
    // The listing loaded again after a change (the specifications card reads them again).
    void listingReloaded();

protected:
    void started() override;
    void recordUpdated() override { emit listingChanged(); }
    void recordShown() override;
    void recordSettled(bool again) override;
    void reviewsUpdated() override;
    void viewerUpdated() override;

private:
    void onSimilar();
    void watchSimilar();
    void followPriceDrops();
    QCoro::Task<void> runShowCurrentPrice();
    QCoro::Task<void> loadSavedState();
    QCoro::Task<void> runToggleSaved(bool before);
    void setSaved(bool saved);

    std::optional<data::Product> m_product;
    int m_currentImage = 0;
    bool m_descExpanded = false;
    bool m_saved = false;
    bool m_savedBusy = false;
    int m_userTurn = 0;
    std::optional<qint64> m_similarCategory;
    bool m_similarWatched = false;
    QList<data::Review> m_reviews;
    ProductListModel *m_similar;
    state::ProviderSubscription m_similarWatch;
    state::ProviderSubscription m_latestNote;
    QString m_latestNoteUser;
};

} // namespace kavri::listings
