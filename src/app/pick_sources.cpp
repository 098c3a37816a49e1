#include "app/pick_sources.h"

namespace qv {

std::optional<Statement> PickSource::search(const QString &typed) const {
    if (searchSql_.isEmpty()) return std::nullopt;
    Statement s{searchSql_, {}};
    for (const QString &parameter : parameters_) {
        const QString text = lowerCase_.contains(parameter) ? typed.toLower() : typed;
        s.binds << qMakePair(
            QLatin1Char(':') + parameter,
            QVariant(match_ == Match::Prefix ? text + QLatin1Char('%')
                                             : QLatin1Char('%') + text + QLatin1Char('%')));
    }
    return s;
}

std::optional<Statement> PickSource::remove(const QVariant &iid) const {
    if (deleteSql_.isEmpty()) return std::nullopt;
    return Statement{deleteSql_, {{QStringLiteral(":iid"), iid}}};
}

PickSource PickSource::students() {
    PickSource p;
    p.searchSql_ = QStringLiteral(
        "select * from xjx_xyb where xyxm like :xyxm or pyzjh like :pyzjh order by bmrq ");
    p.parameters_ = {QStringLiteral("xyxm"), QStringLiteral("pyzjh")};
    p.lowerCase_ = {QStringLiteral("pyzjh")};
    return p;
}

Statement allStudents() {
    return {QStringLiteral("select * from xjx_xyb   order by iid "), {}};
}

PickSource PickSource::coaches() {
    PickSource p;
    p.shown_ = Statement{QStringLiteral("select * from jx_jlb  order by iid "), {}};
    p.searchSql_ = QStringLiteral("select * from jx_jlb where jlxm like :jlxm or cphm like :cphm ");
    p.parameters_ = {QStringLiteral("jlxm"), QStringLiteral("cphm")};
    return p;
}

PickSource PickSource::feeItems() {
    PickSource p;
    p.searchSql_ = QStringLiteral("select * from jx_fymcb  where mc like :mc ");
    p.parameters_ = {QStringLiteral("mc")};
    p.match_ = Match::Anywhere;
    p.deleteSql_ = QStringLiteral("delete from jx_fymcb where iid= :iid ");
    return p;
}

PickSource PickSource::makeUpReasons() {
    PickSource p;
    p.shown_ = Statement{QStringLiteral("select * from xjx_bkyyb   order by iid "), {}};
    p.searchSql_ = QStringLiteral("select * from xjx_bkyyb where bkyy like :bkyy  order by iid ");
    p.parameters_ = {QStringLiteral("bkyy")};
    p.match_ = Match::Anywhere;
    p.deleteSql_ = QStringLiteral("delete from xjx_bkyyb where iid= :iid ");
    return p;
}

PickSource PickSource::carsByPlate() {
    PickSource p;
    p.searchSql_ = QStringLiteral("select * from jx_clb where cphm like :cphm  ");
    p.parameters_ = {QStringLiteral("cphm")};
    return p;
}

PickSource PickSource::cars() {
    PickSource p;
    p.searchSql_ = QStringLiteral("select * from jx_clb where cphm like :cphm   order by iid ");
    p.parameters_ = {QStringLiteral("cphm")};
    return p;
}

PickSource PickSource::summaries() {
    PickSource p;
    p.searchSql_ =
        QStringLiteral("select * from x_zyb where zymc like :zymc order by zymc collate pinyin ");
    p.parameters_ = {QStringLiteral("zymc")};
    p.deleteSql_ = QStringLiteral("delete from x_zyb where iid= :iid ");
    return p;
}

PickSource PickSource::studentNumbers() {
    PickSource p;
    // The rows of any of the three searches, each served by its own index (the same
    // rows as "xyxm like :xyxm or lxdh like :lxdh or dabh like :dabh").
    p.searchSql_ = QStringLiteral(
        "select * from xjx_xyb where iid in (select iid from xjx_xyb where xyxm like :xyxm "
        "union select iid from xjx_xyb where lxdh like :lxdh "
        "union select iid from xjx_xyb where dabh like :dabh) order by iid ");
    p.parameters_ = {QStringLiteral("xyxm"), QStringLiteral("lxdh"), QStringLiteral("dabh")};
    return p;
}

Statement studentsByNameOrInitials(const QString &typed) {
    return {QStringLiteral("select * from xjx_xyb where xyxm like :xyxm or pyzjh like :pyzjh "),
            {{QStringLiteral(":xyxm"), typed + QLatin1Char('%')},
             {QStringLiteral(":pyzjh"), typed.toLower() + QLatin1Char('%')}}};
}

Statement feeItemsStartingWith(const QString &typed) {
    return {QStringLiteral("select * from jx_fymcb  where mc like :mc "),
            {{QStringLiteral(":mc"), typed + QLatin1Char('%')}}};
}

}  // namespace qv
