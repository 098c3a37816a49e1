#include "exams/exam_results.h"

#include <QMap>
#include <QSqlRecord>

#include "app/dates.h"
#include "app/workstation.h"
#include "exams/rates.h"

namespace qv::exams {

namespace {

const QString kAll = QStringLiteral("所有");
const QString kAllBranches = QStringLiteral("所有分校");
const QDate kZeroDate(1899, 12, 30);

QDate readDate(const QVariant &v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(dbv::dateText(v), QStringLiteral("yyyy-MM-dd"));
}

Condition thisWorkstation() {
    Condition c;
    c.where = QStringLiteral("gzz= :gzz");
    c.binds << qMakePair(QStringLiteral(":gzz"), QVariant(workstationId()));
    return c;
}

// The attempt columns of every subject, in the order the rows are written.
struct AttemptColumn {
    int subject, date, result;
};
std::vector<AttemptColumn> attemptIndexes(const QSqlRecord &rec) {
    std::vector<AttemptColumn> out;
    for (int s = 1; s <= 4; ++s)
        for (int k = 0; k < attemptCount(s); ++k)
            out.push_back(
                {s, rec.indexOf(attemptDateColumn(s, k)), rec.indexOf(attemptResultColumn(s, k))});
    return out;
}

Status clearMine(Transaction &tx, const QString &table) {
    Query clear(tx, QStringLiteral("delete from %1 where gzz= :gzz").arg(table));
    clear.bind(QStringLiteral(":gzz"), workstationId());
    return clear.exec() ? Status::success() : clear.status();
}

}  // namespace

int attemptCount(int subject) {
    return subject == 2 || subject == 3 ? 5 : 3;
}

QString attemptDateColumn(int s, int k) {
    return k == 0 ? QStringLiteral("km%1yyksrq").arg(s)
                  : QStringLiteral("km%1bkksrq%2").arg(s).arg(k);
}

QString attemptResultColumn(int s, int k) {
    return k == 0 ? QStringLiteral("km%1yyksjgf").arg(s)
                  : QStringLiteral("km%1bkksjgf%2").arg(s).arg(k);
}

Result<int> runExamRecords(const Db &central, const Db &local, const RecordFilter &f,
                           const std::function<void(int, int)> &progress) {
    const auto from = parseDateText(f.from);
    if (!from) return Status::failure(results::kBadPeriod, QStringLiteral("Edit2"));
    const auto to = parseDateText(f.to);
    if (!to) return Status::failure(results::kBadPeriod, QStringLiteral("Edit3"));

    Statement s;
    s.sql = QStringLiteral(" select * from xjx_xyb where (xyxm like :xyxm or pyzjh like :pyzjh )");
    s.binds << qMakePair(QStringLiteral(":xyxm"), QVariant(f.name + QLatin1Char('%')))
            << qMakePair(QStringLiteral(":pyzjh"), QVariant(f.name.toLower() + QLatin1Char('%')));
    if (!f.dabh.isEmpty()) {
        s.sql += QStringLiteral(" and dabh= :dabh ");
        s.binds << qMakePair(QStringLiteral(":dabh"), QVariant(f.dabh));
    }
    if (!f.coach.isEmpty()) {
        s.sql += QStringLiteral(" and (jlxm like :jlxm or jlxm3 like :jlxm3) ");
        s.binds << qMakePair(QStringLiteral(":jlxm"), QVariant(f.coach + QLatin1Char('%')))
                << qMakePair(QStringLiteral(":jlxm3"), QVariant(f.coach + QLatin1Char('%')));
    }
    if (f.branch != kAllBranches) {
        s.sql += QStringLiteral(" and fxmc= :fxmc ");
        s.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(f.branch));
    }
    if (f.interview != kAll) {
        s.sql += QStringLiteral(" and sfmq= :sfmq ");
        s.binds << qMakePair(QStringLiteral(":sfmq"), QVariant(f.interview));
    }
    s.sql += QStringLiteral(" order by iid");

    struct Row {
        QString xyxm, dabh, lxdh, jlxm, jlxm3, kmmc, ksjg;
        QDate ksrq;
    };
    std::vector<Row> rows;
    Query q(central, s);
    if (!q.exec()) return q.status();
    const QSqlRecord rec = q.record();
    const auto attempts = attemptIndexes(rec);
    const int cName = rec.indexOf(QStringLiteral("xyxm")),
              cDabh = rec.indexOf(QStringLiteral("dabh")),
              cPhone = rec.indexOf(QStringLiteral("lxdh")),
              cCoach = rec.indexOf(QStringLiteral("jlxm")),
              cCoach3 = rec.indexOf(QStringLiteral("jlxm3"));
    while (q.next()) {
        for (const AttemptColumn &a : attempts) {
            const QDate d = readDate(q.value(a.date));
            if (!d.isValid() || d < *from || d > *to) continue;
            rows.push_back({q.value(cName).toString(), q.value(cDabh).toString(),
                            q.value(cPhone).toString(), q.value(cCoach).toString(),
                            q.value(cCoach3).toString(), QStringLiteral("科目%1").arg(a.subject),
                            q.value(a.result).toString(), d});
        }
    }

