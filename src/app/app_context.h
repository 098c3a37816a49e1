#pragma once
// What every window is handed when it is created: the settings, the data module
// with the login values, the interaction seam and the operator's permission lines.

#include "app/dbhouse.h"
#include "app/interaction.h"
#include "app/permission_lines.h"
#include "app/settings.h"

namespace qv {

struct AppContext {
    TGlobal &settings;
    Tdbhouse &dbhouse;
    Interaction &ui;
    PermissionLines lines;  // the main window's Memo2, filled at login

    const Db &central() const { return dbhouse.central(); }
    const Db &local() const { return dbhouse.local(); }
    const LoginValues &login() const { return dbhouse.login; }
    // The current branch (strfgs) and whether this operator may choose another.
    QString branch() const { return settings.str("strfgs"); }
    bool allBranches() const { return branch() == QStringLiteral("所有分校"); }
};

}  // namespace qv
