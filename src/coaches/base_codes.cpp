#include "coaches/base_codes.h"

#include "app/money.h"
#include "app/paged_model.h"
#include "coaches/code_lock.h"

namespace qv::coaches {

namespace {

QPair<QString, QVariant> bindOf(const char *name, const QVariant &v) {
    return qMakePair(QString::fromLatin1(name), v);
}

Result<qint64> countOf(const Db &db, const QString &sql, const QString &param,
                       const QVariant &value) {
    Query q(db, sql);
    q.bind(param, value);
    if (!q.exec()) return q.status();
    return q.next() ? q.value(0).toLongLong() : 0;
}

Status execOne(const Db &db, const QString &sql, const Binds &binds) {
    Query q(db, Statement{sql, binds});
    return q.exec() ? Status::success() : q.status();
}

Result<Money> parseAmount(const QString &text, const QString &control) {
    const auto m = Money::parse(text);
    if (!m) return Status::failure(QStringLiteral("“%1”不是正确的金额").arg(text), control);
    return *m;
}

}  // namespace

const QStringList &offeredCodeKinds() {
    static const QStringList kinds = {QStringLiteral("民族"), QStringLiteral("职务"),
                                      QStringLiteral("职称"), QStringLiteral("车型"),
                                      QStringLiteral("车辆颜色")};
    return kinds;
}

// ---- system codes -------------------------------------------------------------------

Condition systemCodesOnShow() {
    return {QString(), {}, QStringLiteral("bmmc collate pinyin")};
}

Condition systemCodesQuery(const QString &code, const QString &nameOrInitials) {
    Condition c;
    c.where = QStringLiteral("xtbm like :xtbm ");
    c.binds << bindOf(":xtbm", code + QLatin1Char('%'));
    if (!nameOrInitials.isEmpty()) {
        c.where += QStringLiteral(" and (bmmc like :bmmc or pyzjh like :pyzjh ) ");
        c.binds << bindOf(":bmmc", nameOrInitials + QLatin1Char('%'))
                << bindOf(":pyzjh", nameOrInitials.toLower() + QLatin1Char('%'));
    }
    c.orderBy = QStringLiteral("bmmc collate pinyin");
    return c;
}

const QList<GridColumn> &systemCodeColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("xtbm"), QStringLiteral("编码")},
        {QStringLiteral("bmmc"), QStringLiteral("名称")},
        {QStringLiteral("bz"), QStringLiteral("类别")},
        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
    };
    return columns;
}

Status addSystemCode(const Db &db, const SystemCode &typed) {
    // A name is what it says without the blanks around it; blanks alone name nothing.
    SystemCode code = typed;
    code.bmmc = code.bmmc.trimmed();
    code.bz = code.bz.trimmed();
    if (code.bmmc.isEmpty()) return Status::failure(codes::kNameEmpty, QStringLiteral("Edit2"));
    if (code.bz.isEmpty()) return Status::failure(codes::kKindEmpty, QStringLiteral("ComboBox1"));
    return inTransaction(db, [&](Transaction &tx) -> Status {
        if (auto s = lockName(tx, LockSpace::SystemCode, code.bmmc); !s) return s;
        auto n = countOf(
            db, QStringLiteral("select count(*) as expr1001 from jx_xtbmb where bmmc= :bmmc "),
            QStringLiteral(":bmmc"), code.bmmc);
        if (!n) return n.status();
        if (*n > 0) return Status::failure(codes::kDuplicate, QStringLiteral("Edit2"));
        return execOne(db,
                       QStringLiteral("insert into jx_xtbmb(xtbm,bmmc,pyzjh,bz) "
                                      "values(:xtbm,:bmmc,:pyzjh,:bz)"),
                       {bindOf(":xtbm", code.xtbm), bindOf(":bmmc", code.bmmc),
                        bindOf(":pyzjh", code.pyzjh), bindOf(":bz", code.bz)});
    });
}

Status deleteSystemCode(const Db &db, qint64 iid) {
    return execOne(db, QStringLiteral("delete from jx_xtbmb where iid= :iid "),
                   {bindOf(":iid", iid)});
}