    auto tx = Transaction::begin(local);
    if (!tx) return tx.status();
    if (auto st = clearMine(*tx, QStringLiteral("x_ksjgb")); !st) return st;
    Query ins(*tx, QStringLiteral("insert into x_ksjgb(gzz,xyxm,dabh,lxdh,jlxm,ksrq,ksjg,kmmc,czy,"
                                  "jlxm3) values(:gzz,:xyxm,:dabh,:lxdh,:jlxm,:ksrq,:ksjg,:kmmc,"
                                  ":czy,:jlxm3)"));
    const QString gzz = workstationId();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        ins.bind(QStringLiteral(":gzz"), gzz);
        ins.bind(QStringLiteral(":xyxm"), r.xyxm);
        ins.bind(QStringLiteral(":dabh"), r.dabh);
        ins.bind(QStringLiteral(":lxdh"), r.lxdh);
        ins.bind(QStringLiteral(":jlxm"), r.jlxm);
        ins.bind(QStringLiteral(":ksrq"), r.ksrq);
        ins.bind(QStringLiteral(":ksjg"), r.ksjg);
        ins.bind(QStringLiteral(":kmmc"), r.kmmc);
        ins.bind(QStringLiteral(":czy"), f.operatorCode);
        ins.bind(QStringLiteral(":jlxm3"), r.jlxm3);
        if (!ins.exec()) return ins.status();
        if (progress && (i % 256 == 0 || i + 1 == rows.size()))
            progress(int(i + 1), int(rows.size()));
    }
    if (auto st = tx->commit(); !st) return st;
    return int(rows.size());
}

Condition examRecordRows(const QString &subject) {
    Condition c = thisWorkstation();
    c.where += QStringLiteral(" and kmmc like :kmmc   and ksjg<> :ksjg  ");
    c.binds << qMakePair(QStringLiteral(":kmmc"), QVariant(subject + QLatin1Char('%')))
            << qMakePair(QStringLiteral(":ksjg"), QVariant(QStringLiteral("")));
    c.orderBy = QStringLiteral("xyxm collate pinyin,ksrq,iid");
    return c;
}

Result<RecordFigures> examRecordFigures(const Db &local, const QString &subject) {
    RecordFigures fig;
    const Condition rows = examRecordRows(subject);
    Query total(local, rows.select(QStringLiteral("count(*)"), QStringLiteral("x_ksjgb"), false));
    if (!total.exec()) return total.status();
    fig.total = total.next() ? total.value(0).toInt() : 0;
    for (const bool passed : {true, false}) {
        Condition c = thisWorkstation();
        c.where += QStringLiteral(" and kmmc like :kmmc and ksjg= :ksjg  ");
        c.binds << qMakePair(QStringLiteral(":kmmc"), QVariant(subject + QLatin1Char('%')))
                << qMakePair(QStringLiteral(":ksjg"),
                             QVariant(passed ? QStringLiteral("是") : QStringLiteral("否")));
        Query q(local,
                c.select(QStringLiteral("count(*) as expr1001"), QStringLiteral("x_ksjgb"), false));
        if (!q.exec()) return q.status();
        (passed ? fig.passed : fig.failed) = q.next() ? q.value(0).toInt() : 0;
    }
    if (fig.total != 0) fig.rate = rateText(fig.passed, fig.total) + QLatin1Char('%');
    return fig;
}

const QList<GridColumn> &examRecordColumns() {
    static const QList<GridColumn> c = {
        {"xyxm", "学员姓名"},
        {"dabh", "档案号"},
        {"lxdh", "联系电话"},
        {"jlxm", "教练姓名(科目二)"},
        {"jlxm3", "教练姓名(科目三)"},
        {"kmmc", "科目名称"},
        {"ksrq", "考试日期"},
        {"ksjg", "考试结果(是表示合格)"},
        {"czy", "操作员"},
    };
    return c;
}

