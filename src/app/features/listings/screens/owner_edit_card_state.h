#pragma once

#include "core/state/state.h"
#include "core/ui/screen_state.h"
#include "data/models/product.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::listings {

// The owner's tools on a listing page: the status line, edit, pause / activate, mark sold, relist.
// After every change the page and the lists that show the listing load again.
class OwnerEditCardState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant product READ productValue WRITE setProduct NOTIFY productChanged REQUIRED)
    // Only for the signed-in seller of the listing.
    Q_PROPERTY(bool shown READ shown NOTIFY productChanged)
    // "sold", "paused" or "live".
    Q_PROPERTY(QString statusKind READ statusKind NOTIFY productChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY productChanged)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY productChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY productChanged)
    // {key, label, icon, color} in the order shown.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY productChanged)
public:
    explicit OwnerEditCardState(QObject *parent = nullptr);

    // Every status but "sold" and "paused" counts as live.
    static QString kindOf(const QString &status);
    static QString statusTextOf(const QString &kind);
    // The button keys of a status kind: "edit", "pause", "activate", "markSold", "relist".
    static QStringList buttonKeysOf(const QString &kind);

    QVariant productValue() const;
    void setProduct(const QVariant &product);
    bool shown() const;
    QString statusKind() const;
    QString statusText() const { return statusTextOf(statusKind()); }
    QString statusIcon() const;
    QColor statusColor() const;
    QVariantList buttons() const;

    // Runs a button of `buttons` over `page` (the screen's root: the sheet and dialog open on it).
    Q_INVOKABLE void run(const QString &key, QQuickItem *page);
    // The mark-sold dialog's check of its field; a refused text says why.
    Q_INVOKABLE bool acceptsSalePrice(const QString &text);

Q_SIGNALS:
    void productChanged();

protected:
    void started() override;

private:
    QCoro::Task<void> runTogglePause(data::Product product);
    QCoro::Task<void> runRelist(data::Product product);
    QCoro::Task<void> runMarkSold(data::Product product, QQuickItem *page);
    void edit(const data::Product &product, QQuickItem *page);

    std::optional<data::Product> m_product;
    state::ProviderSubscription m_userWatch;
};

} // namespace kavri::listings
