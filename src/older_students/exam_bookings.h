#pragma once
// Exam bookings of the older student table (jx_ykb, one row per student and subject):
// the booking list of one subject and its roster, confirming and withdrawing a
// booking, and the roster's rows in jx_ykdyb. Every statement is restricted to the
// subject the list was opened for ("1", "2" or "3").

#include <QDate>
#include <QList>
#include <QString>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::applications {

inline const QString kRefundedNoBooking = QStringLiteral("此学员已退费，不能约考！");

// Which bookings the list shows: rbb1 "已约考学员", rbb2 "未约考学员", rbb3 "所有数据".
enum class Booked { Yes, No, All };

struct BookingFilter {
    QString name;
    QString idNo;
    QString from, to;             // confirmation period (roster only)
    Booked booked = Booked::All;  // the list only; the roster always takes "是"
};

// "一科学时", "二科学时" or "三科学时" after the subject.
QString hoursCaption(const QString &subject);
QList<GridColumn> bookingColumns(const QString &subject);
QList<GridColumn> bookingRosterColumns(const QString &subject);

Condition bookingsAtOpen(const QString &subject);
Condition bookingQuery(const BookingFilter &f, const QString &subject);
// Confirmed in the 360 days up to today.
Condition bookingRosterAtOpen(const QDate &today, const QString &subject);
Result<Condition> bookingRosterQuery(const BookingFilter &f, const QString &subject);

// Confirms the booking row (sfyk "是", ykqrrq today, ykr the operator); a refunded
// student is refused with kRefundedNoBooking, checked again inside the transaction.
Status confirmBooking(const Db &db, qint64 iid, const QString &operatorCode, const QDate &today);
// Withdraws it (sfyk "否", ykqrrq NULL, ykr empty); allowed for a refunded student.
Status withdrawBooking(const Db &db, qint64 iid);

// This workstation's rows of jx_ykdyb from the roster, numbered from 1.
Result<int> fillBookingRoster(const Db &db, const Condition &roster);

}  // namespace qv::applications
