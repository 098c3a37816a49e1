#include "app/lookups.h"

namespace qv::lookups {

namespace {
Result<QStringList> column(const Db &db, const Statement &statement, const QString &name) {
    Query q(db, statement);
    if (!q.exec()) return q.status();
    QStringList out;
    while (q.next()) out << q.text(name);
    return out;
}
}  // namespace

Result<QStringList> branchNames(const Db &db) {
    return column(db, {QStringLiteral("select * from jx_dwmcb order by dwmc collate pinyin"), {}},
                  QStringLiteral("dwmc"));
}

Result<QStringList> coachNames(const Db &db) {
    return column(db, {QStringLiteral("select * from jx_jlb order by jlxm collate pinyin "), {}},
                  QStringLiteral("jlxm"));
}

Result<QStringList> classTypes(const Db &db) {
    return column(db, {QStringLiteral("select * from jx_bjb   order by bjmc collate pinyin "), {}},
                  QStringLiteral("bjmc"));
}

Result<QStringList> licenceClasses(const Db &db) {
    return column(db, {QStringLiteral("select * from x_bkcxb order by bkcx "), {}},
                  QStringLiteral("bkcx"));
}

Result<QStringList> operatorCodes(const Db &db) {
    return column(db, {QStringLiteral("select dm from userk order by dm"), {}},
                  QStringLiteral("dm"));
}

Result<QStringList> feeItemNames(const Db &db) {
    return column(db, {QStringLiteral("select * from jx_fymcb  order by mc collate pinyin  "), {}},
                  QStringLiteral("mc"));
}

Result<QStringList> codeValues(const Db &db, const QString &kind) {
    return column(
        db,
        {QStringLiteral("select * from xjx_bzb where bz= :bz   order by nr collate pinyin "),
         {{QStringLiteral(":bz"), kind}}},
        QStringLiteral("nr"));
}

Result<std::optional<QString>> classTypePrice(const Db &db, const QString &bjmc) {
    if (bjmc.isEmpty()) return std::optional<QString>(QStringLiteral("0"));
    Query q(db, QStringLiteral("select * from jx_bjb where bjmc= :bjmc "));
    q.bind(QStringLiteral(":bjmc"), bjmc);
    if (!q.exec()) return q.status();
    if (!q.next()) return std::optional<QString>();
    return std::optional<QString>(q.money(QStringLiteral("dj")).toText());
}

}  // namespace qv::lookups
