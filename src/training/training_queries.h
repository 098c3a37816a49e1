#pragma once
// The list conditions of the progress and overview windows: the head count of the
// student table, one coach's students, and the lists over the older student table
// jx_xyb (progress, overall management, summary, refunds). Each takes the filter as
// the window holds it and returns the rows' condition, or the refusal of a date box.

#include <QDate>
#include <QString>
#include <vector>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/money.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::training {

inline const QString kNotFinished = QStringLiteral("否");
inline const QString kInTraining = QStringLiteral("在训");
inline const QString kFinished = QStringLiteral("是");
inline const QString kYes = QStringLiteral("是");
inline const QString kNo = QStringLiteral("否");

namespace texts {
inline const QString kFromEmpty = QStringLiteral("报名日期从不能为空！");
inline const QString kToEmpty = QStringLiteral("报名日期到不能为空！");
inline const QString kRefunded = QStringLiteral("此学员已退费，不能再操作！");
inline const QString kNoBranch = QStringLiteral("没有选择驾校名称，不能查询。");
}  // namespace texts

// A date box: empty is no condition; text that is no date refuses with the box named.
struct DateBox {
    QString text;
    QString control;  // e.g. "Edit2"
    QString caption;  // e.g. "报名日期从"
};
Result<QDate> readDate(const DateBox &box);  // invalid QDate for an empty box

// ---- head count (TFormxytj) -----------------------------------------------------------
enum class HeadCountBy { ClassType, Referrer, LicenceClass };  // bjmc, tjr, bkcx
struct HeadCountRow {
    QString group;
    qint64 count = 0;
};
struct HeadCount {
    std::vector<HeadCountRow> rows;
    QString total;  // empty when no student is in the range
};
Result<HeadCount> headCount(const Db &db, HeadCountBy by, const DateBox &from, const DateBox &to);

// ---- one coach's students (TFormxyjdcx2, over xjx_xyb) --------------------------------
enum class LicenceState { All, Finished, NotFinished };  // by jszcbrq
struct CoachStudentsFilter {
    QString name;
    DateBox from, to;
    QString coach;
    // ComboBox8 ("查询" only); "所有分校" means every branch, an empty branch is refused
    QString branch = QStringLiteral("所有分校");
    bool subject3Too = false;    // "查询" also lists him as the subject-3 coach
    bool datesRequired = false;  // "查询" refuses an empty date box
    LicenceState state = LicenceState::All;
};
Result<Condition> coachStudents(const CoachStudentsFilter &f);
const QList<GridColumn> &coachStudentColumns();

// ---- training progress (TFormxyjdcx, over jx_xyb) -------------------------------------
struct ProgressFilter {
    bool byName = false;  // the first list has no name condition
    QString name;
    DateBox from, to;
    QString dah;
    QString coach;
};
Result<Condition> trainingProgress(const ProgressFilter &f);
const QList<GridColumn> &progressColumns();

// ---- overall management (TFormxyzhglcx, over jx_xyb) ----------------------------------
enum class TrainingState { Finished, Waiting, InTraining, All };
struct OverviewFilter {
    bool byName = false;
    QString name;
    DateBox from, to;
    QString dah;  // lists file numbers up to this one
    TrainingState state = TrainingState::All;
};
Result<Condition> overview(const OverviewFilter &f);
const QList<GridColumn> &overviewColumns();
// Whether the student of this number has had his fee refunded.
Result<bool> isRefunded(const Db &db, const QString &xybh);

// ---- summary (TFormxyhzcx, over jx_xyb) -----------------------------------------------
enum class SummaryState { Finished, NotFinished, All };
struct SummaryFilter {
    bool byName = false;
    QString name;
    DateBox from, to;
    QString sfzh, fwlb, xxcx, sflqjz;
    SummaryState state = SummaryState::All;
};
Result<Condition> summary(const SummaryFilter &f);
const QList<GridColumn> &summaryColumns();
Result<QStringList> serviceKinds(const Db &db);     // jx_fwlxb.lxmc
Result<QStringList> learningClasses(const Db &db);  // jx_xxcxb.xxcx

// ---- refunds (TFormxytkglcx, over jx_xyb) ---------------------------------------------
enum class RefundState { Refunded, NotRefunded, All };
struct RefundFilter {
    bool byName = false;
    QString name;
    DateBox from, to;
    QString sfzh;
    RefundState state = RefundState::All;
};
Result<Condition> refundList(const RefundFilter &f);
Result<Money> refundTotal(const Db &db, const Condition &rows);
const QList<GridColumn> &refundColumns();

}  // namespace qv::training
