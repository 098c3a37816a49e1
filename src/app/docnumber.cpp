#include "app/docnumber.h"

#include "app/workstation.h"

namespace qv {

const DocKindInfo &docKindInfo(DocKind kind) {
    static const DocKindInfo infos[] = {
        {"HG", "jx_hgtjb", "djh", 3}, {"ZC", "jx_fybzc", "djh", 3}, {"CW", "jx_fyb", "djh", 3},
        {"HK", "x_gmsjb", "djh", 5},  {"HK", "x_hkb", "zddh", 5},   {"QK", "x_khqkmxb", "zddh", 5},
        {"JL", "jx_jlb", "jlbh", 5},
    };
    return infos[static_cast<int>(kind)];
}

Result<QString> followingNumber(const QString &stem, const QString &maximum, int width) {
    if (maximum.isEmpty()) return stem + QString(width - 1, QLatin1Char('0')) + QLatin1Char('1');
    const QString digits = maximum.mid(stem.size(), width);
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok || digits.isEmpty() || digits.startsWith(QLatin1Char('-')) ||
        digits.startsWith(QLatin1Char('+')))
        return Status::failure(QStringLiteral("'%1'不是有效的整数值").arg(digits));
    const QString next = QString::number(n + 1);
    if (next.size() > width)
        return Status::failure(
            QStringLiteral("今天的单据号已经用完，请明天再开单或换一个操作员！"));
    return stem + next.rightJustified(width, QLatin1Char('0'));
}

namespace {
// The name lock of a number series (with the table and the stem as its text).
constexpr int kSeriesLockKey = 4301;

// The highest number of the series in a table; the reservations (x_djhyl) are those of
// the document table bm.
Result<QString> maxNumber(const Db &db, const QString &table, const QString &column,
                          const QString &stem, int width, const QString &bm = {}) {
    const QString extraWhere = bm.isEmpty() ? QString() : QStringLiteral(" and bm= :bm");
    // The range lets both backends use the index; the pattern keeps the exact width.
    Query q(db, QStringLiteral("select max(%2) as expr1000 from %1 where %2 like :djh "
                               "and %2 >= :lo and %2 <= :hi%3")
                    .arg(table, column, extraWhere));
    q.bind(QStringLiteral(":djh"), stem + QString(width, QLatin1Char('_')));
    q.bind(QStringLiteral(":lo"), stem);
    q.bind(QStringLiteral(":hi"), stem + QStringLiteral("~"));
    if (!bm.isEmpty()) q.bind(QStringLiteral(":bm"), bm);
    if (!q.exec()) return q.status();
    return q.next() ? q.value(0).toString() : QString();
}
}  // namespace

Result<QString> nextDocumentNumber(const Db &db, DocKind kind, const QString &operatorId,
                                   const QDate &day) {
    const DocKindInfo &info = docKindInfo(kind);
    const QString stem =
        QString::fromLatin1(info.prefix) + day.toString(QStringLiteral("yyMMdd")) + operatorId;
    const QString table = QString::fromLatin1(info.table);
    const QString lock = db.dialect().namedLockStatement();

    // Workstations draw from one series one after another: the series' lock is held from
    // reading the highest number until the reservation is committed. A number taken
    // without it (a document stored under a number of its own) is refused by the unique
    // index, and the draw reads the highest number again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto tx = Transaction::begin(db);
        if (!tx) return tx.status();
        if (!lock.isEmpty()) {
            Query series(*tx, lock);
            series.bind(QStringLiteral(":key1"), kSeriesLockKey);
            series.bind(QStringLiteral(":key2"), table + QLatin1Char(' ') + stem);
            if (!series.exec()) return series.status();
        }
        auto stored = maxNumber(db, table, QString::fromLatin1(info.column), stem, info.width);
        if (!stored) return stored.status();
        auto reserved = maxNumber(db, QStringLiteral("x_djhyl"), QStringLiteral("djh"), stem,
                                  info.width, table);
        if (!reserved) return reserved.status();
        auto candidate = followingNumber(stem, std::max(*stored, *reserved), info.width);
        if (!candidate) return candidate;
        Query ins(*tx, QStringLiteral("insert into x_djhyl(bm,djh,qcrq,gzz) "
                                      "values(:bm,:djh,:qcrq,:gzz)"));
        ins.bind(QStringLiteral(":bm"), table);
        ins.bind(QStringLiteral(":djh"), *candidate);
        ins.bindDate(QStringLiteral(":qcrq"), day);
        ins.bind(QStringLiteral(":gzz"), workstationId());
        if (ins.exec()) {
            if (Status s = tx->commit(); !s) return s;
            return candidate;
        }
        if (!ins.isUniqueViolation()) return ins.status();
        tx->rollback();
    }
    return Status::failure(QStringLiteral("无法取得新的单据号，请稍后再试！"));
}

Status releaseDocumentNumber(const Db &db, DocKind kind, const QString &number) {
    if (number.isEmpty()) return Status::success();
    Query del(db, QStringLiteral("delete from x_djhyl where bm= :bm and djh= :djh and gzz= :gzz"));
    del.bind(QStringLiteral(":bm"), QString::fromLatin1(docKindInfo(kind).table));
    del.bind(QStringLiteral(":djh"), number);
    del.bind(QStringLiteral(":gzz"), workstationId());
    return del.exec() ? Status::success() : del.status();
}

}  // namespace qv
