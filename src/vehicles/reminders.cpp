#include "vehicles/reminders.h"

#include "app/paged_model.h"

namespace qv::vehicles {

namespace {

using S = QString;

void addBranch(Condition &c, const QString &branch) {
    if (branch == QStringLiteral("所有分校")) return;
    c.where += S(" and fxmc= :fxmc ");
    c.binds << qMakePair(S(":fxmc"), QVariant(branch));
}

Result<int> count(const Db &db, const S &table, const Condition &c) {
    Query q(db, c.select(S("count(*)"), table, false));
    bindAll(q, c.binds);
    if (!q.exec() || !q.next()) return q.status();
    return q.value(0).toInt();
}

}  // namespace

int advanceDays(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

Result<int> typedAdvanceDays(const QString &text, const QString &control) {
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return 0;
    bool ok = false;
    const int n = typed.toInt(&ok);
    if (!ok || n < 0)
        return Status::failure(QStringLiteral("提前天数“%1”不是整数天数！").arg(typed), control);
    return n;
}

Condition insuranceDueQuery(const DueFilter &f) {
    Condition c;
    c.where = S("dqrq<= :dqrq and sfcl= :sfcl ");
    c.binds << qMakePair(S(":dqrq"), QVariant(f.today.addDays(f.days)))
            << qMakePair(S(":sfcl"), QVariant(f.processed));
    addBranch(c, f.branch);
    c.orderBy = S("dqrq");
    return c;
}

Condition inspectionDueQuery(const DueFilter &f) {
    Condition c;
    c.where = S("dqrq<= :dqrq and fs= :fs and sfcl= :sfcl ");
    c.binds << qMakePair(S(":dqrq"), QVariant(f.today.addDays(f.days)))
            << qMakePair(S(":fs"), QVariant(S("年检")))
            << qMakePair(S(":sfcl"), QVariant(f.processed));
    addBranch(c, f.branch);
    c.orderBy = S("dqrq");
    return c;
}

QDate threeYearLimit(int days, const QDate &today) {
    return today.addDays(days - kRegistrationDays - 1);
}

Condition threeYearQuery(int days, const QDate &today) {
    Condition c;
    c.where = S("sflq= :sflq  and bmrq<= :bmrq  ");
    c.binds << qMakePair(S(":sflq"), QVariant(S("否")))
            << qMakePair(S(":bmrq"), QVariant(threeYearLimit(days, today)));
    // Oldest registrations first, then as entered, so the list reads the same each time.
    c.orderBy = S("bmrq,iid");
    return c;
}

const QList<GridColumn> &insuranceDueColumns() {
    static const QList<GridColumn> columns = {
        {S("sfcl"), S("是否处理")},
        {S("cphm"), S("车牌号")},
        {S("bsdh"), S("保单号")},
        {S("tbrq"), S("投保日期")},
        {S("bszl"), S("保险种类")},
        {S("bsgsmc"), S("保险公司名称")},
        {S("tbje"), S("投保金额"), GridFormat::Amount},
        {S("jsr"), S("经手人")},
        {S("dqrq"), S("到期日期")},
    };
    return columns;
}

const QList<GridColumn> &inspectionDueColumns() {
    static const QList<GridColumn> columns = {
        {S("sfcl"), S("是否处理")},
        {S("cphm"), S("车牌号")},
        {S("njrq"), S("年检日期")},
        {S("njh"), S("年检号")},
        {S("njfy"), S("年检金额"), GridFormat::Amount},
        {S("dqrq"), S("到期日期")},
        {S("cgsmc"), S("车管所名称")},
        {S("jsr"), S("经手人")},
    };
    return columns;
}

const QList<GridColumn> &threeYearColumns() {
    static const QList<GridColumn> columns = {
        {S("xyxm"), S("学员姓名")},       {S("xb"), S("性别")},       {S("sfzh"), S("身份证号")},
        {S("lxdh"), S("联系电话")},       {S("bkcx"), S("报考车型")}, {S("jlcph"), S("教练车号")},
        {S("jlxm"), S("教练姓名")},       {S("sfwd"), S("外地否")},   {S("km1slrq"), S("受理时间")},
        {S("km1jnzrq"), S("技能证时间")}, {S("bmrq"), S("报名日期")}, {S("fxmc"), S("驾校名称")},
    };
    return columns;
}

Status markProcessed(const Db &db, DueTable table, qint64 iid, bool processed) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query q(tx, table == DueTable::Insurance
                        ? S("update cl_bxjlb set sfcl= :sfcl where iid= :iid ")
                        : S("update cl_yjjlb set sfcl= :sfcl where iid= :iid "));
        q.bind(S(":sfcl"), processed ? S("是") : S("否"));
        q.bind(S(":iid"), iid);
        return q.exec() ? Status::success() : q.status();
    });
}

QString markQuestion(DueTable table, bool processed, const QString &expiry, const QString &plate) {
    if (table == DueTable::Insurance)
        return (processed ? S("您确定要处理到期日期为：") : S("您确定要取消到期日期为：")) +
               expiry + S("记录吗？");
    return (processed ? S("您确定要处理车牌号为：") : S("您确定要取消车牌号为：")) + plate +
           S("记录吗？");
}

Result<DueCounts> countDue(const Db &db, int vehicleDays, int studentDays, const QString &branch,
                           const QDate &today) {
    DueFilter f;
    f.days = vehicleDays;
    f.branch = branch;
    f.today = today;
    DueCounts counts;
    auto insurance = count(db, S("cl_bxjlb"), insuranceDueQuery(f));
    if (!insurance) return insurance.status();
    auto inspection = count(db, S("cl_yjjlb"), inspectionDueQuery(f));
    if (!inspection) return inspection.status();
    auto students = count(db, S("xjx_xyb"), threeYearQuery(studentDays, today));
    if (!students) return students.status();
    counts.insurance = *insurance;
    counts.inspection = *inspection;
    counts.threeYear = *students;
    return counts;
}

}  // namespace qv::vehicles
