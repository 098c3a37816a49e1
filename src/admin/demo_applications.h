#pragma once
// Demo exam applications, bookings and results for the rows the older student table
// already holds: whatever the earlier demo steps put into jx_xyb is read back, so this
// step depends on nothing but that table's rows (none: nothing to do).

#include <QDate>
#include <QString>
#include <QStringList>
#include <map>

#include "app/db.h"
#include "app/result.h"

namespace qv::admin::demo {

// Writes applications (jx_xyb.sfkssq/sqksrq), bookings (jx_ykb) and results (jx_xyb's
// result columns with their history in jx_kscjb) in the caller's transaction.
// bookers are the operator codes that confirm bookings; written counts rows per table.
Status writeApplicationsDemo(const Db &db, unsigned seed, const QDate &today,
                             const QStringList &bookers, std::map<QString, qint64> *written);

}  // namespace qv::admin::demo
