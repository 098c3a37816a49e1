#pragma once
// What the operator at this workstation may use: the menu entries of their grant rows
// (yhqxb) and, for the administrator, everything. Every path that opens a window asks
// here, whether it starts in the menu, a button, a link or a double click in another
// window, so no window is reachable around its entry's grant.

#include <QSet>
#include <QString>
#include <QStringList>

namespace qv {

// The one administrator: the code "admin" in any letter case, blanks around it ignored.
bool isAdministratorCode(const QString &operatorCode);

// Help and exit stay usable whatever was granted.
bool openToEveryone(const QString &entry);

class Grants {
public:
    // Nothing granted: an operator without rows, or before anyone has logged in.
    Grants() = default;
    static Grants administrator();
    static Grants of(const QStringList &grantedEntries);

    bool isAdministrator() const { return administrator_; }
    bool mayOpen(const QString &entry) const {
        return administrator_ || openToEveryone(entry) || entries_.contains(entry);
    }

private:
    bool administrator_ = false;
    QSet<QString> entries_;
};

// Windows reached without a menu entry of their own open under the grant of the entry
// whose records they show: the coach board under the coach register, the students near
// the three-year limit and a coach's students under the student register, the exam counts
// under the exam query.
namespace gate {
inline const QString kCoaches = QStringLiteral("s_jldj");
inline const QString kStudents = QStringLiteral("s_xydj");
inline const QString kExamQuery = QStringLiteral("s_fpjl");
inline const QString kFeeItems = QStringLiteral("N90");
inline const QString kArrears = QStringLiteral("N11");
// The entry name standing for "the administrator only".
inline const QString kAdministrator = QStringLiteral("admin");
inline const QString kNotGranted = QStringLiteral("您没有此使用权限，请和管理员联系！");
inline const QString kNotAdministrator = QStringLiteral("您不是admin操作员不能使用本功能！");
}  // namespace gate

}  // namespace qv
