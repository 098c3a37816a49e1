#include "app/permission_lines.h"

#include "app/helpers.h"

namespace qv {

PermissionLines PermissionLines::fromList(const QString &permissionList) {
    return PermissionLines(splitText(permissionList, QLatin1Char('|')));
}

}  // namespace qv
