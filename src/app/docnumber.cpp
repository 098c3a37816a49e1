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
Result<QString> maxNumber(const Db &db, const QString &table, const QString &column,
                          const QString &stem, int width, const QString &extraWhere = {}) {
    // The range lets both backends use the index; the pattern keeps the exact width.
    Query q(db, QStringLiteral("select max(%2) as expr1000 from %1 where %2 like :djh "
                               "and %2 >= :lo and %2 <= :hi%3")
                    .arg(table, column, extraWhere));
    q.bind(QStringLiteral(":djh"), stem + QString(width, QLatin1Char('_')));
    q.bind(QStringLiteral(":lo"), stem);
    q.bind(QStringLiteral(":hi"), stem + QStringLiteral("~"));
    if (!extraWhere.isEmpty()) q.bind(QStringLiteral(":bm"), table);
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
    auto stored = maxNumber(db, table, QString::fromLatin1(info.column), stem, info.width);
    if (!stored) return stored.status();
    auto reserved = maxNumber(db, QStringLiteral("x_djhyl"), QStringLiteral("djh"), stem,
                              info.width, QStringLiteral(" and bm= :bm"));
    if (!reserved) return reserved.status();
    QString maximum = std::max(*stored, *reserved);

    for (int attempt = 0; attempt < 1000; ++attempt) {
        auto candidate = followingNumber(stem, maximum, info.width);
        if (!candidate) return candidate;
        Query ins(db, QStringLiteral("insert into x_djhyl(bm,djh,qcrq,gzz) "
                                     "values(:bm,:djh,:qcrq,:gzz)"));
        ins.bind(QStringLiteral(":bm"), table);
        ins.bind(QStringLiteral(":djh"), *candidate);
        ins.bindDate(QStringLiteral(":qcrq"), day);
        ins.bind(QStringLiteral(":gzz"), workstationId());
        if (ins.exec()) return candidate;
        if (!ins.isUniqueViolation()) return ins.status();
        maximum = *candidate;  // another workstation took it: try the next one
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
