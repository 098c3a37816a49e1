/*
 * Checks and imports four kinds of spreadsheet: vehicles, exam results, licence classes and
 * students. Most imports first compare the caption row. Each then checks every data row,
 * collecting problems with their sheet row numbers through Checker and asking the database about
 * duplicates and known values, while Steps reports progress and may cancel. commitAll writes the
 * rows in one transaction, and only when no row had a problem and the scope is not check-only, so
 * a file goes in whole or not at all. importLayout, importSheet and importMessage map each kind to
 * its captions, its importer and its message.
 */
#include "printing/export/import_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "app/dates.h"
#include "app/pinyin.h"
#include "schema/tables.h"
#include "students/student_record.h"

namespace qv::sheets {

namespace {

const QString kAllBranches = QStringLiteral("所有分校");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
// More lines than this and the message box no longer fits on the screen.
constexpr int kListedProblems = 30;
// The progress of a step is told every this many rows.
constexpr int kStepRows = 256;

// A null QVariant of QString type, so a bound parameter becomes NULL text rather than an untyped
// null.
QVariant nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}

// Text length a column takes (0: no limit), from the schema so the two cannot drift.
int columnLength(const char *table, const char *column) {
    // Matches the table name exactly and the column name without regard to case. A non-text
    // column, or one not in the schema, gives 0, which checkLength treats as no limit.
    for (const schema::Table &t : schema::centralTables()) {
        if (qstrcmp(t.name, table) != 0) continue;
        for (const schema::Column &c : t.columns)
            if (qstricmp(c.name, column) == 0)
                return c.kind == schema::ColumnKind::Text ? c.length : 0;
    }
    return 0;
}

// Rows of one import: the problems found so far and the row being checked.
class Checker {
public:
    explicit Checker(ImportReport &report) : report_(report) {}
    // Sheet rows count from 0 and row 0 holds the captions, so the first data row (r = 1) is
    // reported as row 2, the number a spreadsheet program shows.
    void atRow(int sheetRow) { row_ = sheetRow + 1; }
    void fail(const QString &reason) { report_.problems.push_back({row_, reason}); }
    // A text too long for its column is refused here rather than by one backend only.
    void checkLength(const QString &value, const char *table, const char *column,
                     const QString &caption) {
        const int max = columnLength(table, column);
        if (max > 0 && value.size() > max)
            fail(QStringLiteral("%1超过%2个字符").arg(caption).arg(max));
    }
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
    bool at(int done) {
        // Progress is told at 0, at every multiple of 256 and at the total; any other call returns
        // true without asking. Example: a total of 600 is told at 0, 256, 512 and 600.
        if (!scope_.progress || (done % kStepRows != 0 && done != total_)) return true;
        if (scope_.progress(step_, done, total_)) return true;
        report_.cancelled = true;
        report_.problems.clear();
        report_.imported = 0;
        return false;
    }

private:
    const ImportScope &scope_;
    ImportReport &report_;
    ImportStep step_;
    int total_;
};

// Compares each expected caption with the same cell of row 0; columns beyond the layout are not
// looked at. Mismatches are reported as row 1, and any mismatch ends the import before data rows
// are read.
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

// The failed statement's text. The transaction is rolled back while the statement still
// exists: PostgreSQL cannot free a prepared statement inside an aborted transaction.
QString refused(Transaction &tx, const Query &q) {
    const QString error = q.error();
    tx.rollback();
    // commitAll treats an empty return from writes as success, so a refused statement must always
    // yield some text.
    return error.isEmpty() ? QStringLiteral("数据库没有执行写入。") : error;
}

// Runs the writes in one transaction; any failure, or the operator stopping the import,
// leaves the tables as they were. writes is handed the step to tell after each row.
void commitAll(const Db &db, const ImportScope &scope, ImportReport &report, int rows,
               const std::function<QString(Transaction &, Steps &)> &writes) {
    // If the transaction cannot begin, the failure is reported and nothing is written.
    auto tx = Transaction::begin(db);
    if (!tx) {
        report.failure = tx.message();
        report.imported = 0;
        return;
    }
    Steps steps(scope, report, ImportStep::Writing, rows);
    // The first progress call, at 0, may already stop the import, before anything is written.
    if (!steps.at(0)) {
        tx->rollback();
        return;
    }
    // writes returns empty text both on success and after the operator stopped, when written() has
    // already rolled back. report.cancelled tells the two apart and keeps a rolled-back
    // transaction from being committed.
    if (QString error = writes(tx.value(), steps); !error.isEmpty() || report.cancelled) {
        if (!report.cancelled) report.failure = error;
        report.imported = 0;
        return;
    }
    // A failed commit stored nothing, so the count is cleared as well.
    if (Status s = tx->commit(); !s) {
        report.failure = s.message;
        report.imported = 0;
    }
}

// After a row is written: false (and the writes rolled back) once the import is to stop.
bool written(Transaction &tx, Steps &steps, ImportReport &report) {
    // The count of rows written is also the progress position passed to the Writing step.
    if (steps.at(++report.imported)) return true;
    tx.rollback();
    return false;
}

// After the rows are checked: whether to stop before writing (a check only, or problems).
template <typename Rows>
bool stopBeforeWriting(const ImportScope &scope, ImportReport &report, const Rows &rows) {
    // Any problem stops the import here. valid is set only for a file with no problems, to the
    // number of rows that would be written.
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
    std::optional<bool> contains(const QString &value) {
        // Each distinct value reaches the database once; repeats, negative answers included, come
        // from the cache. A failed query is not cached, so the same value is asked again next
        // time.
        if (const auto it = known_.constFind(value); it != known_.constEnd()) return *it;
        query_.bind(QStringLiteral(":v"), value);
        if (!query_.exec() || !query_.next()) return std::nullopt;
        const bool found = query_.value(0).toInt() > 0;
        known_.insert(value, found);
        return found;
    }
    QString error() const { return query_.error(); }

private:
    Query query_;
    QHash<QString, bool> known_;
};

// The branch of an imported row. An operator of one branch imports for that branch only,
// and an empty cell means it; "所有分校" is no branch to belong to. False when the lookup
// failed (report.failure is set).
bool checkBranch(Checker &check, QString &branch, const ImportScope &scope, KnownValues &branches,
                 const QString &caption, const QString &what, ImportReport &report) {
    // Example: for scope branch A, an empty cell becomes A and is looked up. For an all-branches
    // operator an empty cell stays empty and is refused. A cell naming another branch is refused
    // for a single-branch operator without any lookup.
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
        // A value the lookup did not find is a row problem; a lookup that failed ends the whole
        // import instead.
        if (!*known) check.fail(QStringLiteral("%1“%2”不存在").arg(caption, branch));
    }
    return true;
}

