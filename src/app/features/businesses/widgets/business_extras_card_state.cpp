/*
 * Reads the type, category, opening hours and delivery areas of one business and turns them into
 * chips and a delivery line. Both the start of the card and a change of id go through reload() to
 * load(), which fetches the row, builds the content against the current clock and publishes it
 * with setContent(). A turn counter shared by the loads lets only the latest one publish. A
 * missing row or a failed read gives empty content.
 */
#include "features/businesses/widgets/business_extras_card_state.h"

#include "core/backend/backend_client.h"
#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/ui/clock.h"
#include "features/businesses/models/business_extras.h"

#include <QVariantMap>

namespace kavri::businesses {

using backend::Json;

namespace {

// The row, null when there is none or when the backend fails (the card then stays away, silently).
// Kept apart from the State: a guarded await must not sit inside a catch-all.
QCoro::Task<Json> fetchExtras(backend::BackendClient *client, QString businessId)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("businesses"));
        query.select(QStringLiteral("business_type, category, opening_hours, delivery_areas"))
            .eq(QStringLiteral("id"), Json(businessId));
        co_return co_await query.maybeSingle();
    } catch (...) {
        qCInfo(lcFeatures) << "business extras not read:" << currentFailureText();
    }
    co_return Json();
}

// A column's value as text; none when null or missing.
std::optional<QString> textOf(const Json &row, const char *key)
{
    const auto it = row.find(key);
    // Unlike a test for strings, this lets a value of another kind through, and jsonText turns it
    // into text.
    if (it == row.end() || it->is_null())
        return std::nullopt;
    return backend::jsonText(*it);
}

} // namespace

QString OpeningState::chipText() const
{
    switch (kind) {
    case Kind::NoHours:
        return {};
    case Kind::Open:
        return QStringLiteral("● Open now · ") + range;
    case Kind::ClosedWithRange:
        return QStringLiteral("● Closed · today ") + range;
    case Kind::Closed:
        return QStringLiteral("● Closed");
    }
    return {};
}

OpeningState openingStateAt(const Json &openingHours, const QDateTime &now)
{
    // Hours that are null or not an object mean none are known, which yields no chip; an object
    // without a usable entry for today means closed.
    if (!openingHours.is_object())
        return {};
    const QDateTime local = now.toLocalTime();
    // Qt numbers the days from 1 for Monday to 7 for Sunday, so Wednesday (3) reads index 2; the
    // key list has to start with Monday.
    const std::string day = weekDayKeys().at(local.date().dayOfWeek() - 1).toStdString();
    const auto entry = openingHours.find(day);
    if (entry == openingHours.end() || !entry->is_object())
        return {OpeningState::Kind::Closed, {}};
    const auto open = entry->find("open");
    const auto close = entry->find("close");
    if (open == entry->end() || close == entry->end() || !open->is_string() || !close->is_string())
        return {OpeningState::Kind::Closed, {}};

    const QString opens = open->get<QString>();
    const QString closes = close->get<QString>();
    const QString range = opens + QStringLiteral(" – ") + closes;
    const QChar zero(u'0');
    // Padded to two digits because the times are compared as text: five past nine must be "09:05",
    // as "9:05" would sort after "18:00". The stored times need the same form.
    const QString time = QStringLiteral("%1:%2").arg(local.time().hour(), 2, 10, zero).arg(local.time().minute(), 2, 10, zero);
    // The opening minute counts as open and the closing minute does not: with 09:00 to 18:00,
    // "09:00" and "17:59" are open, "18:00" is closed.
    const bool isOpen = opens <= time && time < closes;
    return {isOpen ? OpeningState::Kind::Open : OpeningState::Kind::ClosedWithRange, range};
}

ExtrasContent ExtrasContent::of(const Json &row, const QDateTime &now)
{
    ExtrasContent content;
    if (!row.is_object())
        return content;
    // The order of these steps is the order of the chips: type, category, opening.
    if (const auto type = textOf(row, "business_type"))
        content.chips.append({QStringLiteral("type"), *type, QStringLiteral("accent")});
    if (const auto category = textOf(row, "category"))
        content.chips.append({QStringLiteral("category"), *category, QStringLiteral("muted")});
    const auto hours = row.find("opening_hours");
    if (hours != row.end()) {
        const OpeningState opening = openingStateAt(*hours, now);
        if (opening.kind != OpeningState::Kind::NoHours)
            content.chips.append({QStringLiteral("opening"), opening.chipText(),
                                  opening.kind == OpeningState::Kind::Open ? QStringLiteral("open")
                                                                           : QStringLiteral("closed")});
    }
    if (const auto areas = textOf(row, "delivery_areas"))
        content.deliveryLine = QStringLiteral("🚚 Delivers to: ") + *areas;
    return content;
}

BusinessExtrasCardState::BusinessExtrasCardState(QObject *parent) : ScreenState(parent) {}

void BusinessExtrasCardState::setBusinessId(const QString &id)
{
    if (m_businessId == id)
        return;
    // Before the card is attached the id is only stored, and started() loads it later.
    m_businessId = id;
    emit businessIdChanged();
    // Another business's extras are not this one's: they go at once.
    if (isAttached()) {
        setContent({});
        reload();
    }
}

QVariantList BusinessExtrasCardState::chips() const
{
    QVariantList out;
    out.reserve(m_content.chips.size());
    for (const ExtrasChip &chip : m_content.chips)
        out.append(QVariantMap{{QStringLiteral("kind"), chip.kind},
                               {QStringLiteral("text"), chip.text},
                               {QStringLiteral("tone"), chip.tone}});
    return out;
}

void BusinessExtrasCardState::started()
{
    reload();
}

void BusinessExtrasCardState::reload()
{
    if (!isAttached())
        return;
    launch(load());
}

QCoro::Task<void> BusinessExtrasCardState::load()
{
    // Setting id A and then B gives turns 1 and 2; if the answer for A comes last, it finds 1
    // against 2 and is dropped instead of covering B.
    const int turn = ++m_turn;
    const Json row = co_await guard(fetchExtras(container().read(backendClientProvider), m_businessId));
    if (turn != m_turn)
        co_return; // a later load is on its way
    // The clock is read after the wait, so the opening chip reflects the moment the answer
    // arrived, not the moment it was asked for.
    setContent(ExtrasContent::of(row, container().read(ui::clockProvider).now()));
}

void BusinessExtrasCardState::setContent(ExtrasContent content)
{
    // Equal content sends no signal, so a reload that finds nothing new leaves the view
    // undisturbed.
    if (m_content == content)
        return;
    m_content = std::move(content);
    emit contentChanged();
}

} // namespace kavri::businesses
