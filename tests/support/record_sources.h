#pragma once

// Records are read from two sources: one decoded row (`fromJson(const Json &)`) and a list answer
// decoded straight from its text (`decodeRecordsNow`). Record tests run each case through both, so the
// two stay alike:
//
//   for (RowSource source : allRowSources) QTest::addRow("%s: case", name(source)) << int(source) ...
//   const Product p = readRecord<Product>(RowSource(source), row);

#include "core/backend/json.h"
#include "data/models/decode_records.h"

#include <stdexcept>

namespace kavri::test {

enum class RowSource { decodedRow, listAnswer };
inline constexpr RowSource allRowSources[] = {RowSource::decodedRow, RowSource::listAnswer};

inline const char *sourceName(RowSource source)
{
    return source == RowSource::decodedRow ? "row" : "list";
}

template<typename Record>
Record readRecord(RowSource source, const backend::Json &row)
{
    if (source == RowSource::decodedRow)
        return Record::fromJson(row);
    const QList<Record> list = data::decodeRecordsNow<Record>(backend::dumpJson(backend::Json::array({row})));
    if (list.size() != 1)
        throw std::logic_error("one row in, one record out");
    return list.constFirst();
}

} // namespace kavri::test
