#include "exams/hours_import.h"

#include <QDateTime>
#include <QHash>

namespace qv::exams {

using namespace sheets;

namespace {

const QString kId = QStringLiteral("身份证号");
const QString kName = QStringLiteral("姓名");
const QString kSubject = QStringLiteral("科目");
const QString kHours = QStringLiteral("已完成学时");
const QString kUpdated = QStringLiteral("更新日期");

struct HoursRow {
    QString sfzh;
    int subject = 0;
    qint64 hours = 0;  // ten-thousandths of an hour
    QDate updated;
};

// Hours as the platform writes them: a number cell or decimal text with a point.
std::optional<qint64> hoursOf(const SheetCell &cell) {
    double value = 0;
    if (cell.kind == SheetCell::Kind::Number) {
        value = cell.number;
    } else {
        bool ok = false;
        value = cell.toText().trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
    }
    if (value < 0 || value > 10000) return std::nullopt;
    return qint64(value * 10000 + 0.5);
}

ImportReport importHours(const Db &db, const Sheet &sheet, const ImportScope &scope) {
    ImportReport report;
    Checker check(report);
    QHash<QString, int> column;
    for (int c = 0; c < sheet.columnCount(0); ++c)
        column.insert(sheet.cell(0, c).toText().trimmed(), c);
    for (const QString &caption : {kId, kName, kSubject, kHours, kUpdated})
        if (!column.contains(caption)) {
            check.atRow(0);
            check.fail(QStringLiteral("找不到“%1”列").arg(caption));
        }
    if (!report.problems.empty()) return report;

    Query student(db, QStringLiteral("select xyxm from xjx_xyb where sfzh= :sfzh"));
    std::vector<HoursRow> rows;
    Steps checking(scope, report, ImportStep::Checking, std::max(sheet.rowCount() - 1, 0));
    for (int r = 1; r < sheet.rowCount(); ++r) {
        if (sheet.rowIsBlank(r)) continue;
        if (!checking.at(r - 1)) return report;
        check.atRow(r);
        HoursRow h;
        h.sfzh = sheet.cell(r, column[kId]).toText().trimmed();
        const QString name = sheet.cell(r, column[kName]).toText().trimmed();
        h.subject = subjectOfCell(sheet.cell(r, column[kSubject]).toText());
        if (h.subject == 0)
            check.fail(
                QStringLiteral("科目“%1”不是二或三").arg(sheet.cell(r, column[kSubject]).toText()));
        if (const auto hours = hoursOf(sheet.cell(r, column[kHours])))
            h.hours = *hours;
        else
            check.fail(QStringLiteral("已完成学时“%1”不是数字")
                           .arg(sheet.cell(r, column[kHours]).toText()));
        const auto updated = cellDate(sheet.cell(r, column[kUpdated]));
        if (!updated || !updated->isValid())
            check.fail(QStringLiteral("更新日期“%1”不是日期")
                           .arg(sheet.cell(r, column[kUpdated]).toText()));
        else
            h.updated = *updated;
        student.bind(QStringLiteral(":sfzh"), h.sfzh);
        if (!student.exec()) {
            report.failure = student.error();
            return report;
        }
        if (!student.next())
            check.fail(QStringLiteral("没有身份证号为“%1”的学员").arg(h.sfzh));
        else if (student.text(QStringLiteral("xyxm")).trimmed() != name)
            check.fail(QStringLiteral("姓名“%1”与学员档案中的“%2”不符")
                           .arg(name, student.text(QStringLiteral("xyxm")).trimmed()));
        rows.push_back(h);
    }
    if (!checking.at(std::max(sheet.rowCount() - 1, 0))) return report;
    if (rows.empty() && report.problems.empty()) {
        check.atRow(1);
        check.fail(QStringLiteral("文件中没有学时数据"));
    }
    if (stopBeforeWriting(scope, report, rows)) return report;

    const QDateTime now = QDateTime::currentDateTime();
    commitAll(db, scope, report, int(rows.size()), [&](Transaction &tx, Steps &steps) -> QString {
        // An older file than the figure held changes nothing: the platform's latest count wins.
        Query held(tx, QStringLiteral("select gxrq from jx_xsjlb where sfzh= :sfzh and km= :km") +
                           tx.db().dialect().forUpdate());
        Query remove(tx, QStringLiteral("delete from jx_xsjlb where sfzh= :sfzh and km= :km"));
        Query insert(tx, QStringLiteral("insert into jx_xsjlb(sfzh,km,ywcxs,gxrq,drsj) "
                                        "values(:sfzh,:km,:ywcxs,:gxrq,:drsj)"));
        for (const HoursRow &h : rows) {
            held.bind(QStringLiteral(":sfzh"), h.sfzh).bind(QStringLiteral(":km"), h.subject);
            if (!held.exec()) return refused(tx, held);
            if (held.next()) {
                const QDate was = QDate::fromString(held.date(QStringLiteral("gxrq")),
                                                    QStringLiteral("yyyy-MM-dd"));
                if (was.isValid() && was > h.updated) {
                    if (!written(tx, steps, report)) return {};
                    continue;
                }
            }
            remove.bind(QStringLiteral(":sfzh"), h.sfzh).bind(QStringLiteral(":km"), h.subject);
            if (!remove.exec()) return refused(tx, remove);
            insert.bind(QStringLiteral(":sfzh"), h.sfzh)
                .bind(QStringLiteral(":km"), h.subject)
                .bind(QStringLiteral(":ywcxs"), tx.db().dialect().scaled(h.hours, 4))
                .bindDate(QStringLiteral(":gxrq"), h.updated)
                .bind(QStringLiteral(":drsj"), tx.db().dialect().dateTime(now));
            if (!insert.exec()) return refused(tx, insert);
            if (!written(tx, steps, report)) return {};
        }
        return {};
    });
    return report;
}

}  // namespace

int subjectOfCell(const QString &text) {
    QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("科目"))) t = t.mid(2).trimmed();
    if (t == QStringLiteral("二") || t == QStringLiteral("2")) return 2;
    if (t == QStringLiteral("三") || t == QStringLiteral("3")) return 3;
    return 0;
}

const SheetImport &hoursImport() {
    static const SheetImport import{{QStringLiteral("导入培训学时"),
                                     QStringLiteral("培训学时.xls"),
                                     {kId, kName, kSubject, kHours, kUpdated},
                                     false},
                                    importHours,
                                    QStringLiteral("导入成功！"),
                                    {{QStringLiteral("110101199001011234"), QStringLiteral("张三"),
                                      QStringLiteral("二"), 16, QStringLiteral("2026-12-01")}}};
    return import;
}

}  // namespace qv::exams
