/*
 * Converts realtime messages between socket bytes and one common frame structure. The protocol is
 * picked first from the version text; text messages then pass through the JSON form of that
 * protocol, while 2.0.0 broadcasts can also travel as binary frames with a short header of
 * one-byte sizes. The two binary layouts differ: the one received carries join_ref and ref, the
 * one sent does not. A decoder reports a bad frame by an empty result and a text in *error, so
 * that pointer must not be null.
 */
#include "realtime_wire.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kavri::devbackend {

namespace {

// Kinds of 2.0.0 binary frames: a client's broadcast push and the server's broadcast.
constexpr quint8 kUserBroadcastPush = 3;
constexpr quint8 kUserBroadcast = 4;
constexpr quint8 kBinaryEncoding = 0;
constexpr quint8 kJsonEncoding = 1;

// QJsonDocument holds only objects and arrays, so a JSON value travels inside a one-element array.
std::optional<QJsonValue> parseJsonValue(const QByteArray &text)
{
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson('[' + text + ']', &error);
    // The size test refuses text that does not make exactly one element: 1,2 gives two and empty
    // text gives none.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().at(0);
}

QByteArray jsonValueText(const QJsonValue &value)
{
    // The wrapped value prints as, say, [5], so cutting one byte at each end leaves 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

bool isRef(const QJsonValue &v)
{
    return v.isString() || v.isNull();
}

} // namespace

std::optional<RealtimeProtocol> realtimeProtocolFor(const QString &vsn)
{
    if (vsn.isEmpty() || vsn == u"1.0.0")
        return RealtimeProtocol::V1;
    if (vsn == u"2.0.0")
        return RealtimeProtocol::V2;
    return std::nullopt;
}

std::optional<RealtimeFrame> decodeRealtimeText(RealtimeProtocol protocol, const QByteArray &text, QString *error)
{
    QJsonParseError parseError;
    const auto doc = QJsonDocument::fromJson(text, &parseError);
    RealtimeFrame frame;
    if (protocol == RealtimeProtocol::V1) {
        if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
            *error = QStringLiteral("a frame that is not a JSON object");
            return std::nullopt;
        }
        const auto o = doc.object();
        frame.topic = o.value(u"topic").toString();
        frame.event = o.value(u"event").toString();
        frame.payload = o.value(u"payload").toObject();
        // A ref that is missing or not a string leaves the null default and the frame is still
        // accepted. In the same way a missing topic or event becomes an empty string.
        if (o.value(u"ref").isString())
            frame.ref = o.value(u"ref");
        if (o.value(u"join_ref").isString())
            frame.joinRef = o.value(u"join_ref");
        return frame;
    }
    const auto a = doc.array();
    // The order of the tests matters: the size is checked before the elements, so at() is not
    // reached with an index outside the array.
    if (parseError.error != QJsonParseError::NoError || !doc.isArray() || a.size() != 5 || !isRef(a.at(0))
        || !isRef(a.at(1)) || !a.at(2).isString() || !a.at(3).isString() || !a.at(4).isObject()) {
        *error = QStringLiteral("a frame that is not [join_ref, ref, topic, event, payload]");
        return std::nullopt;
    }
    frame.joinRef = a.at(0);
    frame.ref = a.at(1);
    frame.topic = a.at(2).toString();
    frame.event = a.at(3).toString();
    frame.payload = a.at(4).toObject();
    return frame;
}

