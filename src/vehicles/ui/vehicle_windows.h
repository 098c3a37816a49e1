#pragma once
// Registers the vehicle windows and the reminders with the main window, and puts the
// login reminder into the context.

#include "app/ui/window_registry.h"

namespace qv {
struct AppContext;
}

namespace qv::vehicles {

void registerVehicleWindows(WindowRegistry &registry);
// The counts the main window shows after login, and the entries that list them.
void installDueReminder(AppContext &context);

}  // namespace qv::vehicles
