// The one dispatcher that applies a click's action.
#pragma once

#include <cstdint>

#include "render/page_action.h"

// Applies one action to the app state, then invalidates the main window
// (also for an unknown code or an effect that changed nothing).
void HandleAction(int32_t action, int32_t argument);
