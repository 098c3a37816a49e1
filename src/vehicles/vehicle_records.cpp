#include "vehicles/vehicle_records.h"

#include <functional>

#include "app/dates.h"
#include "app/money.h"
#include "vehicles/vehicle_register.h"

namespace qv::vehicles {

namespace {

using S = QString;

bool review(InspectionMode mode) {
    return mode == InspectionMode::Review;
}

// Captions of the inspection family that follow the mode.
S modeWord(InspectionMode mode) {
    return review(mode) ? QStringLiteral("年审") : QStringLiteral("年检");
}

}  // namespace

QString inspectionKind(InspectionMode mode) {
    return modeWord(mode);
}

const RecordFamily &recordFamily(RecordKind kind) {
    static const RecordFamily inspection{RecordKind::Inspection,
                                         QStringLiteral("cl_yjjlb"),
                                         QStringLiteral("njrq"),
                                         QStringLiteral("TFormnjcx"),
                                         QStringLiteral("年检查询"),
                                         QStringLiteral("DBGrid1"),
                                         QStringLiteral("TFormxznj"),
                                         QStringLiteral("新增年检"),
                                         QStringLiteral("TFormxgnj"),
                                         QStringLiteral("修改年检"),
                                         QStringLiteral("车牌号"),
                                         QStringLiteral("日期从"),
                                         false,
                                         true};
    static const RecordFamily insurance{RecordKind::Insurance,
                                        QStringLiteral("cl_bxjlb"),
                                        QStringLiteral("tbrq"),
                                        QStringLiteral("TFormbxcx"),
                                        QStringLiteral("保险信息"),
                                        QStringLiteral("DBGrid1"),
                                        QStringLiteral("TFormxzbx"),
                                        QStringLiteral("新增保险"),
                                        QStringLiteral("TFormxgbx"),
                                        QStringLiteral("修改保险"),
                                        QStringLiteral("车牌号"),
                                        QStringLiteral("日期从"),
                                        false,
                                        true};
    static const RecordFamily repair{RecordKind::Repair,
                                     QStringLiteral("cl_wbjlb"),
                                     QStringLiteral("sxrq"),
                                     QStringLiteral("TFormwbcx"),
                                     QStringLiteral("维修信息管理"),
                                     QStringLiteral("DBGrid1"),
                                     QStringLiteral("TFormxzwb"),
                                     QStringLiteral("新增维修"),
                                     QStringLiteral("TFormxgwb"),
                                     QStringLiteral("修改维修"),
                                     QStringLiteral("车牌号码"),
                                     QStringLiteral("送修日期从"),
                                     true,
                                     false};
    switch (kind) {
        case RecordKind::Inspection:
            return inspection;
        case RecordKind::Insurance:
            return insurance;
        case RecordKind::Repair:
            break;
    }
    return repair;
}

QList<RecordField> recordFields(RecordKind kind, InspectionMode mode, bool changeDialog) {
    const RecordField branch{S("fxmc"), S("ComboBox8"), S("分校名称"), FieldType::Branch};
    switch (kind) {
        case RecordKind::Inspection: {
            const S w = modeWord(mode);
            return {
                {S("cphm"), S("Edit1"), S("车牌号"), FieldType::Plate},
                {S("njh"), S("Edit2"), w + S("号"), FieldType::Text},
                {S("njrq"), S("Edit3"), w + S("日期"), FieldType::Date},
                {S("njfy"), S("Edit4"), w + S("费用"), FieldType::Amount},
                {S("cgsmc"), S("edit5"), review(mode) ? S("年审单位") : S("  车管所"),
                 FieldType::Code, S("车管所")},
                {S("jsr"), S("Edit6"), S("经手人"), FieldType::Text},
                {S("dqrq"), S("Edit7"), S("到期日期"), FieldType::Date},
                {S("bz"), S("Edit8"), S("备注"), FieldType::Text},
                {S("jlxm"), S("Edit9"), S("教练姓名"), FieldType::Text},
                branch,
            };
        }
        case RecordKind::Insurance:
            return {
                {S("cphm"), S("Edit1"), S("车牌号"), FieldType::Plate},
                {S("bsdh"), S("Edit2"), S("单据号码"), FieldType::Text},
                {S("tbrq"), S("Edit3"), S("日期"), FieldType::Date},
                {S("bszl"),
                 S("ComboBox1"),
                 S("项目种类"),
                 FieldType::Code,
                 S("保险种类"),
                 {S("强制保险"), S("商业保险"), S("二级维护"), S("等评")},
                 S("(可填强制保险/商业保险/二级维护/等评)")},
                {S("bsgsmc"), S("ComboBox2"), S("公司名称"), FieldType::Code, S("保险公司")},
                {S("tbje"), S("Edit4"), S("金额"), FieldType::Amount},
                {S("jsr"), S("Edit5"), S("经手人"), FieldType::Text},
                {S("dqrq"), S("Edit6"), S("到期日期"), FieldType::Date},
                {S("bz"), S("Edit7"), S("备注"), FieldType::Text},
                {S("jlxm"), S("Edit8"), S("教练姓名"), FieldType::Text},
                branch,
            };
        case RecordKind::Repair:
            break;
    }
    return {
        {S("cphm"), S("Edit1"), S("车牌号"), FieldType::Plate},
        {S("xlcmc"), S("ComboBox1"), S("修理厂"), FieldType::Code, S("修理单位")},
        {S("sxrq"), S("Edit2"), S("修理日期"), FieldType::Date},
        {S("jsr"), S("Edit3"), S("经手人"), FieldType::Text},
        {S("yjqcrq"), S("Edit4"), changeDialog ? S("预计取车日期") : S("取车日期"),
         FieldType::Date},
        {S("sxyy"), S("Edit5"), S("送修原因"), FieldType::Text},
        {S("bz"), S("Edit6"), S("送修备注"), FieldType::Text},
        {S("jlxm"), S("Edit7"), S("教练姓名"), FieldType::Text},
        {S("sfje"), S("Edit8"), changeDialog ? S("收费金额") : S("维修费用"), FieldType::Amount},
        {S("sflxby"), S("CheckBox1"), S("是否例行保养"), FieldType::YesNo},
        branch,
    };
}

QList<GridColumn> recordColumns(RecordKind kind, InspectionMode mode) {
    switch (kind) {
        case RecordKind::Inspection: {
            const S w = modeWord(mode);
            return {{S("cphm"), S("车牌号")},    {S("njh"), w + S("号")},
                    {S("njrq"), w + S("日期")},  {S("njfy"), w + S("费用"), GridFormat::Amount},
                    {S("cgsmc"), S("单位名称")}, {S("jsr"), S("教练姓名")},
                    {S("dqrq"), S("到期日期")},  {S("bz"), S("备注")},
                    {S("czy"), S("操作员")},     {S("fxmc"), S("驾校名称")}};
        }
        case RecordKind::Insurance:
            return {{S("cphm"), S("车牌号")},
                    {S("bsdh"), S("单据号")},
                    {S("tbrq"), S("日期")},
                    {S("bszl"), S("项目种类")},
                    {S("bsgsmc"), S("公司名称(保险公司名 )")},
                    {S("tbje"), S("金额"), GridFormat::Amount},
                    {S("jsr"), S("经手人")},
                    {S("dqrq"), S("到期日期")},
                    {S("sscd"), S("所属车队")},
                    {S("czy"), S("操作员")},
                    {S("fxmc"), S("驾校名称")}};
        case RecordKind::Repair:
            break;
    }
    return {{S("cphm"), S("车牌号码")},
            {S("sflxby"), S("是否例行保养")},
            {S("xlcmc"), S("修理厂名称")},
            {S("sxrq"), S("送修日期")},
            {S("jsr"), S("经手人")},
            {S("yjqcrq"), S("取车日期")},
            {S("sfje"), S("收费金额"), GridFormat::Amount},
            {S("sxyy"), S("送修原因")},
            {S("bz"), S("备注")},
            {S("fxmc"), S("驾校名称")}};
}

Result<Condition> recordQuery(RecordKind kind, InspectionMode mode, const RecordFilter &f) {
    const RecordFamily &fam = recordFamily(kind);
    Condition c;
    c.where = S("cphm like :cphm ");
    c.binds << qMakePair(S(":cphm"), QVariant(f.plate + QLatin1Char('%')));
    if (kind == RecordKind::Inspection) {
        c.where += S("and fs= :fs ");
        c.binds << qMakePair(S(":fs"), QVariant(inspectionKind(mode)));
    }
    const struct {
        const QString &text;
        const char *op;
        const char *name;
        const char *control;
    } dates[] = {{f.from, ">=", ":rq0", "Edit2"}, {f.to, "<=", ":rq1", "Edit3"}};
    for (const auto &d : dates) {
        if (d.text.trimmed().isEmpty()) continue;
        const auto day = parseDateText(d.text);
        if (!day)
            return Status::failure(S("“%1”不是日期！").arg(d.text), QString::fromLatin1(d.control));
        c.where += S(" and %1%2 %3 ")
                       .arg(fam.dateColumn, QString::fromLatin1(d.op), QString::fromLatin1(d.name));
        c.binds << qMakePair(QString::fromLatin1(d.name), QVariant(*day));
    }
    if (f.branch != kAllBranches) {
        c.where += S(" and fxmc= :fxmc ");
        c.binds << qMakePair(S(":fxmc"), QVariant(f.branch));
    }
    c.orderBy = S("iid");
    return c;
}

Condition recordOpeningQuery(RecordKind kind, InspectionMode mode, const QDate &today) {
    const RecordFamily &fam = recordFamily(kind);
    Condition c;
    c.orderBy = S("iid");
    if (fam.openingShowsAll) return c;
    c.where = S("%1>= :rq0 and %1<= :rq1 ").arg(fam.dateColumn);
    c.binds << qMakePair(S(":rq0"), QVariant(today.addDays(-360)))
            << qMakePair(S(":rq1"), QVariant(today));
    if (kind == RecordKind::Inspection) {
        c.where += S("and fs= :fs ");
        c.binds << qMakePair(S(":fs"), QVariant(inspectionKind(mode)));
    }
    return c;
}

namespace {

// The checks of one dialog, in its order; the first failure names its control.
class Checks {
public:
    Checks(const RecordValues &values, const QList<RecordField> &fields)
        : values_(values), fields_(fields) {}

