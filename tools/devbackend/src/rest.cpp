/*
 * Answers REST requests on tables by turning them into SQL that lets PostgreSQL build the JSON
 * itself. A request gets its own service object with a snapshot of the shared schema. The select
 * parameter becomes a tree of tables, the other parameters hang filters, order and limits on it,
 * and the tree is then rendered to SQL with filter values bound as parameters. The tree must be
 * complete before parameters are applied, and condition text belongs to the parameter list it was
 * built with. Request errors are thrown as ready replies and caught at the request's entry point.
 */
#include "rest.h"

#include "http_util.h"
#include "rest_internal.h"
#include "rest_query.h"
#include "rest_schema.h"
#include "rpc.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>

#include <limits>
#include <memory>
#include <vector>

namespace kavri::devbackend {

namespace rest {

// The callers compare whole tokens with their case, so count=exact has to arrive in just this
// form. Repeated headers and comma lists end in the same set: two Prefer headers with one token
// each equal one header with both.
QSet<QString> preferTokens(const HttpRequest &request)
{
    QSet<QString> out;
    for (const auto &value : request.headerValues("prefer")) {
        for (const auto &token : value.split(',')) {
            const auto t = QString::fromUtf8(token).trimmed();
            if (!t.isEmpty())
                out.insert(t);
        }
    }
    return out;
}

// A substring test, because the media type may carry a +json suffix or parameters, or stand in a
// list with others.
bool wantsSingular(const HttpRequest &request)
{
    return request.header("accept").contains("application/vnd.pgrst.object");
}

// For a client that asked for one object when the number of rows is not 1, be it 0 or several.
HttpReply singularError(qint64 rows)
{
    return restError(406, QStringLiteral("PGRST116"), QStringLiteral("Cannot coerce the result to a single JSON object"),
                     QStringLiteral("The result contains %1 rows").arg(rows));
}

} // namespace rest

using rest::Failure;
using rest::Params;

namespace {

// Does not return, so a function with a result can end in this call. The Failure is caught in
// RestService::handle, so the call must happen beneath that function's try block.
[[noreturn]] void fail(int status, const QString &code, const QString &message, const QString &details = {},
                       const QString &hint = {})
{
    throw Failure{restError(status, code, message, details, hint)};
}

// A table in the select tree: the request's table at the root, embeds below it.
struct Node {
    const TableInfo *table = nullptr;
    QString alias;     // SQL alias, _k0, _k1, …
    QString outName;   // JSON key in the parent
    struct Entry {
        SelectItem item;
        // An index and not a pointer: children grows while the entries are filled, and growing may
        // move the nodes.
        int child = -1;  // index into children for embeds
    };
    QList<Entry> entries;
    std::vector<Node> children;

    // How this node joins its parent.
    ForeignKey fk;
    bool toOne = false;
    // Decides in joinCondition which side of the key belongs to which alias.
    bool childHoldsKey = false;  // the FK columns are on this node's table
    bool inner = false;

    QList<Condition> filters;
    QList<OrderTerm> order;
    // -1 means no limit; 0 is a real limit that gives no rows.
    qint64 limit = -1;
    qint64 offset = 0;

    // True once whereSql holds finished text. Its placeholders belong to one parameter list, so
    // the flag has to be cleared before the node is rendered with another list.
    bool whereBuilt = false;
    QString whereSql;  // memoised so that its placeholders are bound once
};

// The rows of subquery _s0 as a compact JSON array, their number, and the first row alone.
const QString kAggregateRows = QStringLiteral(
    "'[' || coalesce(string_agg(to_json(_s0)::text, ','), '') || ']', count(*), (array_agg(to_json(_s0)::text))[1]");

// A type name cannot be bound as a parameter and is written into the SQL as text, so only the
// names on this list may get there.
const QStringList &allowedCasts()
{
    static const QStringList casts = {
        QStringLiteral("text"),    QStringLiteral("varchar"), QStringLiteral("integer"), QStringLiteral("int"),
        QStringLiteral("int2"),    QStringLiteral("int4"),    QStringLiteral("int8"),    QStringLiteral("bigint"),
        QStringLiteral("smallint"), QStringLiteral("numeric"), QStringLiteral("real"),   QStringLiteral("float4"),
        QStringLiteral("float8"),  QStringLiteral("boolean"), QStringLiteral("bool"),    QStringLiteral("json"),
        QStringLiteral("jsonb"),   QStringLiteral("date"),    QStringLiteral("timestamp"),
        QStringLiteral("timestamptz"), QStringLiteral("uuid")};
    return casts;
}

// The schema as last read, shared by the requests running at the same time. A reload swaps in a
// new cache; requests keep the one they started with, so their table pointers stay valid.
class SchemaStore
{
public:
    // Pointer and time are read under one lock, so a replace on another thread cannot mix the
    // pointer of one load with the time of another. The pointer is null until a first load has
    // succeeded.
    std::shared_ptr<const SchemaCache> current(qint64 *loadedAt) const
    {
        QMutexLocker lock(&m_mutex);
        *loadedAt = m_loadedAt;
        return m_cache;
    }
    // A null cache marks a failed load. The old schema then stays in use, but the time still moves
    // on, so requests that have a schema do not try again at once.
    void replace(std::shared_ptr<const SchemaCache> cache, qint64 at)
    {
        QMutexLocker lock(&m_mutex);
        if (cache)
            m_cache = std::move(cache);
        m_loadedAt = at;
    }

private:
    mutable QMutex m_mutex;
    std::shared_ptr<const SchemaCache> m_cache;
    qint64 m_loadedAt = 0;
};

// One per request: requests run on several threads at once.
class RestService
{
public:
    // Takes the shared snapshot without touching the database. If none has been loaded yet,
    // schema() loads one on first use.
    RestService(ServerContext &context, SchemaStore &store) : m_context(context), m_store(store)
    {
        m_schemaPtr = m_store.current(&m_lastReload);
    }

    HttpReply handle(const HttpRequest &request);

private:
    const TableInfo *findTable(const QString &name);
    void reloadSchema();

