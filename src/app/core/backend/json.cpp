#include "core/backend/json.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <memory>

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
        checkJsonDepth(bytes);
        out.value = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const JsonFormatError &e) {
        out.error = e.what();
    } catch (const Json::exception &e) {
        out.error = std::string("Invalid JSON in response: ") + e.what();
    }
    return out;
}

Json unwrap(Decoded decoded)
{
    if (!decoded.error.empty())
        throw JsonFormatError(decoded.error);
    return std::move(decoded.value);
}
} // namespace

void checkJsonDepth(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    int depth = 0;
    while (p < end) {
        switch (*p++) {
        case '"':
            // Skip the string: brackets inside it do not count.
            while (p < end) {
                const char *stop = static_cast<const char *>(std::memchr(p, '"', std::size_t(end - p)));
                if (!stop)
                    return; // unterminated: the parser reports it
                // Escaped when preceded by an odd run of backslashes.
                const char *b = stop;
                while (b > p && b[-1] == '\\')
                    --b;
                p = stop + 1;
                if ((stop - b) % 2 == 0)
                    break;
            }
            break;
        case '[':
        case '{':
            if (++depth > kMaxJsonDepth)
                throw JsonFormatError("Invalid JSON in response: nested deeper than " + std::to_string(kMaxJsonDepth)
                                      + " levels");
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
}

Json parseJson(const QByteArray &bytes)
{
    return unwrap(decode(bytes));
}

QCoro::Task<Json> decodeJson(QByteArray bytes, qsizetype threshold)
{
    if (bytes.size() <= threshold)
        co_return unwrap(decode(bytes));
    // The value moves back from the worker: awaiting a QFuture<Decoded> would copy it.
    const auto decoded = std::make_shared<Decoded>();
    // Named, not a temporary inside the co_await: g++ 12 destroys such temporaries twice.
    QFuture<void> future = QtConcurrent::run([decoded, bytes] { *decoded = decode(bytes); });
    co_await future;
    co_return unwrap(std::move(*decoded));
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
