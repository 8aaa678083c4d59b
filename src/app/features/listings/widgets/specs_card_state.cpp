#include "features/listings/widgets/specs_card_state.h"

#include "core/backend/backend_client.h"
#include "core/logging.h"
#include "core/providers/backend_client_provider.h"

#include <QVariantMap>

namespace kavri::listings {

using backend::Json;

namespace {

// The lines of one product, or none when the backend fails (the card then stays away, silently).
// Kept apart from the State: a guarded await must not sit inside a catch-all.
QCoro::Task<QList<SpecLine>> fetchSpecs(backend::BackendClient *client, QString productId)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("product_specs"));
        query.select(QStringLiteral("name, value"))
            .eq(QStringLiteral("product_id"), Json(productId))
            .order(QStringLiteral("sort_order")); // highest first, rows without an order last
        co_return SpecsCardState::linesOf(co_await query.execute());
    } catch (...) {
        qCInfo(lcFeatures) << "specifications not read:" << currentFailureText();
    }
    co_return {};
}

QString textForm(const Json &row, const char *key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return {};
    return backend::jsonText(*it);
}

} // namespace

SpecsCardState::SpecsCardState(QObject *parent) : ScreenState(parent) {}

void SpecsCardState::setProductId(const QString &id)
{
    if (m_productId == id)
        return;
    m_productId = id;
    emit productIdChanged();
    // Another product's lines are not this one's: they go at once.
    if (isAttached()) {
        setLines({});
        reload();
    }
}

QVariantList SpecsCardState::lines() const
{
    QVariantList out;
    out.reserve(m_lines.size());
    for (const SpecLine &line : m_lines)
        out.append(QVariantMap{{QStringLiteral("name"), line.name}, {QStringLiteral("value"), line.value}});
    return out;
}

void SpecsCardState::started()
{
    reload();
}

void SpecsCardState::reload()
{
    if (!isAttached())
        return;
    launch(load());
}

QCoro::Task<void> SpecsCardState::load()
{
    const int turn = ++m_turn;
    QList<SpecLine> lines = co_await guard(fetchSpecs(container().read(backendClientProvider), m_productId));
    if (turn != m_turn)
        co_return; // a later load is on its way
    setLines(std::move(lines));
}

void SpecsCardState::setLines(QList<SpecLine> lines)
{
    if (m_lines == lines)
        return;
    m_lines = std::move(lines);
    emit linesChanged();
}

QList<SpecLine> SpecsCardState::linesOf(const Json &answer)
{
    QList<SpecLine> lines;
    if (!answer.is_array())
        return lines;
    for (const Json &row : answer) {
        if (row.is_object())
            lines.append(SpecLine{textForm(row, "name"), textForm(row, "value")});
    }
    return lines;
}

} // namespace kavri::listings