    void buildNode(Node &node, const QList<SelectItem> &items, int &aliasCounter);
    void resolveEmbed(const Node &parent, Node &child, const SelectItem &item);
    const ColumnInfo &checkColumn(const TableInfo &table, const QString &column) const;
    void applyQuery(Node &root, const HttpRequest &request);
    // Fills `root` with the request's select list on `table` (embeds included) and its filters.
    void buildQueryTree(Node &root, const TableInfo &table, const HttpRequest &request);
    Node *findEmbed(Node &root, const QStringList &path) const;

    QString conditionSql(const Node &node, const Condition &c, Params &params) const;
    QString whereSql(Node &node, Params &params);
    QString orderSql(const Node &node) const;
    QString selectListSql(Node &node, Params &params);
    QString embedSql(const Node &parent, Node &child, Params &params);
    QString joinCondition(const Node &parent, const Node &child) const;

    HttpReply read(const HttpRequest &request, const CallerCheck &caller, const TableInfo &table);
    HttpReply write(const HttpRequest &request, const CallerCheck &caller, const TableInfo &table);

    // Without a snapshot and with an unreadable database, reloadSchema throws, so the pointer is
    // not null when it is dereferenced.
    const SchemaCache &schema()
    {
        if (!m_schemaPtr)
            reloadSchema();
        return *m_schemaPtr;
    }

    ServerContext &m_context;
    SchemaStore &m_store;
    std::shared_ptr<const SchemaCache> m_schemaPtr;
    qint64 m_lastReload = 0;
};

// Loads into a new object, so that other requests can go on reading theirs. On success this
// request's own snapshot is replaced too, and the old one may be freed: a TableInfo pointer taken
// before the call must not be used after it.
void RestService::reloadSchema()
{
    DbError error;
    auto fresh = std::make_shared<SchemaCache>();
    const bool ok = fresh->load(*m_context.db, &error);
    m_lastReload = QDateTime::currentMSecsSinceEpoch();
    m_store.replace(ok ? fresh : nullptr, m_lastReload);
    if (!ok) {
        logLine(QStringLiteral("rest: cannot read the schema: %1").arg(error.message));
        fail(503, QStringLiteral("PGRST002"), QStringLiteral("Could not query the database for the schema cache. Retrying."));
    }
    m_schemaPtr = fresh;
}

// A miss in the snapshot is checked against the database, so a table created in the meantime is
// found without a restart. The 1000 ms wait limits what repeated requests for an unknown name
// cost. Null means that the table is unknown after the reload, or that the snapshot is too fresh
// to look again.
const TableInfo *RestService::findTable(const QString &name)
{
    if (auto *t = schema().table(name))
        return t;
    // The schema may have changed since the cache was read: look once more, not too often.
    if (QDateTime::currentMSecsSinceEpoch() - m_lastReload > 1000) {
        reloadSchema();
        return m_schemaPtr->table(name);
    }
    return nullptr;
}

// Returns only for a column that exists and ends the request with a 400 otherwise. The reference
// points into the schema snapshot.
const ColumnInfo &RestService::checkColumn(const TableInfo &table, const QString &column) const
{
    if (auto *c = table.column(column))
        return *c;
    fail(400, QStringLiteral("42703"), QStringLiteral("column %1.%2 does not exist").arg(table.name, column));
}

// Finds the foreign key that links the parent's table to the embedded one. Keys in both directions
// are collected, the hints narrow them down, and exactly one must remain: none is a 400, several
// are a 300 that lists the choices.
void RestService::resolveEmbed(const Node &parent, Node &child, const SelectItem &item)
{
    const auto &p = parent.table->name;
    const auto &n = item.name;
    // Throws through fail, so after the checks below target is not null and candidates is not
    // empty.
    auto notFound = [&] {
        fail(400, QStringLiteral("PGRST200"),
             QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache").arg(p, n),
             QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the schema 'public', "
                            "but no matches were found.")
                 .arg(p, n));
    };
    const TableInfo *target = schema().table(n);
    if (!target)
        notFound();
    struct Candidate {
        ForeignKey fk;
        bool childHoldsKey;
    };
    QList<Candidate> candidates;
    // Say orders.customer_id refers to customers. Embedding customers in orders finds the key on
    // the parent, which is many-to-one; embedding orders in customers finds it on the child, which
    // is one-to-many.
    for (const auto &fk : schema().foreignKeys()) {
        if (fk.table == p && fk.refTable == n)
            candidates << Candidate{fk, false};
        // When a table refers to itself, one key passes both tests. Comparing names with the
        // candidate just added keeps that key from being counted twice, which would make the embed
        // ambiguous.
        if (fk.table == n && fk.refTable == p && !(p == n && candidates.size() && candidates.last().fk.name == fk.name))
            candidates << Candidate{fk, true};
    }
    // The hints apply one after the other. A hint fits if it is the constraint's name or the
    // single column on either side of the key, so a key of several columns can be picked by its
    // constraint name only. A hint that fits nothing empties the list and leads to the not-found
    // reply.
    for (const auto &hint : item.hints) {
        QList<Candidate> kept;
        for (const auto &c : candidates) {
            const bool byName = c.fk.name == hint;
            const bool byColumn = (c.fk.columns.size() == 1 && c.fk.columns.first() == hint)
                                  || (c.fk.refColumns.size() == 1 && c.fk.refColumns.first() == hint);
            if (byName || byColumn)
                kept << c;
        }
        candidates = kept;
    }
    if (candidates.isEmpty())
        notFound();
    // If orders has both billing_id and shipping_id pointing to addresses, nothing tells which one
    // is meant. The reply offers a form like addresses!constraint for each, which the client can
    // put into its select.
    if (candidates.size() > 1) {
        QJsonArray details;
        QStringList options;
        for (const auto &c : candidates) {
            const bool toOne = !c.childHoldsKey;
            details.append(QJsonObject{
                {QStringLiteral("cardinality"), toOne ? QStringLiteral("many-to-one") : QStringLiteral("one-to-many")},
                {QStringLiteral("embedding"), QStringLiteral("%1 with %2").arg(p, n)},
                {QStringLiteral("relationship"), QStringLiteral("%1 using %2(%3) and %4(%5)")
                                                     .arg(c.fk.name, c.fk.table, c.fk.columns.join(u", "),
                                                          c.fk.refTable, c.fk.refColumns.join(u", "))}});
            options << QStringLiteral("'%1!%2'").arg(n, c.fk.name);
        }
        QJsonObject body{{QStringLiteral("code"), QStringLiteral("PGRST201")},
                         {QStringLiteral("details"), details},
                         {QStringLiteral("hint"), QStringLiteral("Try changing '%1' to one of the following: %2. "
                                                                 "Find the desired relationship in the 'details' key.")
                                                      .arg(n, options.join(u", "))},
                         {QStringLiteral("message"),
                          QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                              .arg(p, n)}};
        throw Failure{HttpReply::json(300, body)};
    }
    const auto &c = candidates.first();
    child.table = target;
    child.fk = c.fk;
    child.childHoldsKey = c.childHoldsKey;
    // A key held by the child that is also its whole primary key makes a one-to-one relation.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    // Decides the shape of the JSON in embedSql: one object or null if true, an array if false.
    child.toOne = !c.childHoldsKey
                  || (!target->primaryKey.isEmpty() && sorted(target->primaryKey) == sorted(c.fk.columns));
    // An inner embed also restricts the parent's rows; whereSql turns the flag into an EXISTS.
    child.inner = item.inner;
}

// Fills the entries in select order and finishes the subtree of an embed before adding it. The
// counter is shared by the whole tree, which makes aliases unique in the statement:
// orders(items(*)),notes(*) gives orders _k1, items _k2 and notes _k3.
void RestService::buildNode(Node &node, const QList<SelectItem> &items, int &aliasCounter)
{
    for (const auto &item : items) {
        Node::Entry entry{item, -1};
        if (item.kind == SelectItem::Kind::Column) {
            checkColumn(*node.table, item.name);
            // The comparison ignores case, and selectListSql later writes the lower-case form that
            // was compared here.
            if (!item.cast.isEmpty() && !allowedCasts().contains(item.cast.toLower()))
                fail(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse select parameter\""),
                     QStringLiteral("unsupported cast \"%1\"").arg(item.cast));
        } else if (item.kind == SelectItem::Kind::Embed) {
            // Tested before the counter is raised, so exactly kMaxEmbedCount embeds pass. Nested
            // embeds count too, which also bounds the depth of the recursion here and in the SQL
            // builders.
            if (aliasCounter >= kMaxEmbedCount)
                fail(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse select parameter\""),
                     QStringLiteral("more than %1 embeds in one request").arg(kMaxEmbedCount));
            Node child;
            child.alias = QStringLiteral("_k%1").arg(++aliasCounter);
            child.outName = item.outputName();
            resolveEmbed(node, child, item);
            buildNode(child, item.children, aliasCounter);
            // Read before push_back, while the size is still the position the child is about to
            // get.
            entry.child = int(node.children.size());
            node.children.push_back(std::move(child));
        }
        node.entries << entry;
    }
}

