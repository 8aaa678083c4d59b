#pragma once

#include <QCoro/QCoroTask>

namespace kavri::engine {
class EngineHost;
}

namespace kavri::app {

// The application's start-up: prepares the UI layer, initialises the backend client, opens the
// settings store and starts the view tree in the host's window. Failures are not caught: start-up
// stops and no view is shown.
QCoro::Task<void> main(kavri::engine::EngineHost *host);

} // namespace kavri::app
