#pragma once

#include "core/state/state.h"
#include "data/models/review.h"
#include "data/models/service.h"
#include "shared/detail/detail_screen_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::services {

// The texts the service page and the booking sheet choose from a service, apart from the screen so
// tests read them as tables.
struct ServiceTexts
{
    // A package's price in the service's own currency: millions with one decimal ("KES 1.3M"),
    // whole thousands ("UGX 3K" for 2,500), else whole ("USD 600"); halves round away from zero.
    static QString packagePrice(const QString &currency, double price);
    // The provider's shown name: the profile's name (maybe empty), "Provider" without a profile.
    static QString providerName(const data::Service &service);
    // The first letter of the shown name, upper-cased; "P" for an empty name.
    static QString providerLetter(const QString &shownName);
    // "4.3 (1 reviews)".
    static QString ratingLine(const data::Service &service);
    // "<title> by <provider, or "a provider"> on KAVRI".
    static QString shareText(const data::Service &service);
    // The packages as rows for the views: {id, name, price, deliveryTime, description}.
    static QVariantList packageRows(const data::Service &service);
    // The reviews as rows: {id, name, letter, photo, age, rating, comment}; "Anonymous" and "U"
    // without a reviewer, an empty name and "U" for a reviewer without names.
    static QVariantList reviewRows(const QList<data::Review> &reviews, const QDateTime &now);
};

// The service page: the service (loading, failed, not found, loaded), who looks (owner, visitor,
// guest), the chosen package, the reviews, sharing, the chat with the provider, booking, the owner's
// edit and writing a review.
class ServiceDetailScreenState : public kavri::shared::DetailScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "notFound" or "loaded".
    Q_PROPERTY(QString phase READ phase NOTIFY serviceChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY serviceChanged)
    Q_PROPERTY(QVariant service READ recordValue NOTIFY serviceChanged)
    // "owner", "visitor" or "guest".
    Q_PROPERTY(QString viewer READ viewer NOTIFY serviceChanged)
    Q_PROPERTY(bool actionBarShown READ actionBarShown NOTIFY serviceChanged)
    Q_PROPERTY(bool canWriteReview READ canWriteReview NOTIFY serviceChanged)
    Q_PROPERTY(QString providerName READ providerName NOTIFY serviceChanged)
    Q_PROPERTY(QString providerLetter READ providerLetter NOTIFY serviceChanged)
    Q_PROPERTY(QString experienceText READ experienceText NOTIFY serviceChanged)
    Q_PROPERTY(QString ratingLine READ ratingLine NOTIFY serviceChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText NOTIFY serviceChanged)
    Q_PROPERTY(QVariantList packageRows READ packageRows NOTIFY serviceChanged)
    Q_PROPERTY(QString selectedPackageId READ selectedPackageId NOTIFY selectedPackageChanged)
    // "loading" (a spinner), "none" (nothing: the reviews failed), "empty" or "shown".
    Q_PROPERTY(QString reviewsState READ reviewsState NOTIFY reviewsChanged)
    Q_PROPERTY(QVariantList reviewRows READ reviewRows NOTIFY reviewsChanged)
public:
    explicit ServiceDetailScreenState(QObject *parent = nullptr);
    ~ServiceDetailScreenState() override;

    static QString ownerBannerText() { return QStringLiteral("This is your service."); }
    static QString bookedText() { return QStringLiteral("Booking request sent!"); }
    static QString shareCopiedText() { return QStringLiteral("Copied — paste it anywhere."); }

    const std::optional<data::Service> &service() const { return m_service; }
    bool actionBarShown() const { return m_service && viewer() != QLatin1String("owner"); }
    QString providerName() const;
    QString providerLetter() const;
    QString experienceText() const;
    QString ratingLine() const;
    QString descriptionText() const;
    QVariantList packageRows() const;
    QString selectedPackageId() const { return m_selectedPackage.value_or(QString()); }
    QString reviewsState() const;
    QVariantList reviewRows() const;

    Q_INVOKABLE void selectPackage(const QString &packageId);
    // The text goes to the share sheet (on the desktop the clipboard, and a bar says so).
    Q_INVOKABLE void share();
    Q_INVOKABLE void openChat();
    // The booking sheet over `page`, starting from the chosen package.
    Q_INVOKABLE void openBooking(QQuickItem *page);
    // The owner's edit sheet over `page`.
    Q_INVOKABLE void edit(QQuickItem *page);
    Q_INVOKABLE void writeReview(QQuickItem *page);

Q_SIGNALS:
    void serviceChanged();
    void selectedPackageChanged();
    void reviewsChanged();

protected:
    void started() override;
    void recordUpdated() override { emit serviceChanged(); }
    void recordShown() override;
    void reviewsUpdated() override { emit reviewsChanged(); }

private:
    QCoro::Task<void> runOpenBooking(QQuickItem *page);

    std::optional<data::Service> m_service;
    // Chosen when the service first shows and moved only by a tap; it outlives reloads.
    std::optional<QString> m_selectedPackage;
    bool m_packageChosen = false;
};

} // namespace kavri::services