// Goes down one level per step and returns the root for an empty path. A step may be the embed's
// output name or its table name, and the first child that fits is taken, so the second of two
// embeds of one table needs an alias to be reached. Null means that a step fits no child. The
// result points into the children vectors and holds only while no node is added.
Node *RestService::findEmbed(Node &root, const QStringList &path) const
{
    Node *node = &root;
    for (const auto &step : path) {
        Node *next = nullptr;
        for (auto &child : node->children) {
            if (child.outName == step || child.table->name == step) {
                next = &child;
                break;
            }
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

// Accepts 0 and up, so a client cannot send -1, which stands for no limit.
static qint64 parseCount(const QString &text, const char *what)
{
    bool ok = false;
    const auto v = text.toLongLong(&ok);
    if (!ok || v < 0)
        fail(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse %1 parameter (%2)\"").arg(QLatin1String(what), text));
    return v;
}

// Hangs the query parameters on the nodes they address, which needs the finished tree, because
// paths are looked up in it. Filters add up and are joined by AND later, and the terms of a
// repeated order add up as well, while a repeated limit or offset overwrites the earlier one.
void RestService::applyQuery(Node &root, const HttpRequest &request)
{
    // These keys are not filters. Without the list, select=id would be read as a condition on a
    // column named select.
    static const QStringList reserved = {QStringLiteral("select"), QStringLiteral("columns"),
                                         QStringLiteral("on_conflict"), QStringLiteral("apikey")};
    for (const auto &[key, value] : request.query) {
        if (reserved.contains(key))
            continue;
        // The last dotted part says what to do; the parts before it name an embed.
        QStringList path = key.split(u'.');
        // orders.items.limit splits into the path orders, items and the word limit. A plain price
        // has an empty path and filters the root table.
        QString last = path.takeLast();
        bool negateLogic = false;
        // In orders.not.or the word not belongs to the operator, so it has to leave the path
        // before the embed is looked up.
        if ((last == u"or" || last == u"and") && !path.isEmpty() && path.last() == u"not") {
            path.removeLast();
            negateLogic = true;
        }
        Node *node = findEmbed(root, path);
        if (!node) {
            fail(400, QStringLiteral("PGRST108"),
                 QStringLiteral("'%1' is not an embedded resource in this request").arg(path.join(u'.')),
                 {}, QStringLiteral("Verify that '%1' is included in the 'select' query parameter.").arg(path.join(u'.')));
        }
        QString error;
        if (last == u"order") {
            QList<OrderTerm> terms;
            if (!parseOrder(value, &terms, &error))
                fail(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse order (%1)\"").arg(value), error);
            // Order columns are checked here, as orderSql writes them without a check; those of
            // filters are checked in conditionSql.
            for (const auto &t : terms)
                checkColumn(*node->table, t.column);
            node->order << terms;
        } else if (last == u"limit") {
            node->limit = parseCount(value, "limit");
        } else if (last == u"offset") {
            node->offset = parseCount(value, "offset");
        } else if (last == u"or" || last == u"and") {
            Condition c;
            if (!parseLogic(last == u"or", negateLogic, value, &c, &error))
                fail(400, QStringLiteral("PGRST100"),
                     QStringLiteral("\"failed to parse logic tree (%1)\"").arg(value), error);
            node->filters << c;
        } else {
            // A word that is none of the above is taken as a column name.
            Condition c;
            if (!parseFilter(last, value, &c, &error))
                fail(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse filter (%1)\"").arg(value), error);
            node->filters << c;
        }
    }
}