// ---- vehicles -------------------------------------------------------------------------

struct VehicleRow {
    QString cphm, cx, clmc, fdjh, cjh, syr, pl, clys, bz, fxmc;
    QDate gmrq;
};

ImportReport importVehicles(const Db &db, const Sheet &sheet, const ImportScope &scope) {
    ImportReport report;
    if (!captionsMatch(sheet, importLayout(ImportKind::Vehicles), report)) return report;
    Checker check(report);
    // Prepared once and rebound for each row, to see whether the plate is already in jx_clb.
    Query registered(db, QStringLiteral("select count(*) from jx_clb where cphm= :cphm"));
    KnownValues branches(db, QStringLiteral("select count(*) from jx_dwmcb where dwmc= :v"));
    // Maps a plate to the sheet row where it first appeared. value() gives 0 for an unseen plate,
    // and data rows start at 2, so 0 means the plate is new.
    QHash<QString, int> seen;
    std::vector<VehicleRow> rows;
    // The total is the number of data rows, blank rows included, clamped to 0 for a sheet with no
    // rows.
    Steps checking(scope, report, ImportStep::Checking, std::max(sheet.rowCount() - 1, 0));
    for (int r = 1; r < sheet.rowCount(); ++r) {
        // Progress counts the rows already checked (r - 1), including the blank rows skipped on
        // the next line.
        if (!checking.at(r - 1)) return report;
        if (sheet.rowIsBlank(r)) continue;
        check.atRow(r);
        auto text = [&](int c) { return sheet.cell(r, c).toText(); };
        VehicleRow v{text(0), text(1), text(2), text(4),  text(5), text(6),
                     text(7), text(8), text(9), text(10), {}};
        if (v.cphm.isEmpty()) {
            check.fail(QStringLiteral("车牌号码不能为空"));
        } else if (const int first = seen.value(v.cphm); first > 0) {
            check.fail(
                QStringLiteral("车牌号码%1与第%2行重复").arg(v.cphm, QString::number(first)));
        } else {
            // Only the first occurrence of a plate is asked of the database; a repeat has already
            // been refused.
            seen.insert(v.cphm, check.row());
            registered.bind(":cphm", v.cphm);
            if (!registered.exec() || !registered.next()) {
                report.failure = registered.error();
                return report;
            }
            if (registered.value(0).toInt() > 0)
                check.fail(QStringLiteral("车牌号码%1已登记").arg(v.cphm));
        }
        check.checkLength(v.cphm, "jx_clb", "cphm", QStringLiteral("车牌号码"));
        check.checkLength(v.cx, "jx_clb", "cx", QStringLiteral("车型"));
        check.checkLength(v.clmc, "jx_clb", "clmc", QStringLiteral("车辆名称"));
        check.checkLength(v.fdjh, "jx_clb", "fdjh", QStringLiteral("发动机号"));
        check.checkLength(v.cjh, "jx_clb", "cjh", QStringLiteral("车架号"));
        check.checkLength(v.syr, "jx_clb", "syr", QStringLiteral("使用人"));
        check.checkLength(v.pl, "jx_clb", "pl", QStringLiteral("排量"));
        check.checkLength(v.clys, "jx_clb", "clys", QStringLiteral("颜色"));
        check.checkLength(v.bz, "jx_clb", "bz", QStringLiteral("备注"));
        // cellDate returns an invalid QDate, not nullopt, for a blank cell, so an empty purchase
        // date passes this check.
        if (const auto d = cellDate(sheet.cell(r, 3)))
            v.gmrq = *d;
        else
            check.fail(QStringLiteral("购买日期“%1”不是日期（应为yyyy-MM-dd）").arg(text(3)));

        // checkBranch may fill v.fxmc with the operator's branch before the row is kept.
        if (!checkBranch(check, v.fxmc, scope, branches, QStringLiteral("分校名称"),
                         QStringLiteral("车辆"), report))
            return report;
        rows.push_back(v);
    }
    // Tells the final checking count; the operator can still stop here, before anything is
    // written.
    if (!checking.at(std::max(sheet.rowCount() - 1, 0))) return report;
    if (stopBeforeWriting(scope, report, rows)) return report;

    // The insert is prepared once inside the transaction. Each row binds all twelve parameters,
    // with today's date as the registration date.
    commitAll(db, scope, report, int(rows.size()), [&](Transaction &tx, Steps &steps) -> QString {
        Query insert(db, QStringLiteral("insert into jx_clb(cphm,cx,clmc,Gmrq,Fdjh,Cjh,syr,Djrq,pl,"
                                        "bz,clys,fxmc) values(:cphm,:cx,:clmc,:Gmrq,:Fdjh,:Cjh,"
                                        ":syr,:Djrq,:pl,:bz,:clys,:fxmc)"));
        for (const VehicleRow &v : rows) {
            insert.bind(":cphm", v.cphm)
                .bind(":cx", v.cx)
                .bind(":clmc", v.clmc)
                .bindDate(":Gmrq", v.gmrq)
                .bind(":Fdjh", v.fdjh)
                .bind(":Cjh", v.cjh)
                .bind(":syr", v.syr)
                .bindDate(":Djrq", scope.today)
                .bind(":pl", v.pl)
                .bind(":bz", v.bz)
                .bind(":clys", v.clys)
                .bind(":fxmc", v.fxmc);
            // The first refused insert rolls back every row inserted so far.
            if (!insert.exec()) return refused(tx, insert);
            if (!written(tx, steps, report)) return {};
        }
        return {};
    });
    return report;
}

