#include "printing/export/sheet_import.h"

#include <QSet>
#include <algorithm>

#include "app/dates.h"
#include "schema/tables.h"

namespace qv::sheets {

namespace {

// More lines than this and the message box no longer fits on the screen.
constexpr int kListedProblems = 30;
// The progress of a step is told every this many rows.
constexpr int kStepRows = 256;

// Text length a column takes (0: no limit), from the schema so the two cannot drift.
int columnLength(const char *table, const char *column) {
    for (const schema::Table &t : schema::centralTables()) {
        if (qstrcmp(t.name, table) != 0) continue;
        for (const schema::Column &c : t.columns)
            if (qstricmp(c.name, column) == 0)
                return c.kind == schema::ColumnKind::Text ? c.length : 0;
    }
    return 0;
}

}  // namespace

void Checker::checkLength(const QString &value, const char *table, const char *column,
                          const QString &caption) {
    const int max = columnLength(table, column);
    if (max > 0 && value.size() > max) fail(QStringLiteral("%1超过%2个字符").arg(caption).arg(max));
}

bool Steps::at(int done) {
    if (!scope_.progress || (done % kStepRows != 0 && done != total_)) return true;
    if (scope_.progress(step_, done, total_)) return true;
    report_.cancelled = true;
    report_.problems.clear();
    report_.imported = 0;
    return false;
}

bool captionsMatch(const Sheet &sheet, const ImportLayout &layout, ImportReport &report) {
    for (int c = 0; c < layout.captions.size(); ++c) {
        const QString found = sheet.cell(0, c).toText();
        if (found != layout.captions.at(c))
            report.problems.push_back(
                {1,
                 QStringLiteral("第%1列标题应为“%2”%3")
                     .arg(c + 1)
                     .arg(layout.captions.at(c),
                          found.isEmpty() ? QString() : QStringLiteral("，不是“%1”").arg(found))});
    }
    return report.problems.empty();
}

QString refused(Transaction &tx, const Query &q) {
    return refused(tx, q.error());
}

QString refused(Transaction &tx, const QString &error) {
    tx.rollback();
    return error.isEmpty() ? QStringLiteral("数据库没有执行写入。") : error;
}

void commitAll(const Db &db, const ImportScope &scope, ImportReport &report, int rows,
               const std::function<QString(Transaction &, Steps &)> &writes) {
    auto tx = Transaction::begin(db);
    if (!tx) {
        report.failure = tx.message();
        report.imported = 0;
        return;
    }
    Steps steps(scope, report, ImportStep::Writing, rows);
    if (!steps.at(0)) {
        tx->rollback();
        return;
    }
    if (QString error = writes(tx.value(), steps); !error.isEmpty() || report.cancelled) {
        if (!report.cancelled) report.failure = error;
        report.imported = 0;
        return;
    }
    if (Status s = tx->commit(); !s) {
        report.failure = s.message;
        report.imported = 0;
    }
}

bool written(Transaction &tx, Steps &steps, ImportReport &report) {
    if (steps.at(++report.imported)) return true;
    tx.rollback();
    return false;
}

std::optional<bool> KnownValues::contains(const QString &value) {
    if (const auto it = known_.constFind(value); it != known_.constEnd()) return *it;
    query_.bind(QStringLiteral(":v"), value);
    if (!query_.exec() || !query_.next()) return std::nullopt;
    const bool found = query_.value(0).toInt() > 0;
    known_.insert(value, found);
    return found;
}

bool checkBranch(Checker &check, QString &branch, const ImportScope &scope, KnownValues &branches,
                 const QString &caption, const QString &what, ImportReport &report) {
    const bool anyBranch = scope.branch == kAllBranches;
    if (branch.isEmpty() && !anyBranch) branch = scope.branch;
    if (branch.isEmpty()) {
        check.fail(QStringLiteral("%1不能为空").arg(caption));
    } else if (branch == kAllBranches) {
        check.fail(QStringLiteral("%1不能为所有分校").arg(caption));
    } else if (!anyBranch && branch != scope.branch) {
        check.fail(QStringLiteral("只能导入本分校（%1）的%2").arg(scope.branch, what));
    } else {
        const auto known = branches.contains(branch);
        if (!known) {
            report.failure = branches.error();
            return false;
        }
        if (!*known) check.fail(QStringLiteral("%1“%2”不存在").arg(caption, branch));
    }
    return true;
}

ImportReport importSheet(const SheetImport &import, const Db &db, const Sheet &sheet,
                         const ImportScope &scope) {
    return import.run(db, sheet, scope);
}

QString importMessage(const SheetImport &import, const ImportReport &report) {
    if (report.cancelled) return QStringLiteral("导入已取消，没有导入任何数据。");
    if (!report.failure.isEmpty())
        return QStringLiteral("导入失败，没有导入任何数据：\n") + report.failure;
    if (!report.problems.empty()) {
        QStringList lines;
        QSet<int> rows;
        for (const ImportProblem &p : report.problems) rows.insert(p.row);
        lines << QStringLiteral("以下%1行数据有错误，没有导入任何数据：").arg(rows.size());
        int listed = 0;
        for (const ImportProblem &p : report.problems) {
            if (listed++ == kListedProblems) {
                lines << QStringLiteral("……（共%1处错误）").arg(report.problems.size());
                break;
            }
            lines << QStringLiteral("第%1行：%2").arg(p.row).arg(p.reason);
        }
        return lines.join(QLatin1Char('\n'));
    }
    if (report.imported == 0) return kNothingToImport;
    return import.done.contains(QLatin1String("%1")) ? import.done.arg(report.imported)
                                                     : import.done;
}

std::optional<QDate> cellDate(const SheetCell &cell) {
    if (cell.isBlank()) return QDate();
    if (cell.kind == SheetCell::Kind::Date) return cell.date.date();
    if (cell.kind != SheetCell::Kind::Text) return std::nullopt;
    return parseDateText(cell.text);
}

}  // namespace qv::sheets
