#pragma once
// The windows of the coach subsystem, registered under their main-menu entries.

namespace qv {
class WindowRegistry;
}

namespace qv::coaches {

void registerCoachWindows(WindowRegistry &registry);

}  // namespace qv::coaches
