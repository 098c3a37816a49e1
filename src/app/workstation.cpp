#include "app/workstation.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <QSysInfo>
#include <cerrno>
#include <csignal>

namespace qv {

namespace {
QString hostName() {
    return QSysInfo::machineHostName().left(48);
}

bool processRunning(qint64 pid) {
    if (pid <= 0 || pid > 0x7fffffff) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

bool workstationRunning(const QString &workstation) {
    const QString myHost = hostName() + QLatin1Char('#');
    if (!workstation.startsWith(myHost)) return false;
    bool ok = false;
    const qint64 pid = workstation.mid(myHost.size()).toLongLong(&ok);
    return ok && processRunning(pid);
}

const QStringList &workstationWorkTables() {
    // Named one by one: other tables carry gzz as a record of where something happened
    // (the audit trail, the operator log), and those are never emptied here.
    static const QStringList tables{QStringLiteral("x_djhyl"), QStringLiteral("jx_sldyb"),
                                    QStringLiteral("jx_ykdyb"), QStringLiteral("xjx_dyb"),
                                    QStringLiteral("x_khqkb")};
    return tables;
}

QString workstationId() {
    // Host name plus process: two clients on one machine are two workstations too.
    static const QString id =
        QStringLiteral("%1#%2").arg(hostName()).arg(QCoreApplication::applicationPid());
    return id;
}

Result<int> clearEndedWorkstations(const Db &db, const QDate &today) {
    const QStringList &tables = workstationWorkTables();
    const QString liveSql = db.dialect().liveWorkstationsStatement();
    int removed = 0;
    const Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        Query old(tx, QStringLiteral("delete from x_djhyl where qcrq < :today"));
        old.bindDate(QStringLiteral(":today"), today);
        if (!old.exec()) return old.status();
        removed += old.numRowsAffected();

        QSet<QString> live;
        if (!liveSql.isEmpty()) {
            Query q(tx, liveSql);
            if (!q.exec()) return q.status();
            while (q.next()) live.insert(q.value(0).toString());
        }
        QSet<QString> holders;
        for (const QString &table : tables) {
            Query q(tx,
                    QStringLiteral("select distinct gzz from %1 where gzz is not null").arg(table));
            if (!q.exec()) return q.status();
            while (q.next()) holders.insert(q.value(0).toString());
        }
        const QString me = workstationId();
        const QString myHost = hostName() + QLatin1Char('#');
        for (const QString &gzz : std::as_const(holders)) {
            if (gzz.isEmpty() || gzz == me) continue;
            bool ended = false;
            if (!liveSql.isEmpty()) {
                ended = !live.contains(gzz);
            } else if (gzz.startsWith(myHost)) {
                bool ok = false;
                const qint64 pid = gzz.mid(myHost.size()).toLongLong(&ok);
                ended = ok && !processRunning(pid);
            }
            if (!ended) continue;
            for (const QString &table : tables) {
                Query del(tx, QStringLiteral("delete from %1 where gzz= :gzz").arg(table));
                del.bind(QStringLiteral(":gzz"), gzz);
                if (!del.exec()) return del.status();
                removed += del.numRowsAffected();
            }
        }
        return Status::success();
    });
    if (!s) return s;
    return removed;
}

}  // namespace qv