std::optional<RealtimeFrame> decodeRealtimeBinary(const QByteArray &data, QString *error)
{
    // kind, join_ref, ref, topic, user event and metadata sizes, payload encoding; then the fields.
    constexpr int kHeader = 7;
    if (data.size() < kHeader || quint8(data.at(0)) != kUserBroadcastPush) {
        *error = QStringLiteral("a binary frame that is not a broadcast push");
        return std::nullopt;
    }
    int sizes[5];
    qsizetype total = kHeader;
    for (int i = 0; i < 5; ++i) {
        // The conversion to quint8 matters where char is signed: a size of 200 would otherwise be
        // read as -56.
        sizes[i] = quint8(data.at(1 + i));
        total += sizes[i];
    }
    const quint8 encoding = quint8(data.at(6));
    // With sizes 1, 1, 5, 4 and 0 the fields end at 7 + 11 = 18 bytes. What follows, possibly
    // nothing, is the body, which has no size of its own.
    if (total > data.size() || (encoding != kBinaryEncoding && encoding != kJsonEncoding)) {
        *error = QStringLiteral("a broadcast push whose sizes or encoding do not fit");
        return std::nullopt;
    }
    QByteArrayList fields;
    qsizetype offset = kHeader;
    for (int size : sizes) {
        fields << data.mid(offset, size);
        offset += size;
    }
    const QByteArray body = data.mid(offset);

    RealtimeFrame frame;
    // A size of zero stands for an absent ref, which stays null and does not become an empty
    // string.
    if (!fields[0].isEmpty())
        frame.joinRef = QString::fromUtf8(fields[0]);
    if (!fields[1].isEmpty())
        frame.ref = QString::fromUtf8(fields[1]);
    frame.topic = QString::fromUtf8(fields[2]);
    frame.event = QStringLiteral("broadcast");
    frame.payload = QJsonObject{{QStringLiteral("type"), QStringLiteral("broadcast")},
                                {QStringLiteral("event"), QString::fromUtf8(fields[3])}};
    if (!fields[4].isEmpty()) {
        const auto meta = parseJsonValue(fields[4]);
        if (!meta || !meta->isObject()) {
            *error = QStringLiteral("a broadcast push whose metadata is not a JSON object");
            return std::nullopt;
        }
        frame.payload.insert(QStringLiteral("meta"), *meta);
    }
    // Raw bytes are kept beside the payload, as JSON cannot hold them. A JSON body may be a value
    // of whatever kind, but an empty one is refused.
    if (encoding == kBinaryEncoding) {
        frame.bytes = body;
    } else {
        const auto value = parseJsonValue(body);
        if (!value) {
            *error = QStringLiteral("a broadcast push whose payload is not JSON");
            return std::nullopt;
        }
        frame.payload.insert(QStringLiteral("payload"), *value);
    }
    return frame;
}

QByteArray encodeRealtimeText(RealtimeProtocol protocol, const RealtimeFrame &frame)
{
    // The 1.0.0 object has no place for join_ref, so frame.joinRef is not sent here.
    if (protocol == RealtimeProtocol::V1) {
        return QJsonDocument(QJsonObject{{QStringLiteral("topic"), frame.topic},
                                         {QStringLiteral("event"), frame.event},
                                         {QStringLiteral("payload"), frame.payload},
                                         {QStringLiteral("ref"), frame.ref}})
            .toJson(QJsonDocument::Compact);
    }
    return QJsonDocument(QJsonArray{frame.joinRef, frame.ref, frame.topic, frame.event, frame.payload})
        .toJson(QJsonDocument::Compact);
}

std::optional<QByteArray> encodeRealtimeBroadcast(const RealtimeFrame &frame)
{
    const QJsonValue event = frame.payload.value(u"event");
    if (!event.isString())
        return std::nullopt;
    const QByteArray topic = frame.topic.toUtf8();
    const QByteArray userEvent = event.toString().toUtf8();
    const QJsonValue metaValue = frame.payload.value(u"meta");
    const QByteArray meta = metaValue.isObject() ? jsonValueText(metaValue) : QByteArray();
    // The header counts UTF-8 bytes and not characters: 200 letters é take 400 bytes and do not
    // fit.
    if (topic.size() > 255 || userEvent.size() > 255 || meta.size() > 255)
        return std::nullopt;
    QByteArray out;
    // The header has five bytes: kind, three sizes and the encoding. The fields follow in the
    // order of their sizes.
    out.append(char(kUserBroadcast));
    out.append(char(topic.size()));
    out.append(char(userEvent.size()));
    out.append(char(meta.size()));
    if (frame.bytes) {
        out.append(char(kBinaryEncoding));
        out += topic + userEvent + meta + *frame.bytes;
    } else {
        const QJsonValue payload = frame.payload.value(u"payload");
        out.append(char(kJsonEncoding));
        // A broadcast without a payload member is sent with {}; a payload that is null stays null.
        out += topic + userEvent + meta + jsonValueText(payload.isUndefined() ? QJsonValue(QJsonObject()) : payload);
    }
    return out;
}

} // namespace kavri::devbackend
