#include "data/models/decode_records.h"

namespace kavri::data {

namespace {
void failUnlessList(bool isList, const std::string &described)
{
    if (!isList)
        throw RecordFormatError("The answer must be a list of rows, got " + described.substr(0, 200));
}
} // namespace

bool forEachRow(const QByteArray &body, const std::function<void(SimdView)> &each)
{
    // One parser per thread keeps its buffers between answers.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (const auto error = parser.parse(body.constData(), std::size_t(body.size())).get(root)) {
        // The client's own parser reads such a number as a real, or rejects text that is not JSON.
        if (error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE)
            return false;
        throw backend::JsonFormatError(std::string("Invalid JSON in response: ") + simdjson::error_message(error));
    }
    const SimdView list(root);
    failUnlessList(list.isArray(), list.describe());
    list.forEach(each);
    return true;
}

void forEachJsonRow(const QByteArray &body, const std::function<void(const backend::Json &)> &each)
{
    const backend::Json list = backend::parseJson(body);
    failUnlessList(list.is_array(), JsonView(&list).describe());
    for (const backend::Json &row : list)
        each(row);
}

} // namespace kavri::data
