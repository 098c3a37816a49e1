#pragma once
// The operator's permission words as lines, handed to each work window. An action
// is allowed when a line reads "所有" or the action's own word.

#include <QString>
#include <QStringList>

namespace qv {

class PermissionLines {
public:
    PermissionLines() = default;
    explicit PermissionLines(QStringList lines) : lines_(std::move(lines)) {}
    // "所有|修改|" -> "所有", "修改", "".
    static PermissionLines fromList(const QString &permissionList);

    bool allows(const QString &word) const {
        for (const QString &l : lines_)
            if (l == QStringLiteral("所有") || l == word) return true;
        return false;
    }
    const QStringList &lines() const { return lines_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }

    static inline const QString kDenied = QStringLiteral("您没有此权限！");

private:
    QStringList lines_;
};

}  // namespace qv
