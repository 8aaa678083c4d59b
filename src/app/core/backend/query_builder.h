#pragma once

#include "core/backend/json.h"
#include "core/backend/postgrest_encoding.h"
#include "core/backend/transport.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace kavri::backend {

// One request to a table of the REST service, built step by step and sent by one of the terminal
// operations (execute, single, maybeSingle, count). Every step returns the builder, so a query reads
//
//   co_await rest.from("products").select(productSelect).eq("status", "approved")
//                .order("created_at").limit(10).execute();
//
// and optional filters can be added on a named builder between steps. Builders are plain values:
// copying one copies the query; sending does not change it.
//
// Shape: select(columns) reads (GET). insert / upsert / update / deleteRows make it a write; a later
// select(columns) asks for the written rows back (Prefer return=representation, else return=minimal).
// Filters: eq, neq, ilike, in, is; values are URL-encoded, so no text can add or change a parameter.
// Order: order(column) is descending with nulls last unless told otherwise; each call adds a clause.
// Every request goes through RequestContext::authorize() and then its transport; an answer outside 2xx
// throws BackendError, no answer throws TransportError, a body that is not JSON throws JsonFormatError.
class QueryBuilder
{
public:
    QueryBuilder(RequestContext &context, const QString &table);

    // Columns to read (or to read back after a write). Blanks outside double quotes are dropped.
    QueryBuilder &select(const QString &columns);
    QueryBuilder &select(); // all columns: "*"

    // POST one row (an object) or several (an array; then also columns="c1","c2" as the clients send).
    QueryBuilder &insert(Json values);
    // POST with Prefer resolution=merge-duplicates; on_conflict=<columns> when given.
    QueryBuilder &upsert(Json values, const QString &onConflict = QString());
    // PATCH of the filtered rows.
    QueryBuilder &update(Json values);
    // DELETE of the filtered rows.
    QueryBuilder &deleteRows();

    // column=eq.<value>; the value is a JSON string, number or boolean (QString converts).
    QueryBuilder &eq(const QString &column, const Json &value);
    QueryBuilder &neq(const QString &column, const Json &value);
    // column=ilike.<pattern>; "%" and "_" reach the server as given (they are wildcards there).
    QueryBuilder &ilike(const QString &column, const QString &pattern);
    // column=in.(<values>) from a JSON array (see postgrest::inList for the quoting).
    QueryBuilder &in(const QString &column, const Json &values);
    // column=is.<null|true|false>.
    QueryBuilder &is(const QString &column, const Json &value);

    // Adds "column.desc.nullslast" (by default) to the one order parameter.
    QueryBuilder &order(const QString &column, bool ascending = false, bool nullsFirst = false);
    QueryBuilder &limit(int count);
    // Rows from..to inclusive: offset=from&limit=to-from+1.
    QueryBuilder &range(int from, int to);

    // The answer's JSON: an array of row objects for reads and for writes with select; null when the
    // answer has no body (a write without select).
    QCoro::Task<Json> execute() const;
    // The same answer's body, not parsed: for callers that decode rows straight into records.
    QCoro::Task<QByteArray> executeBody() const;
    // Exactly one row as an object (Accept: application/vnd.pgrst.object+json); any other number of
    // rows fails with PGRST116 (406).
    QCoro::Task<Json> single() const;
    // No row -> null; one row -> the object; more -> fails with PGRST116 (406).
    QCoro::Task<Json> maybeSingle() const;
    // The exact number of matching rows, without the rows (HEAD, Prefer count=exact, Content-Range).
    QCoro::Task<qint64> count() const;

    // The request as it would leave before authorization (for logging and tests).
    HttpRequest request() const;

private:
    friend class PostgrestClient;
    struct RpcTag
    {};
    QueryBuilder(RequestContext &context, const QString &function, Json params, RpcTag);

    bool isWrite() const { return m_method != "GET" && m_method != "HEAD"; }
    bool hasParam(const QString &key) const;
    void setParam(const QString &key, const QString &value);
    void appendParam(const QString &key, const QString &value);
    HttpRequest buildRequest(const QByteArray &accept) const;

    RequestContext *m_context;
    QByteArray m_path; // encoded, after the REST base
    QByteArray m_method = "GET";
    postgrest::QueryItems m_params;
    QStringList m_prefer;
    Json m_body;
    bool m_hasBody = false;
};

} // namespace kavri::backend
