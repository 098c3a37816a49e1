/*
 * Loads and saves the four exam results of one student in jx_xyb, lists his attempt history in
 * jx_kscjb and builds the make-up list's condition. The kSubjects table drives every per-subject
 * loop, so index s picks the caption, result column, date column, progress column and date control
 * of one subject. A save first checks every typed date, then, in one transaction, confirms the
 * student exists and locks his coach's row where the dialect allows it. It then writes the results
 * to jx_xyb and jx_ykb, sets progress and training state, lets waiting students start, refreshes
 * the coach's waiting count and appends the history.
 */
#include "older_students/older_results.h"

#include "app/dates.h"
#include "older_students/older_table.h"

namespace qv::applications {

namespace {

// One row per Subject value, in enum order; name is read as UTF-8 by subjectName, while the other
// four are read through l1 as Latin-1 and must stay plain ASCII.
struct SubjectColumns {
    const char *name, *result, *date, *progress, *dateControl;
};
// 一科, 二科桩考, 二科场考, 三科 with their columns in jx_xyb and their date edits.
constexpr SubjectColumns kSubjects[SubjectCount] = {
    {"一科", "ykkscj", "ykksrq", "ykxsjd", "Edit3"},
    {"二科桩考", "ekkscj", "ekksrq", "ekxsjd", "Edit4"},
    {"二科场考", "ekkscj2", "ekksrq2", "ekxsjd2", "Edit6"},
    {"三科", "skkscj", "skksrq", "skxsjd", "Edit5"},
};

// Turns the ASCII column and control names of kSubjects into QString for statements, binds and
// control names.
QString l1(const char *s) {
    return QString::fromLatin1(s);
}

// Folds a statement's run into a Status so callers can write "if (Status s = exec(q); !s) return
// s;".
Status exec(Query &q) {
    return q.exec() ? Status::success() : q.status();
}

// Returns the first column of the first row as an int, 0 when the query yields no row, and the
// statement's error when it fails.
Result<int> countOf(const Transaction &tx, const QString &sql, const Binds &binds) {
    Query q(tx.db(), Statement{sql, binds});
    if (!q.exec()) return q.status();
    return q.next() ? q.value(0).toInt() : 0;
}

// Fills the coach's free places from his queue: while fewer of his students are in
// training than the class allows, the first waiting one (lowest iid) starts.
Status fillCoachPlaces(Transaction &tx, const QString &coach, int capacity) {
    // Each pass starts at most one student; the loop ends when the count reaches capacity, when no
    // waiting student is left, or on an error. Example: capacity 3, one in training, four waiting:
    // two passes start the two lowest iids, the third sees 3 >= 3 and stops. With capacity 0
    // nobody starts.
    for (;;) {
        auto inTraining =
            countOf(tx,
                    QStringLiteral("select count(*) as expr1001 from jx_xyb where jlxm= :jlxm and "
                                   "sfby= :sfby "),
                    {{QStringLiteral(":jlxm"), coach}, {QStringLiteral(":sfby"), kTraining}});
        if (!inTraining) return inTraining.status();
        if (*inTraining >= capacity) return Status::success();
        Query next(tx, QStringLiteral("select iid,xybh,xyxm from jx_xyb where jlxm= :jlxm and "
                                      "sfby= :sfby order by iid  "));
        next.bind(QStringLiteral(":jlxm"), coach).bind(QStringLiteral(":sfby"), kWaiting);
        if (!next.exec()) return next.status();
        // No waiting student of this coach remains, so the places stay free.
        if (!next.next()) return Status::success();
        const qint64 iid = next.value(QStringLiteral("iid")).toLongLong();
        const QString xybh = next.text(QStringLiteral("xybh"));
        Query start(tx, QStringLiteral("update jx_xyb set sfby= :sfby where iid= :iid "));
        start.bind(QStringLiteral(":sfby"), kTraining).bind(QStringLiteral(":iid"), iid);
        if (Status s = exec(start); !s) return s;
        // The allocation follows, so the coach's count of waiting students stays true.
        Query alloc(tx, QStringLiteral("update jx_xyjlb set sfby= :sfby2 where xybh= :xybh and "
                                       "sfby= :sfby1 "));
        alloc.bind(QStringLiteral(":sfby2"), kTraining)
            .bind(QStringLiteral(":xybh"), xybh)
            .bind(QStringLiteral(":sfby1"), kWaiting);
        if (Status s = exec(alloc); !s) return s;
    }
}

// Takes the coach of the student's first allocation row in jx_xyjlb, counts that coach's
// allocations still waiting, and writes the count both to his dqxys in jx_jlb and to xys of every
// allocation row of his. A student with no allocation row changes nothing.
Status refreshWaitingCount(Transaction &tx, const QString &xybh) {
    Query who(tx, QStringLiteral("select jlxm from jx_xyjlb where xybh= :xybh "));
    who.bind(QStringLiteral(":xybh"), xybh);
    if (!who.exec()) return who.status();
    if (!who.next()) return Status::success();
    const QString coach = who.text(QStringLiteral("jlxm"));
    auto waiting =
        countOf(tx,
                QStringLiteral(
                    "select count(*) as expr1001 from jx_xyjlb where jlxm= :jlxm and sfby= :sfby"),
                {{QStringLiteral(":jlxm"), coach}, {QStringLiteral(":sfby"), kWaiting}});
    if (!waiting) return waiting.status();
    Query coachRow(tx, QStringLiteral("update jx_jlb set dqxys= :dqxys  where jlxm= :jlxm "));
    coachRow.bind(QStringLiteral(":dqxys"), *waiting).bind(QStringLiteral(":jlxm"), coach);
    if (Status s = exec(coachRow); !s) return s;
    Query allocs(tx, QStringLiteral("update jx_xyjlb set xys= :xys  where jlxm= :jlxm "));
    allocs.bind(QStringLiteral(":xys"), *waiting).bind(QStringLiteral(":jlxm"), coach);
    return exec(allocs);
}

// Appends one attempt of the subject to jx_kscjb. A pass is written once per student and subject:
// when a "合格" row for that subject exists, nothing is added. Any other result is appended on every
// save. sfbk is "否" for a pass and "是" otherwise, zcs is always 1.
Status addHistory(Transaction &tx, const OlderResults &r, int subject, const QDate &date) {
    const QString result = r.subjects[std::size_t(subject)].result;
    const QString kmmc = subjectName(subject);
    const bool passed = result == kPassed;
    if (passed) {
        auto already = countOf(tx,
                               QStringLiteral("select count(*) as expr1001 from jx_kscjb where "
                                              "xybh= :xybh and ykcj= :ykcj and kmmc= :kmmc "),
                               {{QStringLiteral(":xybh"), r.xybh},
                                {QStringLiteral(":ykcj"), kPassed},
                                {QStringLiteral(":kmmc"), kmmc}});
        if (!already) return already.status();
        if (*already > 0) return Status::success();
    }
    Query ins(tx,
              QStringLiteral("insert into jx_kscjb(xybh,xyxm,jlxm,xxcx,ykcj,ykrq,sfbk,zcs,kmmc,"
                             "bmrq) values(:xybh,:xyxm,:jlxm,:xxcx,:ykcj,:ykrq,:sfbk,:zcs,:kmmc,"
                             ":bmrq)"));
    ins.bind(QStringLiteral(":xybh"), r.xybh)
        .bind(QStringLiteral(":xyxm"), r.xyxm)
        .bind(QStringLiteral(":jlxm"), r.jlxm)
        .bind(QStringLiteral(":xxcx"), r.xxcx)
        .bind(QStringLiteral(":ykcj"), result)
        .bind(QStringLiteral(":ykrq"), date)
        .bind(QStringLiteral(":sfbk"), passed ? QStringLiteral("否") : QStringLiteral("是"))
        .bind(QStringLiteral(":zcs"), 1)
        .bind(QStringLiteral(":kmmc"), kmmc)
        .bind(QStringLiteral(":bmrq"), parseDateText(r.bmrq).value_or(QDate()));
    return exec(ins);
}

}  // namespace

// Any index outside 0..SubjectCount-1 yields an empty string.
QString subjectName(int subject) {
    return subject >= 0 && subject < SubjectCount ? QString::fromUtf8(kSubjects[subject].name)
                                                  : QString();
}

// When several rows share the number, the one with the lowest iid is shown; no row at all fails
// with kNoHistory.
Result<OlderResults> loadOlderResults(const Db &db, const QString &xybh) {
    Query q(db, QStringLiteral("select * from jx_xyb where xybh= :xybh order by iid"));
    q.bind(QStringLiteral(":xybh"), xybh);
    if (!q.exec()) return q.status();
    if (!q.next()) return Status::failure(kNoHistory);
    OlderResults r;
    r.xybh = q.text(QStringLiteral("xybh"));
    r.xyxm = q.text(QStringLiteral("xyxm"));
    r.jlxm = q.text(QStringLiteral("jlxm"));
    r.xxcx = q.text(QStringLiteral("xxcx"));
    r.bmrq = q.date(QStringLiteral("bmrq"));
    for (int s = 0; s < SubjectCount; ++s) {
        r.subjects[std::size_t(s)].result = q.text(l1(kSubjects[s].result));
        r.subjects[std::size_t(s)].date = q.date(l1(kSubjects[s].date));
    }
    return r;
}

Status saveOlderResults(const Db &db, const OlderResults &r) {
    // Every date is read before anything is written: a result is never stored without
    // the attempt it belongs to.
    std::array<QDate, SubjectCount> dates;
    for (int s = 0; s < SubjectCount; ++s) {
        const SubjectResult &sr = r.subjects[std::size_t(s)];
        const QString control = l1(kSubjects[s].dateControl);
        // An empty date with an empty result skips the subject and leaves dates[s] a null QDate,
        // which is later bound and stores NULL. Example: 一科 "合格" with no date fails with
        // "请输入一科的考试日期！" naming Edit3.
        if (sr.date.trimmed().isEmpty()) {
            if (!sr.result.trimmed().isEmpty())
                return Status::failure(QStringLiteral("请输入%1的考试日期！").arg(subjectName(s)),
                                       control);
            continue;
        }
        const auto d = parseDateText(sr.date);
        if (!d)
            return Status::failure(QStringLiteral("%1的考试日期不正确！").arg(subjectName(s)),
                                   control);
        dates[std::size_t(s)] = *d;
    }

    return inTransaction(db, [&](Transaction &tx) -> Status {
        // Results of a student the table does not hold change nothing, history included.
        {
            Query known(tx, QStringLiteral("select iid from jx_xyb where xybh= :xybh "));
            known.bind(QStringLiteral(":xybh"), r.xybh);
            if (!known.exec()) return known.status();
            // An empty number is refused as well, before any row is written.
            if (r.xybh.isEmpty() || !known.next()) return Status::failure(kNoHistory);
        }
        // Two saves for students of one coach must not fill his places twice.
        if (const QString lock = db.dialect().forUpdate(); !lock.isEmpty()) {
            Query coach(tx, QStringLiteral("select iid from jx_jlb where jlxm= :jlxm ") + lock);
            coach.bind(QStringLiteral(":jlxm"), r.jlxm);
            if (Status s = exec(coach); !s) return s;
        }
        // Stays 0 when the class is not in jx_xxcxb, and then fillCoachPlaces starts no one.
        int capacity = 0;
        {
            Query q(tx, QStringLiteral("select sx from jx_xxcxb where xxcx= :xxcx "));
            q.bind(QStringLiteral(":xxcx"), r.xxcx);
            if (!q.exec()) return q.status();
            if (q.next()) capacity = q.value(0).toInt();
        }
        Query student(tx, QStringLiteral("update jx_xyb set ykkscj= :ykkscj,ekkscj= :ekkscj,"
                                         "ekkscj2= :ekkscj2,skkscj= :skkscj,ykksrq= :ykksrq,"
                                         "ekksrq= :ekksrq,ekksrq2= :ekksrq2,skksrq= :skksrq where "
                                         "xybh= :xybh "));
        Query bookings(tx, QStringLiteral("update jx_ykb set ykkscj= :ykkscj,ekkscj= :ekkscj,"
                                          "ekkscj2= :ekkscj2,skkscj= :skkscj where xybh= :xybh "));
        // Each result mark is bound in both statements, so jx_ykb's copies always equal jx_xyb's;
        // dates go to jx_xyb only.
        for (int s = 0; s < SubjectCount; ++s) {
            const QString mark = QLatin1Char(':') + l1(kSubjects[s].result);
            student.bind(mark, r.subjects[std::size_t(s)].result)
                .bind(QLatin1Char(':') + l1(kSubjects[s].date), dates[std::size_t(s)]);
            bookings.bind(mark, r.subjects[std::size_t(s)].result);
        }
        student.bind(QStringLiteral(":xybh"), r.xybh);
        bookings.bind(QStringLiteral(":xybh"), r.xybh);
        if (Status s = exec(student); !s) return s;
        if (Status s = exec(bookings); !s) return s;

        bool allPassed = true;
        for (int s = 0; s < SubjectCount; ++s) {
            // Only the exact text kPassed counts as a pass; an empty or "不及格" result clears
            // allPassed and sets the progress to "未完成".
            const bool passed = r.subjects[std::size_t(s)].result == kPassed;
            allPassed = allPassed && passed;
            Query p(tx, QStringLiteral("update jx_xyb set %1= :%1 where xybh= :xybh ")
                            .arg(l1(kSubjects[s].progress)));
            p.bind(QLatin1Char(':') + l1(kSubjects[s].progress),
                   passed ? QStringLiteral("完成") : QStringLiteral("未完成"))
                .bind(QStringLiteral(":xybh"), r.xybh);
            if (Status st = exec(p); !st) return st;
            // Once per save, with the first subject, the student's allocation rows still waiting
            // are marked as in training.
            if (s == Subject1) {
                Query a(tx, QStringLiteral("update jx_xyjlb set sfby= :sfby2 where xybh= :xybh "
                                           "and sfby= :sfby1 "));
                a.bind(QStringLiteral(":sfby2"), kTraining)
                    .bind(QStringLiteral(":xybh"), r.xybh)
                    .bind(QStringLiteral(":sfby1"), kWaiting);
                if (Status st = exec(a); !st) return st;
            }
        }

        // Four passes finish the student; anything else sets him to training, even one who was
        // waiting. The same state goes to his allocations and his own row.
        const QString state = allPassed ? kFinished : kTraining;
        Query alloc(tx, QStringLiteral("update jx_xyjlb set sfby= :sfby where xybh= :xybh "));
        alloc.bind(QStringLiteral(":sfby"), state).bind(QStringLiteral(":xybh"), r.xybh);
        if (Status s = exec(alloc); !s) return s;
        Query own(tx, QStringLiteral("update jx_xyb set sfby= :sfby where xybh= :xybh "));
        own.bind(QStringLiteral(":sfby"), state).bind(QStringLiteral(":xybh"), r.xybh);
        if (Status s = exec(own); !s) return s;
        // Only a finished student frees a place; the queue filled is that of r.jlxm as passed in.
        if (allPassed)
            if (Status s = fillCoachPlaces(tx, r.jlxm, capacity); !s) return s;

        // Runs after places are filled, so the waiting count it writes already leaves out students
        // started above.
        if (Status s = refreshWaitingCount(tx, r.xybh); !s) return s;

        for (int s = 0; s < SubjectCount; ++s) {
            // Empty results leave no history; the others are appended in subject order with their
            // validated dates.
            if (r.subjects[std::size_t(s)].result.isEmpty()) continue;
            if (Status st = addHistory(tx, r, s, dates[std::size_t(s)]); !st) return st;
        }
        return Status::success();
    });
}

QList<GridColumn> historyColumns() {
    return {{QStringLiteral("xybh"), QStringLiteral("学员编号")},
            {QStringLiteral("xyxm"), QStringLiteral("学员姓名")},
            {QStringLiteral("jlxm"), QStringLiteral("教练姓名")},
            {QStringLiteral("xxcx"), QStringLiteral("学习车型")},
            {QStringLiteral("kmmc"), QStringLiteral("科目名称")},
            {QStringLiteral("ykcj"), QStringLiteral("成绩")},
            {QStringLiteral("ykrq"), QStringLiteral("考试时间/补考时间")},
            {QStringLiteral("sfbk"), QStringLiteral("是否补考")}};
}

// Selects every attempt of one student in the order they were inserted.
Condition historyOf(const QString &xybh) {
    Condition c;
    c.where = QStringLiteral("xybh= :xybh ");
    c.binds << qMakePair(QStringLiteral(":xybh"), QVariant(xybh));
    c.orderBy = QStringLiteral("iid");
    return c;
}

// An iid that matches no row deletes nothing and still succeeds.
Status deleteHistoryRow(const Db &db, qint64 iid) {
    return inTransaction(db, [&](Transaction &tx) -> Status {
        Query q(tx, QStringLiteral("delete from jx_kscjb where iid= :iid "));
        q.bind(QStringLiteral(":iid"), iid);
        return exec(q);
    });
}

QList<GridColumn> makeUpColumns() {
    return {{QStringLiteral("xybh"), QStringLiteral("学员编号")},
            {QStringLiteral("xyxm"), QStringLiteral("姓名")},
            {QStringLiteral("dah"), QStringLiteral("档案号")},
            {QStringLiteral("xskh"), QStringLiteral("学时卡号")},
            {QStringLiteral("jdy"), QStringLiteral("监督员(教练)")},
            {QStringLiteral("cphm"), QStringLiteral("教练车牌号")},
            {QStringLiteral("ykkscj"), QStringLiteral("一科考试成绩")},
            {QStringLiteral("ykksrq"), QStringLiteral("一科补考日期")},
            {QStringLiteral("ekkscj"), QStringLiteral("二科桩考考试成绩")},
            {QStringLiteral("ekksrq"), QStringLiteral("二科桩补考日期")},
            {QStringLiteral("ekkscj2"), QStringLiteral("二科场考成绩")},
            {QStringLiteral("ekksrq2"), QStringLiteral("二科场补考日期")},
            {QStringLiteral("skkscj"), QStringLiteral("三科考试成绩")},
            {QStringLiteral("skksrq"), QStringLiteral("三科补考日期")}};
}

// The name filter comes first because it opens the where text without "and". A single subject
// bounds that subject's exam date by from (Edit2) and to (Edit3) and requires "不及格". Subject2 uses
// only the 桩考 columns. Any accepts a failure in any of the four results and ignores from and to.
// Example: which Subject1 with a to that is no date fails naming Edit3.
Result<Condition> makeUpQuery(const MakeUpFilter &f) {
    Condition c;
    addNameFilter(c, f.name);
    auto subject = [&](const char *dateCol, const char *resultCol) -> Status {
        if (Status s = addDateBound(c, l1(dateCol), ">=", QStringLiteral("rq0"), f.from,
                                    QStringLiteral("Edit2"));
            !s)
            return s;
        if (Status s = addDateBound(c, l1(dateCol), "<=", QStringLiteral("rq1"), f.to,
                                    QStringLiteral("Edit3"));
            !s)
            return s;
        addEquals(c, l1(resultCol), l1(resultCol), kFailed);
        return Status::success();
    };
    Status s;
    switch (f.which) {
        case MakeUp::Subject1:
            s = subject("ykksrq", "ykkscj");
            break;
        case MakeUp::Subject2:
            s = subject("ekksrq", "ekkscj");
            break;
        case MakeUp::Subject3:
            s = subject("skksrq", "skkscj");
            break;
        case MakeUp::Any:
            c.where += QStringLiteral(
                " and (ykkscj= :ykkscj or ekkscj= :ekkscj or ekkscj2= "
                ":ekkscj2 or skkscj= :skkscj ) ");
            // Each of the four marks gets its own bind, all set to kFailed.
            for (const char *col : {"ykkscj", "ekkscj", "ekkscj2", "skkscj"})
                c.binds << qMakePair(QString(QLatin1Char(':') + l1(col)), QVariant(kFailed));
            break;
    }
    if (!s) return s;
    if (!f.xskh.isEmpty()) addEquals(c, QStringLiteral("xskh"), QStringLiteral("xskh"), f.xskh);
    if (!f.dah.isEmpty()) addEquals(c, QStringLiteral("dah"), QStringLiteral("dah"), f.dah);
    // Restricts the list to students still waiting or in training.
    addStillTraining(c);
    c.orderBy = QStringLiteral("iid");
    return c;
}

}  // namespace qv::applications
