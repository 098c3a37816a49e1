#pragma once
// Pass-rate records typed per coach, subject and day (jx_hgtjb): the list with its
// sums and overall rate, the editor's figures, saving and deleting.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::exams {

namespace passrate {
inline const QString kCoachEmpty = QStringLiteral("教练姓名不能为空！");
inline const QString kTotalEmpty = QStringLiteral("总人数不能为空！");
inline const QString kTotalZero = QStringLiteral("总人数不能为0！");
inline const QString kSubjectEmpty = QStringLiteral("科目名称不能为空！");
inline const QString kBranchEmpty = QStringLiteral("分校名称不能为空！");
inline const QString kBranchAll = QStringLiteral("分校名称不能为所有分校！");
inline const QString kNotNumber = QStringLiteral("人数和合格率必须是数字！");
inline const QString kTotalNegative = QStringLiteral("总人数不能为负数！");
// No record number could be drawn for the new record.
inline const QString kNoNumber =
    QStringLiteral("没有取得记录编号，不能保存！请关闭窗口后重新新增。");
inline const QString kBadDate = QStringLiteral("登记日期不正确！");
inline const QString kChanged = QStringLiteral("修改成功！");
inline const QString kAdded = QStringLiteral("新增成功！");
inline const QString kDeleteQuestion = QStringLiteral("您确定要删除你选择的这条记录吗？");
}  // namespace passrate

struct PassRateFilter {
    QString coach;     // Edit1: beginning of the coach's name
    QString from, to;  // Edit2, Edit3: entry dates, each only when filled
    QString subject;   // Edit4: exact, only when filled
    QString branch;    // ComboBox1
};
// The list's rows, or a failure when a filled date is no date.
Result<Condition> passRateQuery(const PassRateFilter &f);

struct PassRateTotals {
    QString zrs = QStringLiteral("0"), hgrs = QStringLiteral("0"), whgrs = QStringLiteral("0");
    QString rate = QStringLiteral("0%");  // passed / examined over all rows, never a mean
};
Result<PassRateTotals> passRateTotals(const Db &db, const Condition &rows);
const QList<GridColumn> &passRateColumns();

// The editor's four figures as typed.
struct FigureTexts {
    QString total, passed, failed, rate;
    bool operator==(const FigureTexts &) const = default;
};
// What the editor shows after a change of a figure: empty fields filled ("1" total,
// "0" others), failed = total - passed, rate = passed / total as a percentage. Text
// that is no number leaves the figures as they are (nullopt); a total of 0 leaves the
// rate as it is.
std::optional<FigureTexts> recomputeFigures(FigureTexts f);

struct PassRateRecord {
    QString djh;  // kept by a change
    QString jlxm, kmmc;
    FigureTexts figures;
    QString drq;  // entry date as text
    QString fdmc;
};
enum class Saved { Added, Changed };
// Checks in the editor's order (the failure names the control), then replaces any row
// of the same number and stores the record, in one transaction.
Result<Saved> savePassRate(const Db &db, const PassRateRecord &r);
Status deletePassRate(const Db &db, qint64 iid);
// The subjects already used, for the editor's list.
Result<QStringList> usedSubjects(const Db &db);

}  // namespace qv::exams
