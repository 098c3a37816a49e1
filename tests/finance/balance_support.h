#pragma once
// The balance rule of one kind run in a transaction of its own, with the student
// locked, as the windows' save paths run it.

#include "students/balance.h"

namespace qv::test {

inline Status updateBalanceNow(const Db &db, const QString &sfzh, students::FeeKind kind) {
    return inTransaction(db, [&](Transaction &tx) {
        if (Status s = students::lockStudents(tx, {sfzh}); !s) return s;
        return students::updateBalance(tx, sfzh, kind);
    });
}

}  // namespace qv::test
