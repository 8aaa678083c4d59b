#pragma once

// The provider container: include this to declare or use providers.
#include "core/state/async_value.h"
#include "core/state/provider_core.h"
#include "core/state/providers.h"
