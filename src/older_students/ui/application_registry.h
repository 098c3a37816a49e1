#pragma once
// Registers the windows on the older student table: the application list under the
// hidden entry s_kssq, the booking list under the hidden entries s_yk, s_ek and s_sk
// (the main window sets the subject first), and the dialogs under their class names so
// that every one of them can be reached.

#include "app/ui/window_registry.h"

namespace qv::applications {
void registerApplicationWindows(WindowRegistry &registry);
}
