#include "exams/result_import.h"

#include <QHash>
#include <QRegularExpression>
#include <array>
#include <cmath>

#include "app/dates.h"

namespace qv::exams {

using namespace sheets;

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

QVariant nullText() {
    return QVariant(QMetaType(QMetaType::QString));
}

constexpr std::array<int, 5> kMakeUps = {0, 2, 4, 4, 2};  // per subject 1..4

QString attemptColumn(int subject, int attempt, const char *what) {
    // what: "rq" (date) or "jgf" (passed?)
    return attempt == 0
               ? QStringLiteral("km%1yyks%2").arg(subject).arg(QLatin1String(what))
               : QStringLiteral("km%1bkks%2%3").arg(subject).arg(QLatin1String(what)).arg(attempt);
}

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
    if (text == QStringLiteral("预约考试") || text == QStringLiteral("预约")) return 0;
    static const QRegularExpression makeUp(
        QStringLiteral("^(?:补考\\s*(\\d)|第\\s*(\\d)\\s*次补考|(\\d))$"));
    const auto m = makeUp.match(text);
    if (!m.hasMatch()) return std::nullopt;
    for (int g = 1; g <= 3; ++g)
        if (!m.captured(g).isEmpty()) return m.captured(g).toInt();
    return std::nullopt;
}

std::optional<QString> parseResult(const QString &text) {
    if (text == kYes || text == QStringLiteral("合格") || text == QStringLiteral("及格"))
        return kYes;
    if (text == kNo || text == QStringLiteral("不合格") || text == QStringLiteral("不及格"))
        return kNo;
    return std::nullopt;
}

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
    QStringList columns;
    for (int k = 0; k <= kMakeUps[size_t(subject)]; ++k)
        columns << attemptColumn(subject, k, "rq") << attemptColumn(subject, k, "jgf");
    Query read(tx, QStringLiteral("select %1 from xjx_xyb where sfzh= :sfzh")
                       .arg(columns.join(QLatin1Char(','))));
    read.bind(":sfzh", sfzh);
    if (!read.exec()) return refused(tx, read);
    if (!read.next()) {  // deleted by another workstation since the check
        tx.rollback();
        return QStringLiteral("身份证号%1的学员已被删除。").arg(sfzh);
    }
    QVariant passed = nullText();
    for (int k = 0; k <= kMakeUps[size_t(subject)]; ++k)
        if (read.value(2 * k + 1).toString() == kYes) passed = dbv::dateText(read.value(2 * k));
    Query write(tx,
                QStringLiteral("update xjx_xyb set km%1hgsj= :t0 where sfzh= :sfzh ").arg(subject));
    write.bind(":t0", passed).bind(":sfzh", sfzh);
    if (!write.exec()) return refused(tx, write);
    return {};
}

ImportReport importExamResults(const Db &db, const Sheet &sheet, const ImportScope &scope) {
    ImportReport report;
    if (!captionsMatch(sheet, examResultImport().layout, report)) return report;
    Checker check(report);
    const bool anyBranch = scope.branch == kAllBranches;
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
            if (id.endsWith(QLatin1Char('x'))) tries << id.toUpper();
            if (id.endsWith(QLatin1Char('X'))) tries << id.left(id.size() - 1) + QLatin1Char('x');
            for (const QString &t : tries) {
                student.bind(":sfzh", t);
                if (!student.exec()) {
                    report.failure = student.error();
                    return report;
                }
                if (student.next()) {
                    e.sfzh = student.text("sfzh");
                    break;
                }
            }
            if (e.sfzh.isEmpty()) {
                if (idCell.kind == SheetCell::Kind::Number && std::fabs(idCell.number) >= 1e15)
                    check.fail(QStringLiteral("身份证号存成了数字，位数已丢失，请以文本格式输入"));
                else
                    check.fail(QStringLiteral("身份证号%1没有登记").arg(id));
            } else {
                const QString name = text(1);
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
            if (*attempt > kMakeUps[size_t(*subject)]) {
                check.fail(QStringLiteral("科目%1只有%2次补考")
                               .arg(*subject)
                               .arg(kMakeUps[size_t(*subject)]));
            } else {
                e.subject = *subject;
                e.attempt = *attempt;
            }
        }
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
        if (!e.sfzh.isEmpty() && e.subject > 0) {
            const QString key =
                QStringLiteral("%1|%2|%3").arg(e.sfzh).arg(e.subject).arg(e.attempt);
            if (const int first = seen.value(key); first > 0)
                check.fail(QStringLiteral("与第%1行是同一学员同一科目的同一次考试").arg(first));
            else
                seen.insert(key, check.row());
        }
        rows.push_back(e);
    }
    if (!checking.at(std::max(sheet.rowCount() - 1, 0))) return report;
    if (stopBeforeWriting(scope, report, rows)) return report;

    commitAll(db, scope, report, int(rows.size()), [&](Transaction &tx, Steps &steps) -> QString {
        for (const ExamRow &e : rows) {
            Query update(tx,
                         QStringLiteral("update xjx_xyb set %1= :rq,%2= :jgf where sfzh= :sfzh ")
                             .arg(attemptColumn(e.subject, e.attempt, "rq"),
                                  attemptColumn(e.subject, e.attempt, "jgf")));
            update.bindDate(":rq", e.date).bind(":jgf", e.result).bind(":sfzh", e.sfzh);
            if (!update.exec()) return refused(tx, update);
            if (QString error = passDateUpdate(tx, e.sfzh, e.subject); !error.isEmpty())
                return error;
            if (!written(tx, steps, report)) return {};
        }
        return {};
    });
    return report;
}

}  // namespace

const SheetImport &examResultImport() {
    static const SheetImport import{
        {QStringLiteral("导入考试成绩"),
         QStringLiteral("学员考试成绩导入模板.xls"),
         {QStringLiteral("身份证号"), QStringLiteral("学员姓名"), QStringLiteral("科目"),
          QStringLiteral("考试次别"), QStringLiteral("考试日期"), QStringLiteral("是否及格")},
         true},
        importExamResults,
        QStringLiteral("导入完毕！共导入%1条考试成绩。"),
        {
            {QStringLiteral("440106199001011235"), QStringLiteral("张三"), QStringLiteral("科目1"),
             QStringLiteral("预约考试"), QStringLiteral("2024-05-10"), QStringLiteral("是")},
            {QStringLiteral("44010619920303067X"), QStringLiteral("李四"), QStringLiteral("科目2"),
             QStringLiteral("预约考试"), QStringLiteral("2024-05-12"), QStringLiteral("否")},
            {QStringLiteral("44010619920303067X"), QStringLiteral("李四"), QStringLiteral("科目2"),
             QStringLiteral("补考1"), QStringLiteral("2024-05-26"), QStringLiteral("是")},
        }};
    return import;
}

}  // namespace qv::exams
