#pragma once
// The frame every spreadsheet import runs in. Every row of a file is checked before
// anything is written; one bad row and nothing is imported, and the operator gets every
// bad row with its reason. A good file goes in in one transaction. The rules of each
// import (vehicles, examination results, licence classes, students) live with the
// entity it writes and describe themselves with a SheetImport.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "app/db.h"
#include "printing/export/sheet.h"

namespace qv::sheets {

struct ImportLayout {
    QString button;             // the window's button
    QString sampleFile;         // sample workbook in excel/dygs/ of the program folder
    QStringList captions;       // row 1 of the sample, one caption per column
    bool checkCaptions = true;  // licence-class files are read by position only
};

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

// One import as its entity defines it.
struct SheetImport {
    ImportLayout layout;
    ImportReport (*run)(const Db &db, const Sheet &sheet, const ImportScope &scope) = nullptr;
    QString done;  // what a good file tells the operator; %1, when there, the rows imported
    std::vector<std::vector<QVariant>> samples;  // example rows of the sample workbook
};

ImportReport importSheet(const SheetImport &import, const Db &db, const Sheet &sheet,
                         const ImportScope &scope);

// What the operator is told afterwards.
inline const QString kNothingToImport = QStringLiteral("文件中没有可导入的数据！");
QString importMessage(const SheetImport &import, const ImportReport &report);

// A date typed into a cell: a date cell, or text yyyy-MM-dd (also with "/" or "." and
// without leading zeros). Empty cells give a null date; anything else nullopt.
std::optional<QDate> cellDate(const SheetCell &cell);

// ---- the pieces the imports are built of ---------------------------------------------

inline const QString kAllBranches = QStringLiteral("所有分校");

// Rows of one import: the problems found so far and the row being checked.
class Checker {
public:
    explicit Checker(ImportReport &report) : report_(report) {}
    void atRow(int sheetRow) { row_ = sheetRow + 1; }
    void fail(const QString &reason) { report_.problems.push_back({row_, reason}); }
    // A text too long for its column is refused here rather than by one backend only.
    void checkLength(const QString &value, const char *table, const char *column,
                     const QString &caption);
    int row() const { return row_; }

private:
    ImportReport &report_;
    int row_ = 0;
};

// How far one step over the rows is. Once the operator stops the import the report says
// so and keeps no problems or count of a half-done step.
class Steps {
public:
    Steps(const ImportScope &scope, ImportReport &report, ImportStep step, int total)
        : scope_(scope), report_(report), step_(step), total_(total) {}
    // False once the import is to stop.
    bool at(int done);

private:
    const ImportScope &scope_;
    ImportReport &report_;
    ImportStep step_;
    int total_;
};

// Whether row 1 holds the layout's captions; every wrong caption is a problem of row 1.
bool captionsMatch(const Sheet &sheet, const ImportLayout &layout, ImportReport &report);

// The failed statement's text. The transaction is rolled back while the statement still
// exists: PostgreSQL cannot free a prepared statement inside an aborted transaction.
QString refused(Transaction &tx, const Query &q);
// The same for a failure whose text the caller has already.
QString refused(Transaction &tx, const QString &error);

// Runs the writes in one transaction; any failure, or the operator stopping the import,
// leaves the tables as they were. writes is handed the step to tell after each row and
// returns the failure's text.
void commitAll(const Db &db, const ImportScope &scope, ImportReport &report, int rows,
               const std::function<QString(Transaction &, Steps &)> &writes);

// After a row is written: false (and the writes rolled back) once the import is to stop.
bool written(Transaction &tx, Steps &steps, ImportReport &report);

// After the rows are checked: whether to stop before writing (a check only, or problems).
template <typename Rows>
bool stopBeforeWriting(const ImportScope &scope, ImportReport &report, const Rows &rows) {
    if (!report.problems.empty()) return true;
    report.valid = int(rows.size());
    return scope.checkOnly;
}

// Whether a value is listed in a table, each distinct value asked once.
class KnownValues {
public:
    // sql counts the rows matching the bound value :v.
    KnownValues(const Db &db, const QString &sql) : query_(db, sql) {}
    // nullopt when the query failed (error() tells why).
    std::optional<bool> contains(const QString &value);
    QString error() const { return query_.error(); }

private:
    Query query_;
    QHash<QString, bool> known_;
};

// The branch of an imported row. An operator of one branch imports for that branch only,
// and an empty cell means it; "所有分校" is no branch to belong to. False when the lookup
// failed (report.failure is set).
bool checkBranch(Checker &check, QString &branch, const ImportScope &scope, KnownValues &branches,
                 const QString &caption, const QString &what, ImportReport &report);

}  // namespace qv::sheets
