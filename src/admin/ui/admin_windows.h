#pragma once
// The windows of the menu "系统维护": operators, grants, backup and initialisation.

#include "app/ui/window_registry.h"

namespace qv::admin {

void registerAdminWindows(WindowRegistry &registry);

}  // namespace qv::admin
