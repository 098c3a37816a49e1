#pragma once
// The students' windows the main window opens.

#include "app/ui/window_registry.h"

namespace qv::students {
void registerStudentWindows(WindowRegistry &registry);
}
