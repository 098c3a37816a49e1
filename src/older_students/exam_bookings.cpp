#include "older_students/exam_bookings.h"

#include "older_students/older_table.h"

namespace qv::applications {

namespace {

const QString kTable = QStringLiteral("jx_ykb");
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

void addSubject(Condition &c, const QString &subject) {
    addEquals(c, QStringLiteral("bz"), QStringLiteral("bz"), subject);
}

}  // namespace

QString hoursCaption(const QString &subject) {
    if (subject == QLatin1String("2")) return QStringLiteral("二科学时");
    if (subject == QLatin1String("3")) return QStringLiteral("三科学时");
    return QStringLiteral("一科学时");
}

QList<GridColumn> bookingColumns(const QString &subject) {
    return {{QStringLiteral("xybh"), QStringLiteral("学员编号")},
            {QStringLiteral("xyxm"), QStringLiteral("学员姓名")},
            {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
            {QStringLiteral("xb"), QStringLiteral("性别")},
            {QStringLiteral("dah"), QStringLiteral("档案号")},
            {QStringLiteral("xxcx"), QStringLiteral("学习车型")},
            {QStringLiteral("ykkscj"), QStringLiteral("一科成绩")},
            {QStringLiteral("ekkscj"), QStringLiteral("二科桩考")},
            {QStringLiteral("ekkscj2"), QStringLiteral("二科场考")},
            {QStringLiteral("skkscj"), QStringLiteral("三科成绩")},
            {QStringLiteral("xs"), hoursCaption(subject)},
            {QStringLiteral("hjaddr"), QStringLiteral("户籍地")},
            {QStringLiteral("sfyk"), QStringLiteral("是否约考")},
            {QStringLiteral("ykr"), QStringLiteral("约考人")}};
}

QList<GridColumn> bookingRosterColumns(const QString &subject) {
    return {{QStringLiteral("xybh"), QStringLiteral("学员编号")},
            {QStringLiteral("xyxm"), QStringLiteral("学员姓名")},
            {QStringLiteral("sfzh"), QStringLiteral("身份证号")},
            {QStringLiteral("xb"), QStringLiteral("性别")},
            {QStringLiteral("dah"), QStringLiteral("档案号")},
            {QStringLiteral("xxcx"), QStringLiteral("学习车型")},
            {QStringLiteral("hjaddr"), QStringLiteral("户籍地")},
            {QStringLiteral("xs"), hoursCaption(subject)},
            {QStringLiteral("sfyk"), QStringLiteral("是否约考")},
            {QStringLiteral("ykr"), QStringLiteral("约考人")}};
}

Condition bookingsAtOpen(const QString &subject) {
    Condition c;
    c.where = QStringLiteral("bz= :bz ");
    c.binds << qMakePair(QStringLiteral(":bz"), QVariant(subject));
    c.orderBy = QStringLiteral("iid");
    return c;
}

Condition bookingQuery(const BookingFilter &f, const QString &subject) {
    Condition c;
    addNameFilter(c, f.name);
    if (!f.idNo.isEmpty()) addEquals(c, QStringLiteral("sfzh"), QStringLiteral("sfzh"), f.idNo);
    if (f.booked != Booked::All)
        addEquals(c, QStringLiteral("sfyk"), QStringLiteral("sfyk"),
                  f.booked == Booked::Yes ? kYes : kNo);
    addSubject(c, subject);
    c.orderBy = QStringLiteral("iid");
    return c;
}

Condition bookingRosterAtOpen(const QDate &today, const QString &subject) {
    Condition c;
    c.where = QStringLiteral("ykqrrq>= :rq0 and ykqrrq<= :rq1 ");
    c.binds << qMakePair(QStringLiteral(":rq0"), QVariant(today.addDays(-360)))
            << qMakePair(QStringLiteral(":rq1"), QVariant(today));
    addSubject(c, subject);
    addEquals(c, QStringLiteral("sfyk"), QStringLiteral("sfyk"), kYes);
    c.orderBy = QStringLiteral("iid");
    return c;
}

Result<Condition> bookingRosterQuery(const BookingFilter &f, const QString &subject) {
    Condition c;
    addNameFilter(c, f.name);
    if (Status s = addDateBound(c, QStringLiteral("ykqrrq"), ">=", QStringLiteral("rq0"), f.from,
                                QStringLiteral("Edit2"));
        !s)
        return s;
    if (Status s = addDateBound(c, QStringLiteral("ykqrrq"), "<=", QStringLiteral("rq1"), f.to,
                                QStringLiteral("Edit3"));
        !s)
        return s;
    if (!f.idNo.isEmpty()) addEquals(c, QStringLiteral("sfzh"), QStringLiteral("sfzh"), f.idNo);
    addSubject(c, subject);
    addEquals(c, QStringLiteral("sfyk"), QStringLiteral("sfyk"), kYes);
    c.orderBy = QStringLiteral("iid");
    return c;
}

Status confirmBooking(const Db &db, qint64 iid, const QString &operatorCode, const QDate &today) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query row(tx, QStringLiteral("select xybh from jx_ykb where iid= :iid"));
        row.bind(QStringLiteral(":iid"), iid);
        if (!row.exec()) return row.status();
        if (!row.next()) return Status::success();
        auto r = refunded(tx, row.text(QStringLiteral("xybh")));
        if (!r) return r.status();
        if (*r) return Status::failure(kRefundedNoBooking);
        Query q(tx, QStringLiteral("update jx_ykb set sfyk= :sfyk,ykqrrq= :ykqrrq,ykr= :ykr where "
                                   "iid= :iid "));
        q.bind(QStringLiteral(":sfyk"), kYes)
            .bind(QStringLiteral(":ykqrrq"), today)
            .bind(QStringLiteral(":ykr"), operatorCode)
            .bind(QStringLiteral(":iid"), iid);
        return q.exec() ? Status::success() : q.status();
    });
}

Status withdrawBooking(const Db &db, qint64 iid) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query q(tx, QStringLiteral("update jx_ykb set sfyk= :sfyk,ykqrrq= :ykqrrq,ykr= :ykr where "
                                   "iid= :iid "));
        q.bind(QStringLiteral(":sfyk"), kNo)
            .bind(QStringLiteral(":ykqrrq"), QDate())
            .bind(QStringLiteral(":ykr"), QString(""))
            .bind(QStringLiteral(":iid"), iid);
        return q.exec() ? Status::success() : q.status();
    });
}

Result<int> fillBookingRoster(const Db &db, const Condition &roster) {
    return fillRoster(db, QStringLiteral("jx_ykdyb"), kTable, roster);
}

}  // namespace qv::applications
