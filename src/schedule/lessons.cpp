#include "schedule/lessons.h"

#include <QRegularExpression>

namespace qv::schedule {

namespace {

const QString kYes = QStringLiteral("是");

// A stored date-time as either backend gives it back.
QDateTime readDateTime(const QVariant &v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    return QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString hhmm(const QDateTime &t) {
    return t.toString(QStringLiteral("MM-dd HH:mm"));
}

// The lesson that stands in the way of a new one, told as the operator reads it.
QString inTheWay(const Db &db, const Lesson &l, int exceptIid) {
    Query q(db, QStringLiteral(
                    "select y.jlxm,y.cphm,y.sfzh,y.kssj,y.jssj,x.xyxm from jx_ycb y "
                    "left join xjx_xyb x on x.sfzh=y.sfzh where y.zt<> :c and y.iid<> :i "
                    "and y.kssj< :e and y.jssj> :s and (y.jlxm= :j or y.cphm= :p or y.sfzh= :t) "
                    "order by y.kssj"));
    q.bind(QStringLiteral(":c"), kCancelled).bind(QStringLiteral(":i"), exceptIid);
    q.bind(QStringLiteral(":e"), db.dialect().dateTime(l.end));
    q.bind(QStringLiteral(":s"), db.dialect().dateTime(l.start));
    q.bind(QStringLiteral(":j"), l.jlxm).bind(QStringLiteral(":p"), l.cphm);
    q.bind(QStringLiteral(":t"), l.sfzh);
    if (!q.exec() || !q.next()) return QStringLiteral("这个时段已有别的课，不能预约。");
    const QString who =
        q.text(QStringLiteral("jlxm")) == l.jlxm   ? QStringLiteral("教练%1").arg(l.jlxm)
        : q.text(QStringLiteral("cphm")) == l.cphm ? QStringLiteral("车辆%1").arg(l.cphm)
                                                   : QStringLiteral("学员%1").arg(l.sfzh);
    const QDateTime from = readDateTime(q.value(QStringLiteral("kssj")));
    const QDateTime to = readDateTime(q.value(QStringLiteral("jssj")));
    return QStringLiteral("%1在%2至%3已有学员%4（教练%5，车辆%6）的课，不能预约。")
        .arg(who, hhmm(from), to.toString(QStringLiteral("HH:mm")), q.text(QStringLiteral("xyxm")),
             q.text(QStringLiteral("jlxm")), q.text(QStringLiteral("cphm")));
}

bool isOverlap(const QString &error) {
    // The server's exclusion constraints and the embedded file's trigger.
    return error.contains(QStringLiteral("qv_ycb_")) || error.contains(QStringLiteral("23P01"));
}

Lesson readLesson(const Query &q) {
    Lesson l;
    l.iid = q.value(QStringLiteral("iid")).toInt();
    l.sfzh = q.text(QStringLiteral("sfzh"));
    l.jlxm = q.text(QStringLiteral("jlxm"));
    l.cphm = q.text(QStringLiteral("cphm"));
    l.km = q.value(QStringLiteral("km")).toInt();
    l.start = readDateTime(q.value(QStringLiteral("kssj")));
    l.end = readDateTime(q.value(QStringLiteral("jssj")));
    l.status = q.text(QStringLiteral("zt"));
    l.name = q.text(QStringLiteral("xyxm"));
    return l;
}

}  // namespace

Result<int> trainingSubject(const Db &db, const QString &sfzh) {
    Query s(db, QStringLiteral("select km2yyksjgf,km2bkksjgf1,km2bkksjgf2,km2bkksjgf3,"
                               "km2bkksjgf4 from xjx_xyb where sfzh= :s"));
    s.bind(QStringLiteral(":s"), sfzh);
    if (!s.exec()) return s.status();
    if (!s.next()) return 0;
    for (int c = 0; c < 5; ++c)
        if (s.value(c).toString().trimmed() == kYes) return 3;
    return 2;
}

Result<std::vector<Trainee>> traineesOf(const Db &db, const QString &coach) {
    Query q(db,
            QStringLiteral("select sfzh,xyxm,jlcph from xjx_xyb where (jlxm= :c or jlxm3= :c3) "
                           "and sflq= :n and coalesce(sftx,'')<> :y and (km1yyksjgf= :y1 or "
                           "km1bkksjgf1= :y2 or km1bkksjgf2= :y3) order by xyxm collate pinyin"));
    q.bind(QStringLiteral(":c"), coach).bind(QStringLiteral(":c3"), coach);
    q.bind(QStringLiteral(":n"), QStringLiteral("否")).bind(QStringLiteral(":y"), kYes);
    q.bind(QStringLiteral(":y1"), kYes).bind(QStringLiteral(":y2"), kYes);
    q.bind(QStringLiteral(":y3"), kYes);
    if (!q.exec()) return q.status();
    std::vector<Trainee> out;
    while (q.next())
        out.push_back({q.text(QStringLiteral("sfzh")), q.text(QStringLiteral("xyxm")),
                       q.text(QStringLiteral("jlcph"))});
    return out;
}

Status checkLesson(const Db &db, const Lesson &l) {
    if (!l.start.isValid() || !l.end.isValid() || l.end <= l.start ||
        l.start.date() != l.end.date())
        return Status::failure(QStringLiteral("课时的开始和结束时间不对！"));
    if (l.jlxm.trimmed().isEmpty()) return Status::failure(QStringLiteral("请选择教练！"));
    if (l.cphm.trimmed().isEmpty()) return Status::failure(QStringLiteral("请选择车辆！"));
    const auto subject = trainingSubject(db, l.sfzh);
    if (!subject) return subject.status();
    if (*subject == 0) return Status::failure(QStringLiteral("没有这个学员：") + l.sfzh);
    const int training = *subject;
    if (l.km != training)
        return Status::failure(
            QStringLiteral("学员正在学科目%1，不能预约科目%2的课！").arg(training).arg(l.km));
    // The car's latest inspection and insurance must still run on the lesson's day.
    for (const auto &[table, what] :
         {std::pair{"cl_yjjlb", "年检"}, std::pair{"cl_bxjlb", "保险"}}) {
        Query c(
            db,
            QStringLiteral("select max(dqrq) from %1 where cphm= :p").arg(QLatin1String(table)));
        c.bind(QStringLiteral(":p"), l.cphm);
        if (!c.exec()) return c.status();
        if (!c.next() || c.value(0).isNull()) continue;
        const QDate until =
            QDate::fromString(dbv::dateText(c.value(0)), QStringLiteral("yyyy-MM-dd"));
        if (until.isValid() && until < l.start.date())
            return Status::failure(QStringLiteral("车辆%1的%2已于%3到期，不能排课！")
                                       .arg(l.cphm, QString::fromUtf8(what),
                                            until.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    return Status::success();
}

Result<int> bookLesson(const Db &db, const Lesson &l, const QString &operatorCode,
                       const QString &branch) {
    if (Status s = checkLesson(db, l); !s) return s;
    int iid = 0;
    const Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        Query ins(tx, QStringLiteral("insert into jx_ycb(sfzh,jlxm,cphm,km,kssj,jssj,zt,czy,fxmc) "
                                     "values(:s,:j,:p,:k,:b,:e,:z,:o,:f)"));
        ins.bind(QStringLiteral(":s"), l.sfzh).bind(QStringLiteral(":j"), l.jlxm);
        ins.bind(QStringLiteral(":p"), l.cphm).bind(QStringLiteral(":k"), l.km);
        ins.bind(QStringLiteral(":b"), db.dialect().dateTime(l.start));
        ins.bind(QStringLiteral(":e"), db.dialect().dateTime(l.end));
        ins.bind(QStringLiteral(":z"), kBooked).bind(QStringLiteral(":o"), operatorCode);
        ins.bind(QStringLiteral(":f"), branch);
        if (!ins.exec()) return ins.status();
        Query id(tx, QStringLiteral("select max(iid) from jx_ycb where jlxm= :j and kssj= :b"));
        id.bind(QStringLiteral(":j"), l.jlxm)
            .bind(QStringLiteral(":b"), db.dialect().dateTime(l.start));
        if (!id.exec() || !id.next()) return id.status();
        iid = id.value(0).toInt();
        return Status::success();
    });
    if (!s) return isOverlap(s.message) ? Status::failure(inTheWay(db, l, 0)) : s;
    return iid;
}

Status moveLesson(const Db &db, int iid, const QDateTime &start, const QDateTime &end) {
    Query q(db, QStringLiteral("select * from jx_ycb where iid= :i"));
    q.bind(QStringLiteral(":i"), iid);
    if (!q.exec()) return q.status();
    if (!q.next()) return Status::failure(QStringLiteral("这节课已被删除"));
    Lesson l = readLesson(q);
    l.start = start;
    l.end = end;
    if (Status s = checkLesson(db, l); !s) return s;
    const Status s = inTransaction(db, [&](Transaction &tx) -> Status {
        Query up(tx, QStringLiteral("update jx_ycb set kssj= :b, jssj= :e where iid= :i"));
        up.bind(QStringLiteral(":b"), db.dialect().dateTime(start));
        up.bind(QStringLiteral(":e"), db.dialect().dateTime(end)).bind(QStringLiteral(":i"), iid);
        return up.exec() ? Status::success() : up.status();
    });
    return !s && isOverlap(s.message) ? Status::failure(inTheWay(db, l, iid)) : s;
}

Status cancelLesson(const Db &db, int iid) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query up(tx, QStringLiteral("update jx_ycb set zt= :z where iid= :i"));
        up.bind(QStringLiteral(":z"), kCancelled).bind(QStringLiteral(":i"), iid);
        return up.exec() ? Status::success() : up.status();
    });
}

