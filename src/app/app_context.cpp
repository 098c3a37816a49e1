/*
 * Administrator entries need the administrator flag; other entries and action words are checked
 * against the granted lists. Each refusal is shown over the owner before false returns.
 */
#include "app/app_context.h"

namespace qv {

bool AppContext::mayOpen(QWidget *owner, const QString &entry) const {
    if (entry == gate::kAdministrator) {
        if (grants.isAdministrator()) return true;
        ui.inform(owner, gate::kNotAdministrator);
        return false;
    }
    if (grants.mayOpen(entry)) return true;
    ui.inform(owner, gate::kNotGranted);
    return false;
}

bool AppContext::mayDo(QWidget *owner, const QString &word) const {
    if (grants.isAdministrator() || lines.allows(word)) return true;
    ui.inform(owner, PermissionLines::kDenied);
    return false;
}

}  // namespace qv
