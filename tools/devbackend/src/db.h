#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct pg_conn;

namespace kavri::devbackend {

// One SQL value in text form; nullopt is SQL NULL.
using DbValue = std::optional<QByteArray>;

struct DbError {
    QByteArray sqlState;  // e.g. "23505"; "08006" when the connection failed
    QString message;
    QString details;
    QString hint;
    bool isSet() const { return !sqlState.isEmpty() || !message.isEmpty(); }
};

struct DbRows {
    QList<QByteArray> columns;
    std::vector<std::vector<DbValue>> rows;
    qint64 affected = 0;  // rows touched by INSERT/UPDATE/DELETE

    int size() const { return int(rows.size()); }
    DbValue value(int row, int column) const;
    QByteArray text(int row, int column) const { return value(row, column).value_or(QByteArray()); }
};

// Who a statement runs as: the role (anon, authenticated or service_role) and the JWT claims
// that auth.uid() / auth.jwt() read. Built from the request's bearer token.
struct RequestRole {
    QString role = QStringLiteral("anon");
    QJsonObject claims;
    QString method;  // request.method, optional
    QString path;    // request.path, optional
};

// A transaction on one pooled connection. Every value travels as a bound parameter.
class DbTransaction
{
public:
    explicit DbTransaction(pg_conn *conn) : m_conn(conn) {}

    // Runs one statement; on failure returns false and error() tells why (the transaction is then
    // aborted and the caller should return false from its body).
    bool exec(const QByteArray &sql, const QList<DbValue> &params = {}, DbRows *out = nullptr);
    const DbError &error() const { return m_error; }

private:
    pg_conn *m_conn;
    DbError m_error;
};

// A pool of libpq connections shared by the request threads: each transaction has a connection of
// its own; idle ones stay open between requests and broken ones are replaced.
class Db
{
public:
    explicit Db(QByteArray connInfo);
    ~Db();
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Opens one connection to see that the database answers.
    bool check(DbError *error);

    // Runs body in one transaction as the given role with its claims (SET LOCAL ROLE +
    // request.jwt.claims). Commits when body returns true, rolls back otherwise.
    // Returns false with *error filled when a statement or the commit failed.
    bool transaction(const RequestRole &role, const std::function<bool(DbTransaction &)> &body,
                     DbError *error);
    // The same without switching role: the server's own connection user (for the auth tables).
    bool ownerTransaction(const std::function<bool(DbTransaction &)> &body, DbError *error);

    const QByteArray &connInfo() const { return m_connInfo; }

private:
    pg_conn *acquire(DbError *error);
    void release(pg_conn *conn);
    bool run(const RequestRole *role, const std::function<bool(DbTransaction &)> &body, DbError *error);

    QByteArray m_connInfo;
    QMutex m_mutex;  // guards m_idle
    QList<pg_conn *> m_idle;
};

} // namespace kavri::devbackend
