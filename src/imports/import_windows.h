#pragma once
// The import window for the main window's registry.

#include "app/ui/window_registry.h"

namespace qv {
void registerImportWindows(WindowRegistry &registry);
}
