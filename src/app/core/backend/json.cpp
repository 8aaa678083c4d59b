#include "core/backend/json.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace kavri::backend {

namespace {
struct Decoded
{
    Json value;
    std::string error;
};

// Never throws, so it can run under QtConcurrent (which only carries QException across threads).
Decoded decode(const QByteArray &bytes)
{
    Decoded out;
    if (bytes.trimmed().isEmpty())
        return out;
    try {
        out.value = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception &e) {
        out.error = e.what();
    }
    return out;
}

Json unwrap(Decoded decoded)
{
    if (!decoded.error.empty())
        throw JsonFormatError("Invalid JSON in response: " + decoded.error);
    return std::move(decoded.value);
}
} // namespace

Json parseJson(const QByteArray &bytes)
{
    return unwrap(decode(bytes));
}

QCoro::Task<Json> decodeJson(QByteArray bytes, qsizetype threshold)
{
    if (bytes.size() <= threshold)
        co_return unwrap(decode(bytes));
    // Named, not a temporary inside the co_await: g++ 12 destroys such temporaries twice.
    QFuture<Decoded> future = QtConcurrent::run(&decode, bytes);
    Decoded decoded = co_await future;
    co_return unwrap(std::move(decoded));
}

QByteArray dumpJson(const Json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString jsonText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace kavri::backend
