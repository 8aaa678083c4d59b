#pragma once

// Records are read from two sources: one decoded row (`fromJson(const Json &)`) and a list answer
// decoded straight from its text (`decodeRecordsNow`). Record tests run each case through both, so the
// two stay alike:
//
//   void reads_data() { addSourceRows(); }                  // a "source" column, one row per source
//   void reads() { QFETCH(int, source); const Product p = readRecord<Product>(RowSource(source), row); }
//
//   void wrongKindsFail_data() { addRowCases({{"view_count 3.0", withKey(row, "view_count", 3.0)}, ...}); }
//   void wrongKindsFail() { expectRowFails<Product>(); }     // "source" and "row" columns
//
//   readRecordText<Product>(RowSource(source), R"({"id":"p1","price":100000000000000000000})");
//
//   for (const auto &[name, city, expected] : cases)          // cases with more columns
//       forEachSource(name, [&](QTestData &r) { r << city << expected; });

#include "core/backend/json.h"
#include "data/models/decode_records.h"

#include <QTest>

#include <initializer_list>
#include <stdexcept>
#include <utility>

Q_DECLARE_METATYPE(kavri::backend::Json)

namespace kavri::test {

enum class RowSource { decodedRow, listAnswer };
inline constexpr RowSource allRowSources[] = {RowSource::decodedRow, RowSource::listAnswer};

inline const char *sourceName(RowSource source)
{
    return source == RowSource::decodedRow ? "row" : "list";
}

// One row as the backend's text: both sources start from the same bytes, so a number literal reaches
// each parser as written (a C++ double would be printed back in another form, e.g. 1e+20).
template<typename Record>
Record readRecordText(RowSource source, const QByteArray &rowText)
{
    if (source == RowSource::decodedRow)
        return Record::fromJson(backend::parseJson(rowText));
    const QList<Record> list = data::decodeRecordsNow<Record>('[' + rowText + ']');
    if (list.size() != 1)
        throw std::logic_error("one row in, one record out");
    return list.constFirst();
}

template<typename Record>
Record readRecord(RowSource source, const backend::Json &row)
{
    return readRecordText<Record>(source, backend::dumpJson(row));
}

// Adds the test row "<source>: <name>" for each source with the source first; `values` appends the rest.
template<typename F>
void forEachSource(const char *name, F &&values)
{
    for (RowSource source : allRowSources)
        values(QTest::addRow("%s: %s", sourceName(source), name) << int(source));
}

// A "source" column and one test row per source.
inline void addSourceRows()
{
    QTest::addColumn<int>("source");
    for (RowSource source : allRowSources)
        QTest::addRow("%s", sourceName(source)) << int(source);
}

// "source" and "row" columns: each case once per source.
inline void addRowCases(std::initializer_list<std::pair<const char *, backend::Json>> cases)
{
    QTest::addColumn<int>("source");
    QTest::addColumn<backend::Json>("row");
    for (const auto &[name, row] : cases)
        forEachSource(name, [&](QTestData &r) { r << row; });
}

// With addRowCases' columns: the row must fail to read.
template<typename Record>
void expectRowFails()
{
    QFETCH(int, source);
    QFETCH(backend::Json, row);
    QVERIFY_THROWS_EXCEPTION(data::RecordFormatError, readRecord<Record>(RowSource(source), row));
}

// A copy of `row` with `key` set to `value` / without `key`.
inline backend::Json withKey(backend::Json row, const char *key, backend::Json value)
{
    row[key] = std::move(value);
    return row;
}
inline backend::Json withoutKey(backend::Json row, const char *key)
{
    row.erase(key);
    return row;
}

} // namespace kavri::test