Result<QStringList> systemCodeValues(const Db &db, const QString &kind) {
    // Both backends compare the kind the same way only without the trailing blanks.
    Query q(db, QStringLiteral("select * from jx_xtbmb where rtrim(bz)= :bz "));
    q.bind(QStringLiteral(":bz"), kind.trimmed());
    if (!q.exec()) return q.status();
    QStringList out;
    while (q.next()) out << q.text(QStringLiteral("bmmc"));
    return out;
}

// ---- service types --------------------------------------------------------------------

Condition serviceTypesOnShow() {
    return {QString(), {}, QStringLiteral("lxmc")};
}

Condition serviceTypesQuery(const QString &nameOrInitials) {
    Condition c;
    c.where = QStringLiteral("(lxmc like :lxmc or pyzjh like :pyzjh ) ");
    c.binds << bindOf(":lxmc", nameOrInitials + QLatin1Char('%'))
            << bindOf(":pyzjh", nameOrInitials.toLower() + QLatin1Char('%'));
    c.orderBy = QStringLiteral("iid");
    return c;
}

const QList<GridColumn> &serviceTypeColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("lxbh"), QStringLiteral("类型编码")},
        {QStringLiteral("lxmc"), QStringLiteral("类型名称")},
        {QStringLiteral("sfbz"), QStringLiteral("收费金额"), GridFormat::Amount},
        {QStringLiteral("fwbz"), QStringLiteral("服务标准")},
        {QStringLiteral("bz"), QStringLiteral("备注")},
    };
    return columns;
}

namespace {
Status checkServiceType(const ServiceType &t) {
    if (t.lxmc.isEmpty()) return Status::failure(codes::kTypeNameEmpty, QStringLiteral("Edit2"));
    if (t.sfbz.isEmpty()) return Status::failure(codes::kChargeEmpty, QStringLiteral("Edit4"));
    return Status::success();
}
}  // namespace

Status addServiceType(const Db &db, const ServiceType &typed) {
    ServiceType t = typed;
    t.lxmc = t.lxmc.trimmed();
    if (auto s = checkServiceType(t); !s) return s;
    auto charge = parseAmount(t.sfbz, QStringLiteral("Edit4"));
    if (!charge) return charge.status();
    return inTransaction(db, [&](Transaction &tx) -> Status {
        if (auto s = lockName(tx, LockSpace::ServiceType, t.lxmc); !s) return s;
        auto n = countOf(
            db, QStringLiteral("select count(*) as expr1001 from jx_fwlxb where lxmc= :lxmc "),
            QStringLiteral(":lxmc"), t.lxmc);
        if (!n) return n.status();
        if (*n > 0) return Status::failure(codes::kDuplicate, QStringLiteral("Edit2"));
        Query q(db, QStringLiteral("insert into jx_fwlxb(Lxmc,pyzjh,Fwbz,Sfbz,bz )") +
                        QStringLiteral(" values(:Lxmc,:pyzjh,:Fwbz,:Sfbz,:bz )"));
        q.bind(QStringLiteral(":Lxmc"), t.lxmc);
        q.bind(QStringLiteral(":pyzjh"), t.pyzjh);
        q.bind(QStringLiteral(":Fwbz"), t.fwbz);
        q.bindMoney(QStringLiteral(":Sfbz"), *charge);
        q.bind(QStringLiteral(":bz"), t.bz);
        return q.exec() ? Status::success() : q.status();
    });
}

Status changeServiceType(const Db &db, qint64 iid, const ServiceType &typed) {
    ServiceType t = typed;
    t.lxmc = t.lxmc.trimmed();
    if (auto s = checkServiceType(t); !s) return s;
    auto charge = parseAmount(t.sfbz, QStringLiteral("Edit4"));
    if (!charge) return charge.status();
    Query q(db,
            QStringLiteral("update jx_fwlxb set sfbz= :sfbz,fwbz= :fwbz,bz= :bz where iid= :iid "));
    q.bindMoney(QStringLiteral(":sfbz"), *charge);
    q.bind(QStringLiteral(":fwbz"), t.fwbz);
    q.bind(QStringLiteral(":bz"), t.bz);
    q.bind(QStringLiteral(":iid"), iid);
    return q.exec() ? Status::success() : q.status();
}

