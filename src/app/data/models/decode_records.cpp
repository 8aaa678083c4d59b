#include "data/models/decode_records.h"

namespace kavri::data {

void forEachRow(const QByteArray &body, const std::function<void(SimdView)> &each)
{
    // One parser per thread keeps its buffers between answers.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (const auto error = parser.parse(body.constData(), std::size_t(body.size())).get(root))
        throw backend::JsonFormatError(std::string("Invalid JSON in response: ") + simdjson::error_message(error));
    const SimdView list(root);
    if (!list.isArray())
        throw RecordFormatError("The answer must be a list of rows, got " + list.describe().substr(0, 200));
    list.forEach(each);
}

} // namespace kavri::data
