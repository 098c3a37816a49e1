#pragma once
// quorvel-admin import: loads a spreadsheet into the central database without the
// import window, by the window's own rules (every row checked first, one bad row and
// nothing is written, a good file in one transaction).

#include <QStringList>
#include <QTextStream>

#include "admin/admin_ops.h"
#include "app/db.h"

namespace qv::admin {

// The students the shipped sample workbooks name (the examination results of two
// students): a demo school registers them, so every sample can be tried on it.
std::vector<DemoPerson> sampleStudents();

// Exit codes of the command; a file without data rows counts as refused.
enum ImportExit { kImported = 0, kRowsRefused = 1, kUnreadable = 2 };

// args: the command line after "import": --kind students|vehicles|results|classes,
// [--check], [--branch NAME] (default 所有分校: every branch), [--operator CODE], FILE.
// Writes the outcome to out (rows and reasons included) and the file's or database's
// failure to err.
int runImportCommand(const QStringList &args, const DbConfig &central, QTextStream &out,
                     QTextStream &err);

}  // namespace qv::admin