// Renders one condition, and the members of an and/or group by recursion. Values go into params
// and leave only placeholders in the text, while column names are checked against the schema and
// quoted. A second call would bind the values a second time, which is why whereSql keeps the text.
QString RestService::conditionSql(const Node &node, const Condition &c, Params &params) const
{
    QString sql;
    if (c.kind != Condition::Kind::Leaf) {
        QStringList parts;
        for (const auto &child : c.children)
            parts << conditionSql(node, child, params);
        // The parentheses hold the group together when it is joined with others, as in a AND (b OR
        // c).
        sql = u'(' + parts.join(c.kind == Condition::Kind::And ? u" AND " : u" OR ") + u')';
    } else {
        checkColumn(*node.table, c.column);
        const QString col = node.alias + u'.' + quoteIdent(c.column);
        static const QHash<QString, QString> comparisons = {
            {QStringLiteral("eq"), QStringLiteral("=")},    {QStringLiteral("neq"), QStringLiteral("<>")},
            {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("gte"), QStringLiteral(">=")},
            {QStringLiteral("lt"), QStringLiteral("<")},    {QStringLiteral("lte"), QStringLiteral("<=")},
            {QStringLiteral("cs"), QStringLiteral("@>")},   {QStringLiteral("cd"), QStringLiteral("<@")},
            {QStringLiteral("ov"), QStringLiteral("&&")}};
        if (comparisons.contains(c.op)) {
            sql = col + u' ' + comparisons.value(c.op) + u' ' + params.add(c.value);
        } else if (c.op == u"like" || c.op == u"ilike") {
            // The asterisk serves as wildcard because a percent sign has to be encoded in a URL:
            // jo*n becomes jo%n.
            QString pattern = c.value;
            pattern.replace(u'*', u'%');
            sql = col + (c.op == u"like" ? QStringLiteral(" LIKE ") : QStringLiteral(" ILIKE ")) + params.add(pattern);
        } else if (c.op == u"is") {
            static const QHash<QString, QString> tests = {{QStringLiteral("null"), QStringLiteral("IS NULL")},
                                                          {QStringLiteral("not_null"), QStringLiteral("IS NOT NULL")},
                                                          {QStringLiteral("true"), QStringLiteral("IS TRUE")},
                                                          {QStringLiteral("false"), QStringLiteral("IS FALSE")},
                                                          {QStringLiteral("unknown"), QStringLiteral("IS UNKNOWN")}};
            // IS takes a keyword, which cannot be bound, so the text comes from the table above
            // and not from the request.
            sql = col + u' ' + tests.value(c.value);
        } else if (c.op == u"in") {
            // PostgreSQL has no IN (). An empty list matches nothing, and with the negation below
            // NOT (false) matches every row.
            if (c.list.isEmpty()) {
                sql = QStringLiteral("false");
            } else {
                QStringList placeholders;
                for (const auto &v : c.list)
                    placeholders << params.add(v);
                sql = col + QStringLiteral(" IN (") + placeholders.join(u", ") + u')';
            }
        }
    }
    // SQL's three-valued logic still applies: for a null price both price = 5 and NOT (price = 5)
    // are null, so the row passes neither filter.
    return c.negate ? QStringLiteral("NOT (") + sql + u')' : sql;
}

