/*
 * Defines the logging categories and turns an exception of any type into text.
 * currentFailureText() passes the exception being handled to failureText(), which does the
 * conversion for both.
 */
#include "core/logging.h"

#include <exception>

namespace kavri {

// The severity given here is the least one printed when no rule says otherwise.
Q_LOGGING_CATEGORY(lcBackend, "kavri.backend", QtWarningMsg)
Q_LOGGING_CATEGORY(lcData, "kavri.data", QtWarningMsg)
Q_LOGGING_CATEGORY(lcState, "kavri.state", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRouter, "kavri.router", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "kavri.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "kavri.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFeatures, "kavri.features", QtWarningMsg)

QString currentFailureText()
{
    return failureText(std::current_exception());
}

QString failureText(const std::exception_ptr &failure)
{
    // Rethrowing a null pointer is undefined behaviour, so the empty case has to leave first.
    if (!failure)
        return QString();
    try {
        // An exception_ptr gives no direct access to its object; throwing it again and catching it
        // here is how its type and text are reached.
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace kavri
