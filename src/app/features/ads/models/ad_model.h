#pragma once

#include "core/backend/json.h"
#include "data/models/record_support.h"
#include "data/models/row_reader.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace kavri::ads {

// Whole days from `now` until `end`: the time between them truncated toward zero, so 23 hours ahead
// is 0, 47 hours ahead 1 and 25 hours past -1.
qint64 wholeDaysUntil(const QDateTime &now, const QDateTime &end);

// A local date-time as the ads table takes it: "yyyy-MM-ddTHH:mm:ss.zzz", no zone designator.
QString localDateTimeText(const QDateTime &time);

// One ad campaign, a row of the table `ads`. Immutable. The flags and days are asked against a
// given moment, so every view of one list uses the same clock.
class AdModel
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QVariant imageUrl READ imageUrlValue CONSTANT)
    Q_PROPERTY(double budget READ budget CONSTANT)
    Q_PROPERTY(double dailyBudget READ dailyBudget CONSTANT)
    Q_PROPERTY(QDateTime startDate READ startDate CONSTANT)
    Q_PROPERTY(QDateTime endDate READ endDate CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(qint64 impressions READ impressions CONSTANT)
    Q_PROPERTY(qint64 clicks READ clicks CONSTANT)
    Q_PROPERTY(QVariant conversions READ conversionsValue CONSTANT)
    Q_PROPERTY(double spend READ spend CONSTANT)
    Q_PROPERTY(QVariant entityType READ entityTypeValue CONSTANT)
    Q_PROPERTY(QVariant entityId READ entityIdValue CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAt CONSTANT)
public:
    struct Fields
    {
        QString id;
        QString userId;
        QString title;
        std::optional<QString> description;
        std::optional<QString> imageUrl;
        double budget = 0;
        double dailyBudget = 0;
        QDateTime startDate;
        QDateTime endDate;
        QString status;
        qint64 impressions = 0;
        qint64 clicks = 0;
        std::optional<qint64> conversions;
        double spend = 0;
        std::optional<QString> entityType;
        std::optional<QString> entityId;
        QDateTime createdAt;
    };

    AdModel() = default;
    explicit AdModel(Fields fields) : m(std::move(fields)) {}

    // One ads row. Throws data::RecordFormatError for a value of the wrong kind, a missing required
    // value or a date text that does not parse.
    static AdModel fromJson(const backend::Json &row);
    static AdModel fromJson(data::SimdView row);

    const QString &id() const { return m.id; }
    const QString &userId() const { return m.userId; }
    const QString &title() const { return m.title; }
    const std::optional<QString> &description() const { return m.description; }
    const std::optional<QString> &imageUrl() const { return m.imageUrl; }
    double budget() const { return m.budget; }
    double dailyBudget() const { return m.dailyBudget; }
    const QDateTime &startDate() const { return m.startDate; }
    const QDateTime &endDate() const { return m.endDate; }
    // As stored; not checked against the three known values.
    const QString &status() const { return m.status; }
    qint64 impressions() const { return m.impressions; }
    qint64 clicks() const { return m.clicks; }
    const std::optional<qint64> &conversions() const { return m.conversions; }
    double spend() const { return m.spend; }
    const std::optional<QString> &entityType() const { return m.entityType; }
    const std::optional<QString> &entityId() const { return m.entityId; }
    const QDateTime &createdAt() const { return m.createdAt; }

    qint64 daysRemaining(const QDateTime &now) const { return wholeDaysUntil(now, m.endDate); }
    // The three overlap: an "active" campaign in its last day is completed and not active.
    bool isActive(const QDateTime &now) const;
    bool isPaused() const;
    bool isCompleted(const QDateTime &now) const;
    // Click-through rate in per cent; 0 without clicks, and 0 without impressions (no infinite rate).
    double clickRate() const;

private:
    template<typename View>
    static AdModel read(const data::RowReader<View> &row);

    QVariant descriptionValue() const { return data::optionalToVariant(m.description); }
    QVariant imageUrlValue() const { return data::optionalToVariant(m.imageUrl); }
    QVariant conversionsValue() const { return data::optionalToVariant(m.conversions); }
    QVariant entityTypeValue() const { return data::optionalToVariant(m.entityType); }
    QVariant entityIdValue() const { return data::optionalToVariant(m.entityId); }

    Fields m;
};

// The form of a new campaign. Immutable; CreateAdNotifier replaces it.
class CreateAdState
{
    Q_GADGET
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(double budget READ budget CONSTANT)
    Q_PROPERTY(double dailyBudget READ dailyBudget CONSTANT)
    Q_PROPERTY(QDateTime startDate READ startDate CONSTANT)
    Q_PROPERTY(QDateTime endDate READ endDate CONSTANT)
    Q_PROPERTY(bool isSubmitting READ isSubmitting CONSTANT)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)
public:
    static constexpr double kInitialBudget = 100.0;
    static constexpr double kInitialDailyBudget = 10.0;
    static constexpr qint64 kInitialRunSeconds = 30 * 86400;

    struct Changes
    {
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<double> budget;
        std::optional<double> dailyBudget;
        std::optional<QDateTime> startDate;
        std::optional<QDateTime> endDate;
        std::optional<bool> isSubmitting;
    };

    CreateAdState() = default;
    // The initial form made at `now` (local time): empty texts, 100 and 10, from now for 30 days.
    static CreateAdState initial(const QDateTime &now);

    const QString &title() const { return m_title; }
    const QString &description() const { return m_description; }
    double budget() const { return m_budget; }
    double dailyBudget() const { return m_dailyBudget; }
    const QDateTime &startDate() const { return m_startDate; }
    const QDateTime &endDate() const { return m_endDate; }
    // Nothing sets these three; they go out as nulls.
    const std::optional<QString> &imageUrl() const { return m_imageUrl; }
    const std::optional<QString> &entityType() const { return m_entityType; }
    const std::optional<QString> &entityId() const { return m_entityId; }
    bool isSubmitting() const { return m_isSubmitting; }

    // Texts are taken as typed (one blank counts); NaN fails every number test.
    bool isValid() const;
    qint64 daysRemaining(const QDateTime &now) const { return wholeDaysUntil(now, m_endDate); }

    CreateAdState copyWith(const Changes &changes) const;

    bool operator==(const CreateAdState &) const = default;

private:
    QString m_title;
    QString m_description;
    double m_budget = kInitialBudget;
    double m_dailyBudget = kInitialDailyBudget;
    QDateTime m_startDate;
    QDateTime m_endDate;
    std::optional<QString> m_imageUrl;
    std::optional<QString> m_entityType;
    std::optional<QString> m_entityId;
    bool m_isSubmitting = false;
};

} // namespace kavri::ads

Q_DECLARE_METATYPE(kavri::ads::AdModel)
Q_DECLARE_METATYPE(kavri::ads::CreateAdState)
