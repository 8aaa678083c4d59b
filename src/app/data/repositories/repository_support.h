#pragma once

// What every repository shares: who is signed in, list reads decoded straight into records, one row by
// id, inserting a row (and reading its id) and updating one.

#include "core/app_exception.h"
#include "core/backend/backend_client.h"
#include "data/models/decode_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::data {

// Columns and values several tables share.
inline const QString kIdColumn = QStringLiteral("id");
inline const QString kStatusColumn = QStringLiteral("status");
inline const QString kCreatedAtColumn = QStringLiteral("created_at");
inline const QString kApprovedStatus = QStringLiteral("approved");

// The id of the current session's user; none when signed out.
std::optional<QString> currentUserId(const backend::BackendClient &client);

// The same, or AppException("Not authenticated") before anything is sent.
QString requireUserId(const backend::BackendClient &client);

// Sends a read and turns every row of the answer into a Record (in the answer's order); one row that
// fails to read fails the whole call. Large answers are decoded on a worker thread.
template<typename Record>
QCoro::Task<QList<Record>> readList(backend::QueryBuilder query)
{
    const QByteArray body = co_await query.executeBody();
    co_return co_await decodeRecords<Record>(body);
}

// The rows of `query` whose `ownerColumn` holds the signed-in user's id, ordered by `orderColumn`
// (descending, nulls last). Without a current user: empty, and nothing is sent.
template<typename Record>
QCoro::Task<QList<Record>> readOwnList(const backend::BackendClient &client, backend::QueryBuilder query,
                                       QString ownerColumn, QString orderColumn)
{
    const std::optional<QString> userId = currentUserId(client);
    if (!userId)
        co_return QList<Record>();
    query.eq(ownerColumn, *userId).order(orderColumn);
    co_return co_await readList<Record>(query);
}

// Sends a read of at most one row; none when no row comes back.
template<typename Record>
QCoro::Task<std::optional<Record>> readOptional(backend::QueryBuilder query)
{
    const backend::Json row = co_await query.maybeSingle();
    if (row.is_null())
        co_return std::nullopt;
    co_return Record::fromJson(row);
}

// The "id" of a row read back after an insert; it must be text (RecordFormatError otherwise).
QString insertedId(const backend::Json &row);

// The row `id` of `table` with `columns`; none when there is no such row.
template<typename Record>
QCoro::Task<std::optional<Record>> readById(backend::QueryBuilder table, QString columns, QString id)
{
    table.select(columns).eq(kIdColumn, id);
    co_return co_await readOptional<Record>(table);
}

// The approved rows of `query` whose title contains `text` ("%" and "_" are wildcards).
backend::QueryBuilder &approvedWithTitle(backend::QueryBuilder &query, const QString &text);

// Inserts `row` into `table` and gives the new row's id.
QCoro::Task<QString> insertRow(backend::QueryBuilder table, backend::Json row);

// The first columns of a new listing's row (a service, a property): the signed-in user as
// `ownerColumn`, the title, the description, the price as `priceColumn` and its currency. Throws
// AppException("Not authenticated") when signed out, before anything is sent.
backend::Json newListingRow(const backend::BackendClient &client, const char *ownerColumn, const QString &title,
                            const QString &description, const char *priceColumn, double price,
                            const QString &currency);

// Inserts a new listing's row into `table`, approved at once, and gives its id.
QCoro::Task<QString> insertApproved(backend::QueryBuilder table, backend::Json row);

// Sets the given columns (a JSON object: column -> value) of the row `id` of `table`.
QCoro::Task<void> updateRow(backend::QueryBuilder table, QString id, backend::Json changes);

} // namespace kavri::data