// ---- examination results --------------------------------------------------------------

constexpr std::array<int, 5> kMakeUps = {0, 2, 4, 4, 2};  // per subject 1..4

// Builds the xjx_xyb column name for one attempt. Attempt 0 gives km<subject>yyks<what>, and
// make-up K gives km<subject>bkks<what><K>; for example subject 2, attempt 3 and "rq" give
// km2bkksrq3. kMakeUps, indexed by subject number, caps K: 2, 4, 4 and 2 for subjects 1 to 4.
QString attemptColumn(int subject, int attempt, const char *what) {
    // what: "rq" (date) or "jgf" (passed?)
    return attempt == 0
               ? QStringLiteral("km%1yyks%2").arg(subject).arg(QLatin1String(what))
               : QStringLiteral("km%1bkks%2%3").arg(subject).arg(QLatin1String(what)).arg(attempt);
}

// Accepts 1 to 4 written as digits or Chinese numerals, with or without the 科目 prefix. For example
// "科目 3", "科目三" and "3" all give 3, while 5 gives nullopt.
std::optional<int> parseSubject(const QString &text) {
    static const QStringList chinese = {QStringLiteral("一"), QStringLiteral("二"),
                                        QStringLiteral("三"), QStringLiteral("四")};
    QString t = text;
    if (t.startsWith(QStringLiteral("科目"))) t = t.mid(2).trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (ok && n >= 1 && n <= 4) return n;
    const int i = int(chinese.indexOf(t));
    if (i >= 0) return i + 1;
    return std::nullopt;
}

// 0 for the first (booked) attempt, K for make-up K.
std::optional<int> parseAttempt(const QString &text) {
    // Make-ups may be written as 补考2, 第2次补考 or a bare digit, one digit each; the capture group
    // that matched holds the number. A bare 0 therefore means the booked attempt, and a value that
    // is too large is refused later against kMakeUps.
    if (text == QStringLiteral("预约考试") || text == QStringLiteral("预约")) return 0;
    static const QRegularExpression makeUp(
        QStringLiteral("^(?:补考\\s*(\\d)|第\\s*(\\d)\\s*次补考|(\\d))$"));
    const auto m = makeUp.match(text);
    if (!m.hasMatch()) return std::nullopt;
    for (int g = 1; g <= 3; ++g)
        if (!m.captured(g).isEmpty()) return m.captured(g).toInt();
    return std::nullopt;
}

// Maps the pass and fail synonyms onto the stored 是 and 否; any other text is refused.
std::optional<QString> parseResult(const QString &text) {
    if (text == kYes || text == QStringLiteral("合格") || text == QStringLiteral("及格"))
        return kYes;
    if (text == kNo || text == QStringLiteral("不合格") || text == QStringLiteral("不及格"))
        return kNo;
    return std::nullopt;
}

// subject stays 0 when the subject or the attempt was refused, which keeps such a row out of the
// duplicate check.
struct ExamRow {
    QString sfzh;
    int subject = 0;
    int attempt = 0;
    QDate date;
    QString result;
};

// The pass date of a subject as the student editor derives it at save: the date of the
// last attempt, in order first attempt, make-up 1, 2, ..., whose result is "是"; no pass
// date without one.
QString passDateUpdate(Transaction &tx, const QString &sfzh, int subject) {
    // Reads the subject's date and result columns inside the same transaction, so the result just
    // written is seen. The columns alternate date and result, hence value(2k) and value(2k+1).
    // Example: booked 否, make-up 1 是 and make-up 2 是 give make-up 2's date.
    const Db &db = tx.db();
    QStringList columns;
    for (int k = 0; k <= kMakeUps[size_t(subject)]; ++k)
        columns << attemptColumn(subject, k, "rq") << attemptColumn(subject, k, "jgf");
    Query read(db, QStringLiteral("select %1 from xjx_xyb where sfzh= :sfzh")
                       .arg(columns.join(QLatin1Char(','))));
    read.bind(":sfzh", sfzh);
    if (!read.exec()) return refused(tx, read);
    if (!read.next()) {  // deleted by another workstation since the check
        tx.rollback();
        return QStringLiteral("身份证号%1的学员已被删除。").arg(sfzh);
    }
    // Stays NULL text when no attempt passed, which clears any earlier pass date.
    QVariant passed = nullText();
    for (int k = 0; k <= kMakeUps[size_t(subject)]; ++k)
        if (read.value(2 * k + 1).toString() == kYes) passed = dbv::dateText(read.value(2 * k));
    Query write(db,
                QStringLiteral("update xjx_xyb set km%1hgsj= :t0 where sfzh= :sfzh ").arg(subject));
    write.bind(":t0", passed).bind(":sfzh", sfzh);
    if (!write.exec()) return refused(tx, write);
    return {};
}