Status deleteServiceType(const Db &db, qint64 iid) {
    return execOne(db, QStringLiteral("delete from jx_fwlxb where iid= :iid "),
                   {bindOf(":iid", iid)});
}

// ---- licence classes --------------------------------------------------------------------

Condition licenceClassesOnShow() {
    return {QString(), {}, QStringLiteral("bkcx")};
}

const QList<GridColumn> &licenceClassColumns() {
    static const QList<GridColumn> columns = {{QStringLiteral("bkcx"), QStringLiteral("报考车型")}};
    return columns;
}

Status addLicenceClass(const Db &db, const QString &typed) {
    const QString bkcx = typed.trimmed();
    if (bkcx.isEmpty()) return Status::failure(codes::kLicenceEmpty, QStringLiteral("Edit1"));
    return execOne(db, QStringLiteral("insert into x_bkcxb(bkcx ) values(:bkcx)"),
                   {bindOf(":bkcx", bkcx)});
}

Status deleteLicenceClass(const Db &db, qint64 iid) {
    return execOne(db, QStringLiteral("delete from x_bkcxb where iid= :iid "),
                   {bindOf(":iid", iid)});
}

// ---- class types ------------------------------------------------------------------------

Condition classTypesOnShow() {
    return {QString(), {}, QStringLiteral("bjmc")};
}

const QList<GridColumn> &classTypeColumns() {
    static const QList<GridColumn> columns = {
        {QStringLiteral("bjmc"), QStringLiteral("班级名称")},
        {QStringLiteral("dj"), QStringLiteral("金额"), GridFormat::Amount},
    };
    return columns;
}

Status saveClassType(const Db &db, const QString &typed, const QString &amount) {
    // "A " is the class type "A": saved again, it changes that one's price.
    const QString bjmc = typed.trimmed();
    if (bjmc.isEmpty()) return Status::failure(codes::kClassNameEmpty, QStringLiteral("Edit1"));
    auto price =
        parseAmount(amount.isEmpty() ? QStringLiteral("0") : amount, QStringLiteral("Edit2"));
    if (!price) return price.status();
    // The delete and the insert are one change: a failure keeps the old price.
    return inTransaction(db, [&](Transaction &tx) -> Status {
        if (auto s = lockName(tx, LockSpace::ClassType, bjmc); !s) return s;
        if (auto s = execOne(db, QStringLiteral("delete from jx_bjb where bjmc= :bjmc "),
                             {bindOf(":bjmc", bjmc)});
            !s)
            return s;
        Query q(db, QStringLiteral("insert into jx_bjb(bjmc,dj) values(:bjmc,:dj)"));
        q.bind(QStringLiteral(":bjmc"), bjmc);
        q.bindMoney(QStringLiteral(":dj"), *price);
        return q.exec() ? Status::success() : q.status();
    });
}

Status deleteClassType(const Db &db, const QString &bjmc) {
    return execOne(db, QStringLiteral("delete from jx_bjb where bjmc= :bjmc "),
                   {bindOf(":bjmc", bjmc)});
}

// ---- what uses an entry ------------------------------------------------------------------

qint64 CodeUsage::total() const {
    qint64 n = 0;
    for (const CodeUse &u : uses) n += u.count;
    return n;
}

QString CodeUsage::sentence(const QString &name) const {
    if (total() == 0) return {};
    QStringList parts;
    for (const CodeUse &u : uses) parts << QStringLiteral("%1%2条").arg(u.what).arg(u.count);
    return QStringLiteral("“%1”正被%2条记录使用（%3）。")
        .arg(name)
        .arg(total())
        .arg(parts.join(QStringLiteral("，")));
}

QString deleteQuestion(const CodeUsage &usage, const QString &name, const QString &question) {
    const QString s = usage.sentence(name);
    return s.isEmpty() ? question : s + QLatin1Char('\n') + question;
}

