#pragma once
// The school's vehicles (jx_clb): the list query of the register window, adding,
// changing and deleting one vehicle. The plate number names a vehicle everywhere else,
// so a plate is registered once; the spreadsheet import refuses the same rows with the
// same reasons.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::vehicles {

inline const QString kAllBranches = QStringLiteral("所有分校");

namespace msg {
inline const QString kPlateEmpty = QStringLiteral("车牌号不能为空！");
inline const QString kBranchEmpty = QStringLiteral("分校名称不能为空！");
inline const QString kBranchAll = QStringLiteral("分校名称不能为所有分校！");
inline const QString kSaved = QStringLiteral("数据保存成功！");
inline const QString kChanged = QStringLiteral("修改成功！");
}  // namespace msg

// "车牌号码已登记": the same text as the import's.
QString plateTakenMessage(const QString &plate);
QString deleteVehicleQuestion(const QString &plate);

struct VehicleFilter {
    QString plate;  // the beginning of the plate number
    QString from;   // registration dates as typed; empty: no limit
    QString to;
    QString branch = kAllBranches;
};

// The list of TFormclcx; a typed date that is no date is refused (its control named).
Result<Condition> vehicleQuery(const VehicleFilter &filter);
// What the list shows on opening: every branch, registered in the last 180 days.
Condition vehicleOpeningQuery(const QDate &today);
const QList<GridColumn> &vehicleColumns();

struct Vehicle {
    QString cphm, cx, clmc, gmrq, fdjh, cjh, syr, pl, clys, bz, fxmc;  // gmrq as typed
};

// Checks in the dialog's order (each failure names its control), then stores the
// vehicle registered today. A plate already registered is refused.
Status addVehicle(const Db &db, const Vehicle &vehicle, const QDate &today);
// Rewrites the vehicle with this plate (the plate itself cannot change).
Status changeVehicle(const Db &db, const Vehicle &vehicle);
Status deleteVehicle(const Db &db, qint64 iid);

// Pick lists of the dialogs: system codes of a kind (jx_xtbmb.bmmc) and the coaches
// who may use a vehicle.
Result<QStringList> systemCodes(const Db &db, const QString &kind);
Result<QStringList> vehicleUsers(const Db &db);
inline const QString kModelKind = QStringLiteral("车型");
// Stored without the trailing blank the kind once carried: neither backend ignores it.
inline const QString kColourKind = QStringLiteral("车辆颜色");

// A plate in jx_clb (the record dialogs take only registered vehicles).
Result<bool> plateRegistered(const Db &db, const QString &plate);

namespace detail {
// Text length a column takes (0: no limit), from the schema.
int columnLength(const char *table, const char *column);
// "<caption>超过<n>个字符" when the text is too long for its column.
Status checkLength(const QString &value, const char *table, const char *column,
                   const QString &caption, const QString &control);
// The rows of a one-branch check: empty, "所有分校", or a branch that is not listed.
Status checkBranch(const Db &db, const QString &branch, const QString &control);
// Serialises writers of one kind of record on the server backend.
Status lockName(Transaction &tx, int kind, const QString &name);
}  // namespace detail

}  // namespace qv::vehicles
