#pragma once
// Registers every work window the program has with the main window's registry.

#include "app/ui/window_registry.h"

namespace qv {
struct AppContext;

void registerWindows(WindowRegistry &registry);
// The services windows reach through the context (the spreadsheet export).
void installServices(AppContext &context);
}  // namespace qv
