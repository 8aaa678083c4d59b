/*
 * Answers a call to a database function over HTTP: arguments come from a JSON body or the query
 * string, an overload is chosen by argument names, and one SELECT runs under the caller's role.
 * Values travel as bound parameters, while the names and types in the SQL text come from the
 * schema cache. The function's return kind decides both the shape of that SELECT and the result
 * column used as the body, so change those two places together.
 */
#include "rpc.h"

#include "rest_internal.h"
#include "rest_query.h"
#include "rest_schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavri::devbackend {

namespace {

QByteArray jsonText(const QJsonValue &v)
{
    // A lone value serialised through a one-element array keeps JSON's own number/string forms.
    const auto text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Drops the brackets of the helper array: [42] gives 42, and ["a"] gives "a" with its quotes.
    return text.mid(1, text.size() - 2);
}

QString argumentSql(const FunctionArg &arg, const QJsonValue &v, rest::Params &params)
{
    // Type names come from the catalogue, never from the request.
    if (v.isNull() || v.isUndefined())
        return params.addNull() + QStringLiteral("::") + arg.type;
    // JSON arguments need JSON text, so a string keeps its quotes here, unlike in the plain text
    // case below.
    if (arg.type == u"json" || arg.type == u"jsonb")
        return params.add(jsonText(v)) + QStringLiteral("::") + arg.type;
    // Elements are unpacked as text and the finished array is cast, so [1,2] reaches an integer[]
    // argument as two integers. An array argument given as a string, as in a GET, skips this and
    // is cast from PostgreSQL's own form, such as {1,2}.
    if (arg.isArray && v.isArray()) {
        return QStringLiteral("(SELECT array_agg(_x) FROM json_array_elements_text(") + params.add(jsonText(v))
               + QStringLiteral("::json) _x)::") + arg.type;
    }
    QByteArray text;
    if (v.isString())
        text = v.toString().toUtf8();
    else
        text = jsonText(v);  // numbers, booleans, objects
    return params.add(text) + QStringLiteral("::") + arg.type;
}

} // namespace

HttpReply handleRpc(ServerContext &context, const SchemaCache &schema, const HttpRequest &request,
                    const CallerCheck &caller, const QString &name)
{
    QJsonObject args;
    if (request.method == "POST") {
        const auto body = request.body.trimmed();
        if (!body.isEmpty() && body != "null") {  // no body, or a JSON null, means no arguments
            QJsonParseError parseError;
            const auto doc = QJsonDocument::fromJson(body, &parseError);
            if (parseError.error != QJsonParseError::NoError || !doc.isObject())
                return restError(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"));
            args = doc.object();
        }
    } else if (request.method == "GET" || request.method == "HEAD") {
        static const QStringList reserved = {QStringLiteral("select"), QStringLiteral("order"), QStringLiteral("limit"),
                                             QStringLiteral("offset"), QStringLiteral("apikey")};
        // Query values arrive as strings and rely on the SQL cast for their type. A repeated key
        // keeps its last value, since insert() replaces.
        for (const auto &[k, v] : request.query) {
            if (!reserved.contains(k))
                args.insert(k, v);
        }
    } else {
        return restError(405, QStringLiteral("PGRST101"),
                         QStringLiteral("Only GET or POST methods are allowed for RPC"));
    }

    const FunctionInfo *function = nullptr;
    if (isPlainIdentifier(name)) {
        for (const auto *f : schema.functions(name)) {
            // An overload fits when each given key is one of its arguments and each argument
            // without a default is given. For f(a, b default 1), {a} fits, while {b} and {a, c} do
            // not. The first fit is taken.
            bool fits = true;
            for (const auto &key : args.keys()) {
                bool known = false;
                for (const auto &a : f->args)
                    known = known || a.name == key;
                fits = fits && known;
            }
            for (const auto &a : f->args)
                fits = fits && (a.hasDefault || args.contains(a.name));
            if (fits) {
                function = f;
                break;
            }
        }
    }
    if (!function) {
        QStringList keys = args.keys();
        return restError(404, QStringLiteral("PGRST202"),
                         QStringLiteral("Could not find the function public.%1(%2) in the schema cache").arg(name, keys.join(u", ")),
                         QStringLiteral("Searched for the function public.%1 with parameters %2 or with a single "
                                        "unnamed json/jsonb parameter, but no matches were found in the schema cache.")
                             .arg(name, keys.isEmpty() ? QStringLiteral("(none)") : keys.join(u", ")));
    }

    rest::Params params;
    QStringList named;
    // Arguments not given are left out of the call, so the database applies its defaults; named
    // notation makes such gaps possible. The result looks like public."f"("a" := $1::integer).
    for (const auto &a : function->args) {
        if (args.contains(a.name))
            named << quoteIdent(a.name) + QStringLiteral(" := ") + argumentSql(a, args.value(a.name), params);
    }
    const QString call = QStringLiteral("public.") + quoteIdent(function->name) + u'(' + named.join(u", ") + u')';
    QString sql;
    // A set or row result has three columns: all rows as a JSON array (`[]` when there are none),
    // the row count, and the first row alone. Other results have a single column.
    if (function->returnsVoid)
        sql = QStringLiteral("SELECT ") + call;
    else if (function->returnsSet || function->returnsRow)
        sql = QStringLiteral("SELECT '[' || coalesce(string_agg(to_json(_r)::text, ','), '') || ']', count(*), "
                             "(array_agg(to_json(_r)::text))[1] FROM ")
              + call + QStringLiteral(" _r");
    else
        sql = QStringLiteral("SELECT to_json(") + call + QStringLiteral(")::text");

    DbRows rows;
    DbError error;
    if (!context.db->transaction(caller.role, [&](DbTransaction &tx) { return tx.exec(sql.toUtf8(), params.values(), &rows); },
                                 &error))
        return restErrorFromDb(error, caller.signedIn);

    if (function->returnsVoid)
        return HttpReply::empty(204);
    const bool singular = rest::wantsSingular(request);
    QByteArray body;
    if (function->returnsSet) {
        const qint64 n = rows.text(0, 1).toLongLong();
        // A singular reply to a set needs exactly one row; both none and several give the 406.
        if (singular && n != 1)
            return rest::singularError(n);
        body = singular ? rows.text(0, 2) : rows.text(0, 0);
    } else if (function->returnsRow) {
        // A single composite is sent as the bare object from column 2, not as an array of one.
        body = rows.value(0, 2).value_or("null");
    } else {
        // SQL NULL becomes the JSON text null, so the body is still valid JSON.
        body = rows.value(0, 0).value_or("null");
    }
    HttpReply reply = HttpReply::json(200, body);
    if (singular)
        reply.withHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
    return reply;
}

} // namespace kavri::devbackend
