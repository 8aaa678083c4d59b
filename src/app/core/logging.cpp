#include "core/logging.h"

namespace kavri {

// The severity given here is the least one printed when no rule says otherwise.
Q_LOGGING_CATEGORY(lcBackend, "kavri.backend", QtWarningMsg)
Q_LOGGING_CATEGORY(lcData, "kavri.data", QtWarningMsg)
Q_LOGGING_CATEGORY(lcState, "kavri.state", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRouter, "kavri.router", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "kavri.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "kavri.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFeatures, "kavri.features", QtWarningMsg)

} // namespace kavri
