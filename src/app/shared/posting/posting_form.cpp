/*
 * Turns the exception of a failed send into a text, and that text into the message for the user.
 */
#include "shared/posting/posting_form.h"

#include "core/logging.h"

namespace kavri::posting {

QString failureMessage(const std::optional<QString> &error, const QString &what)
{
    if (error && error->contains(QLatin1String("Not authenticated")))
        return QStringLiteral("Please log in to post a %1.").arg(what);
    // The error is appended after arg has run, so a "%1" inside it stays as it is.
    return QStringLiteral("Could not post %1: ").arg(what) + (error ? *error : QStringLiteral("please try again"));
}

QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> sending)
{
    try {
        co_await std::move(sending);
        co_return std::nullopt;
    } catch (...) {
        const QString text = currentFailureText();
        // An empty text would leave failureMessage ending at its colon, as only a missing error
        // gets "please try again".
        co_return text.isEmpty() ? QStringLiteral("Unknown error") : text;
    }
}

} // namespace kavri::posting
