#pragma once

#include "core/state/state.h"
#include "data/models/business.h"
#include "data/models/review.h"
#include "shared/detail/detail_screen_state.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::businesses {

// The five newest reviews of a business; a failure reaches the page (which then shows none). Kept
// for the run.
extern const state::FutureProviderFamily<QList<data::Review>, QString> bizReviewsProvider;

// What the business page decides from a business, apart from the screen so tests read it as tables.
struct BusinessPageTexts
{
    // "tel:" and the phone, built as a URL (blanks and other characters are encoded, never read as
    // parts of the address); none without a phone or for a blank one.
    static std::optional<QUrl> callUrl(const data::Business &business);
    // The website as given when it begins with "http", else with "https://" in front; none unless
    // the result is an http(s) address with a host.
    static std::optional<QUrl> websiteUrl(const data::Business &business);
    // The contact rows, {icon, label, value}, of the present phone, email, website and address.
    static QVariantList contactRows(const data::Business &business);
    // The reviews as {id, name, letter, photo, stars, comment}: "Anonymous" and "U" without a name
    // ("U" also for an empty one), the rating rounded to whole stars (halves away from zero).
    static QVariantList reviewRows(const QList<data::Review> &reviews);
    static int wholeStars(double rating);
    // The name followed by " on KAVRI".
    static QString shareText(const data::Business &business);
};

// The business page: the business (loading, failed, not found, loaded), its reviews, and the
// calls, chat, website, sharing and, for its owner, editing.
class BusinessDetailScreenState : public kavri::shared::DetailScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "notFound" or "loaded".
    Q_PROPERTY(QString phase READ phase NOTIFY businessChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY businessChanged)
    Q_PROPERTY(QVariant business READ recordValue NOTIFY businessChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY businessChanged)
    Q_PROPERTY(QString logoLetter READ logoLetter NOTIFY businessChanged)
    Q_PROPERTY(bool callShown READ callShown NOTIFY businessChanged)
    Q_PROPERTY(bool websiteShown READ websiteShown NOTIFY businessChanged)
    Q_PROPERTY(QVariantList contactRows READ contactRows NOTIFY businessChanged)
    // "loading", "failed", "empty" or "shown".
    Q_PROPERTY(QString reviewsState READ reviewsState NOTIFY reviewsChanged)
    Q_PROPERTY(QVariantList reviewRows READ reviewRows NOTIFY reviewsChanged)
    // The header's gradient without a cover.
    Q_PROPERTY(QColor gradientStart READ gradientStart CONSTANT)
    Q_PROPERTY(QColor gradientEnd READ gradientEnd CONSTANT)
public:
    explicit BusinessDetailScreenState(QObject *parent = nullptr);
    ~BusinessDetailScreenState() override;

    const std::optional<data::Business> &business() const { return m_business; }
    QString logoLetter() const;
    bool callShown() const { return m_business && m_business->phone().has_value(); }
    bool websiteShown() const { return m_business && m_business->website().has_value(); }
    QVariantList contactRows() const;
    QString reviewsState() const;
    QVariantList reviewRows() const;
    static QColor gradientStart();
    static QColor gradientEnd();

    Q_INVOKABLE void call();
    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void message();
    Q_INVOKABLE void share();
    // The owner's edit sheet, over `page`.
    Q_INVOKABLE void edit(QQuickItem *page);

Q_SIGNALS:
    void businessChanged();
    void reviewsChanged();
    // The business loaded again after a save (the extras card reads again).
    void businessReloaded();

protected:
    void started() override;
    void recordUpdated() override { emit businessChanged(); }
    void recordSettled(bool again) override;
    void reviewsUpdated() override { emit reviewsChanged(); }

private:
    QCoro::Task<void> runEdit(QQuickItem *page);

    std::optional<data::Business> m_business;
    bool m_editBusy = false;
};

} // namespace kavri::businesses
