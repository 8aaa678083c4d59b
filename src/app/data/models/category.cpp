/*
 * Reads a categories row into a Category through one read() shared by both JSON forms, dropping
 * the columns the record does not keep.
 */
#include "data/models/category.h"

namespace kavri::data {

template<typename View>
Category Category::read(const RowReader<View> &row)
{
    const std::optional<qint64> id = row.optionalInteger("id");
    // The id is read as optional, so its absence is refused here; *id below relies on fail() not
    // returning.
    if (!id)
        row.fail("id", row.value("id"), "an integer");
    QString name = row.requiredText("name");
    row.optionalText("icon");
    row.optionalInteger("sort_order");
    row.flag("is_active");
    return Category(*id, std::move(name));
}

Category Category::fromJson(const backend::Json &row)
{
    return read(RowReader(JsonView(&row), "Category"));
}

Category Category::fromJson(SimdView row)
{
    return read(RowReader(row, "Category"));
}

} // namespace kavri::data
