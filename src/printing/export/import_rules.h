#pragma once
// The spreadsheet imports: vehicles into jx_clb, examination results into the students'
// progress columns and licence classes into jx_xxcxb (the import window), and new
// students into xjx_xyb (the student list). Every row of a file is checked before
// anything is written; one bad row and nothing is imported, and the operator gets every
// bad row with its reason. A good file goes in in one transaction.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/db.h"
#include "printing/export/sheet.h"

namespace qv::sheets {

enum class ImportKind { Vehicles, ExamResults, LicenceClasses, Students };

struct ImportLayout {
    QString button;             // the window's button
    QString sampleFile;         // sample workbook in excel/dygs/ of the program folder
    QStringList captions;       // row 1 of the sample, one caption per column
    bool checkCaptions = true;  // licence-class files are read by position only
};
const ImportLayout &importLayout(ImportKind kind);

struct ImportProblem {
    int row = 0;  // as the spreadsheet numbers it: the captions are row 1
    QString reason;
};

struct ImportReport {
    int imported = 0;
    int valid = 0;                        // rows checked and found good
    std::vector<ImportProblem> problems;  // any problem: nothing was written
    QString failure;                      // the database refused the writes: nothing was written
    bool cancelled = false;               // the operator stopped it: nothing was written
    bool ok() const { return problems.empty() && failure.isEmpty() && !cancelled; }
};

// The two passes over the rows: every row is checked, then the good file is written.
enum class ImportStep { Checking, Writing };

struct ImportScope {
    QString branch;  // the operator's branch (strfgs); "所有分校" may import for every branch
    QDate today = QDate::currentDate();
    QString operatorCode{};  // czy of imported students
    bool checkOnly = false;  // check every row, write nothing
    // Told how many rows of a step are done, every few hundred rows and at the end; false
    // stops the import, and what was written is rolled back.
    std::function<bool(ImportStep step, int done, int total)> progress{};
};

ImportReport importSheet(ImportKind kind, const Db &db, const Sheet &sheet,
                         const ImportScope &scope);

// What the operator is told afterwards.
QString importMessage(ImportKind kind, const ImportReport &report);

// A date typed into a cell: a date cell, or text yyyy-MM-dd (also with "/" or "." and
// without leading zeros). Empty cells give a null date; anything else nullopt.
std::optional<QDate> cellDate(const SheetCell &cell);

}  // namespace qv::sheets
