#pragma once
// Two workstations at once: each opens its own connection to the central database and
// runs the same number of rounds, the two starting every round together.

#include <QStringList>
#include <array>
#include <barrier>
#include <functional>
#include <thread>

#include "app/db.h"

namespace qv::test {

// work(db, which, round) returns an error text, empty when the round went well.
// The errors of each workstation come back (a failed connection is one too).
inline std::array<QStringList, 2> runTwoWorkstations(
    const DbConfig &config, const QString &name, int rounds,
    const std::function<QString(const Db &db, int which, int round)> &work) {
    std::barrier<> sync(2);
    std::array<QStringList, 2> errors;
    auto workstation = [&](int which) {
        const QString connection = QStringLiteral("%1_%2").arg(name).arg(which);
        {
            auto db = Db::open(config, connection);
            if (!db) errors[which] << db.message();
            for (int i = 0; i < rounds; ++i) {
                sync.arrive_and_wait();
                if (!db) continue;
                if (const QString e = work(*db, which, i); !e.isEmpty()) errors[which] << e;
            }
        }
        Db::close(connection);
    };
    std::thread a(workstation, 0), b(workstation, 1);
    a.join();
    b.join();
    return errors;
}

}  // namespace qv::test
