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

} // namespace kavri::data
