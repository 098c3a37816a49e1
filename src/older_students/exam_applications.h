#pragma once
// Exam applications on the older student table jx_xyb: the application list and its
// roster, filing and withdrawing an application, and the roster's rows in jx_sldyb.
// Only students still in training (sfby "否" or "在训") are listed.

#include <QDate>
#include <QList>
#include <QString>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::applications {

inline const QString kRefundedNoApplication = QStringLiteral("此学员已退费，不能申请考试！");
inline const QString kNothingToPrint = QStringLiteral("没有查询到您需要打印的数据！");
inline const QString kBadDate = QStringLiteral("日期格式不正确！");

// Which applications the list shows: rbb1, rbb2, rbb3.
enum class Applied { Yes, No, All };

struct ApplicationFilter {
    QString name;      // name or pinyin initials, matched from the start
    QString from, to;  // enrolment period (list) or application period (roster); empty = open
    QString idNo;
    Applied applied = Applied::All;  // the list only; the roster always takes "是"
};

// The list's columns (DBGrid1 of TFormkssqcx) and the roster's (xb after the name).
QList<GridColumn> applicationColumns();
QList<GridColumn> rosterColumns();

// The list as it opens: enrolled in the 180 days up to today, still in training.
Condition applicationsAtOpen(const QDate &today);
// "查询" of the list; a period edit that is no date is refused (control named).
Result<Condition> applicationQuery(const ApplicationFilter &f);
// The roster as it opens and after "查询": applied for in the period, still in training.
Condition rosterAtOpen(const QDate &today);
Result<Condition> rosterQuery(const ApplicationFilter &f);

// Files the application (sfkssq "是", sqksrq today). A refunded student is refused
// with kRefundedNoApplication; the check is made again inside the writing transaction.
Status fileApplication(const Db &db, const QString &xybh, const QDate &today);
// Withdraws it (sfkssq "否", sqksrq NULL); allowed for a refunded student too.
Status withdrawApplication(const Db &db, const QString &xybh);

// Replaces this workstation's rows of jx_sldyb with the roster's students in its order,
// numbered from 1, each with the school's name (first row of jx_dwmcb). Returns the
// number of rows written.
Result<int> fillApplicationRoster(const Db &db, const Condition &roster);

}  // namespace qv::applications
