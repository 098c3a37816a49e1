#include "older_students/exam_applications.h"

#include "older_students/older_table.h"

namespace qv::applications {

namespace {

const QString kTable = QStringLiteral("jx_xyb");
const QString kApplied = QStringLiteral("是");
const QString kNotApplied = QStringLiteral("否");

Status setApplication(const Db &db, const QString &xybh, const QString &state, const QDate &date,
                      bool refuseRefunded) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        if (refuseRefunded) {
            auto r = refunded(tx, xybh);
            if (!r) return r.status();
            if (*r) return Status::failure(kRefundedNoApplication);
        }
        Query q(tx, QStringLiteral(
                        "update jx_xyb set sfkssq= :sfkssq,sqksrq= :sqksrq where xybh= :xybh "));
        q.bind(QStringLiteral(":sfkssq"), state)
            .bind(QStringLiteral(":sqksrq"), date)
            .bind(QStringLiteral(":xybh"), xybh);
        return q.exec() ? Status::success() : q.status();
    });
}

}  // namespace

QList<GridColumn> applicationColumns() {
    return {{QStringLiteral("xybh"), QStringLiteral("学员编号")},
            {QStringLiteral("xyxm"), QStringLiteral("学员姓名")},
            {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
            {QStringLiteral("xxcx"), QStringLiteral("学习车型")},
            {QStringLiteral("fwlb"), QStringLiteral("服务类别")},
            {QStringLiteral("zsly"), QStringLiteral("招生来源")},
            {QStringLiteral("sfbz"), QStringLiteral("收费金额"), GridFormat::Amount},
            {QStringLiteral("jbr"), QStringLiteral("经办人")},
            {QStringLiteral("jsr"), QStringLiteral("介绍人")},
            {QStringLiteral("bmrq"), QStringLiteral("报名日期")},
            {QStringLiteral("dah"), QStringLiteral("档案号")},
            {QStringLiteral("sfkssq"), QStringLiteral("申请考试否")}};
}

QList<GridColumn> rosterColumns() {
    QList<GridColumn> c = applicationColumns();
    c.insert(2, {QStringLiteral("xb"), QStringLiteral("性别")});
    return c;
}

Condition applicationsAtOpen(const QDate &today) {
    Condition c;
    c.where = QStringLiteral("bmrq>= :rq0 and bmrq<= :rq1 ");
    c.binds << qMakePair(QStringLiteral(":rq0"), QVariant(today.addDays(-180)))
            << qMakePair(QStringLiteral(":rq1"), QVariant(today));
    addStillTraining(c);
    c.orderBy = QStringLiteral("iid");
    return c;
}

Result<Condition> applicationQuery(const ApplicationFilter &f) {
    Condition c;
    addNameFilter(c, f.name);
    if (Status s = addDateBound(c, QStringLiteral("bmrq"), ">=", QStringLiteral("rq0"), f.from,
                                QStringLiteral("Edit2"));
        !s)
        return s;
    if (Status s = addDateBound(c, QStringLiteral("bmrq"), "<=", QStringLiteral("rq1"), f.to,
                                QStringLiteral("Edit3"));
        !s)
        return s;
    if (!f.idNo.isEmpty()) addEquals(c, QStringLiteral("sfzh"), QStringLiteral("sfzh"), f.idNo);
    if (f.applied == Applied::Yes)
        addEquals(c, QStringLiteral("sfkssq"), QStringLiteral("t0"), kApplied);
    else if (f.applied == Applied::No)
        addEquals(c, QStringLiteral("sfkssq"), QStringLiteral("t1"), kNotApplied);
    addStillTraining(c);
    c.orderBy = QStringLiteral("iid");
    return c;
}

Condition rosterAtOpen(const QDate &today) {
    Condition c;
    c.where = QStringLiteral("sqksrq>= :rq0 and sqksrq<= :rq1 ");
    c.binds << qMakePair(QStringLiteral(":rq0"), QVariant(today.addDays(-180)))
            << qMakePair(QStringLiteral(":rq1"), QVariant(today));
    addStillTraining(c);
    addEquals(c, QStringLiteral("sfkssq"), QStringLiteral("sfkssq"), kApplied);
    c.orderBy = QStringLiteral("iid");
    return c;
}

Result<Condition> rosterQuery(const ApplicationFilter &f) {
    Condition c;
    addNameFilter(c, f.name);
    if (Status s = addDateBound(c, QStringLiteral("sqksrq"), ">=", QStringLiteral("rq0"), f.from,
                                QStringLiteral("Edit2"));
        !s)
        return s;
    if (Status s = addDateBound(c, QStringLiteral("sqksrq"), "<=", QStringLiteral("rq1"), f.to,
                                QStringLiteral("Edit3"));
        !s)
        return s;
    if (!f.idNo.isEmpty()) addEquals(c, QStringLiteral("sfzh"), QStringLiteral("sfzh"), f.idNo);
    addStillTraining(c);
    addEquals(c, QStringLiteral("sfkssq"), QStringLiteral("sfkssq"), kApplied);
    c.orderBy = QStringLiteral("iid");
    return c;
}

Status fileApplication(const Db &db, const QString &xybh, const QDate &today) {
    return setApplication(db, xybh, kApplied, today, true);
}

Status withdrawApplication(const Db &db, const QString &xybh) {
    return setApplication(db, xybh, kNotApplied, QDate(), false);
}

Result<int> fillApplicationRoster(const Db &db, const Condition &roster) {
    return fillRoster(db, QStringLiteral("jx_sldyb"), kTable, roster);
}

}  // namespace qv::applications
