#pragma once
// The finance windows the main window opens.

#include "app/ui/window_registry.h"

namespace qv::finance {
void registerFinanceWindows(WindowRegistry &registry);
}
