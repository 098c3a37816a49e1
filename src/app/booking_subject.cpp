/*
 * Keeps the booking subject in one function-local static string shared by getter and setter. Maps
 * the three main-menu entry names to "1", "2" and "3".
 */
#include "app/booking_subject.h"

namespace qv {

namespace {
QString &subject() {
    static QString s;
    return s;
}
}  // namespace

QString currentBookingSubject() {
    return subject();
}

void setCurrentBookingSubject(const QString &s) {
    subject() = s;
}

QString bookingSubjectOfEntry(const QString &entryName) {
    if (entryName == QLatin1String("s_yk")) return QStringLiteral("1");
    if (entryName == QLatin1String("s_ek")) return QStringLiteral("2");
    if (entryName == QLatin1String("s_sk")) return QStringLiteral("3");
    return {};
}

}  // namespace qv
