#include "admin/reset_books.h"

#include "app/audit.h"

namespace qv::admin {

const std::vector<ResetStep> &resetSteps() {
    static const std::vector<ResetStep> steps{
        {QStringLiteral("x_gmsjb"), false},
        {QStringLiteral("jx_clb")},
        {QStringLiteral("jx_dwmcb")},
        {QStringLiteral("jx_fkb")},
        {QStringLiteral("jx_fwlxb"), true, 10},
        {QStringLiteral("jx_fyb")},
        {QStringLiteral("jx_fymxb"), false},
        {QStringLiteral("jx_fybzc"), false},
        {QStringLiteral("jx_jlb"), true, 30},
        {QStringLiteral("jx_jlzpb")},
        {QStringLiteral("jx_sldyb")},
        {QStringLiteral("jx_xtbmb"), true, 30},
        {QStringLiteral("jx_xxcxb"), true, 50},
        {QStringLiteral("jx_xyb")},
        {QStringLiteral("jx_xyjlb")},
        {QStringLiteral("jx_xytfb"), true, 60},
        {QStringLiteral("jx_xyzpb"), true, 70},
        {QStringLiteral("jx_ykb")},
        {QStringLiteral("jx_ykdyb"), true, 100},
    };
    return steps;
}

Status resetBooks(const Db &db, const std::function<void(int)> &progress,
                  const QString &safetyBackup) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        const QString where = safetyBackup.isEmpty()
                                  ? QStringLiteral("初始化前没有备份")
                                  : QStringLiteral("初始化前的数据已备份到：") + safetyBackup;
        if (Status s = audit::record(tx, {QStringLiteral("系统初始化"), QString(), {}, where}); !s)
            return s;
        for (const ResetStep &step : resetSteps()) {
            const QString sql = QStringLiteral("delete from ") + step.table;
            if (step.stopsOnFailure) {
                Query q(tx, sql);
                if (!q.exec()) return q.status();
            } else {
                // A failure here is ignored; the savepoint keeps the transaction usable
                // (on the server a failed statement would otherwise end it).
                if (Status s = execSql(tx.db(), QStringLiteral("savepoint ignored_step")); !s)
                    return s;
                Query q(tx, sql);
                const Status undo = execSql(
                    tx.db(), q.exec() ? QStringLiteral("release savepoint ignored_step")
                                      : QStringLiteral("rollback to savepoint ignored_step"));
                if (!undo) return undo;
            }
            if (step.progress >= 0 && progress) progress(step.progress);
        }
        return Status::success();
    });
}

}  // namespace qv::admin
