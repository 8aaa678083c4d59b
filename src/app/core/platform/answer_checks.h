#pragma once

#include "plugin_registry.h"

#include <QVariant>

// Checks on what a plugin answered; a malformed answer fails like a plugin error, with the code
// "bad-answer". Plain functions, so coroutines can call them.
namespace kavri::platform::detail {

[[noreturn]] void failBadAnswer(const QString &channel, const QString &what);
QVariantMap answerMap(const QString &channel, const QVariant &answer);
QString answerString(const QString &channel, const QVariant &answer);
bool answerBool(const QString &channel, const QVariant &answer);

} // namespace kavri::platform::detail
