#pragma once
// The eligibility board: every trainee in training with the next road-skill subject
// (2, then 3) and whether that exam may be booked now, or every reason that stops it:
// the waiting days since the last attempt (or since subject 1 was passed), money still
// owed, training hours the platform has not yet counted, the learner's permit (three
// years from acceptance), and make-up attempts used up.

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/db.h"
#include "app/money.h"
#include "app/result.h"
#include "exams/eligibility.h"

namespace qv::exams::board {

inline const QString kMayBook = QStringLiteral("可约考");
inline const QString kBooked = QStringLiteral("已约考");
inline const QString kBlocked = QStringLiteral("不可约考");
// The reasons by kind, as the filter and the counts name them.
inline const QString kWaiting = QStringLiteral("等待天数未到");
inline const QString kOwing = QStringLiteral("欠费");
inline const QString kHours = QStringLiteral("学时不足");
inline const QString kPermit = QStringLiteral("学习驾驶证明");
inline const QString kAttemptsUsed = QStringLiteral("补考次数已满");
const QStringList &reasonKinds();

// A learner's permit expiring within this many days is named, though it does not stop
// a booking yet.
inline constexpr int kPermitNoticeDays = 60;

// What the rules look at of one trainee.
struct Trainee {
    QString sfzh, name, branch, phone, licenceClass, coach2, coach3;
    Money owed;
    QDate accepted;  // km1slrq, when the learner's permit was issued
    Attempt subject1[3];
    Attempt subject2[5];
    Attempt subject3[5];
    qint64 hours[4] = {};     // [2], [3]: counted hours in ten-thousandths
    qint64 required[4] = {};  // [2], [3]: required hours, 0 when the class has none set
};

struct Row {
    QString sfzh, name, branch, phone, coach;
    int subject = 0;  // 2 or 3; 0: the trainee has passed both and is not listed
    QString status;   // kMayBook, kBooked or kBlocked
    QStringList reasons;
    // The kinds of the reasons (kWaiting ...), for the filter and the counts.
    QStringList kinds;
};

// The row of one trainee on a day, days being the waiting days (as the booking lists).
Row assess(const Trainee &t, double days, const QDate &today);

struct Filter {
    QString branch = QStringLiteral("所有分校");
    int subject = 0;  // 2, 3 or 0 for both
    QString coach;    // the subject's coach; empty for all
    QString kind;     // a reason kind, kMayBook or kBooked; empty for all
    double days = 10;
    QDate today = QDate::currentDate();
};

// Every trainee in training (subject 1 passed, licence not collected, not dropped out)
// whose next subject passes the filter, in enrolment order.
Result<std::vector<Row>> rows(const Db &db, const Filter &filter);

// How many rows show each status and each reason kind.
QMap<QString, int> counts(const std::vector<Row> &rows);

// Required hours per licence class (every class of x_bkcxb, 0 where none is set).
struct RequiredHours {
    QString licenceClass;
    qint64 subject2 = 0, subject3 = 0;  // ten-thousandths of an hour
};
Result<std::vector<RequiredHours>> requiredHours(const Db &db);
// Replaces the table in one transaction, with its entry in the audit trail; 0 means
// the class needs no hours counted. Negative hours are refused.
Status saveRequiredHours(const Db &db, const std::vector<RequiredHours> &rows);

// Hours as shown: ten-thousandths of an hour as the shortest decimal ("10.5", "16").
QString hoursText(qint64 tenThousandths);

// "原因" as the command line and the export write it: the reasons joined by "；".
QString reasonText(const Row &row);

}  // namespace qv::exams::board

namespace qv::exams {
// A CSV field: quoted when it holds a separator, a quote or a line break.
QString csvField(const QString &value);
}  // namespace qv::exams
