#include "data/models/decode_records.h"

#include <algorithm>

namespace kavri::data {

namespace {
// Describes the answer only when it fails: describing writes out the whole value.
template<typename View>
void failUnlessList(const View &list)
{
    if (!list.isArray())
        throw RecordFormatError("The answer must be a list of rows, got " + list.describe().substr(0, 200));
}
} // namespace

bool forEachRow(const QByteArray &body, const std::function<void(SimdView)> &each)
{
    // One parser per thread keeps its buffers between answers. Its depth limit is the client's, so
    // nothing deeper reaches a record or a message (both recurse through the value).
    thread_local simdjson::dom::parser parser;
    if (parser.max_depth() != std::size_t(backend::kMaxJsonDepth)) {
        const std::size_t capacity = std::max<std::size_t>(std::size_t(body.size()), simdjson::dom::MINIMAL_DOCUMENT_CAPACITY);
        if (const auto error = parser.allocate(capacity, std::size_t(backend::kMaxJsonDepth)))
            throw backend::JsonFormatError(std::string("Invalid JSON in response: ") + simdjson::error_message(error));
    }
    simdjson::dom::element root;
    if (const auto error = parser.parse(body.constData(), std::size_t(body.size())).get(root)) {
        // The client's own parser reads such a number as a real, or rejects text that is not JSON.
        if (error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE)
            return false;
        throw backend::JsonFormatError(std::string("Invalid JSON in response: ") + simdjson::error_message(error));
    }
    const SimdView list(root);
    failUnlessList(list);
    list.forEach(each);
    return true;
}

void forEachJsonRow(const QByteArray &body, const std::function<void(const backend::Json &)> &each)
{
    const backend::Json list = backend::parseJson(body);
    failUnlessList(JsonView(&list));
    for (const backend::Json &row : list)
        each(row);
}

} // namespace kavri::data
