#pragma once
// What the windows on the older student table jx_xyb share: the training states, the
// name filter, the refund test, and filling a roster work table with this
// workstation's rows.

#include <QDate>
#include <QString>

#include "app/db.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::applications {

inline const QString kWaiting = QStringLiteral("否");
inline const QString kTraining = QStringLiteral("在训");
inline const QString kFinished = QStringLiteral("是");

// "(xyxm like :xyxm or pyzjh like :pyzjh )": the typed text from the start of the name
// or of the initials (stored lower case, so the typed initials are lower-cased).
void addNameFilter(Condition &c, const QString &name);
// " and (sfby= :sfby1 or sfby= :sfby2) " with "否" and "在训".
void addStillTraining(Condition &c);
// Appends " and <column> <op> :<mark>" with the typed date; empty text adds nothing,
// text that is no date fails with the given control named.
Status addDateBound(Condition &c, const QString &column, const char *op, const QString &mark,
                    const QString &text, const QString &control);
void addEquals(Condition &c, const QString &column, const QString &mark, const QVariant &value);

// Whether the older student's fee was refunded (sftf "是"), read on any connection.
Result<bool> refunded(const Db &db, const QString &xybh);
Result<bool> refunded(const Transaction &tx, const QString &xybh);

// Fills a roster work table (jx_sldyb or jx_ykdyb) for this workstation: its earlier
// rows go, then one row per student of the roster (name, sex, ID number, class; place
// and remark empty) numbered from 1 in the roster's order, with the school's name.
Result<int> fillRoster(const Db &db, const QString &workTable, const QString &sourceTable,
                       const Condition &roster);

}  // namespace qv::applications
