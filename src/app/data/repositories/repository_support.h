#pragma once

// What every repository shares: who is signed in, list reads decoded straight into records, and the id
// of a row just inserted.

#include "core/app_exception.h"
#include "core/backend/backend_client.h"
#include "data/models/decode_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kavri::data {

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

} // namespace kavri::data
