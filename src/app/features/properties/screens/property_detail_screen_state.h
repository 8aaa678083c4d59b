#pragma once

#include "core/state/state.h"
#include "data/models/property.h"
#include "data/models/review.h"
#include "shared/detail/detail_screen_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace kavri::properties {

// What the property page decides from a property, apart from the screen so tests read it as tables.
struct PropertyPageTexts
{
    // The pictures, or one 800 by 500 placeholder of the property when it has none.
    static QStringList images(const data::Property &property);
    // "2/3" for the current page counted from 0; empty with fewer than two pictures.
    static QString counter(int current, int count);
    // The figures present, in order, as {icon, text}: "5 bed", "6 bath", "7200 sqft", "3 parking".
    static QVariantList stats(const data::Property &property);
    // The broker's name; "Broker" without one, and for a broker whose names are both empty.
    static QString brokerName(const data::Property &property);
    // The first letter of the shown name, upper-cased.
    static QString brokerLetter(const data::Property &property);
    // 4.5 for a verified broker (level 1 or more), else 0; the stored rating is not shown.
    static double brokerStars(const data::Property &property);
    // The details rows {label, value}: Type (as stored), City, Country, Address (not when empty),
    // Currency.
    static QVariantList details(const data::Property &property);
    // {name, letter, photo, rating, comment}: "Anonymous" without a reviewer, "U" without a letter.
    static QVariantList reviewRows(const QList<data::Review> &reviews);
    // Title, " — ", the price and " on KAVRI".
    static QString shareText(const data::Property &property);
};

// The property page: the property (loading, failed, not found, loaded), its reviews, and contacting
// the broker, sharing, writing a review and, for the broker, editing.
class PropertyDetailScreenState : public kavri::shared::DetailScreenState
{
    Q_OBJECT
    QML_ELEMENT
    // "loading", "error", "notFound" or "loaded".
    Q_PROPERTY(QString phase READ phase NOTIFY propertyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY propertyChanged)
    Q_PROPERTY(QVariant listing READ recordValue NOTIFY propertyChanged)
    // "owner", "visitor" (signed in) or "guest".
    Q_PROPERTY(QString viewer READ viewer NOTIFY propertyChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY propertyChanged)
    Q_PROPERTY(bool canWriteReview READ canWriteReview NOTIFY propertyChanged)
    Q_PROPERTY(QStringList images READ images NOTIFY propertyChanged)
    Q_PROPERTY(int currentImage READ currentImage WRITE setCurrentImage NOTIFY currentImageChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY currentImageChanged)
    Q_PROPERTY(QString typeChip READ typeChip NOTIFY propertyChanged)
    Q_PROPERTY(QVariantList stats READ stats NOTIFY propertyChanged)
    Q_PROPERTY(QString brokerName READ brokerName NOTIFY propertyChanged)
    Q_PROPERTY(QString brokerLetter READ brokerLetter NOTIFY propertyChanged)
    Q_PROPERTY(bool brokerVerified READ brokerVerified NOTIFY propertyChanged)
    Q_PROPERTY(double brokerStars READ brokerStars NOTIFY propertyChanged)
    Q_PROPERTY(QString description READ description NOTIFY propertyChanged)
    Q_PROPERTY(bool descExpanded READ descExpanded NOTIFY descExpandedChanged)
    Q_PROPERTY(QVariantList details READ details NOTIFY propertyChanged)
    // "loading", "failed", "empty" or "shown".
    Q_PROPERTY(QString reviewsState READ reviewsState NOTIFY reviewsChanged)
    Q_PROPERTY(QVariantList reviewRows READ reviewRows NOTIFY reviewsChanged)
public:
    explicit PropertyDetailScreenState(QObject *parent = nullptr);
    ~PropertyDetailScreenState() override;

    const std::optional<data::Property> &property() const { return m_property; }
    QStringList images() const;
    int currentImage() const { return m_currentImage; }
    void setCurrentImage(int index);
    QString counterText() const;
    QString typeChip() const;
    QVariantList stats() const;
    QString brokerName() const;
    QString brokerLetter() const;
    bool brokerVerified() const { return m_property && m_property->brokerVerificationLevel() >= 1; }
    double brokerStars() const;
    QString description() const;
    bool descExpanded() const { return m_descExpanded; }
    QVariantList details() const;
    QString reviewsState() const;
    QVariantList reviewRows() const;

    Q_INVOKABLE void toggleDescription();
    Q_INVOKABLE void share();
    // "Contact Broker": the conversation with the broker; every failure is silent.
    Q_INVOKABLE void contactBroker();
    // The broker's edit sheet, over `page`.
    Q_INVOKABLE void edit(QQuickItem *page);
    Q_INVOKABLE void writeReview(QQuickItem *page);

Q_SIGNALS:
    void propertyChanged();
    void reviewsChanged();
    void currentImageChanged();
    void descExpandedChanged();

protected:
    void started() override;
    void recordUpdated() override { emit propertyChanged(); }
    void recordSettled(bool again) override;
    void reviewsUpdated() override { emit reviewsChanged(); }

private:
    std::optional<data::Property> m_property;
    int m_currentImage = 0;
    bool m_descExpanded = false;
};

} // namespace kavri::properties
