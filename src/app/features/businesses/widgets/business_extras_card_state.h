#pragma once

#include "core/backend/json.h"
#include "core/ui/app_context.h"
#include "core/ui/screen_state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kavri::businesses {

// Whether a business is open at a moment, by its stored opening hours.
struct OpeningState
{
    enum class Kind {
        NoHours,         // the hours are not an object: no opening chip at all
        Open,            // open now, with today's range
        ClosedWithRange, // closed now, though today has a range
        Closed,          // today has no range
    };
    Kind kind = Kind::NoHours;
    QString range; // "09:00 – 18:00"; empty without a range

    // The opening chip's text; empty for NoHours.
    QString chipText() const;

    bool operator==(const OpeningState &) const = default;
};

// The opening state of `openingHours` (a business's opening_hours) at `now`, taken in local time.
// Today's entry is the value under today's day key ("mon" .. "sun"); it gives a range when it is an
// object whose "open" and "close" are both texts. Anything else there (null, no key, another
// client's number or text, a time that is not a text) is a day without a range. Open means
// open <= HH:MM of now < close, compared as texts, so hours past midnight are never open.
OpeningState openingStateAt(const backend::Json &openingHours, const QDateTime &now);

// One chip of the card: what it stands for ("type", "category", "opening"), its text and its tone
// ("accent", "muted", "open", "closed"; the view takes the colours from the theme).
struct ExtrasChip
{
    QString kind;
    QString text;
    QString tone;

    bool operator==(const ExtrasChip &) const = default;
};

// What the card shows of one businesses row (null when there is none).
struct ExtrasContent
{
    QList<ExtrasChip> chips;
    std::optional<QString> deliveryLine; // "🚚 Delivers to: " and the stored text, also an empty one

    bool shown() const { return !chips.isEmpty() || deliveryLine.has_value(); }
    bool operator==(const ExtrasContent &) const = default;

    static ExtrasContent of(const backend::Json &row, const QDateTime &now);
};

// Type, category, whether the business is open now, and where it delivers, read straight from its
// businesses row when the card is made and again on reload() (the business page calls it when the
// page loads again). The opening state is taken from the program's clock when an answer arrives and
// stays until the next one. Nothing shows while the first answer is on its way, without a row, when
// the row has none of the four values, or when the backend fails.
class BusinessExtrasCardState : public kavri::ui::ScreenState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString businessId READ businessId WRITE setBusinessId NOTIFY businessIdChanged REQUIRED)
    Q_PROPERTY(bool shown READ shown NOTIFY contentChanged)
    // {kind, text, tone} per chip, in the order shown.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY contentChanged)
    Q_PROPERTY(bool hasDelivery READ hasDelivery NOTIFY contentChanged)
    Q_PROPERTY(QString deliveryText READ deliveryText NOTIFY contentChanged)
public:
    explicit BusinessExtrasCardState(QObject *parent = nullptr);

    QString businessId() const { return m_businessId; }
    void setBusinessId(const QString &id);
    bool shown() const { return m_content.shown(); }
    QVariantList chips() const;
    bool hasDelivery() const { return m_content.deliveryLine.has_value(); }
    QString deliveryText() const { return m_content.deliveryLine.value_or(QString()); }
    const ExtrasContent &content() const { return m_content; }

    // Asks for the row again; what is shown stays until the answer arrives.
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void businessIdChanged();
    void contentChanged();

protected:
    void started() override;

private:
    QCoro::Task<void> load();
    void setContent(ExtrasContent content);

    QString m_businessId;
    ExtrasContent m_content;
    // Counts loads: only the answer of the latest one is shown.
    int m_turn = 0;
};

} // namespace kavri::businesses
