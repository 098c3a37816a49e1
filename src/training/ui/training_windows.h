#pragma once
// The training windows under their main-menu entries.

class QString;
class QWidget;

namespace qv {
struct AppContext;
class WindowRegistry;
}  // namespace qv

namespace qv::training {

void registerTrainingWindows(WindowRegistry &registry);

}  // namespace qv::training
