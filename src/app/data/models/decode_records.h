#pragma once

// List answers decoded straight into records. The answer text is parsed with simdjson (which keeps 5
// and 5.0 apart like the rest of the client) and every element goes through the record's
// `fromJson(SimdView)`, so no intermediate JSON tree is built. Large answers are decoded on a worker
// thread; the task completes on the thread that awaits it.

#include "data/models/row_reader.h"

#include <QByteArray>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <memory>

namespace kavri::data {

// Calls `each` for every element of the top-level JSON array of `body`. Throws JsonFormatError for text
// that is not JSON and RecordFormatError when the answer is not an array. Returns false, having called
// nothing, when simdjson cannot hold a number of the text (an integer literal beyond 64 bits, such as a
// price written as 100000000000000000000); forEachJsonRow reads such an answer as a single row is read.
bool forEachRow(const QByteArray &body, const std::function<void(SimdView)> &each);
void forEachJsonRow(const QByteArray &body, const std::function<void(const backend::Json &)> &each);

// The records of a list answer, in the answer's order; one element that fails to read fails the list.
template<typename Record>
QList<Record> decodeRecordsNow(const QByteArray &body)
{
    QList<Record> records;
    if (!forEachRow(body, [&](SimdView row) { records.append(Record::fromJson(row)); }))
        forEachJsonRow(body, [&](const backend::Json &row) { records.append(Record::fromJson(row)); });
    return records;
}

template<typename Record>
QCoro::Task<QList<Record>> decodeRecords(QByteArray body, qsizetype threshold = backend::kOffThreadDecodeBytes)
{
    if (body.size() <= threshold)
        co_return decodeRecordsNow<Record>(body);
    struct Outcome
    {
        QList<Record> records;
        std::exception_ptr error;
    };
    // The records move to the caller: a result kept in the future would be a second owner, and whichever
    // thread let go last would free them.
    const auto outcome = std::make_shared<Outcome>();
    // Never throws across the thread: QtConcurrent carries only QException.
    auto work = [outcome, body] {
        try {
            outcome->records = decodeRecordsNow<Record>(body);
        } catch (...) {
            outcome->error = std::current_exception();
        }
    };
    // Named, not a temporary inside the co_await: g++ 12 destroys such temporaries twice.
    QFuture<void> future = QtConcurrent::run(work);
    co_await future;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(outcome->records);
}

} // namespace kavri::data