Result<std::vector<Lesson>> week(const Db &db, const QString &who, const QDate &monday,
                                 bool byCar) {
    Query q(db, QStringLiteral("select y.*,x.xyxm from jx_ycb y left join xjx_xyb x on "
                               "x.sfzh=y.sfzh where y.%1= :w and y.kssj>= :from and "
                               "y.kssj< :to and y.zt<> :c order by y.kssj")
                    .arg(byCar ? QStringLiteral("cphm") : QStringLiteral("jlxm")));
    q.bind(QStringLiteral(":w"), who);
    q.bind(QStringLiteral(":from"), db.dialect().dateTime(monday.startOfDay()));
    q.bind(QStringLiteral(":to"), db.dialect().dateTime(monday.addDays(7).startOfDay()));
    q.bind(QStringLiteral(":c"), kCancelled);
    if (!q.exec()) return q.status();
    std::vector<Lesson> out;
    while (q.next()) out.push_back(readLesson(q));
    return out;
}

QByteArray icsOf(const std::vector<Lesson> &lessons, const QString &coach) {
    const auto stamp = [](const QDateTime &t) {
        return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toUtf8();
    };
    // Text values escape backslashes, semicolons and commas (RFC 5545 3.3.11).
    const auto text = [](QString v) {
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char(';'), QLatin1String("\\;"));
        v.replace(QLatin1Char(','), QLatin1String("\\,"));
        v.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        return v.toUtf8();
    };
    QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Quorvel//lessons//ZH\r\n";
    for (const Lesson &l : lessons) {
        out += "BEGIN:VEVENT\r\nUID:lesson-" + QByteArray::number(l.iid) + "@quorvel\r\n";
        out += "DTSTAMP:" + stamp(l.start) + "\r\nDTSTART:" + stamp(l.start) + "\r\n";
        out += "DTEND:" + stamp(l.end) + "\r\n";
        out += "SUMMARY:" + text(QStringLiteral("科目%1 %2（%3）").arg(l.km).arg(l.name, l.cphm)) +
               "\r\n";
        out += "DESCRIPTION:" + text(QStringLiteral("教练%1").arg(coach)) + "\r\nEND:VEVENT\r\n";
    }
    return out + "END:VCALENDAR\r\n";
}

}  // namespace qv::schedule
