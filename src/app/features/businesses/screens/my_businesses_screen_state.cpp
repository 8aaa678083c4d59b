/*
 * Reads the businesses owned by the signed-in user, turns each stored row into a display entry and
 * hands the entries to a list model keyed by business id. Loading starts when the screen starts
 * and runs again after the edit sheet reports a save, always through load(). A failed read is kept
 * distinct from an empty answer, so that only an answer replaces the rows on show. Opening and
 * creating a business just push a route.
 */
#include "features/businesses/screens/my_businesses_screen_state.h"

#include "core/backend/backend_client.h"
#include "core/logging.h"
#include "core/providers/backend_client_provider.h"
#include "core/router/app_router.h"
#include "core/ui/app_context.h"
#include "features/businesses/widgets/business_edit_sheet.h"

#include <QUrl>

namespace kavri::businesses {

using backend::Json;

namespace {
QString encodedSegment(const QString &id)
{
    // Encodes "/" as well, so an id such as "a/b" becomes "a%2Fb" and stays one segment of the
    // route.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The text of a string value; none for null, a missing key or another kind.
std::optional<QString> textOf(const Json &row, const char *key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return it->get<QString>();
}

// The rows, or none when the read failed (the list then stays as it is).
QCoro::Task<std::optional<QList<MyBusinessRow>>> readRows(backend::BackendClient *client, QString ownerId)
{
    try {
        backend::QueryBuilder query = client->from(QStringLiteral("businesses"));
        query.select(MyBusinessesScreenState::selectColumns())
            .eq(QStringLiteral("owner_id"), Json(ownerId))
            .order(QStringLiteral("created_at"));
        const Json answer = co_await query.execute();
        QList<MyBusinessRow> rows;
        // An answer that is not an array counts as an empty list, which clears the rows on show,
        // unlike the empty optional of a failed read.
        if (answer.is_array())
            for (const Json &row : answer)
                rows.append(MyBusinessRow::fromJson(row));
        co_return rows;
    } catch (...) {
        qCInfo(lcFeatures) << "the user's businesses were not read:" << currentFailureText();
    }
    co_return std::nullopt;
}

QCoro::Task<bool> editInSheet(QQuickItem *page, QString id)
{
    try {
        // A sheet that throws ends as false, the same as one closed without saving, so the caller
        // does not reload.
        co_return co_await shared::showBusinessEditSheet(page, id);
    } catch (...) {
        qCWarning(lcFeatures) << "the business edit sheet failed:" << currentFailureText();
    }
    co_return false;
}
} // namespace

MyBusinessRow MyBusinessRow::fromJson(const Json &row)
{
    MyBusinessRow out;
    if (!row.is_object())
        return out;
    out.m_id = textOf(row, "id").value_or(QString());
    out.m_name = textOf(row, "business_name").value_or(QString());
    // Joining only the parts found avoids a stray separator: "Bakery" and "Lyon" give "Bakery ·
    // Lyon", a city alone gives "Lyon".
    QStringList parts;
    for (const char *key : {"business_type", "city"})
        if (const auto part = textOf(row, key))
            parts.append(*part);
    out.m_subtitle = parts.join(QStringLiteral(" · "));
    out.m_logoUrl = textOf(row, "logo_url").value_or(QString());
    return out;
}

MyBusinessesListModel::MyBusinessesListModel(QObject *parent) : KeyedListModel(MyBusinessRow::staticMetaObject, parent)
{
}

void MyBusinessesListModel::setRows(const QList<MyBusinessRow> &rows)
{
    QList<Row> next;
    next.reserve(rows.size());
    for (const MyBusinessRow &row : rows)
        next.append(Row{row.id(), QVariant::fromValue(row)});
    applyRows(std::move(next));
}

MyBusinessesScreenState::MyBusinessesScreenState(QObject *parent)
    : ScreenState(parent), m_rows(new MyBusinessesListModel(this))
{
}

MyBusinessesScreenState::~MyBusinessesScreenState() = default;

QString MyBusinessesScreenState::selectColumns()
{
    return QStringLiteral("id, business_name, description, phone, city, country, logo_url, delivery_areas, business_type");
}

void MyBusinessesScreenState::started()
{
    launch(load());
}

QCoro::Task<void> MyBusinessesScreenState::load()
{
    backend::BackendClient *client = container().read(backendClientProvider);
    const auto user = client->currentUser();
    std::optional<QList<MyBusinessRow>> rows;
    // Signed out, the optional stays empty and the model is left alone, but loading still ends
    // below.
    if (user)
        rows = co_await guard(readRows(client, user->id()));
    if (rows)
        m_rows->setRows(*rows);
    // Cleared on every outcome and after the rows are set, because emptyShown reads both and the
    // signal makes the view read them again. Nothing sets it back to true, so a reload after a
    // save does not show the loading view.
    m_loading = false;
    emit changed();
}

void MyBusinessesScreenState::openBusiness(const QString &id)
{
    if (isAttached())
        router().push(QStringLiteral("/business/") + encodedSegment(id));
}

void MyBusinessesScreenState::createBusiness()
{
    if (isAttached())
        router().push(QStringLiteral("/create/business"));
}

void MyBusinessesScreenState::edit(QQuickItem *page, const QString &id)
{
    if (isAttached())
        launch(runEdit(page, id));
}

// The id is taken by value since the coroutine is still running after edit() has returned and its
// reference may be gone.
QCoro::Task<void> MyBusinessesScreenState::runEdit(QQuickItem *page, QString id)
{
    const bool saved = co_await guard(editInSheet(page, id));
    if (saved)
        co_await load();
}

} // namespace kavri::businesses
