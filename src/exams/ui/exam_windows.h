#pragma once
// Registers the exam windows under their main-menu entries and buttons.

#include "app/ui/window_registry.h"

namespace qv::exams {
void registerExamWindows(WindowRegistry &registry);
}
