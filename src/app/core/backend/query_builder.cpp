/*
 * Collects the parts of one REST request and sends it when a terminal operation is called. The
 * steps only edit the method, parameters, preferences and body; buildRequest() turns them into a
 * URL, headers and bytes. The terminal operations pass that finished request to the coroutines
 * below, which send it through the shared context and read the answer as rows, raw bytes, a single
 * object or a count. The context is held by pointer and must live until the task is done.
 */
#include "core/backend/query_builder.h"

#include "core/backend/backend_error.h"

namespace kavri::backend {

namespace {
const QByteArray kSchema = "public";
const QByteArray kObjectType = "application/vnd.pgrst.object+json";

// Shared by every terminal operation, so that a REST failure is turned into a BackendError in the
// same way for each.
QCoro::Task<HttpResponse> sendChecked(RequestContext *context, HttpRequest request)
{
    return sendAuthorized(*context, std::move(request), &BackendError::fromRestResponse);
}

// The request is taken by value, here and in the coroutines below, so a running task does not
// depend on the builder that made it.
QCoro::Task<Json> runRows(RequestContext *context, HttpRequest request)
{
    const HttpResponse response = co_await sendChecked(context, std::move(request));
    co_return co_await decodeJson(response.body);
}

QCoro::Task<QByteArray> runBody(RequestContext *context, HttpRequest request)
{
    const HttpResponse response = co_await sendChecked(context, std::move(request));
    co_return response.body;
}

QCoro::Task<Json> runSingle(RequestContext *context, HttpRequest request)
{
    const HttpResponse response = co_await sendChecked(context, std::move(request));
    Json value = co_await decodeJson(response.body);
    // A server that ignores the object media type still answers with an array.
    if (value.is_array()) {
        if (value.size() != 1)
            throw BackendError::notSingleRow(qsizetype(value.size()));
        co_return std::move(value.front());
    }
    // Anything else, JSON null included, is treated as zero rows.
    if (!value.is_object())
        throw BackendError::notSingleRow(0);
    co_return value;
}

// Reads ask for a plain array, so the number of rows is judged here. Other methods ask for one
// object, so the server judges it and may refuse.
QCoro::Task<Json> runMaybeSingle(RequestContext *context, HttpRequest request, bool isRead)
{
    HttpResponse response;
    try {
        response = co_await sendChecked(context, std::move(request));
    } catch (const BackendError &error) {
        // Writes ask the server for one object; its "0 rows" refusal means "none".
        if (!isRead && error.details().contains(QLatin1String("0 rows")))
            co_return Json();
        // Every other error goes on to the caller, including the refusal of several rows.
        throw;
    }
    Json value = co_await decodeJson(response.body);
    if (value.is_array()) {
        if (value.empty())
            co_return Json();
        if (value.size() > 1)
            throw BackendError::notSingleRow(qsizetype(value.size()));
        // An array with one row is unwrapped, so callers get an object whichever form the server
        // chose.
        co_return std::move(value.front());
    }
    co_return value;
}

QCoro::Task<qint64> runCount(RequestContext *context, HttpRequest request)
{
    const HttpResponse response = co_await sendChecked(context, std::move(request));
    // Content-Range: 0-24/25, */0 (empty), */* (not counted)
    const QByteArray range = response.header("Content-Range");
    const qsizetype slash = range.lastIndexOf('/');
    bool ok = false;
    const qint64 total = slash >= 0 ? range.mid(slash + 1).trimmed().toLongLong(&ok) : 0;
    if (!ok) {
        BackendError::Parts parts;
        parts.status = response.status;
        parts.message = QString::fromLatin1("The answer carries no row count (Content-Range: %1)")
                            .arg(QString::fromLatin1(range));
        throw BackendError(BackendError::Service::Rest, std::move(parts));
    }
    co_return total;
}
} // namespace

QueryBuilder::QueryBuilder(RequestContext &context, const QString &table)
    : m_context(&context)
    , m_path(QUrl::toPercentEncoding(table))
{
}

QueryBuilder::QueryBuilder(RequestContext &context, const QString &function, Json params, RpcTag)
    : m_context(&context)
    , m_path("rpc/" + QUrl::toPercentEncoding(function))
    , m_method("POST")
    , m_body(std::move(params))
    , m_hasBody(true)
{
}

bool QueryBuilder::hasParam(const QString &key) const
{
    return std::any_of(m_params.begin(), m_params.end(),
                       [&](const auto &item) { return item.first == key; });
}

// For parameters that may occur once, such as select and limit: a later call replaces the earlier
// value in its old position.
void QueryBuilder::setParam(const QString &key, const QString &value)
{
    for (auto &item : m_params) {
        if (item.first == key) {
            item.second = value;
            return;
        }
    }
    m_params.append({key, value});
}

// For filters, which may repeat: neq("id", 1) and neq("id", 2) must both reach the server as
// id=neq.1&id=neq.2.
void QueryBuilder::appendParam(const QString &key, const QString &value)
{
    m_params.append({key, value});
}

QueryBuilder &QueryBuilder::select(const QString &columns)
{
    setParam(QStringLiteral("select"), postgrest::cleanSelect(columns));
    return *this;
}

QueryBuilder &QueryBuilder::select()
{
    return select(QString::fromLatin1("*"));
}

QueryBuilder &QueryBuilder::insert(Json values)
{
    m_method = "POST";
    if (values.is_array()) {
        // The clients name the union of all rows' keys, so missing keys become null, not defaults.
        QStringList columns;
        // Rows {"a":1} and {"b":2} give columns="a","b". Each name is listed once, and elements
        // that are not objects add none.
        for (const Json &row : values) {
            if (!row.is_object())
                continue;
            for (auto it = row.begin(); it != row.end(); ++it) {
                const QString quoted = QLatin1Char('"') + QString::fromStdString(it.key()) + QLatin1Char('"');
                if (!columns.contains(quoted))
                    columns.append(quoted);
            }
        }
        // Rows without any keys leave the parameter out altogether.
        if (!columns.isEmpty())
            setParam(QStringLiteral("columns"), columns.join(QLatin1Char(',')));
    }
    // Moved only now, because the loop above still reads the rows.
    m_body = std::move(values);
    m_hasBody = true;
    return *this;
}

QueryBuilder &QueryBuilder::upsert(Json values, const QString &onConflict)
{
    // insert() sets the method, body and columns; only the conflict handling is added here.
    insert(std::move(values));
    m_prefer.append(QStringLiteral("resolution=merge-duplicates"));
    if (!onConflict.isEmpty())
        setParam(QStringLiteral("on_conflict"), onConflict);
    return *this;
}

QueryBuilder &QueryBuilder::update(Json values)
{
    // Filters are not required here: without one, the request names no rows in particular.
    m_method = "PATCH";
    m_body = std::move(values);
    m_hasBody = true;
    return *this;
}

QueryBuilder &QueryBuilder::deleteRows()
{
    // A body left by an earlier insert() or update() on this builder is dropped as well.
    m_method = "DELETE";
    m_body = Json();
    m_hasBody = false;
    return *this;
}

QueryBuilder &QueryBuilder::eq(const QString &column, const Json &value)
{
    appendParam(column, QLatin1String("eq.") + postgrest::scalarText(value));
    return *this;
}

QueryBuilder &QueryBuilder::neq(const QString &column, const Json &value)
{
    appendParam(column, QLatin1String("neq.") + postgrest::scalarText(value));
    return *this;
}

QueryBuilder &QueryBuilder::ilike(const QString &column, const QString &pattern)
{
    appendParam(column, QLatin1String("ilike.") + pattern);
    return *this;
}

QueryBuilder &QueryBuilder::in(const QString &column, const Json &values)
{
    appendParam(column, QLatin1String("in.(") + postgrest::inList(values) + QLatin1Char(')'));
    return *this;
}

QueryBuilder &QueryBuilder::is(const QString &column, const Json &value)
{
    appendParam(column, QLatin1String("is.") + postgrest::scalarText(value));
    return *this;
}

QueryBuilder &QueryBuilder::order(const QString &column, bool ascending, bool nullsFirst)
{
    const QString clause = column + (ascending ? QLatin1String(".asc") : QLatin1String(".desc"))
                           + (nullsFirst ? QLatin1String(".nullsfirst") : QLatin1String(".nullslast"));
    // There is one order parameter, so later clauses join it in call order: order("a").order("b",
    // true) gives "a.desc.nullslast,b.asc.nullslast".
    for (auto &item : m_params) {
        if (item.first == QLatin1String("order")) {
            item.second += QLatin1Char(',') + clause;
            return *this;
        }
    }
    m_params.append({QStringLiteral("order"), clause});
    return *this;
}

QueryBuilder &QueryBuilder::limit(int count)
{
    setParam(QStringLiteral("limit"), QString::number(count));
    return *this;
}

QueryBuilder &QueryBuilder::range(int from, int to)
{
    // range(20, 29) gives offset=20 and limit=10. It shares the limit parameter with limit(), so
    // the later of the two calls wins.
    setParam(QStringLiteral("offset"), QString::number(from));
    setParam(QStringLiteral("limit"), QString::number(to - from + 1));
    return *this;
}

HttpRequest QueryBuilder::buildRequest(const QByteArray &accept) const
{
    HttpRequest request;
    request.method = m_method;
    // Base, path and query are all encoded by now, so the URL is parsed from its encoded form and
    // not encoded a second time.
    QByteArray url = encodedBase(m_context->restUrl()) + '/' + m_path;
    const QByteArray query = postgrest::encodeQuery(m_params);
    if (!query.isEmpty())
        url += '?' + query;
    request.url = QUrl::fromEncoded(url, QUrl::StrictMode);

    // PostgREST takes the schema from Accept-Profile for reads and from Content-Profile for
    // requests that carry data.
    const bool read = m_method == "GET" || m_method == "HEAD";
    request.setHeader(read ? "Accept-Profile" : "Content-Profile", kSchema);
    if (!read)
        request.setHeader("Content-Type", "application/json");
    if (!accept.isEmpty())
        request.setHeader("Accept", accept);

    QStringList prefer = m_prefer;
    // A table name cannot be mistaken for a procedure: its slash is encoded, so table "rpc/x" has
    // the path "rpc%2Fx".
    const bool isRpc = m_path.startsWith("rpc/");
    // Whether written rows come back is decided here and not in select(), so select() may come
    // before or after insert().
    if (!read && !isRpc)
        prefer.append(hasParam(QStringLiteral("select")) ? QStringLiteral("return=representation")
                                                         : QStringLiteral("return=minimal"));
    if (m_method == "HEAD")
        prefer.append(QStringLiteral("count=exact"));
    if (!prefer.isEmpty())
        request.setHeader("Prefer", prefer.join(QLatin1Char(',')).toUtf8());

    // The flag, not the value, decides: a body of JSON null is still sent as "null".
    if (m_hasBody)
        request.body = dumpJson(m_body);
    return request;
}

HttpRequest QueryBuilder::request() const
{
    return buildRequest(QByteArray());
}

QCoro::Task<Json> QueryBuilder::execute() const
{
    return runRows(m_context, buildRequest(QByteArray()));
}

QCoro::Task<QByteArray> QueryBuilder::executeBody() const
{
    return runBody(m_context, buildRequest(QByteArray()));
}

QCoro::Task<Json> QueryBuilder::single() const
{
    return runSingle(m_context, buildRequest(kObjectType));
}

QCoro::Task<Json> QueryBuilder::maybeSingle() const
{
    // A procedure call is a POST and so takes the same path as a write here.
    const bool isRead = m_method == "GET";
    return runMaybeSingle(m_context, buildRequest(isRead ? QByteArray("application/json") : kObjectType),
                          isRead);
}

QCoro::Task<qint64> QueryBuilder::count() const
{
    // The change to HEAD is made on a copy, so this builder can still fetch the rows it has just
    // counted.
    QueryBuilder head = *this;
    head.m_method = "HEAD";
    head.m_hasBody = false;
    // Filters are kept, and a select given earlier stays in force.
    if (!head.hasParam(QStringLiteral("select")))
        head.select();
    return runCount(m_context, head.buildRequest(QByteArray()));
}

} // namespace kavri::backend
