#pragma once
// Practice lessons: a trainee, a coach and a car in a time slot (jx_ycb). The database
// itself refuses two lessons that overlap for one coach, one car or one trainee (an
// exclusion constraint on the server, a trigger in the embedded file), so two
// workstations booking the same hour cannot both succeed; the refusal comes back as a
// message naming the lesson in the way.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

#include "app/db.h"
#include "app/result.h"

namespace qv::schedule {

inline const QString kBooked = QStringLiteral("已约");
inline const QString kCancelled = QStringLiteral("已取消");

struct Lesson {
    int iid = 0;
    QString sfzh, jlxm, cphm;
    int km = 2;
    QDateTime start, end;
    QString status = kBooked;
    QString name;  // the trainee's name, as read back
};

// The checks of a booking before it is written: a slot that ends after it starts, within
// one day; the trainee exists and trains for the lesson's subject (2 until subject 2 is
// passed, then 3); the car's inspection and insurance have not expired on the day.
Status checkLesson(const Db &db, const Lesson &lesson);

// The subject a trainee trains for now: 2 until subject 2 is passed, then 3; 0 when the
// trainee is unknown.
Result<int> trainingSubject(const Db &db, const QString &sfzh);

// A coach's trainees in training (subject 1 passed, licence not collected, not dropped
// out), by name, with the car their record names.
struct Trainee {
    QString sfzh, name, car;
};
Result<std::vector<Trainee>> traineesOf(const Db &db, const QString &coach);

// Books a lesson after checkLesson; an overlap is refused by the database and told as
// "教练…/车辆…/学员…在…已有…的课". The new lesson's iid.
Result<int> bookLesson(const Db &db, const Lesson &lesson, const QString &operatorCode,
                       const QString &branch);
// Moves a lesson to another slot, with the same checks and the same refusal.
Status moveLesson(const Db &db, int iid, const QDateTime &start, const QDateTime &end);
Status cancelLesson(const Db &db, int iid);

// The lessons of a coach (or of a car, byCar) in the week starting on monday, by start.
Result<std::vector<Lesson>> week(const Db &db, const QString &who, const QDate &monday,
                                 bool byCar = false);

// A coach's lessons as an iCalendar file for a phone's calendar.
QByteArray icsOf(const std::vector<Lesson> &lessons, const QString &coach);

}  // namespace qv::schedule
