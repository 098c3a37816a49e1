/*
 * Decides who may open what: a trimmed, case-insensitive "admin" code is the administrator, three
 * entries stay open to all, and a grant set keeps only its non-empty entries.
 */
#include "app/grants.h"

namespace qv {

bool isAdministratorCode(const QString &operatorCode) {
    return operatorCode.trimmed().compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
}

bool openToEveryone(const QString &entry) {
    return entry == QLatin1String("N9") || entry == QLatin1String("N4") ||
           entry == QLatin1String("s_tc");
}

Grants Grants::administrator() {
    Grants g;
    g.administrator_ = true;
    return g;
}

Grants Grants::of(const QStringList &grantedEntries) {
    Grants g;
    // Blank grant rows are dropped, so they never add an entry.
    for (const QString &e : grantedEntries)
        if (!e.isEmpty()) g.entries_.insert(e);
    return g;
}

}  // namespace qv
