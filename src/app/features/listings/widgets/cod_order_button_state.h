#pragma once

#include "core/state/state.h"
#include "core/ui/app_context.h"
#include "core/ui/screen_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace kavri::listings {

// The cash-on-delivery order button of a listing. A tap reads the listing's price again (the seller
// may have changed it since the page loaded), tells it (currentPriceRead) and opens the order sheet
// showing it; what the sheet answers is checked once it has closed (phone and address required, a
// quantity that is not a whole number of at least 1 counts as 1) and one `product_orders` row is
// inserted at that price times the quantity, after which this button shows the green "order placed"
// strip for good. The seller sees no button; a guest's tap says to sign in. The viewer is whoever
// the backend's session holds at each step. Messages show only while the button exists.
class CodOrderButtonState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString productId MEMBER m_productId NOTIFY argumentsChanged REQUIRED)
    Q_PROPERTY(QString sellerId READ sellerId WRITE setSellerId NOTIFY sellerIdChanged REQUIRED)
    Q_PROPERTY(double price MEMBER m_price NOTIFY argumentsChanged REQUIRED)
    Q_PROPERTY(QString currency MEMBER m_currency NOTIFY argumentsChanged REQUIRED)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY argumentsChanged REQUIRED)
    // Nothing at all is shown to the seller.
    Q_PROPERTY(bool shown READ shown NOTIFY viewerChanged)
    Q_PROPERTY(bool ordered READ ordered NOTIFY orderedChanged)
    // An order is on its way; taps meanwhile are ignored.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit CodOrderButtonState(QObject *parent = nullptr);

    QString sellerId() const { return m_sellerId; }
    void setSellerId(const QString &id);
    bool shown() const;
    bool ordered() const { return m_ordered; }
    bool busy() const { return m_busy; }

    // Opens the order sheet over `page` (the screen's root item) and places what it answers.
    Q_INVOKABLE void order(QQuickItem *page);

    // The trimmed text as a whole number, 1 when it is none or below 1.
    static qint64 parseQuantity(const QString &text);

    static QString signInText() { return QStringLiteral("Sign in to order."); }
    static QString missingContactText() { return QStringLiteral("Phone number and delivery address are required."); }
    static QString placedText() { return QStringLiteral("Order placed ✓ — the seller will confirm."); }
    static QString failedPrefix() { return QStringLiteral("Could not place the order: "); }
    static QString goneText() { return QStringLiteral("This listing is no longer available."); }
    // The sheet's price line, exact: "Price: UGX 2,650,000", "Price: USD 99.50".
    static QString priceLine(const QString &currency, double price);

Q_SIGNALS:
    void argumentsChanged();
    void sellerIdChanged();
    void viewerChanged();
    void orderedChanged();
    void busyChanged();
    // The price and currency the listing's row holds now, read as the sheet opened; the page shows
    // them in place of what it loaded.
    void currentPriceRead(double price, const QString &currency);

protected:
    void started() override;

private:
    QString viewerId() const;
    void followViewer();
    QCoro::Task<void> runOrder(QQuickItem *page);
    void setBusy(bool busy);

    QString m_productId;
    QString m_sellerId;
    double m_price = 0;
    QString m_currency;
    QString m_title;
    bool m_ordered = false;
    bool m_busy = false;
    QString m_viewer;
    state::ProviderSubscription m_userWatch;
};

} // namespace kavri::listings
