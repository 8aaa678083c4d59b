#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// One logging category per layer, all defined in logging.cpp. Debug and info messages are off unless
// QT_LOGGING_RULES (or a qtlogging.ini) turns them on, e.g. QT_LOGGING_RULES="kavri.backend.debug=true";
// warnings and worse always print.
//
// A failure that is caught and not passed on either says why in a short comment, or is logged here:
//     qCWarning(kavri::lcData) << "the stock row could not be written:" << error.what();
// Inside `catch (...)`, currentFailureText() gives the text of the failure being handled.

namespace kavri {

Q_DECLARE_LOGGING_CATEGORY(lcBackend)   // core/backend: transport, auth, queries, storage
Q_DECLARE_LOGGING_CATEGORY(lcData)      // data: records and repositories
Q_DECLARE_LOGGING_CATEGORY(lcState)     // core/state and core/providers, core/services
Q_DECLARE_LOGGING_CATEGORY(lcRouter)    // core/router
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)  // core/platform: the channel wrappers
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // core/ui, core/theme, shared widgets
Q_DECLARE_LOGGING_CATEGORY(lcFeatures)  // features: screens and their states

// what() of the exception being handled, or a fixed text for one that is no std::exception; empty
// outside a catch block.
QString currentFailureText();
// The text of any failure: what() of a std::exception, else "Unknown error"; empty for none.
QString failureText(const std::exception_ptr &failure);

} // namespace kavri
