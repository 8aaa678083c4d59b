#pragma once

#include <QCoro/QCoroTask>

namespace kavri::engine {
class EngineHost;
}
namespace kavri::state {
class ProviderContainer;
}

namespace kavri::app {

// The application's start-up: prepares the UI layer, initialises the backend client, opens the
// settings store and starts the view tree in the host's window under one provider container.
// Failures are not caught: start-up stops and no view is shown.
QCoro::Task<void> main(kavri::engine::EngineHost *host);

// The container the view tree runs under; screens' State objects read their providers from it.
// Valid once main() has started the view tree.
kavri::state::ProviderContainer &rootContainer();

} // namespace kavri::app