// Pairs the columns by position, so columns and refColumns must have the same length and order.
// Leaving out the quotes, orders below customers gives _k1.customer_id = _k0.id, and customers
// below orders gives _k1.id = _k0.customer_id. A key of several columns gives one comparison for
// each.
QString RestService::joinCondition(const Node &parent, const Node &child) const
{
    QStringList parts;
    for (int i = 0; i < child.fk.columns.size(); ++i) {
        if (child.childHoldsKey) {
            parts << child.alias + u'.' + quoteIdent(child.fk.columns[i]) + QStringLiteral(" = ") + parent.alias + u'.'
                         + quoteIdent(child.fk.refColumns[i]);
        } else {
            parts << child.alias + u'.' + quoteIdent(child.fk.refColumns[i]) + QStringLiteral(" = ") + parent.alias
                         + u'.' + quoteIdent(child.fk.columns[i]);
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

// Returns the node's conditions without the word WHERE, or an empty string if it has none. The
// first call binds the values and later calls return the same text, so an embed's subquery and the
// EXISTS of an inner embed share their placeholders. They can share the alias too, as each is a
// subquery with its own scope.
QString RestService::whereSql(Node &node, Params &params)
{
    if (node.whereBuilt)
        return node.whereSql;
    QStringList parts;
    for (const auto &c : node.filters)
        parts << conditionSql(node, c, params);
    // Filters on an embed that is not inner only thin out the embed. An inner one also drops
    // parents without a matching child, and through the recursion an inner embed inside another
    // one decides about the outermost row as well.
    for (auto &child : node.children) {
        if (!child.inner)
            continue;
        QString sub = QStringLiteral("EXISTS (SELECT 1 FROM public.") + quoteIdent(child.table->name) + u' ' + child.alias
                      + QStringLiteral(" WHERE ") + joinCondition(node, child);
        const auto childWhere = whereSql(child, params);
        if (!childWhere.isEmpty())
            sub += QStringLiteral(" AND ") + childWhere;
        parts << sub + u')';
    }
    node.whereBuilt = true;
    node.whereSql = parts.join(QStringLiteral(" AND "));
    return node.whereSql;
}

// Where the request does not place the nulls, PostgreSQL's default holds: last for ASC, first for
// DESC.
QString RestService::orderSql(const Node &node) const
{
    QStringList parts;
    for (const auto &t : node.order) {
        QString p = node.alias + u'.' + quoteIdent(t.column) + (t.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        if (t.nulls == OrderTerm::Nulls::First)
            p += QStringLiteral(" NULLS FIRST");
        else if (t.nulls == OrderTerm::Nulls::Last)
            p += QStringLiteral(" NULLS LAST");
        parts << p;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(u", ");
}

// Builds the subquery that yields an embed as a single JSON value for one parent row. It refers to
// the parent's alias, so it works only inside a select list where that alias is in scope.
QString RestService::embedSql(const Node &parent, Node &child, Params &params)
{
    QString inner = QStringLiteral("SELECT ") + selectListSql(child, params) + QStringLiteral(" FROM public.")
                    + quoteIdent(child.table->name) + u' ' + child.alias + QStringLiteral(" WHERE ")
                    + joinCondition(parent, child);
    const auto where = whereSql(child, params);
    if (!where.isEmpty())
        inner += QStringLiteral(" AND ") + where;
    // Takes over the number of the node's alias: _k3 gives _s3. Embeds are numbered from 1, so _s0
    // stays free for the outermost query.
    const QString sub = u'_' + child.alias.mid(2).prepend(u's');
    // Without a matching row the subquery is null, and so is the key in the JSON. LIMIT 1 keeps
    // the scalar subquery from failing if more than one row should match.
    if (child.toOne)
        return QStringLiteral("(SELECT row_to_json(") + sub + QStringLiteral(") FROM (") + inner
               + QStringLiteral(" LIMIT 1) ") + sub + u')';
    // Order, limit and offset go inside the subquery, where they act on the rows; outside they
    // would act on the one aggregated row.
    inner += orderSql(child);
    if (child.limit >= 0)
        inner += QStringLiteral(" LIMIT %1").arg(child.limit);
    if (child.offset > 0)
        inner += QStringLiteral(" OFFSET %1").arg(child.offset);
    // string_agg over no rows is null, and the coalesce turns that into []. The cast to json lets
    // the enclosing to_json nest the array; plain text would come out as a quoted string.
    return QStringLiteral("(SELECT ('[' || coalesce(string_agg(to_json(") + sub
           + QStringLiteral(")::text, ','), '') || ']')::json FROM (") + inner
           + QStringLiteral(") ") + sub + u')';
}

// Writes the select list of one node. For an embed it calls embedSql, which comes back here for
// the child's list. Conditions of embeds are bound on the way, so params has to be the list of the
// statement that the text goes into.
QString RestService::selectListSql(Node &node, Params &params)
{
    QStringList parts;
    for (const auto &e : node.entries) {
        switch (e.item.kind) {
        case SelectItem::Kind::Star:
            parts << node.alias + QStringLiteral(".*");
            break;
        case SelectItem::Kind::Column: {
            QString expr = node.alias + u'.' + quoteIdent(e.item.name);
            if (!e.item.cast.isEmpty())
                expr += QStringLiteral("::") + e.item.cast.toLower();
            parts << expr + QStringLiteral(" AS ") + quoteIdent(e.item.outputName());
            break;
        }
        case SelectItem::Kind::Embed: {
            auto &child = node.children[size_t(e.child)];
            // An embed with an empty list, such as orders!inner(), adds no key to the JSON but can
            // still restrict the rows through whereSql.
            if (!e.item.children.isEmpty())
                parts << embedSql(node, child, params) + QStringLiteral(" AS ") + quoteIdent(child.outName);
            break;
        }
        }
    }
    return parts.join(QStringLiteral(", "));
}

// `Range: 0-19` → offset 0, limit 20.
static void applyRangeHeader(const HttpRequest &request, Node &root)
{
    const auto range = QString::fromLatin1(request.header("range")).trimmed();
    if (range.isEmpty())
        return;
    // Both 0-19 and items=0-19 are read, and the last number may be missing: 20- means from row 20
    // to the end.
    static const QRegularExpression re(QStringLiteral("^(?:items=)?(\\d+)-(\\d*)$"));
    const auto m = re.match(range);
    if (!m.hasMatch())
        return;  // an unreadable range is ignored, as by the hosted service
    bool firstOk = false;
    // Stays true for an open range, which has no second number to convert. The flags catch numbers
    // too large for 64 bits, which the pattern lets through.
    bool lastOk = true;
    const qint64 first = m.captured(1).toLongLong(&firstOk);
    const bool hasLast = !m.captured(2).isEmpty();
    const qint64 last = hasLast ? m.captured(2).toLongLong(&lastOk) : -1;
    if (!firstOk || !lastOk) {
        throw Failure{restError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                                QStringLiteral("The Range header's bounds must be whole numbers below 2^63."))};
    }
    if (hasLast && last < first) {
        throw Failure{restError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                                QStringLiteral("The lower boundary must be lower than or equal to the upper boundary "
                                               "in the Range header."))};
    }
    // The header and limit/offset intersect: the later start and the earlier end win.
    const qint64 lower = qMax(root.offset, first);
    // With offset=15 and Range: 0-19, lower is 15 and span is 4, which leaves 5 rows. With
    // offset=30 the span is -11: the range ends before the start, and the count becomes 0.
    if (hasLast) {
        // last - lower cannot overflow (both are >= 0); the + 1 can, at the very top.
        const qint64 span = last - lower;
        const qint64 headerCount = span < 0 ? 0 : (span == std::numeric_limits<qint64>::max() ? span : span + 1);
        // A limit of -1 means none and must be kept out of qMin, where it would win as the smaller
        // number.
        root.limit = root.limit >= 0 ? qMin(root.limit, headerCount) : headerCount;
    }
    root.offset = lower;
}

static QList<SelectItem> parseSelectParam(const HttpRequest &request)
{
    // Without a select parameter all columns are wanted; one that is present but empty goes to the
    // parser as it is.
    const QString text = request.hasQuery(QStringLiteral("select")) ? request.queryValue(QStringLiteral("select"))
                                                                    : QStringLiteral("*");
    QList<SelectItem> items;
    QString error;
    if (!parseSelect(text, &items, &error))
        fail(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse select parameter (%1)\"").arg(text), error);
    return items;
}

// The select list comes first, since applyQuery looks for embeds in the tree. The root keeps the
// table's address, so the schema snapshot must not be replaced while the tree is in use.
void RestService::buildQueryTree(Node &root, const TableInfo &table, const HttpRequest &request)
{
    root.table = &table;
    root.alias = QStringLiteral("_k0");
    int aliasCounter = 0;
    buildNode(root, parseSelectParam(request), aliasCounter);
    applyQuery(root, request);
}

// Reads with one statement whose single row holds the JSON array, the number of rows and the first
// row alone. A second statement counts all matches if the client asks for it. Status and
// Content-Range are then worked out from the two numbers.
HttpReply RestService::read(const HttpRequest &request, const CallerCheck &caller, const TableInfo &table)
{
    Node root;
    buildQueryTree(root, table, request);
    applyRangeHeader(request, root);

    const auto prefer = rest::preferTokens(request);
    // A planned or estimated count is answered with the exact one, as count(*) is the only count
    // run here.
    const bool wantCount = prefer.contains(QStringLiteral("count=exact")) || prefer.contains(QStringLiteral("count=planned"))
                           || prefer.contains(QStringLiteral("count=estimated"));
    const bool singular = rest::wantsSingular(request);

    Params params;
    // Rendering the list also renders the conditions of the embeds shown in it, so whereSql below
    // reuses their text for inner embeds instead of binding the values again.
    const QString list = selectListSql(root, params);
    QString from = QStringLiteral(" FROM public.") + quoteIdent(table.name) + QStringLiteral(" _k0");
    const auto where = whereSql(root, params);
    if (!where.isEmpty())
        from += QStringLiteral(" WHERE ") + where;
    QString inner = QStringLiteral("SELECT ") + list + from + orderSql(root);
    // 0 has to be written out, as it asks for no rows; only a negative value leaves the clause
    // away.
    if (root.limit >= 0)
        inner += QStringLiteral(" LIMIT %1").arg(root.limit);
    if (root.offset > 0)
        inner += QStringLiteral(" OFFSET %1").arg(root.offset);
    const QString sql = QStringLiteral("SELECT ") + kAggregateRows + QStringLiteral(" FROM (")
                        + inner + QStringLiteral(") _s0");
    // Order, limit and offset are left out to count all matches. The select list stays, because
    // its embeds may contain placeholders and both statements are given the same values.
    const QString countSql = QStringLiteral("SELECT count(*) FROM (SELECT ") + list + from + QStringLiteral(") _c");

    DbRows rows;
    DbRows countRows;
    DbError error;
    // Both statements run under the caller's role in one transaction. If no count is wanted, the
    // second one is passed over and the result is still a success.
    const bool ok = m_context.db->transaction(
        caller.role,
        [&](DbTransaction &tx) {
            if (!tx.exec(sql.toUtf8(), params.values(), &rows))
                return false;
            return !wantCount || tx.exec(countSql.toUtf8(), params.values(), &countRows);
        },
        &error);
    if (!ok)
        return restErrorFromDb(error, caller.signedIn);

    // An aggregate without GROUP BY gives a row even if nothing matches, so row 0 exists, with the
    // count 0 and the array [].
    const qint64 n = rows.text(0, 1).toLongLong();
    const qint64 total = wantCount ? countRows.text(0, 0).toLongLong() : -1;
    // Only a request with a count can tell that the offset lies beyond the end. An offset equal to
    // the total is accepted and gives an empty array.
    if (wantCount && root.offset > total) {
        return restError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                         QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                             .arg(root.offset)
                             .arg(total));
    }
    if (singular && n != 1)
        return rest::singularError(n);

    const QByteArray totalText = total >= 0 ? QByteArray::number(total) : QByteArray("*");
    const QByteArray contentRange = n > 0 ? QByteArray::number(root.offset) + '-' + QByteArray::number(root.offset + n - 1)
                                                + '/' + totalText
                                          : "*/" + totalText;
    int status = 200;
    // 206 says that more rows match than were sent, which is known only with a count; without one
    // the status stays 200.
    if (total >= 0 && n < total && !singular)
        status = 206;
    HttpReply reply = HttpReply::json(status, singular ? rows.text(0, 2) : rows.text(0, 0));
    if (singular)
        reply.withHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
    reply.withHeader("Content-Range", contentRange);
    return reply;
}

// Handles the four writing methods. Body and column names are checked first, then the statements
// are built, then they run in one transaction, so a failure in a later statement also undoes the
// earlier ones. Filters choose the rows of PATCH and DELETE, and the select list shapes the rows
// sent back.
HttpReply RestService::write(const HttpRequest &request, const CallerCheck &caller, const TableInfo &table)
{
    const auto prefer = rest::preferTokens(request);
    const bool representation = prefer.contains(QStringLiteral("return=representation"));
    const bool singular = rest::wantsSingular(request);
    const bool mergeDuplicates = prefer.contains(QStringLiteral("resolution=merge-duplicates"));
    const bool ignoreDuplicates = prefer.contains(QStringLiteral("resolution=ignore-duplicates"));
    const bool missingDefault = prefer.contains(QStringLiteral("missing=default"));
    const bool isPost = request.method == "POST";
    const bool isPatch = request.method == "PATCH";
    const bool isPut = request.method == "PUT";
    const bool isDelete = request.method == "DELETE";

    // Built even when no rows are to be sent back, so that a select the schema does not fit is
    // refused before a row is written.
    Node root;
    buildQueryTree(root, table, request);

    // The body: an object, or (insert only) an array of objects.
    QJsonDocument body;
    // The parsed form serves for checks and column names. The text is kept for the single insert,
    // so that PostgreSQL reads the numbers with the digits the client sent.
    QByteArray bodyText = request.body.trimmed();
    if (!isDelete) {
        QJsonParseError parseError;
        body = QJsonDocument::fromJson(bodyText, &parseError);
        if (parseError.error != QJsonParseError::NoError || body.isNull())
            fail(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        if (body.isArray() && !isPost)
            fail(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                 QStringLiteral("An array is only accepted when inserting"));
    }
    QJsonArray objects;
    if (body.isArray()) {
        objects = body.array();
        for (const auto &v : objects) {
            if (!v.isObject())
                fail(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                     QStringLiteral("Every element of the array must be an object"));
        }
    } else if (body.isObject()) {
        objects.append(body.object());
        // The insert reads an array, so a single object is wrapped into an array of one.
        bodyText = '[' + bodyText + ']';
    }

    // The columns written: `columns=` if given, else every key of the payload.
    QStringList columns;
    if (!isDelete) {
        if (request.hasQuery(QStringLiteral("columns"))) {
            QString error;
            if (!parseColumnList(request.queryValue(QStringLiteral("columns")), &columns, &error))
                fail(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse columns parameter\""), error);
        } else {
            // The union of the keys of all objects: [{"a":1},{"b":2}] gives the columns a and b,
            // and in a single insert a row gets null for the key it lacks.
            for (const auto &v : objects) {
                for (const auto &k : v.toObject().keys()) {
                    if (!columns.contains(k))
                        columns << k;
                }
            }
        }
        // Names from the columns parameter and names from the body both become identifiers in the
        // SQL, so both are checked here.
        for (const auto &c : columns) {
            if (!table.column(c))
                fail(400, QStringLiteral("PGRST204"),
                     QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(c, table.name));
        }
    }

    const QString tableSql = QStringLiteral("public.") + quoteIdent(table.name) + QStringLiteral(" AS _k0");
    // A singular reply needs the row itself even without return=representation.
    const bool wantRows = representation || singular;

    // on_conflict is checked whenever it is given, used only for upserts.
    QStringList conflictTarget = table.primaryKey;
    if (request.hasQuery(QStringLiteral("on_conflict"))) {
        QString error;
        // A list given by the client replaces the primary key as the target.
        conflictTarget.clear();
        if (!parseColumnList(request.queryValue(QStringLiteral("on_conflict")), &conflictTarget, &error))
            fail(400, QStringLiteral("PGRST100"), QStringLiteral("\"failed to parse on_conflict parameter\""), error);
        for (const auto &t : conflictTarget)
            checkColumn(table, t);
    }
    // Empty for a plain insert, where a duplicate key remains a database error. PUT is an upsert
    // without a Prefer header; POST needs one of the two resolutions.
    auto conflictClause = [&](const QStringList &cols) -> QString {
        if (!(isPost && (mergeDuplicates || ignoreDuplicates)) && !isPut)
            return {};
        const QStringList &target = conflictTarget;
        if (target.isEmpty())
            fail(400, QStringLiteral("PGRST100"), QStringLiteral("An upsert needs on_conflict or a primary key"));
        QStringList targetQuoted;
        for (const auto &t : target)
            targetQuoted << quoteIdent(t);
        QStringList sets;
        // On a conflict the target columns are equal already, so only the others are set: target
        // id with the columns id and name gives DO UPDATE SET name = EXCLUDED.name. If no column
        // is left, DO NOTHING is used, since SET cannot be empty.
        for (const auto &c : cols) {
            if (!target.contains(c))
                sets << quoteIdent(c) + QStringLiteral(" = EXCLUDED.") + quoteIdent(c);
        }
        // PostgreSQL returns no row for an insert that DO NOTHING skips, so such rows appear
        // neither in the reply nor in the count.
        if (ignoreDuplicates || sets.isEmpty())
            return QStringLiteral(" ON CONFLICT (") + targetQuoted.join(u", ") + QStringLiteral(") DO NOTHING");
        return QStringLiteral(" ON CONFLICT (") + targetQuoted.join(u", ") + QStringLiteral(") DO UPDATE SET ")
               + sets.join(u", ");
    };

    // One statement per unit of work (one per row with missing=default, else one), each with its
    // own bound values; with a read-back it becomes `WITH _w AS (… RETURNING *) SELECT <select>`.
    struct Statement {
        QString sql;
        Params params;
    };
    std::vector<Statement> statements;
    // Adds a statement to the list, with the read-back around it if rows are wanted. params is a
    // copy, because the select list may bind further values that belong to this statement only.
    auto finish = [&](QString sql, Params params) {
        if (wantRows) {
            // The embeds may still hold condition text with placeholders of an earlier statement,
            // so it is dropped at all depths and rendered anew. The root is left alone, as its
            // select list does not use its own conditions.
            std::function<void(Node &)> reset = [&](Node &n) {
                for (auto &child : n.children) {
                    child.whereBuilt = false;
                    reset(child);
                }
            };
            reset(root);
            const QString list = selectListSql(root, params);
            // _w gets the alias _k0, so the select list, joins and order written for the table
            // work on the returned rows. RETURNING takes all columns, because an embed may join on
            // one that is not selected.
            sql = QStringLiteral("WITH _w AS (") + sql
                  + QStringLiteral(" RETURNING _k0.*) SELECT ") + kAggregateRows + QStringLiteral(" FROM (SELECT ")
                  + list + QStringLiteral(" FROM _w _k0") + orderSql(root) + QStringLiteral(") _s0");
        }
        statements.push_back(Statement{sql, params});
    };

    if (isPost || isPut) {
        // An empty array cannot get here for PUT, but the check keeps the rule that it writes
        // exactly one row.
        if (isPut && objects.size() != 1)
            fail(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
        // The rows travel as one bound JSON value, however many there are. json_populate_recordset
        // converts them to the column types of the table, which it learns from the typed null.
        auto insertFor = [&](const QStringList &cols, const QByteArray &rowsJson) {
            Params params;
            QStringList q;
            for (const auto &c : cols)
                q << quoteIdent(c);
            const QString p = params.add(rowsJson);
            QString s = QStringLiteral("INSERT INTO ") + tableSql;
            // SQL allows no empty parentheses here, so the list is left out if the payload has no
            // keys.
            if (!cols.isEmpty())
                s += QStringLiteral(" (") + q.join(u", ") + u')';
            s += QStringLiteral(" SELECT ") + q.join(u", ") + QStringLiteral(" FROM json_populate_recordset(null::public.")
                 + quoteIdent(table.name) + u',' + p + QStringLiteral("::json)") + conflictClause(cols);
            finish(s, params);
        };
        // A single insert names the same columns for all rows, so a missing key is written as
        // null. Here an object gets its own insert with just its own keys, and the database fills
        // in the defaults of the rest. With the columns parameter the list is fixed and the single
        // insert is used.
        if (missingDefault && !request.hasQuery(QStringLiteral("columns"))) {
            for (const auto &v : objects) {
                const auto o = v.toObject();
                insertFor(o.keys(), '[' + QJsonDocument(o).toJson(QJsonDocument::Compact) + ']');
            }
        } else {
            insertFor(columns, bodyText);
        }
    } else if (isPatch) {
        QStringList sets;
        for (const auto &c : columns)
            sets << quoteIdent(c) + QStringLiteral(" = _p.") + quoteIdent(c);
        // A PATCH with {} has nothing to set: no statement is added, and the count stays at 0.
        if (!sets.isEmpty()) {
            Params params;
            // The body without the added brackets, because json_populate_record reads one object
            // and not an array.
            const QString p = params.add(request.body.trimmed());
            QString s = QStringLiteral("UPDATE ") + tableSql + QStringLiteral(" SET ") + sets.join(u", ")
                        + QStringLiteral(" FROM json_populate_record(null::public.") + quoteIdent(table.name) + u','
                        + p + QStringLiteral("::json) AS _p");
            // The conditions name their columns through _k0, so they stay unambiguous although _p
            // has columns of the same names. Without filters there is no WHERE, and the statement
            // covers the whole table.
            const auto where = whereSql(root, params);
            if (!where.isEmpty())
                s += QStringLiteral(" WHERE ") + where;
            finish(s, params);
        }
    } else if (isDelete) {
        Params params;
        QString s = QStringLiteral("DELETE FROM ") + tableSql;
        // Here too, a request without filters gives a statement for the whole table.
        const auto where = whereSql(root, params);
        if (!where.isEmpty())
            s += QStringLiteral(" WHERE ") + where;
        finish(s, params);
    }

    qint64 affected = 0;
    QByteArray json = "[]";
    QByteArray first;
    // Tells a wrong number of rows from a database error, as both make the transaction return
    // false. It is therefore tested before ok.
    bool singularFailed = false;
    DbError error;
    const bool ok = m_context.db->transaction(
        caller.role,
        [&](DbTransaction &tx) {
            QList<QByteArray> parts;
            for (const auto &s : statements) {
                DbRows rows;
                if (!tx.exec(s.sql.toUtf8(), s.params.values(), &rows))
                    return false;
                if (wantRows) {
                    // With the read-back the statement is a SELECT that gives one row, so the
                    // number of written rows has to come from its count column.
                    affected += rows.text(0, 1).toLongLong();
                    const auto text = rows.text(0, 0);
                    // Joins the arrays of several statements: [{"a":1}] and [{"a":2}] lose their
                    // brackets and become [{"a":1},{"a":2}]. An empty [] has two characters and is
                    // passed over, or it would leave a stray comma.
                    if (text.size() > 2)
                        parts << text.mid(1, text.size() - 2);
                    // A statement that returned no row gives no text here, so the first real row
                    // is kept.
                    if (first.isEmpty())
                        first = rows.text(0, 2);
                } else {
                    affected += rows.affected;
                }
            }
            json = '[' + parts.join(',') + ']';
            if (singular && affected != 1) {
                singularFailed = true;
                return false;  // the write is undone, as the hosted service does
            }
            return true;
        },
        &error);
    if (singularFailed)
        return rest::singularError(affected);
    if (!ok)
        return restErrorFromDb(error, caller.signedIn);

    // POST gives 201 with or without rows in the reply; the other methods give 200 with them and
    // 204 without.
    const int status = isPost ? 201 : ((representation || singular) ? 200 : 204);
    HttpReply reply;
    if (representation || singular) {
        reply = HttpReply::json(status, singular ? first : json);
        if (singular)
            reply.withHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
    } else {
        reply = HttpReply::empty(status == 201 ? 201 : 204);
    }
    // A write has no range, so an asterisk takes its place, followed by the number of rows
    // written.
    reply.withHeader("Content-Range", "*/" + QByteArray::number(affected));
    QStringList applied;
    if (representation)
        applied << QStringLiteral("return=representation");
    if (isPost && mergeDuplicates)
        applied << QStringLiteral("resolution=merge-duplicates");
    if (isPost && ignoreDuplicates)
        applied << QStringLiteral("resolution=ignore-duplicates");
    if (missingDefault)
        applied << QStringLiteral("missing=default");
    if (!applied.isEmpty())
        reply.withHeader("Preference-Applied", applied.join(u", ").toUtf8());
    return reply;
}

// Checks the caller first, then the schema header, and only then looks up the function or table.
// Each Failure thrown on the way becomes the reply it carries.
HttpReply RestService::handle(const HttpRequest &request)
{
    try {
        const CallerCheck caller = checkCaller(request, m_context.config);
        if (!caller.ok)
            return caller.error;

        // Reading requests name their schema in Accept-Profile, writing ones in Content-Profile.
        // Without the header public is meant.
        const QByteArray profile = request.method == "GET" || request.method == "HEAD"
                                       ? request.header("accept-profile")
                                       : request.header("content-profile");
        if (!profile.isEmpty() && profile != "public")
            return restError(406, QStringLiteral("PGRST106"),
                             QStringLiteral("The schema must be one of the following: public"));

        // /rest/v1/items/ comes down to items. All leading slashes go, but only one at the end.
        QString rest = request.path.mid(QStringLiteral("/rest/v1").size());
        while (rest.startsWith(u'/'))
            rest.remove(0, 1);
        if (rest.endsWith(u'/'))
            rest.chop(1);
        if (rest.isEmpty())
            return restError(404, QStringLiteral("PGRST205"), QStringLiteral("No table given"));
        if (rest.startsWith(QStringLiteral("rpc/"))) {
            auto reply = handleRpc(m_context, schema(), request, caller, rest.mid(4));
            // PGRST202 says that the function is not in the snapshot, so nothing has been run yet
            // and the second try cannot run it twice. The reload has the same 1000 ms wait as in
            // findTable.
            if (reply.status == 404 && reply.body.contains("PGRST202")
                && QDateTime::currentMSecsSinceEpoch() - m_lastReload > 1000) {
                reloadSchema();
                reply = handleRpc(m_context, *m_schemaPtr, request, caller, rest.mid(4));
            }
            return reply;
        }
        // With rpc/ handled above, a table's address has just one part, so a slash left here
        // cannot lead to a table.
        if (rest.contains(u'/'))
            return restError(404, QStringLiteral("PGRST205"), QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(rest));
        // The lookup comes before a tree is built, since it may replace the snapshot that table
        // pointers belong to.
        const TableInfo *table = findTable(rest);
        if (!table) {
            return restError(404, QStringLiteral("PGRST205"),
                             QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(rest));
        }
        const auto &m = request.method;
        if (m == "GET" || m == "HEAD")
            return read(request, caller, *table);
        if (m == "POST" || m == "PATCH" || m == "DELETE" || m == "PUT")
            return write(request, caller, *table);
        return restError(405, QStringLiteral("PGRST117"), QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(m)));
    } catch (const Failure &f) {
        return f.reply;
    }
}

} // namespace

void registerRestRoutes(ServerContext &context)
{
    // The handler keeps the store alive and shares it between requests, so one load of the schema
    // serves them until the next reload. The context is held by reference and must outlive the
    // route.
    auto store = std::make_shared<SchemaStore>();
    context.addRoute(QStringLiteral("/rest/v1"), [&context, store](const HttpRequest &request) {
        return RestService(context, *store).handle(request);
    });
}

} // namespace kavri::devbackend
