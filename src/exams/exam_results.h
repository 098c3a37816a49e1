#pragma once
// Examination records (one row per attempt, x_ksjgb) and examination counts (one row
// per student, x_kscsb), worked out from the examination progress of xjx_xyb into
// this workstation's rows of the local work tables.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::exams {

namespace results {
inline const QString kBadPeriod = QStringLiteral("考试日期不正确！");
inline const QString kBadEnrolment = QStringLiteral("报名日期不正确！");
inline const QString kCounted = QStringLiteral("统计成功！");
}  // namespace results

// How many attempts each subject has: subjects 1 and 4 a first attempt and two
// make-ups, subjects 2 and 3 a first attempt and four.
int attemptCount(int subject);
QString attemptDateColumn(int subject, int k);  // k = 0 first attempt, else make-up k
QString attemptResultColumn(int subject, int k);

struct RecordFilter {
    QString name;      // Edit1: beginning of the name or of the pinyin initials
    QString from, to;  // Edit2, Edit3: the period, both days included
    QString dabh;      // Edit4, exact
    QString coach;     // Edit5: beginning of the subject-2 or subject-3 coach
    QString subject;   // ComboBox1: beginning of the subject name, empty for all
    QString interview = QStringLiteral("所有");  // ComboBox3
    QString branch;                              // ComboBox8
    QString operatorCode;
};

// Checks the period first (a failure leaves the last list as it was), then replaces
// this workstation's rows of x_ksjgb with every attempt in the period.
Result<int> runExamRecords(const Db &central, const Db &local, const RecordFilter &f,
                           const std::function<void(int, int)> &progress = {});
// The rows shown: the subject's attempts with a result, by name and date.
Condition examRecordRows(const QString &subject);

struct RecordFigures {
    int total = 0, passed = 0, failed = 0;
    QString rate;  // "50%", empty with no rows
};
Result<RecordFigures> examRecordFigures(const Db &local, const QString &subject);
const QList<GridColumn> &examRecordColumns();

struct CountFilter {
    QString text;      // Edit1: anywhere in the name or the ID-card number
    QString from, to;  // Edit2, Edit3: enrolment period, each only when filled
};
// Replaces this workstation's rows of x_kscsb: per student with any dated attempt, the
// number of dated attempts of each subject (the zero date 1899-12-30 is no attempt).
Result<int> runExamCounts(const Db &central, const Db &local, const CountFilter &f,
                          const std::function<void(int, int)> &progress = {});
Condition examCountRows();
const QList<GridColumn> &examCountColumns();

}  // namespace qv::exams