namespace {

struct UseColumn {
    const char *what;
    const char *table;
    const char *column;
};

Result<CodeUsage> countUses(const Db &db, const QString &value,
                            std::initializer_list<UseColumn> columns) {
    CodeUsage usage;
    for (const UseColumn &c : columns) {
        auto n = countOf(db,
                         QStringLiteral("select count(*) from %1 where %2= :v")
                             .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.column)),
                         QStringLiteral(":v"), value);
        if (!n) return n.status();
        if (*n > 0) usage.uses << CodeUse{QString::fromUtf8(c.what), *n};
    }
    return usage;
}

Result<CodeUsage> systemCodeUses(const Db &db, const QString &kind, const QString &value) {
    const QString k = kind.trimmed();
    if (k == QStringLiteral("民族")) return countUses(db, value, {{"教练", "jx_jlb", "mz"}});
    if (k == QStringLiteral("职务")) return countUses(db, value, {{"教练", "jx_jlb", "zw"}});
    if (k == QStringLiteral("职称")) return countUses(db, value, {{"教练", "jx_jlb", "zc"}});
    if (k == QStringLiteral("车型")) return countUses(db, value, {{"车辆", "jx_clb", "cx"}});
    if (k == QStringLiteral("车辆颜色")) return countUses(db, value, {{"车辆", "jx_clb", "clys"}});
    if (k == QStringLiteral("车管所"))
        return countUses(db, value, {{"年检记录", "cl_yjjlb", "cgsmc"}});
    if (k == QStringLiteral("保险种类"))
        return countUses(db, value, {{"保险记录", "cl_bxjlb", "bszl"}});
    if (k == QStringLiteral("保险公司"))
        return countUses(db, value, {{"保险记录", "cl_bxjlb", "bsgsmc"}});
    if (k == QStringLiteral("修理单位"))
        return countUses(db, value, {{"维修记录", "cl_wbjlb", "xlcmc"}});
    return CodeUsage{};
}

// Reads one row's value (and the system code's kind); nothing when the row is gone.
Result<QStringList> rowValues(const Db &db, const QString &sql, qint64 iid) {
    Query q(db, sql);
    q.bind(QStringLiteral(":iid"), iid);
    if (!q.exec()) return q.status();
    if (!q.next()) return QStringList();
    QStringList out;
    for (int i = 0; i < q.record().count(); ++i) out << q.value(i).toString();
    return out;
}

}  // namespace

Result<CodeUsage> codeUsage(const Db &db, CodeTable table, qint64 iid) {
    switch (table) {
        case CodeTable::SystemCode: {
            auto row =
                rowValues(db, QStringLiteral("select bmmc,bz from jx_xtbmb where iid= :iid"), iid);
            if (!row) return row.status();
            if (row->isEmpty()) return CodeUsage{};
            return systemCodeUses(db, row->at(1), row->at(0));
        }
        case CodeTable::ServiceType: {
            auto row =
                rowValues(db, QStringLiteral("select lxmc from jx_fwlxb where iid= :iid"), iid);
            if (!row) return row.status();
            if (row->isEmpty()) return CodeUsage{};
            return countUses(db, row->at(0),
                             {{"学员", "jx_xyb", "fwlb"}, {"发卡记录", "jx_fkb", "fwlb"}});
        }
        case CodeTable::LicenceClass: {
            auto row =
                rowValues(db, QStringLiteral("select bkcx from x_bkcxb where iid= :iid"), iid);
            if (!row) return row.status();
            if (row->isEmpty()) return CodeUsage{};
            // Entered twice, the class stays in the list after one of them goes.
            auto same = countOf(db, QStringLiteral("select count(*) from x_bkcxb where bkcx= :v"),
                                QStringLiteral(":v"), row->at(0));
            if (!same) return same.status();
            if (*same > 1) return CodeUsage{};
            return countUses(db, row->at(0),
                             {{"学员", "xjx_xyb", "bkcx"},
                              {"收费单据", "jx_fyb", "bkcx"},
                              {"教练", "jx_jlb", "jzlx"}});
        }
        case CodeTable::ClassType:
            break;
    }
    return CodeUsage{};
}

Result<CodeUsage> classTypeUsage(const Db &db, const QString &bjmc) {
    return countUses(db, bjmc, {{"学员", "xjx_xyb", "bjmc"}});
}

}  // namespace qv::coaches
