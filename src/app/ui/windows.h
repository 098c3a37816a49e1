#pragma once
// Registers every work window the program has with the main window's registry.

#include "app/ui/window_registry.h"

namespace qv {
void registerWindows(WindowRegistry &registry);
}
