#pragma once
// Examination results of the older student table: the four results a student holds in
// jx_xyb, saving them (with the bookings' copies, the progress columns, the training
// state and the coach's queue), the attempt history in jx_kscjb and the make-up list.

#include <QList>
#include <QString>
#include <array>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::applications {

inline const QString kSaved = QStringLiteral("数据保存成功！");
inline const QString kNoHistory = QStringLiteral("没有找到您要的记录！");
inline const QString kPassed = QStringLiteral("合格");
inline const QString kFailed = QStringLiteral("不及格");

// The four results in the order they are saved and written to the history.
enum Subject { Subject1, Subject2Pile, Subject2Road, Subject3, SubjectCount };
QString subjectName(int subject);  // "一科", "二科桩考", "二科场考", "三科"

struct SubjectResult {
    QString result;  // "合格", "不及格" or empty
    QString date;    // as typed; empty stores NULL
};

struct OlderResults {
    QString xybh, xyxm, jlxm, xxcx, bmrq;
    std::array<SubjectResult, SubjectCount> subjects;
};

// The student's row as the results window shows it; an unknown number fails.
Result<OlderResults> loadOlderResults(const Db &db, const QString &xybh);

// Saves the results in one transaction. A result without a date (or a date that is no
// date) is refused before anything is written, naming the date's control.
Status saveOlderResults(const Db &db, const OlderResults &r);

// The attempt history of one student (TFormdgxycj), and deleting one attempt.
QList<GridColumn> historyColumns();
Condition historyOf(const QString &xybh);
Status deleteHistoryRow(const Db &db, qint64 iid);

// The make-up list (TFormbkcx): rb1..rb4.
enum class MakeUp { Any, Subject1, Subject2, Subject3 };
struct MakeUpFilter {
    QString name, from, to, dah, xskh;
    MakeUp which = MakeUp::Any;
};
QList<GridColumn> makeUpColumns();
Result<Condition> makeUpQuery(const MakeUpFilter &f);

}  // namespace qv::applications
