#pragma once
// SQLite starts a transaction without a lock and takes the write lock at the first
// write. A transaction that reads first and then writes can find another workstation
// holding that lock, and SQLite then fails at once with "database is locked" instead of
// waiting (waiting could deadlock). Writing first makes the second workstation wait
// for the first, within the busy timeout. PostgreSQL locks rows as it goes: nothing to do.

#include "app/db.h"

namespace qv::finance {

inline Status takeWriteLock(const Db &db) {
    if (db.backend() != Backend::Sqlite) return Status::success();
    // Changes no row; only its place as the first write counts.
    return execSql(db, QStringLiteral("update x_qcjeb set sfbk=sfbk where 1=0"));
}

}  // namespace qv::finance
