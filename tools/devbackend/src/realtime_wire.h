#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kavri::devbackend {

// The realtime socket's serializer, chosen by the `vsn` parameter of the socket address:
// 1.0.0 sends JSON objects, 2.0.0 JSON arrays [join_ref, ref, topic, event, payload] plus
// binary frames for user broadcasts.
enum class RealtimeProtocol { V1, V2 };

// An absent or empty vsn is 1.0.0; an unknown one has no protocol.
std::optional<RealtimeProtocol> realtimeProtocolFor(const QString &vsn);

// One Phoenix message, whichever way it travels.
struct RealtimeFrame {
    QJsonValue joinRef = QJsonValue::Null;  // a string or null
    QJsonValue ref = QJsonValue::Null;      // a string or null
    QString topic;
    QString event;
    QJsonObject payload;
    // A user broadcast whose payload is raw bytes (only 2.0.0 binary frames carry them): `payload`
    // then holds type, event and meta, and these are the user payload.
    std::optional<QByteArray> bytes;
};

std::optional<RealtimeFrame> decodeRealtimeText(RealtimeProtocol protocol, const QByteArray &text, QString *error);
// A 2.0.0 binary frame: only the client's user broadcast push is one.
std::optional<RealtimeFrame> decodeRealtimeBinary(const QByteArray &data, QString *error);

QByteArray encodeRealtimeText(RealtimeProtocol protocol, const RealtimeFrame &frame);
// The 2.0.0 binary frame of a broadcast sent to a client; nothing when the broadcast has no
// string event or a field does not fit its one-byte length (the text form is used then).
std::optional<QByteArray> encodeRealtimeBroadcast(const RealtimeFrame &frame);

} // namespace kavri::devbackend
