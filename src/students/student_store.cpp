#include "students/student_store.h"

#include "app/audit.h"
#include "students/student_query.h"

namespace qv::students {

// Deletes a student's photo and row together, refusing when fee records or opening amounts exist.
// Both counts run before the transaction. The deletes run inside inTransaction between the audit
// trail's begin and finish, so the trail records the row before it disappears. fillSignUpSheet
// replaces this workstation's rows of the sign-up work table with the listed rows in one
// transaction, reporting progress and allowing the copy to be stopped.
Status deleteStudent(const Db &db, const QString &sfzh) {
    for (const char *sql : {"select count(*) from jx_fyb where sfzh= :sfzh ",
                            "select count(*) from x_qcjeb where sfzh= :sfzh "}) {
        Query q(db, QString::fromLatin1(sql));
        q.bind(QStringLiteral(":sfzh"), sfzh);
        // A failed count, or one that returns no row, ends the delete with the query's status and
        // changes nothing.
        if (!q.exec() || !q.next()) return q.status();
        if (q.value(0).toInt() > 0)
            return Status::failure(QStringLiteral("该学员已有收费记录，不能删除！"));
    }
    const Status done = inTransaction(db, [&](Transaction &tx) {
        audit::Change trail(QStringLiteral("学员删除"), sfzh,
                            {QStringLiteral("select * from xjx_xyb where sfzh= :sfzh"),
                             {qMakePair(QStringLiteral(":sfzh"), QVariant(sfzh))}});
        // Begun before the deletes, so the trail's select on xjx_xyb still finds the row.
        if (Status s = trail.begin(tx); !s) return s;
        for (const char *sql :
             {"delete from x_xpb where sfzh= :sfzh ", "delete from xjx_xyb where sfzh= :sfzh "}) {
            Query q(tx, QString::fromLatin1(sql));
            q.bind(QStringLiteral(":sfzh"), sfzh);
            if (!q.exec()) return q.status();
        }
        return trail.finish(tx);
    });
    // The database's message is appended to the fixed prefix.
    if (!done) return Status::failure(QStringLiteral("删除失败，数据没有改变。") + done.message);
    return Status::success();
}

const QString kSignUpSheetStopped = QStringLiteral("已取消打印。");

Status fillSignUpSheet(const Db &db, const PagedTableModel &list, int condition,
                       const QString &searched, const QString &workstation,
                       const std::function<bool(int done)> &progress) {
    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    // Only rows tagged with this workstation (gzz) are cleared, so other workstations' sheets stay
    // as they are.
    Query clear(*tx, QStringLiteral("delete from xjx_dyb where gzz= :gzz"));
    clear.bind(QStringLiteral(":gzz"), workstation);
    if (!clear.exec()) return clear.status();
    Query ins(
        db,
        QStringLiteral(
            "insert into xjx_dyb(gzz,xh,xyxm,xb,sfzh,lxdh,bkcx,jlcph,jlxm,sfwd,km1slrq,km1jnzrq,"
            "km1pbrq,km3yyksrq,km3pxrq,bzsm ) values(:gzz,:xh,:xyxm,:xb,:sfzh,:lxdh,:bkcx,:jlcph,"
            ":jlxm,:sfwd,:km1slrq,:km1jnzrq,:km1pbrq,:km3yyksrq,:km3pxrq,:bzsm )"));
    for (int r = 0; r < list.rowCount(); ++r) {
        const QVariantMap row = list.rowValues(r);
        ins.bind(QStringLiteral(":gzz"), workstation);
        // xh numbers the sheet from 1 in the list's row order.
        ins.bind(QStringLiteral(":xh"), r + 1);
        for (const char *c : {"xyxm", "xb", "sfzh", "lxdh", "bkcx", "jlcph", "jlxm", "sfwd",
                              "km1slrq", "km1jnzrq", "km1pbrq", "km3pxrq", "bzsm"})
            ins.bind(QLatin1Char(':') + QLatin1String(c), row.value(QLatin1String(c)).toString());
        // km3yyksrq is not copied from the row. It is worked out from the row, the query condition
        // and the searched text.
        ins.bind(QStringLiteral(":km3yyksrq"), signUpExamDate(row, condition, searched));
        if (!ins.exec()) return ins.status();
        // The transaction rolls back as it goes out of scope.
        if (progress && ((r + 1) % 256 == 0 || r + 1 == list.rowCount()) && !progress(r + 1))
            return Status::failure(kSignUpSheetStopped);
    }
    if (Status s = tx->commit(); !s)
        return Status::failure(QStringLiteral("打印数据准备失败。") + s.message);
    return Status::success();
}

}  // namespace qv::students
