#pragma once
// What is about to expire: insurance and inspection records of the vehicles due within
// a number of days (with the processed mark the office sets once it has acted), and
// students near the three-year limit of their registration who have not collected
// their licence. The counts feed the line the main window shows after login.

#include <QDate>
#include <QList>
#include <QString>

#include "app/app_context.h"
#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::vehicles {

// Notice the reminder window and the login line give for vehicle records when nobody
// has typed another number of days.
inline constexpr int kVehicleNoticeDays = 30;
// A registration is valid for three years.
inline constexpr int kRegistrationDays = 1095;

// Days of the stored advance-days setting: empty or anything but a whole number of days
// counts as 0 (the login's reminder never stops on it).
int advanceDays(const QString &text);
// Days typed into an advance-days field (control): empty counts as 0; anything but a
// whole number of days is refused with the field named, rather than taken as 0.
Result<int> typedAdvanceDays(const QString &text, const QString &control);

struct DueFilter {
    int days = 0;
    QString processed = QStringLiteral("否");  // "是" or "否"
    QString branch = QStringLiteral("所有分校");
    QDate today = QDate::currentDate();
};

// Insurance records (cl_bxjlb) and annual inspections (cl_yjjlb, fs "年检") whose
// expiry date is on or before today + days, already expired ones included.
Condition insuranceDueQuery(const DueFilter &filter);
Condition inspectionDueQuery(const DueFilter &filter);
// Students without licence registered on or before today + days - 1096.
Condition threeYearQuery(int days, const QDate &today);
QDate threeYearLimit(int days, const QDate &today);

const QList<GridColumn> &insuranceDueColumns();
const QList<GridColumn> &inspectionDueColumns();
const QList<GridColumn> &threeYearColumns();

enum class DueTable { Insurance, Inspection };
// Sets or clears the processed mark of one record.
Status markProcessed(const Db &db, DueTable table, qint64 iid, bool processed);
QString markQuestion(DueTable table, bool processed, const QString &expiry, const QString &plate);

// Unprocessed vehicle records due within vehicleDays in the operator's branch, and
// students due within studentDays (str_tqs).
Result<DueCounts> countDue(const Db &db, int vehicleDays, int studentDays, const QString &branch,
                           const QDate &today);

}  // namespace qv::vehicles
