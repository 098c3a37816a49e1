#pragma once
// The windows of the printing and data-exchange subsystem for the main window's registry.

#include "app/ui/window_registry.h"

namespace qv {
void registerPrintingWindows(WindowRegistry &registry);
}