ImportReport importExamResults(const Db &db, const Sheet &sheet, const ImportScope &scope) {
    ImportReport report;
    if (!captionsMatch(sheet, importLayout(ImportKind::ExamResults), report)) return report;
    Checker check(report);
    const bool anyBranch = scope.branch == kAllBranches;
    // Prepared once and rebound for each spelling of each row's ID number.
    Query student(db, QStringLiteral("select sfzh,xyxm,fxmc from xjx_xyb where sfzh= :sfzh"));
    QHash<QString, int> seen;
    std::vector<ExamRow> rows;
    Steps checking(scope, report, ImportStep::Checking, std::max(sheet.rowCount() - 1, 0));
    for (int r = 1; r < sheet.rowCount(); ++r) {
        if (!checking.at(r - 1)) return report;
        if (sheet.rowIsBlank(r)) continue;
        check.atRow(r);
        auto text = [&](int c) { return sheet.cell(r, c).toText(); };
        ExamRow e;
        const SheetCell &idCell = sheet.cell(r, 0);
        const QString id = text(0);
        if (id.isEmpty()) {
            check.fail(QStringLiteral("身份证号不能为空"));
        } else {
            // ID numbers ending in X are stored as typed; accept either case.
            QStringList tries{id};
            // An ID ending in x is also tried in upper case, and one ending in X is also tried
            // with a lowercase x.
            if (id.endsWith(QLatin1Char('x'))) tries << id.toUpper();
            if (id.endsWith(QLatin1Char('X'))) tries << id.left(id.size() - 1) + QLatin1Char('x');
            for (const QString &t : tries) {
                student.bind(":sfzh", t);
                if (!student.exec()) {
                    report.failure = student.error();
                    return report;
                }
                if (student.next()) {
                    // The stored spelling is kept, so the later update matches the student's row
                    // exactly.
                    e.sfzh = student.text("sfzh");
                    break;
                }
            }
            if (e.sfzh.isEmpty()) {
                // A long ID held in a numeric cell has lost its last digits to floating-point
                // precision, so the operator is told that instead of "not registered".
                if (idCell.kind == SheetCell::Kind::Number && std::fabs(idCell.number) >= 1e15)
                    check.fail(QStringLiteral("身份证号存成了数字，位数已丢失，请以文本格式输入"));
                else
                    check.fail(QStringLiteral("身份证号%1没有登记").arg(id));
            } else {
                const QString name = text(1);
                // An empty name cell skips the name check; the ID alone decides which student is
                // meant.
                if (!name.isEmpty() && name != student.text("xyxm"))
                    check.fail(QStringLiteral("学员姓名“%1”与身份证号不符（登记为“%2”）")
                                   .arg(name, student.text("xyxm")));
                if (!anyBranch && student.text("fxmc") != scope.branch)
                    check.fail(QStringLiteral("学员不属于本分校（%1）").arg(scope.branch));
            }
        }
        const auto subject = parseSubject(text(2));
        const auto attempt = parseAttempt(text(3));
        if (!subject) check.fail(QStringLiteral("科目“%1”应为科目1至科目4").arg(text(2)));
        if (!attempt)
            check.fail(QStringLiteral("考试次别“%1”应为预约考试或补考1、补考2……").arg(text(3)));
        if (subject && attempt) {
            // Example: subject 1 allows 2 make-ups, so 补考3 for subject 1 is refused.
            if (*attempt > kMakeUps[size_t(*subject)]) {
                check.fail(QStringLiteral("科目%1只有%2次补考")
                               .arg(*subject)
                               .arg(kMakeUps[size_t(*subject)]));
            } else {
                e.subject = *subject;
                e.attempt = *attempt;
            }
        }
        // Unlike the vehicle purchase date, a blank exam date is refused.
        const auto date = cellDate(sheet.cell(r, 4));
        if (!date)
            check.fail(QStringLiteral("考试日期“%1”不是日期（应为yyyy-MM-dd）").arg(text(4)));
        else if (!date->isValid())
            check.fail(QStringLiteral("考试日期不能为空"));
        else
            e.date = *date;
        const auto result = parseResult(text(5));
        if (!result)
            check.fail(QStringLiteral("是否及格“%1”应为“是”或“否”").arg(text(5)));
        else
            e.result = *result;
        // The duplicate key is student, subject and attempt, so different attempts of the same
        // subject may appear in one file.
        if (!e.sfzh.isEmpty() && e.subject > 0) {
            const QString key =
                QStringLiteral("%1|%2|%3").arg(e.sfzh).arg(e.subject).arg(e.attempt);
            if (const int first = seen.value(key); first > 0)
                check.fail(QStringLiteral("与第%1行是同一学员同一科目的同一次考试").arg(first));
            else
                seen.insert(key, check.row());
        }
        // Rows with problems are kept as well; the problems alone decide whether anything is
        // written.
        rows.push_back(e);
    }
    if (!checking.at(std::max(sheet.rowCount() - 1, 0))) return report;
    if (stopBeforeWriting(scope, report, rows)) return report;

    commitAll(db, scope, report, int(rows.size()), [&](Transaction &tx, Steps &steps) -> QString {
        for (const ExamRow &e : rows) {
            // The column names differ from row to row, so the statement is built for each row and
            // only the values are bound.
            Query update(db,
                         QStringLiteral("update xjx_xyb set %1= :rq,%2= :jgf where sfzh= :sfzh ")
                             .arg(attemptColumn(e.subject, e.attempt, "rq"),
                                  attemptColumn(e.subject, e.attempt, "jgf")));
            update.bindDate(":rq", e.date).bind(":jgf", e.result).bind(":sfzh", e.sfzh);
            if (!update.exec()) return refused(tx, update);
            // The pass date is recomputed after each result in the same transaction, so a later
            // row for the same subject counts the earlier one.
            if (QString error = passDateUpdate(tx, e.sfzh, e.subject); !error.isEmpty())
                return error;
            if (!written(tx, steps, report)) return {};
        }
        return {};
    });
    return report;
}

// ---- licence classes ------------------------------------------------------------------

struct LicenceRow {
    QString xxcx, bz;
    Money sfbz;
};

