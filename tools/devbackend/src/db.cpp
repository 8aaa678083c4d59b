/*
 * Runs SQL through libpq on pooled connections, one transaction per call. transaction and
 * ownerTransaction both go through run, which acquires a connection, begins, switches role if one
 * is given, calls the body, then commits or rolls back and releases. The body sends its statements
 * through DbTransaction::exec, which copies results into DbRows and keeps the latest failure for
 * run to pass on. Threads share the idle list; acquire and release lock it just long enough to
 * take or add an entry, not during database traffic.
 */
#include "db.h"

#include <QJsonDocument>

#include <libpq-fe.h>

namespace kavri::devbackend {

// A position outside the result reads as SQL NULL, so callers can look at row 0 of an empty
// result, but cannot tell it from a stored NULL.
DbValue DbRows::value(int row, int column) const
{
    if (row < 0 || row >= int(rows.size()) || column < 0 || column >= int(rows[row].size()))
        return std::nullopt;
    return rows[row][column];
}

// Fields the server did not send come back as null pointers and end up empty here. With no server
// report, the message is taken from the connection and the code becomes 08006. The fields belong
// to res, so this has to run before PQclear.
static DbError errorFromResult(PGresult *res, pg_conn *conn)
{
    DbError e;
    if (res) {
        e.sqlState = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        e.message = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
        e.details = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL));
        e.hint = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_HINT));
    }
    if (e.message.isEmpty())
        e.message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (e.sqlState.isEmpty())
        e.sqlState = "08006";
    return e;
}

bool DbTransaction::exec(const QByteArray &sql, const QList<DbValue> &params, DbRows *out)
{
    std::vector<const char *> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    for (const auto &p : params) {
        // A null pointer is sent as SQL NULL, while an empty QByteArray still has a valid pointer
        // and arrives as an empty string. The pointers borrow from params, which outlives the
        // call.
        values.push_back(p ? p->constData() : nullptr);
        lengths.push_back(p ? int(p->size()) : 0);
    }
    // PQexecParams accepts a single statement per call. The null type list lets the server infer
    // parameter types, and the final 0 asks for text results.
    PGresult *res = PQexecParams(m_conn, sql.constData(), int(params.size()), nullptr, values.data(),
                                 lengths.data(), nullptr, 0);
    const auto status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        m_error = errorFromResult(res, m_conn);
        PQclear(res);
        return false;
    }
    if (out) {
        out->columns.clear();
        out->rows.clear();
        const int nf = PQnfields(res);
        const int nt = PQntuples(res);
        for (int f = 0; f < nf; ++f)
            out->columns << QByteArray(PQfname(res, f));
        out->rows.reserve(nt);
        for (int t = 0; t < nt; ++t) {
            std::vector<DbValue> row;
            row.reserve(nf);
            for (int f = 0; f < nf; ++f) {
                // PQgetvalue returns an empty string for NULL as well, so only this test keeps the
                // two apart.
                if (PQgetisnull(res, t, f))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(QByteArray(PQgetvalue(res, t, f), PQgetlength(res, t, f)));
            }
            out->rows.push_back(std::move(row));
        }
        // "UPDATE 3" gives 3 although no rows come back; commands such as SET give an empty
        // string, and nt is used instead.
        const char *tuples = PQcmdTuples(res);
        out->affected = (tuples && *tuples) ? QByteArray(tuples).toLongLong() : nt;
    }
    PQclear(res);
    return true;
}

Db::Db(QByteArray connInfo) : m_connInfo(std::move(connInfo)) {}

// Connections on loan are not in the list, so transactions must have ended before the Db is
// destroyed.
Db::~Db()
{
    for (auto *c : m_idle)
        PQfinish(c);
}

pg_conn *Db::acquire(DbError *error)
{
    for (;;) {
        pg_conn *c = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            if (m_idle.isEmpty())
                break;
            c = m_idle.takeLast();
        }
        // A broken idle connection is closed and the loop tries the next, until the list is empty
        // and a new one is opened.
        if (PQstatus(c) == CONNECTION_OK)
            return c;
        PQfinish(c);
    }
    auto *c = PQconnectdb(m_connInfo.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        error->sqlState = "08006";
        error->message = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        // A failed connect still returns an object that must be freed, after its message has been
        // copied.
        PQfinish(c);
        return nullptr;
    }
    // JSON renders timestamps in UTC with an offset, as the hosted service does. A statement may
    // hold a request thread, never the server, but still not for long.
    PGresult *res = PQexec(c, "set time zone 'UTC'; set application_name = 'devbackend'; set statement_timeout = '20s'");
    PQclear(res);
    return c;
}

// Keeps a connection only if it is healthy, outside a transaction and fewer than 16 are idle;
// otherwise it is closed.
void Db::release(pg_conn *conn)
{
    if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
        QMutexLocker lock(&m_mutex);
        if (m_idle.size() < 16) {
            m_idle << conn;
            return;
        }
    }
    PQfinish(conn);
}

bool Db::check(DbError *error)
{
    return ownerTransaction([](DbTransaction &tx) { return tx.exec("select 1"); }, error);
}

bool Db::run(const RequestRole *role, const std::function<bool(DbTransaction &)> &body, DbError *error)
{
    DbError local;
    DbError &err = error ? *error : local;
    auto *conn = acquire(&err);
    if (!conn)
        return false;
    DbTransaction tx(conn);
    bool ok = tx.exec("begin");
    if (ok && role) {
        // The role name comes from a fixed list, never from request text.
        static const QStringList allowed = {QStringLiteral("anon"), QStringLiteral("authenticated"),
                                            QStringLiteral("service_role")};
        if (!allowed.contains(role->role)) {
            err.sqlState = "42501";
            err.message = QStringLiteral("role \"%1\" does not exist").arg(role->role);
            PQclear(PQexec(conn, "rollback"));
            release(conn);
            return false;
        }
        // SET takes no bound parameters, so the checked name is joined into the text. LOCAL and
        // the true flags limit role and claims to this transaction, so the connection's next user
        // does not inherit them.
        ok = tx.exec("set local role " + role->role.toLatin1())
             && tx.exec("select set_config('request.jwt.claims', $1, true), "
                        "set_config('request.jwt.claim.sub', $2, true), "
                        "set_config('request.jwt.claim.role', $3, true), "
                        "set_config('request.method', $4, true), set_config('request.path', $5, true)",
                        {QJsonDocument(role->claims).toJson(QJsonDocument::Compact),
                         role->claims.value(u"sub").toString().toUtf8(), role->role.toUtf8(),
                         role->method.toUtf8(), role->path.toUtf8()});
    }
    if (ok) {
        try {
            ok = body(tx);
        } catch (...) {
            // Never hand a connection back in the middle of a transaction.
            PQclear(PQexec(conn, "rollback"));
            release(conn);
            throw;
        }
    }
    if (ok) {
        // Commit can fail by itself, for example on a deferred constraint.
        ok = tx.exec("commit");
        if (!ok)
            err = tx.error();
    } else {
        // A body may return false with no failed statement; err then keeps what it held before.
        if (tx.error().isSet())
            err = tx.error();
        PQclear(PQexec(conn, "rollback"));
    }
    release(conn);
    return ok;
}

bool Db::transaction(const RequestRole &role, const std::function<bool(DbTransaction &)> &body, DbError *error)
{
    return run(&role, body, error);
}

bool Db::ownerTransaction(const std::function<bool(DbTransaction &)> &body, DbError *error)
{
    return run(nullptr, body, error);
}

} // namespace kavri::devbackend
