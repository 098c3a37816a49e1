#pragma once
// The booking subject of the booking list ("1", "2" or "3"): set by the main menu's
// "一科约考", "二科约考" and "三科约考" before the list is created, read by the list and
// its roster, which restrict every statement to it.

#include <QString>

namespace qv {

QString currentBookingSubject();
void setCurrentBookingSubject(const QString &subject);
// The subject a main-menu entry sets (s_yk "1", s_ek "2", s_sk "3"), empty for others.
QString bookingSubjectOfEntry(const QString &entryName);

}  // namespace qv