// Unlike the other imports, this one does not compare the caption row. A class repeated in the
// file is not refused either: each write deletes and reinserts the class, so the later row wins.
ImportReport importLicenceClasses(const Db &db, const Sheet &sheet, const ImportScope &scope) {
    ImportReport report;
    Checker check(report);
    std::vector<LicenceRow> rows;
    // From row 2 to the first row whose first cell is empty.
    Steps checking(scope, report, ImportStep::Checking, std::max(sheet.rowCount() - 1, 0));
    for (int r = 1; r < sheet.rowCount() && !sheet.cell(r, 0).isBlank(); ++r) {
        if (!checking.at(r - 1)) return report;
        check.atRow(r);
        LicenceRow l{sheet.cell(r, 0).toText(), sheet.cell(r, 2).toText(), {}};
        const SheetCell &fee = sheet.cell(r, 1);
        // A numeric fee is taken as it is, and a text fee must parse as money. A blank fee is
        // allowed and leaves sfbz a default-constructed Money.
        if (fee.kind == SheetCell::Kind::Number) {
            l.sfbz = Money::fromDouble(fee.number);
        } else if (const auto m = Money::parse(fee.toText()); m && !fee.toText().isEmpty()) {
            l.sfbz = *m;
        } else if (!fee.isBlank()) {
            check.fail(QStringLiteral("收费标准“%1”不是数字").arg(fee.toText()));
        }
        check.checkLength(l.xxcx, "jx_xxcxb", "xxcx", QStringLiteral("学习车型"));
        check.checkLength(l.bz, "jx_xxcxb", "bz", QStringLiteral("备注"));
        rows.push_back(l);
    }
    if (!checking.at(std::max(sheet.rowCount() - 1, 0))) return report;
    if (stopBeforeWriting(scope, report, rows)) return report;

    commitAll(db, scope, report, int(rows.size()), [&](Transaction &tx, Steps &steps) -> QString {
        // Deleting the class first turns the insert into a replace of any existing row with that
        // name.
        Query remove(db, QStringLiteral("delete from jx_xxcxb where xxcx= :xxcx "));
        Query insert(db,
                     QStringLiteral("insert into jx_xxcxb(xxcx,sfbz,bz ) values(:xxcx,:sfbz,:bz)"));
        for (const LicenceRow &l : rows) {
            remove.bind(":xxcx", l.xxcx);
            if (!remove.exec()) return refused(tx, remove);
            insert.bind(":xxcx", l.xxcx).bindMoney(":sfbz", l.sfbz).bind(":bz", l.bz);
            if (!insert.exec()) return refused(tx, insert);
            if (!written(tx, steps, report)) return {};
        }
        return {};
    });
    return report;
}

// ---- students --------------------------------------------------------------------------

// Columns of the student workbook, in the order of its captions.
enum StudentColumn {
    // The values are both sheet column numbers and indexes into the student captions, so their
    // order must follow the layout.
    kColName,
    kColId,
    kColSex,
    kColBirth,
    kColPhone,
    kColLicence,
    kColClassType,
    kColTuition,
    kColEnrolled,
    kColBranch,
    kColAddress,
    kColFileNo,
    kColRemark,
};

// Text cells and the xjx_xyb columns they fill.
struct StudentText {
    StudentColumn cell;
    const char *column;
};
// Copied into the record before any check. csrq, xb and fxmc may be overwritten afterwards, and
// the length checks read the final values.
constexpr StudentText kStudentTexts[] = {
    {kColName, "xyxm"},      {kColId, "sfzh"},      {kColSex, "xb"},         {kColBirth, "csrq"},
    {kColPhone, "lxdh"},     {kColLicence, "bkcx"}, {kColClassType, "bjmc"}, {kColBranch, "fxmc"},
    {kColAddress, "jtaddr"}, {kColFileNo, "dabh"},  {kColRemark, "bzsm"},
};

QString studentCaption(StudentColumn c) {
    return importLayout(ImportKind::Students).captions.at(c);
}

// Digits only; an 18-character number may end in X. An 18-character number carries a
// real birth date in characters 7 to 14.
QString idNumberProblem(const QString &id) {
    // Allows 15 digits, or 17 digits followed by a digit, X or x; a 16-digit number is refused.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{15}|\\d{17}[\\dXx])$"));
    if (!pattern.match(id).hasMatch())
        return QStringLiteral("身份证号“%1”只能由数字组成（18位的最后一位可为X）").arg(id);
    if (id.size() == 18) {
        // Only 18-character numbers have their embedded birth date checked as a real date.
        const auto derived = students::deriveFromId(id);
        if (!derived ||
            !QDate::fromString(derived->birthDate, QStringLiteral("yyyy-MM-dd")).isValid())
            return QStringLiteral("身份证号%1中的出生日期不是有效日期").arg(id);
    }
    return {};
}

