#pragma once

// JSON of backend rows and bodies. nlohmann::json keeps an integer literal (5) apart from a fractional
// one (5.0): `is_number_integer()` is true only for the first, `is_number_float()` only for the second,
// and `dump()` writes them back the same way. QJsonValue cannot do that, so rows never go through it.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace kavri::backend {

// Objects keep their keys in the order written or received (as the backend sends them, and as callers
// build bodies), like the maps of the official clients.
using Json = nlohmann::ordered_json;

// A body that should be JSON and is not.
class JsonFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Deepest nesting of arrays and objects a body may have. Deeper text is refused before it is decoded:
// copying, dumping and comparing a value recurse once per level, so the depth is never the server's choice.
inline constexpr int kMaxJsonDepth = 512;

// Throws JsonFormatError when arrays and objects in `bytes` nest deeper than kMaxJsonDepth. Reads the text
// once, without recursion; the text need not be valid JSON otherwise.
void checkJsonDepth(const QByteArray &bytes);

// Answers larger than this many bytes are decoded on a worker thread.
inline constexpr qsizetype kOffThreadDecodeBytes = 64 * 1024; // about 1 ms of parsing

// Parses on the calling thread. An empty body is a JSON null. Throws JsonFormatError (also for nesting
// deeper than kMaxJsonDepth).
Json parseJson(const QByteArray &bytes);

// Parses small bodies at once and large ones (> threshold bytes) on a worker thread; either way the
// task completes on the thread that awaits it. Throws JsonFormatError.
QCoro::Task<Json> decodeJson(QByteArray bytes, qsizetype threshold = kOffThreadDecodeBytes);

// Compact UTF-8 text of a value ("5.0" stays "5.0").
QByteArray dumpJson(const Json &value);

// Text of a JSON string; for any other kind its compact JSON text ("null" for null).
QString jsonText(const Json &value);

} // namespace kavri::backend

// QString converts to and from JSON strings directly: `Json{{"name", someQString}}`,
// `row.at("id").get<QString>()` (which throws nlohmann's type_error unless the value is a string).
namespace nlohmann {
template<>
struct adl_serializer<QString>
{
    template<typename BasicJson>
    static void to_json(BasicJson &j, const QString &value)
    {
        j = value.toStdString();
    }
    template<typename BasicJson>
    static void from_json(const BasicJson &j, QString &value)
    {
        value = QString::fromStdString(j.template get_ref<const std::string &>());
    }
};
} // namespace nlohmann
