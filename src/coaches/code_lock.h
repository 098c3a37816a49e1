#pragma once
// A check-then-write of a name (no second entry of the same name) is only sound when
// the name is locked between the check and the write; the embedded database's write
// transaction already excludes every other writer.

#include "app/db.h"

namespace qv::coaches {

// Key spaces of the coach subsystem's named locks.
enum class LockSpace { SystemCode = 6101, ServiceType = 6102, ClassType = 6103, Remembered = 6104 };

inline Status lockName(Transaction &tx, LockSpace space, const QString &name) {
    const QString sql = tx.db().dialect().namedLockStatement();
    if (sql.isEmpty()) return Status::success();
    Query q(tx, sql);
    q.bind(QStringLiteral(":key1"), int(space));
    q.bind(QStringLiteral(":key2"), name);
    return q.exec() ? Status::success() : q.status();
}

}  // namespace qv::coaches