Result<int> runExamCounts(const Db &central, const Db &local, const CountFilter &f,
                          const std::function<void(int, int)> &progress) {
    std::optional<QDate> from, to;
    if (!f.from.trimmed().isEmpty()) {
        from = parseDateText(f.from);
        if (!from) return Status::failure(results::kBadEnrolment, QStringLiteral("Edit2"));
    }
    if (!f.to.trimmed().isEmpty()) {
        to = parseDateText(f.to);
        if (!to) return Status::failure(results::kBadEnrolment, QStringLiteral("Edit3"));
    }
    Statement s;
    s.sql = QStringLiteral("select * from xjx_xyb where (xyxm like :xyxm or sfzh like :sfzh) ");
    const QString like = QLatin1Char('%') + f.text + QLatin1Char('%');
    s.binds << qMakePair(QStringLiteral(":xyxm"), QVariant(like))
            << qMakePair(QStringLiteral(":sfzh"), QVariant(like));
    if (from) {
        s.sql += QStringLiteral(" and bmrq>= :rq0 ");
        s.binds << qMakePair(QStringLiteral(":rq0"), QVariant(*from));
    }
    if (to) {
        s.sql += QStringLiteral(" and bmrq<= :rq1 ");
        s.binds << qMakePair(QStringLiteral(":rq1"), QVariant(*to));
    }
    s.sql += QStringLiteral(" order by xyxm collate pinyin,iid ");

    struct Row {
        QString xyxm, sfzh, bkcx;
        QDate bmrq;
        int counts[4] = {0, 0, 0, 0};
    };
    std::vector<Row> rows;
    QMap<QString, size_t> bySfzh;  // the row's key within the run
    Query q(central, s);
    if (!q.exec()) return q.status();
    const QSqlRecord rec = q.record();
    const auto attempts = attemptIndexes(rec);
    while (q.next()) {
        int counts[4] = {0, 0, 0, 0};
        for (const AttemptColumn &a : attempts) {
            const QDate d = readDate(q.value(a.date));
            if (d.isValid() && d != kZeroDate) ++counts[a.subject - 1];
        }
        const QString sfzh = q.value(rec.indexOf(QStringLiteral("sfzh"))).toString();
        for (int i = 0; i < 4; ++i) {
            if (counts[i] == 0) continue;
            auto it = bySfzh.find(sfzh);
            if (it == bySfzh.end()) {
                Row r{q.value(rec.indexOf(QStringLiteral("xyxm"))).toString(), sfzh,
                      q.value(rec.indexOf(QStringLiteral("bkcx"))).toString(),
                      readDate(q.value(rec.indexOf(QStringLiteral("bmrq"))))};
                it = bySfzh.insert(sfzh, rows.size());
                rows.push_back(r);
            }
            rows[*it].counts[i] = counts[i];
        }
    }

    auto tx = Transaction::begin(local);
    if (!tx) return tx.status();
    if (auto st = clearMine(*tx, QStringLiteral("x_kscsb")); !st) return st;
    Query ins(*tx, QStringLiteral("insert into x_kscsb(gzz,xyxm,sfzh,bkcx,bmrq,km1cs,km2cs,km3cs,"
                                  "km4cs) values(:gzz,:xyxm,:sfzh,:bkcx,:bmrq,:km1cs,:km2cs,:km3cs,"
                                  ":km4cs)"));
    const QString gzz = workstationId();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        ins.bind(QStringLiteral(":gzz"), gzz);
        ins.bind(QStringLiteral(":xyxm"), r.xyxm);
        ins.bind(QStringLiteral(":sfzh"), r.sfzh);
        ins.bind(QStringLiteral(":bkcx"), r.bkcx);
        ins.bind(QStringLiteral(":bmrq"), r.bmrq.isValid() ? QVariant(r.bmrq) : Dialect::null());
        for (int k = 0; k < 4; ++k) ins.bind(QStringLiteral(":km%1cs").arg(k + 1), r.counts[k]);
        if (!ins.exec()) return ins.status();
        if (progress && (i % 256 == 0 || i + 1 == rows.size()))
            progress(int(i + 1), int(rows.size()));
    }
    if (auto st = tx->commit(); !st) return st;
    return int(rows.size());
}

Condition examCountRows() {
    Condition c = thisWorkstation();
    c.orderBy = QStringLiteral("xyxm collate pinyin,sfzh");
    return c;
}

const QList<GridColumn> &examCountColumns() {
    static const QList<GridColumn> c = {
        {"xyxm", "学员姓名"},       {"sfzh", "身份证号"},       {"bkcx", "拷考车型"},
        {"km1cs", "科目1考试次数"}, {"km2cs", "科目2考试次数"}, {"km3cs", "科目3考试次数"},
        {"km4cs", "科目4考试次数"}, {"bmrq", "报名日期"},
    };
    return c;
}

}  // namespace qv::exams
