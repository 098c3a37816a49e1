#pragma once
// What every window is handed when it is created: the settings, the data module
// with the login values, the interaction seam and the operator's permission lines.

#include <functional>

#include "app/dbhouse.h"
#include "app/grants.h"
#include "app/interaction.h"
#include "app/permission_lines.h"
#include "app/result.h"
#include "app/settings.h"

class QAbstractItemModel;
class QWidget;

namespace qv {

// How a list window hands its grid to the spreadsheet export: the file written by the
// program (.xls) or the one opened in the desktop's spreadsheet program, with or
// without the grid's first column.
struct GridExport {
    bool file = true;
    bool skipFirstColumn = true;
};
using GridExporter =
    std::function<void(QWidget *owner, const QAbstractItemModel &grid, const GridExport &how)>;

struct AppContext;

// What is due at login (vehicle records within the notice days, students near the
// three-year limit), and the main-window entries that list them.
struct DueCounts {
    int insurance = 0;
    int inspection = 0;
    int threeYear = 0;
};
struct DueReminder {
    std::function<Result<DueCounts>(const AppContext &)> counts;
    QString vehicleEntry;  // the window of the vehicle records due
    QString studentEntry;  // the window of the students near the limit
};

struct AppContext {
    TGlobal &settings;
    Tdbhouse &dbhouse;
    Interaction &ui;
    PermissionLines lines;  // the main window's Memo2, filled at login
    Grants grants;          // the menu entries granted at login; nothing before
    // The spreadsheet export, put in where the program is assembled (the export lives
    // above the windows that use it).
    GridExporter exportGrid = {};
    // The login reminder, put in where the program is assembled; empty: none.
    DueReminder dueReminder = {};

    const Db &central() const { return dbhouse.central(); }
    const Db &local() const { return dbhouse.local(); }
    const LoginValues &login() const { return dbhouse.login; }
    // The current branch (strfgs) and whether this operator may choose another.
    QString branch() const { return settings.str("strfgs"); }
    bool allBranches() const { return branch() == QStringLiteral("所有分校"); }

    // The one gate of every window and guarded action, wherever it is reached from: true
    // when the operator may, otherwise the refusal is shown over `owner` and false comes
    // back. mayOpen takes an entry name (gate::kAdministrator for the administrator's own
    // windows); mayDo an action word of the permission list ("修改", "导出Excel", ...).
    bool mayOpen(QWidget *owner, const QString &entry) const;
    bool mayDo(QWidget *owner, const QString &word) const;
};

}  // namespace qv
