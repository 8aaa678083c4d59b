/*
 * Converts a plugin's answer only after its stored type has matched exactly, and reports each
 * mismatch through one throwing function. Without the type test, QVariant would quietly convert a
 * wrong answer or give a default value in its place.
 */
#include "core/platform/answer_checks.h"

namespace kavri::platform::detail {

void failBadAnswer(const QString &channel, const QString &what)
{
    throw kavri::engine::ChannelError(QStringLiteral("bad-answer"),
                                      QStringLiteral("Unexpected answer on %1: %2").arg(channel, what));
}

QVariantMap answerMap(const QString &channel, const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        failBadAnswer(channel, QStringLiteral("expected a map"));
    return answer.toMap();
}

QString answerString(const QString &channel, const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QString)
        failBadAnswer(channel, QStringLiteral("expected a text"));
    return answer.toString();
}

bool answerBool(const QString &channel, const QVariant &answer)
{
    // The number 1 and the text "true" are both refused, although toBool() would turn either into
    // true.
    if (answer.typeId() != QMetaType::Bool)
        failBadAnswer(channel, QStringLiteral("expected a boolean"));
    return answer.toBool();
}

} // namespace kavri::platform::detail