QVariant textValue(const QString &text) {
    // Qt binds a null QString as NULL; an empty text reaches its column as "".
    return text.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// The editor's insert for a row: every column of its statement converted by the rule of
// its box (empty text as the box's empty text, empty date NULL, empty amount 0). How each
// column is bound is worked out once; the rows then only look their texts up.
class StudentInsert {
public:
    // extra: columns the caller binds itself after bind().
    StudentInsert(const Db &db, const QStringList &extra, const QString &operatorCode) {
        using students::Storage;
        // Each column of the editor's insert gets a kind once: pyzjh takes the initials of the
        // name, czy the operator code, and every other column follows its editor field's storage.
        // A column with no editor field is named in error_, which every bind() then returns.
        QStringList columns = students::insertColumns();
        for (const QString &column : columns) {
            Column c{QLatin1Char(':') + column, column.toLower(), Kind::Text, {}};
            if (column == QLatin1String("pyzjh")) {
                c.kind = Kind::Initials;
            } else if (column == QLatin1String("czy")) {
                c.kind = Kind::Fixed;
                c.emptyText = operatorCode;
            } else if (const students::EditorField *f = students::fieldOfColumn(column)) {
                switch (f->storage) {
                    case Storage::Text:
                    case Storage::Shown:
                        c.kind = Kind::Text;
                        c.emptyText = QString::fromLatin1(f->emptyText);
                        break;
                    case Storage::Date:
                        c.kind = Kind::Date;
                        break;
                    case Storage::Amount:
                        c.kind = Kind::Amount;
                        break;
                    case Storage::AmountOrNull:
                        c.kind = Kind::AmountOrNull;
                        break;
                }
            } else if (error_.isEmpty()) {
                error_ = QStringLiteral("未知的列：") + column;
            }
            columns_.push_back(std::move(c));
        }
        // The extra columns go into the statement only; bind() leaves them for the caller to bind.
        columns << extra;
        QStringList marks;
        for (const QString &c : columns) marks << QLatin1Char(':') + c;
        insert_.emplace(db, QStringLiteral("insert into xjx_xyb(%1) values(%2)")
                                .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    }

    Query &query() { return *insert_; }

    // Binds the record's columns; the error when a column has no rule.
    QString bind(const students::StudentRecord &r) {
        if (!error_.isEmpty()) return error_;
        const QMap<QString, QString> &values = r.values();
        Query &q = *insert_;
        for (const Column &c : columns_) {
            switch (c.kind) {
                case Kind::Initials:
                    // The initials are computed from the record's name, not read from the record.
                    q.bind(c.mark, textValue(nameInitials(values.value(kNameKey))));
                    break;
                case Kind::Fixed:
                    q.bind(c.mark, textValue(c.emptyText));
                    break;
                case Kind::Text: {
                    const QString text = values.value(c.key);
                    // An empty value takes the field's empty text, and textValue then stores an
                    // empty result as "" rather than NULL.
                    q.bind(c.mark, textValue(text.isEmpty() ? c.emptyText : text));
                    break;
                }
                case Kind::Date:
                    // An empty or unparseable date is bound as an invalid QDate.
                    q.bindDate(c.mark, parseDateText(values.value(c.key)).value_or(QDate()));
                    break;
                case Kind::Amount:
                    q.bindMoney(c.mark, Money::parse(values.value(c.key)).value_or(Money()));
                    break;
                case Kind::AmountOrNull: {
                    const QString text = values.value(c.key);
                    // Only a blank amount is bound as NULL; text that does not parse is bound as a
                    // default Money.
                    if (text.trimmed().isEmpty())
                        q.bind(c.mark, QVariant(QMetaType(QMetaType::Double)));
                    else
                        q.bindMoney(c.mark, Money::parse(text).value_or(Money()));
                    break;
                }
            }
        }
        return {};
    }

private:
    enum class Kind { Initials, Fixed, Text, Date, Amount, AmountOrNull };
    struct Column {
        QString mark;  // ":column"
        QString key;   // the record's key: the column in lower case
        Kind kind;
        QString emptyText;  // Text: what an empty box stores; Fixed: the value
    };
    inline static const QString kNameKey = QStringLiteral("xyxm");
    std::vector<Column> columns_;
    QString error_;
    std::optional<Query> insert_;
};

// The numbers a registered student may be stored under for an ID number as typed: as
// typed, and with a final x in the other case.
QStringList registrationTries(const QString &id) {
    // An ID ending in x gives two tries, as typed and in upper case; one ending in X gives itself
    // and the same number ending in x.
    QStringList tries{id};
    if (id.endsWith(QLatin1Char('x'))) tries << id.toUpper();
    if (id.endsWith(QLatin1Char('X'))) tries << id.left(id.size() - 1) + QLatin1Char('x');
    return tries;
}

// The students already registered under the file's ID numbers. A short file asks for each
// number as its row is checked. A long one reads every registered number once when its
// first row needs them: that costs less than thousands of single queries, and unlike one
// query for many numbers at a time it leaves the server no plan to choose (PostgreSQL may
// take the trigram index for a list of numbers, and need seconds a list).
class RegisteredStudents {
public:
    // A file with more than 1000 data rows uses the read-all mode.
    RegisteredStudents(const Db &db, int rows)
        : single_(db, QStringLiteral("select xyxm from xjx_xyb where sfzh= :sfzh")),
          db_(db),
          readAll_(rows > kAskedSingly) {}

    // The name registered under exactly `sfzh` (nullopt: none). False when the database
    // did not answer (error() tells why).
    bool find(const QString &sfzh, std::optional<QString> &name) {
        name.reset();
        // In read-all mode a number absent from the set is answered without a query. A number
        // present is still asked singly, to fetch the name for the message.
        if (readAll_) {
            if (!loaded_ && !loadAll()) return false;
            if (!numbers_.contains(sfzh)) return true;
        }
        single_.bind(QStringLiteral(":sfzh"), sfzh);
        if (!single_.exec()) {
            error_ = single_.error();
            return false;
        }
        if (single_.next()) name = single_.text(QStringLiteral("xyxm"));
        return true;
    }
    QString error() const { return error_; }

private:
    static constexpr int kAskedSingly = 1000;  // rows of a file asked for one by one

    bool loadAll() {
        Query all(db_, QStringLiteral("select sfzh from xjx_xyb where sfzh is not null"));
        if (!all.exec()) {
            error_ = all.error();
            return false;
        }
        while (all.next()) numbers_.insert(all.value(0).toString());
        // loaded_ is set only after a successful read, so a failed load is tried again on the next
        // find().
        loaded_ = true;
        return true;
    }

    Query single_;
    const Db &db_;
    bool readAll_;
    bool loaded_ = false;
    QSet<QString> numbers_;
    QString error_;
};

ImportReport importStudents(const Db &db, const Sheet &sheet, const ImportScope &scope) {
    ImportReport report;
    if (!captionsMatch(sheet, importLayout(ImportKind::Students), report)) return report;
    Checker check(report);
    // rowCount() - 1, blank rows included, is the data row count that chooses the lookup mode.
    RegisteredStudents registered(db, sheet.rowCount() - 1);
    KnownValues branches(db, QStringLiteral("select count(*) from jx_dwmcb where dwmc= :v"));
    KnownValues licences(db, QStringLiteral("select count(*) from x_bkcxb where bkcx= :v"));
    KnownValues classTypes(db, QStringLiteral("select count(*) from jx_bjb where bjmc= :v"));
    QHash<QString, int> seen;  // ID number in upper case -> its first row
    std::vector<students::StudentRecord> rows;
    // A fresh editor form: the reset's "否" flags and zero amounts, and the medical check
    // box that a new form shows as "是". Each row starts from a copy.
    students::StudentRecord fresh;
    fresh.reset(scope.today);
    fresh.set(QStringLiteral("sftj"), kYes);
    Steps checking(scope, report, ImportStep::Checking, std::max(sheet.rowCount() - 1, 0));
    for (int r = 1; r < sheet.rowCount(); ++r) {
        if (!checking.at(r - 1)) return report;
        if (sheet.rowIsBlank(r)) continue;
        check.atRow(r);
        // Remembered so that the editor's own check runs only for a row with no problem of its
        // own.
        const size_t problemsBefore = report.problems.size();
        auto text = [&](StudentColumn c) { return sheet.cell(r, c).toText(); };
        // Sets the failure and returns the report, for an early return from the import.
        auto lookupFailed = [&](const KnownValues &k) {
            report.failure = k.error();
            return report;
        };

        students::StudentRecord s = fresh;
        for (const StudentText &t : kStudentTexts) s.set(QLatin1String(t.column), text(t.cell));

        if (text(kColName).isEmpty()) check.fail(QStringLiteral("姓名不能为空"));

        const SheetCell &idCell = sheet.cell(r, kColId);
        const QString id = text(kColId);
        // Only the first failing check is reported: blank, digits lost to a numeric cell, length,
        // pattern, repeat in the file, then already registered. Repeats are compared in upper
        // case, so numbers ending in x and X count as the same.
        if (id.isEmpty()) {
            check.fail(QStringLiteral("身份证号不能为空"));
        } else if (idCell.kind == SheetCell::Kind::Number && std::fabs(idCell.number) >= 1e15) {
            check.fail(QStringLiteral("身份证号存成了数字，位数已丢失，请以文本格式输入"));
        } else if (id.size() != 15 && id.size() != 18) {
            check.fail(QStringLiteral("身份证号“%1”长度应为15位或18位").arg(id));
        } else if (const QString problem = idNumberProblem(id); !problem.isEmpty()) {
            check.fail(problem);
        } else if (const int first = seen.value(id.toUpper()); first > 0) {
            check.fail(QStringLiteral("身份证号%1与第%2行重复").arg(id, QString::number(first)));
        } else {
            seen.insert(id.toUpper(), check.row());
            // Stored as typed: a final x may be registered in either case.
            for (const QString &t : registrationTries(id)) {
                std::optional<QString> name;
                if (!registered.find(t, name)) {
                    report.failure = registered.error();
                    return report;
                }
                if (name) {
                    check.fail(QStringLiteral("身份证号%1已登记（学员“%2”）").arg(t, *name));
                    break;
                }
            }
        }

        // Sex and birth date as given; left empty, the editor's ID-number rule fills them.
        const QString sex = text(kColSex);
        if (!sex.isEmpty() && sex != QStringLiteral("男") && sex != QStringLiteral("女"))
            check.fail(QStringLiteral("性别“%1”应为“男”或“女”").arg(sex));
        // A blank birth date is accepted and stored as empty, so that the ID-derived date can fill
        // it below.
        if (const auto birth = cellDate(sheet.cell(r, kColBirth)); !birth)
            check.fail(
                QStringLiteral("出生日期“%1”不是日期（应为yyyy-MM-dd）").arg(text(kColBirth)));
        else
            s.set(QStringLiteral("csrq"),
                  birth->isValid() ? birth->toString(QStringLiteral("yyyy-MM-dd")) : QString());
        // deriveFromId fills only what the sheet left empty, so a sex or birth date that was given
        // is kept.
        if (const auto derived = students::deriveFromId(id)) {
            if (s.value(QStringLiteral("xb")).isEmpty()) s.set(QStringLiteral("xb"), derived->sex);
            if (s.value(QStringLiteral("csrq")).isEmpty())
                s.set(QStringLiteral("csrq"), derived->birthDate);
        }

        if (text(kColPhone).isEmpty()) check.fail(QStringLiteral("联系电话不能为空"));

        const QString licence = text(kColLicence);
        if (licence.isEmpty()) {
            check.fail(QStringLiteral("报考车型不能为空"));
        } else {
            const auto known = licences.contains(licence);
            if (!known) return lookupFailed(licences);
            if (!*known) check.fail(QStringLiteral("报考车型“%1”不在报考车型列表中").arg(licence));
        }
        if (const QString classType = text(kColClassType); !classType.isEmpty()) {
            const auto known = classTypes.contains(classType);
            if (!known) return lookupFailed(classTypes);
            if (!*known) check.fail(QStringLiteral("班型“%1”不存在").arg(classType));
        }

        // Nothing paid yet: the whole tuition is owed.
        const SheetCell &fee = sheet.cell(r, kColTuition);
        std::optional<Money> tuition;
        // Text that does not parse leaves tuition empty and is reported as not a number.
        if (fee.kind == SheetCell::Kind::Number)
            tuition = Money::fromDouble(fee.number);
        else if (!fee.isBlank())
            tuition = Money::parse(fee.toText());
        if (fee.isBlank())
            check.fail(QStringLiteral("学费不能为空"));
        else if (!tuition)
            check.fail(QStringLiteral("学费“%1”不是数字").arg(fee.toText()));
        else if (*tuition == Money())
            check.fail(QStringLiteral("学费不能为0"));
        else if (*tuition < Money())
            check.fail(QStringLiteral("学费不能为负数"));
        // The whole fee is owed: qkje equals xfje and yfkje is 0. These values are set for any
        // amount that parsed, refused ones included.
        if (tuition) {
            s.set(QStringLiteral("xfje"), tuition->toText());
            s.set(QStringLiteral("qkje"), tuition->toText());
            s.set(QStringLiteral("yfkje"), QStringLiteral("0"));
        }

        const auto enrolled = cellDate(sheet.cell(r, kColEnrolled));
        if (!enrolled)
            check.fail(
                QStringLiteral("报名日期“%1”不是日期（应为yyyy-MM-dd）").arg(text(kColEnrolled)));
        else if (!enrolled->isValid())
            check.fail(QStringLiteral("报名日期不能为空"));
        // An invalid or blank enrolment date leaves bmrq empty.
        s.set(QStringLiteral("bmrq"), enrolled && enrolled->isValid()
                                          ? enrolled->toString(QStringLiteral("yyyy-MM-dd"))
                                          : QString());

        QString branch = text(kColBranch);
        if (!checkBranch(check, branch, scope, branches, studentCaption(kColBranch),
                         QStringLiteral("学员"), report))
            return report;
        s.set(QStringLiteral("fxmc"), branch);

        // Lengths are checked on the record's values, after sex, birth date and branch have been
        // filled in.
        for (const StudentText &t : kStudentTexts)
            check.checkLength(s.value(QLatin1String(t.column)), "xjx_xyb", t.column,
                              studentCaption(t.cell));

        // A row that passed every check above passes the editor's own checks as well.
        if (report.problems.size() == problemsBefore)
            if (const Status editor = s.check(); !editor) check.fail(editor.message);
        rows.push_back(std::move(s));
    }
    if (!checking.at(std::max(sheet.rowCount() - 1, 0))) return report;
    if (stopBeforeWriting(scope, report, rows)) return report;

    commitAll(db, scope, report, int(rows.size()), [&](Transaction &tx, Steps &steps) -> QString {
        // Beyond the editor's insert: no make-up fees yet, not dropped out, no commission
        // settled.
        StudentInsert student(db,
                              {QStringLiteral("bkje"), QStringLiteral("sftx"),
                               QStringLiteral("tcjs2"), QStringLiteral("tcjs3")},
                              scope.operatorCode);
        // One insert statement is used for every row; only its bound values change.
        Query &insert = student.query();
        for (const students::StudentRecord &s : rows) {
            // bind() fails only for a column with no rule, which is the same for every row, so the
            // first row ends the import.
            if (QString error = student.bind(s); !error.isEmpty()) {
                tx.rollback();
                return error;
            }
            // The four extra columns have the same values in every imported row.
            insert.bindMoney(QStringLiteral(":bkje"), Money())
                .bind(QStringLiteral(":sftx"), kNo)
                .bind(QStringLiteral(":tcjs2"), kNo)
                .bind(QStringLiteral(":tcjs3"), kNo);
            if (!insert.exec()) return refused(tx, insert);
            if (!written(tx, steps, report)) return {};
        }
        return {};
    });
    return report;
}

}  // namespace

// Each layout is built once. Licence classes is the fallback after the switch, so its layout is
// returned for any kind not listed there.
const ImportLayout &importLayout(ImportKind kind) {
    static const ImportLayout vehicles{
        QStringLiteral("导入车辆信息"),
        QStringLiteral("车辆信息.xls"),
        {QStringLiteral("车牌号码"), QStringLiteral("车型"), QStringLiteral("车辆名称"),
         QStringLiteral("购买日期"), QStringLiteral("发动机号"), QStringLiteral("车架号"),
         QStringLiteral("使用人"), QStringLiteral("排量"), QStringLiteral("颜色"),
         QStringLiteral("备注"), QStringLiteral("分校名称")},
        true};
    static const ImportLayout exams{
        QStringLiteral("导入考试成绩"),
        QStringLiteral("学员考试成绩导入模板.xls"),
        {QStringLiteral("身份证号"), QStringLiteral("学员姓名"), QStringLiteral("科目"),
         QStringLiteral("考试次别"), QStringLiteral("考试日期"), QStringLiteral("是否及格")},
        true};
    static const ImportLayout licences{
        QStringLiteral("导入学习车型"),
        QStringLiteral("学习车型.xls"),
        {QStringLiteral("学习车型"), QStringLiteral("收费标准"), QStringLiteral("备注")},
        false};
    static const ImportLayout studentRows{
        QStringLiteral("导入学员信息"),
        QStringLiteral("学员信息导入模板.xls"),
        {QStringLiteral("姓名"), QStringLiteral("身份证号"), QStringLiteral("性别"),
         QStringLiteral("出生日期"), QStringLiteral("联系电话"), QStringLiteral("报考车型"),
         QStringLiteral("班型"), QStringLiteral("学费"), QStringLiteral("报名日期"),
         QStringLiteral("驾校名称"), QStringLiteral("地址"), QStringLiteral("档案编号"),
         QStringLiteral("备注")},
        true};
    switch (kind) {
        case ImportKind::Vehicles:
            return vehicles;
        case ImportKind::ExamResults:
            return exams;
        case ImportKind::Students:
            return studentRows;
        case ImportKind::LicenceClasses:
            break;
    }
    return licences;
}

ImportReport importSheet(ImportKind kind, const Db &db, const Sheet &sheet,
                         const ImportScope &scope) {
    // As in importLayout, licence classes is the fallback for any kind not listed in the switch.
    switch (kind) {
        case ImportKind::Vehicles:
            return importVehicles(db, sheet, scope);
        case ImportKind::ExamResults:
            return importExamResults(db, sheet, scope);
        case ImportKind::Students:
            return importStudents(db, sheet, scope);
        case ImportKind::LicenceClasses:
            break;
    }
    return importLicenceClasses(db, sheet, scope);
}

// Checked in order: cancelled, failure, problems, nothing imported, then success. The heading
// counts distinct rows, so a row with three problems counts once in the heading but has three
// lines in the list.
QString importMessage(ImportKind kind, const ImportReport &report) {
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
            // At most 30 problems are listed, followed by the total. For example, 45 problems show
            // 30 lines and then a line giving 45.
            if (listed++ == kListedProblems) {
                lines << QStringLiteral("……（共%1处错误）").arg(report.problems.size());
                break;
            }
            lines << QStringLiteral("第%1行：%2").arg(p.row).arg(p.reason);
        }
        return lines.join(QLatin1Char('\n'));
    }
    if (report.imported == 0) return QStringLiteral("文件中没有可导入的数据！");
    switch (kind) {
        case ImportKind::Vehicles:
            return QStringLiteral("导入完毕！共导入%1条车辆信息。").arg(report.imported);
        case ImportKind::ExamResults:
            return QStringLiteral("导入完毕！共导入%1条考试成绩。").arg(report.imported);
        case ImportKind::Students:
            return QStringLiteral("成功导入%1条学员记录！").arg(report.imported);
        case ImportKind::LicenceClasses:
            break;
    }
    return QStringLiteral("导入成功！");
}

// A blank cell gives an invalid QDate (an empty date), a date cell gives its date part, and a text
// cell gives whatever parseDateText returns. Any other kind, such as a number, gives nullopt.
std::optional<QDate> cellDate(const SheetCell &cell) {
    if (cell.isBlank()) return QDate();
    if (cell.kind == SheetCell::Kind::Date) return cell.date.date();
    if (cell.kind != SheetCell::Kind::Text) return std::nullopt;
    return parseDateText(cell.text);
}

}  // namespace qv::sheets
