#pragma once
// The fee query and opening amount windows the main menu opens.

#include "app/ui/window_registry.h"

namespace qv::finance {
void registerFeeQueryWindows(WindowRegistry &registry);
}
