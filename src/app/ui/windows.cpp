#include "app/ui/windows.h"

namespace qv {

void registerWindows(WindowRegistry &registry)
{
    Q_UNUSED(registry);
}

}  // namespace qv