    S value(const S &column) const { return values_.value(column).trimmed(); }
    S control(const S &column) const {
        for (const RecordField &f : fields_)
            if (f.column == column) return f.control;
        return {};
    }
    Status fail(const S &message, const S &column) const {
        return Status::failure(message, control(column));
    }
    Status required(std::initializer_list<std::pair<const char *, const char *>> list) const {
        for (const auto &[column, message] : list)
            if (value(S::fromLatin1(column)).isEmpty())
                return fail(S::fromUtf8(message), S::fromLatin1(column));
        return Status::success();
    }
    // Filled dates only; an empty one was refused before when it is required.
    Status dates(std::initializer_list<std::pair<const char *, const char *>> list) const {
        for (const auto &[column, message] : list) {
            const S text = value(S::fromLatin1(column));
            if (!text.isEmpty() && !parseDateText(text))
                return fail(S::fromUtf8(message), S::fromLatin1(column));
        }
        return Status::success();
    }
    QDate date(const S &column) const { return parseDateText(value(column)).value_or(QDate()); }
    Status amount(const S &column, const S &caption) const {
        const auto m = Money::parse(value(column));
        if (!m) return fail(caption + S("格式不对！"), column);
        if (m->cents() < 0) return fail(caption + S("不能小于0！"), column);
        return Status::success();
    }
    Money money(const S &column) const { return Money::parse(value(column)).value_or(Money()); }
    Status notBefore(const S &later, const S &earlier, const S &message) const {
        const QDate a = date(later), b = date(earlier);
        if (a.isValid() && b.isValid() && a < b) return fail(message, later);
        return Status::success();
    }

private:
    const RecordValues &values_;
    const QList<RecordField> &fields_;
};

Status checkRecord(const Db &db, RecordKind kind, InspectionMode mode, const Checks &c,
                   bool change) {
    using P = std::initializer_list<std::pair<const char *, const char *>>;
    Status s;
    switch (kind) {
        case RecordKind::Inspection:
            s = change ? c.required(P{{"cphm", "车牌号不能为空！"},
                                      {"njh", "年检号不能为空！"},
                                      {"njrq", "年检日期不能为空！"},
                                      {"dqrq", "到期日期不能为空！"}})
                       : c.required(P{{"cphm", "车牌号不能为空！"},
                                      {"njh", "年检/年审号不能为空！"},
                                      {"njrq", "年检/年审日期不能为空！"},
                                      {"dqrq", "到期日期不能为空！"}});
            if (!s) return s;
            s = c.dates(
                change ? P{{"njrq", "年检日期格式不对！"}, {"dqrq", "到期日期格式不对！"}}
                       : P{{"njrq", "年检/年审日期格式不对！"}, {"dqrq", "到期日期格式不对！"}});
            break;
        case RecordKind::Insurance:
            s = c.required(P{{"cphm", "车牌号码不能为空！"},
                             {"bsdh", "单号不能为空！"},
                             {"tbrq", "日期不能为空！"},
                             {"bszl", "项目种类不能为空！"}});
            if (!s) return s;
            if (c.value(S("bsgsmc")).isEmpty())
                return c.fail(change ? S("公司名称不能为空！") : S("公司不能为空！"), S("bsgsmc"));
            s = c.required(P{{"tbje", "金额不能为空,可以填0！"}, {"dqrq", "到期日期不能为空！"}});
            if (!s) return s;
            s = c.dates(P{{"tbrq", "日期格式不对！"}, {"dqrq", "到期日期格式不对！"}});
            break;
        case RecordKind::Repair:
            s = c.required(P{{"sfje", "金额不能为空！"},
                             {"cphm", "车牌号不能为空！"},
                             {"xlcmc", "修理厂不能为空！"},
                             {"sxrq", "修理日期不能为空！"}});
            if (!s) return s;
            s = c.dates(P{{"sxrq", "修理日期格式不对！"}, {"yjqcrq", "取车日期格式不对！"}});
            break;
    }
    if (!s) return s;
    if (s = detail::checkBranch(db, c.value(S("fxmc")), c.control(S("fxmc"))); !s) return s;
    switch (kind) {
        case RecordKind::Inspection:
            if (c.value(S("njfy")).isEmpty())
                return c.fail(modeWord(mode) + S("费用不能为空！"), S("njfy"));
            if (s = c.amount(S("njfy"), modeWord(mode) + S("费用")); !s) return s;
            return c.notBefore(S("dqrq"), S("njrq"),
                               S("到期日期不能早于%1日期！").arg(modeWord(mode)));
        case RecordKind::Insurance:
            if (s = c.amount(S("tbje"), S("金额")); !s) return s;
            return c.notBefore(S("dqrq"), S("tbrq"), S("到期日期不能早于日期！"));
        case RecordKind::Repair:
            break;
    }
    if (s = c.amount(S("sfje"), S("金额")); !s) return s;
    return c.notBefore(S("yjqcrq"), S("sxrq"), S("取车日期不能早于修理日期！"));
}

// A record names a registered vehicle. A change that keeps the plate of its row is
// let through: the vehicle may have been deleted since, and its records stay.
Status checkPlate(const Db &db, const Checks &c, const S &table, qint64 iid) {
    const S plate = c.value(S("cphm"));
    if (iid > 0) {
        Query old(db, S("select cphm from %1 where iid= :iid ").arg(table));
        old.bind(S(":iid"), iid);
        if (!old.exec()) return old.status();
        if (old.next() && old.value(0).toString() == plate) return Status::success();
    }
    auto known = plateRegistered(db, plate);
    if (!known) return known.status();
    if (!*known) return c.fail(S("车牌号码%1未登记！").arg(plate), S("cphm"));
    return Status::success();
}

// Inspection numbers are unique across the table; the number's lock makes a second
// workstation saving the same number wait and then see the first one's row.
Status checkInspectionNumber(Transaction &tx, const Checks &c, qint64 iid) {
    const S number = c.value(S("njh"));
    if (auto s = detail::lockName(tx, 7102, number); !s) return s;
    Query q(tx, iid > 0 ? S("select count(*) as expr1001 from cl_yjjlb where njh= :njh and "
                            "iid<> :iid ")
                        : S("select count(*) as expr1001 from cl_yjjlb where njh= :njh "));
    q.bind(S(":njh"), number);
    if (iid > 0) q.bind(S(":iid"), iid);
    if (!q.exec() || !q.next()) return q.status();
    if (q.value(0).toLongLong() > 0) return c.fail(S("存在年检号相同记录，不能保存！"), S("njh"));
    return Status::success();
}

// The processed mark of the expiry reminders answers one expiry date: a change to a new
// date makes the record remind again; any other change keeps the mark.
const S kRenewedMark = S("sfcl= case when Dqrq= :dqrq0 then sfcl else :sfcl0 end");

void bindRenewedMark(Query &q, const Checks &c) {
    q.bindDate(S(":dqrq0"), c.date(S("dqrq")));
    q.bind(S(":sfcl0"), S("否"));
}

Status run(Query &q) {
    return q.exec() ? Status::success() : q.status();
}

Status write(const Db &db, RecordKind kind, InspectionMode mode, const Checks &c, qint64 iid,
             const S &operatorCode) {
    if (auto s = checkRecord(db, kind, mode, c, iid > 0); !s) return s;
    if (auto s = checkPlate(db, c, recordFamily(kind).table, iid); !s) return s;
    return inTransaction(db, [&](Transaction &tx) -> Status {
        const bool add = iid <= 0;
        auto text = [&](Query &q, const char *name, const char *column) {
            q.bind(S::fromLatin1(name), c.value(S::fromLatin1(column)));
        };
        auto date = [&](Query &q, const char *name, const char *column) {
            q.bindDate(S::fromLatin1(name), c.date(S::fromLatin1(column)));
        };
        auto money = [&](Query &q, const char *name, const char *column) {
            q.bindMoney(S::fromLatin1(name), c.money(S::fromLatin1(column)));
        };
        switch (kind) {
            case RecordKind::Inspection: {
                if (auto s = checkInspectionNumber(tx, c, iid); !s) return s;
                Query q(tx, add ? S("insert into cl_yjjlb(Cphm,Njh,Njrq,Njfy,Cgsmc,Jsr,Dqrq,Bz,"
                                    "sscd,czy,fs,jlxm,fxmc) values(:Cphm,:Njh,:Njrq,:Njfy,:Cgsmc,"
                                    ":Jsr,:Dqrq,:Bz,:sscd,:czy,:fs,:jlxm,:fxmc)")
                                : S("update cl_yjjlb set Cphm= :Cphm,Njh= :Njh,Njrq= :Njrq,Njfy= "
                                    ":Njfy,Cgsmc= :Cgsmc,Jsr= :Jsr,Dqrq= :Dqrq,Bz= :Bz,czy= :czy,"
                                    "jlxm= :jlxm,fxmc= :fxmc,") +
                                      kRenewedMark + S("  where iid= :iid "));
                text(q, ":Cphm", "cphm");
                text(q, ":Njh", "njh");
                date(q, ":Njrq", "njrq");
                money(q, ":Njfy", "njfy");
                text(q, ":Cgsmc", "cgsmc");
                text(q, ":Jsr", "jsr");
                date(q, ":Dqrq", "dqrq");
                text(q, ":Bz", "bz");
                q.bind(S(":czy"), operatorCode);
                text(q, ":jlxm", "jlxm");
                text(q, ":fxmc", "fxmc");
                if (add) {
                    q.bind(S(":sscd"), S(""));
                    q.bind(S(":fs"), inspectionKind(mode));
                } else {
                    q.bind(S(":iid"), iid);
                    bindRenewedMark(q, c);
                }
                return run(q);
            }
            case RecordKind::Insurance: {
                // The coach is stored by a change too: the dialog shows it for editing.
                Query q(tx, add ? S("insert into cl_bxjlb( Cphm,Bsdh,Tbrq,Bszl,Bsgsmc,Tbje,Jsr,"
                                    "Dqrq,sscd,bz,czy,jlxm,fxmc )  values(:Cphm,:Bsdh,:Tbrq,"
                                    ":Bszl,:Bsgsmc,:Tbje,:Jsr,:Dqrq,:sscd,:bz,:czy,:jlxm,:fxmc)")
                                : S("update  cl_bxjlb set Cphm= :Cphm,Bsdh= :Bsdh,Tbrq= :Tbrq,"
                                    "Bszl= :Bszl,Bsgsmc= :Bsgsmc,Tbje= :Tbje,Jsr= :Jsr,Dqrq= "
                                    ":Dqrq,sscd= :sscd,bz= :bz,jlxm= :jlxm,fxmc= :fxmc,") +
                                      kRenewedMark + S(" where iid= :iid "));
                text(q, ":Cphm", "cphm");
                text(q, ":Bsdh", "bsdh");
                date(q, ":Tbrq", "tbrq");
                text(q, ":Bszl", "bszl");
                text(q, ":Bsgsmc", "bsgsmc");
                money(q, ":Tbje", "tbje");
                text(q, ":Jsr", "jsr");
                date(q, ":Dqrq", "dqrq");
                q.bind(S(":sscd"), S(""));
                text(q, ":bz", "bz");
                text(q, ":jlxm", "jlxm");
                text(q, ":fxmc", "fxmc");
                if (add) {
                    q.bind(S(":czy"), operatorCode);
                } else {
                    q.bind(S(":iid"), iid);
                    bindRenewedMark(q, c);
                }
                return run(q);
            }
            case RecordKind::Repair:
                break;
        }
        Query q(tx, add ? S("insert into cl_wbjlb(Cphm,Sflxby,Xlcmc,Sxrq,Jsr,Yjqcrq,Sxyy,bz,jlxm,"
                            "sfje,fxmc) values(:Cphm,:Sflxby,:Xlcmc,:Sxrq,:Jsr,:Yjqcrq,:Sxyy,:bz,"
                            ":jlxm,:sfje,:fxmc)")
                        : S("update   cl_wbjlb set Cphm= :Cphm,Sflxby= :Sflxby,Xlcmc= :Xlcmc,"
                            "Sxrq= :Sxrq,Jsr= :Jsr,Yjqcrq= :Yjqcrq,bz= :bz,Sxyy= :Sxyy,sfje= "
                            ":sfje,jlxm= :jlxm,fxmc= :fxmc where iid= :iid "));
        text(q, ":Cphm", "cphm");
        q.bind(S(":Sflxby"), c.value(S("sflxby")) == S("是") ? S("是") : S("否"));
        text(q, ":Xlcmc", "xlcmc");
        date(q, ":Sxrq", "sxrq");
        text(q, ":Jsr", "jsr");
        date(q, ":Yjqcrq", "yjqcrq");  // empty: no date
        text(q, ":Sxyy", "sxyy");
        text(q, ":bz", "bz");
        text(q, ":jlxm", "jlxm");
        money(q, ":sfje", "sfje");
        text(q, ":fxmc", "fxmc");
        if (!add) q.bind(S(":iid"), iid);
        return run(q);
    });
}

}  // namespace

Status addRecord(const Db &db, RecordKind kind, InspectionMode mode, const RecordValues &values,
                 const QString &operatorCode) {
    const auto fields = recordFields(kind, mode, false);
    return write(db, kind, mode, Checks(values, fields), 0, operatorCode);
}

Status changeRecord(const Db &db, RecordKind kind, InspectionMode mode, const RecordValues &values,
                    qint64 iid, const QString &operatorCode) {
    if (iid <= 0) return Status::failure(S("没有选中要修改的记录！"));
    const auto fields = recordFields(kind, mode, true);
    return write(db, kind, mode, Checks(values, fields), iid, operatorCode);
}

Status deleteRecord(const Db &db, RecordKind kind, qint64 iid) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query q(tx, S("delete from %1 where iid= :iid ").arg(recordFamily(kind).table));
        q.bind(S(":iid"), iid);
        return run(q);
    });
}

QString deleteRecordQuestion(const QString &plate) {
    return S("您确定要删除") + plate + S("记录吗？");
}

RecordValues recordValuesOf(RecordKind kind, InspectionMode mode, const QVariantMap &row) {
    RecordValues v;
    for (const RecordField &f : recordFields(kind, mode, true)) {
        QVariant value;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (it.key().compare(f.column, Qt::CaseInsensitive) == 0) value = it.value();
        v.insert(f.column, value.toString());
    }
    return v;
}

}  // namespace qv::vehicles
