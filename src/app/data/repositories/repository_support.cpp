/*
 * Holds the steps the listing repositories have in common: finding the signed-in user, filtering
 * by title, and inserting or updating a row. A new listing passes through newListingRow, where a
 * missing session stops it, then insertApproved, which sets the status, and insertRow, which sends
 * it and reads the id from the stored row.
 */
#include "data/repositories/repository_support.h"

namespace kavri::data {

std::optional<QString> currentUserId(const backend::BackendClient &client)
{
    const std::optional<backend::AuthUser> user = client.currentUser();
    if (!user)
        return std::nullopt;
    return user->id();
}

QString requireUserId(const backend::BackendClient &client)
{
    std::optional<QString> id = currentUserId(client);
    if (!id)
        throw AppException(QStringLiteral("Not authenticated"));
    return *id;
}

QString insertedId(const backend::Json &row)
{
    return RowReader(JsonView(&row), "inserted row").requiredText("id");
}

backend::QueryBuilder &approvedWithTitle(backend::QueryBuilder &query, const QString &text)
{
    // The text "lamp" becomes the pattern "%lamp%", matched without regard to case; an empty text
    // becomes "%%", which fits any title.
    const QString anywhere = QLatin1Char('%') + text + QLatin1Char('%');
    return query.eq(kStatusColumn, kApprovedStatus).ilike(QStringLiteral("title"), anywhere);
}

QCoro::Task<QString> insertRow(backend::QueryBuilder table, backend::Json row)
{
    // The select asks for the stored row back, since the id is read from that answer and not from
    // the row sent.
    table.insert(std::move(row)).select();
    const backend::Json inserted = co_await table.single();
    co_return insertedId(inserted);
}

backend::Json newListingRow(const backend::BackendClient &client, const char *ownerColumn, const QString &title,
                            const QString &description, const char *priceColumn, double price,
                            const QString &currency)
{
    backend::Json row = backend::Json::object();
    row[ownerColumn] = requireUserId(client);
    row["title"] = title;
    row["description"] = description;
    row[priceColumn] = price;
    row["currency"] = currency;
    return row;
}

QCoro::Task<QString> insertApproved(backend::QueryBuilder table, backend::Json row)
{
    // Replaces a status the caller may have put in the row.
    row["status"] = kApprovedStatus;
    // Named: g++ 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<QString> inserting = insertRow(std::move(table), std::move(row));
    co_return co_await std::move(inserting);
}

QCoro::Task<void> updateRow(backend::QueryBuilder table, QString id, backend::Json changes)
{
    // The id filter confines the change to one row; without it the update would not be tied to
    // `id`.
    table.update(std::move(changes)).eq(kIdColumn, id);
    co_await table.execute();
}

} // namespace kavri::data
