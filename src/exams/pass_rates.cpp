#include "exams/pass_rates.h"

#include "app/dates.h"
#include "exams/rates.h"

namespace qv::exams {

namespace {

std::optional<qint64> number(const QString &text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// A rate as typed ("66.67", "75") in hundredths of a percent.
std::optional<qint64> rateBasis(const QString &text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return qint64(qRound64(v * 100));
}

}  // namespace

Result<Condition> passRateQuery(const PassRateFilter &f) {
    Condition c;
    c.where = QStringLiteral("jlxm like :jlxm ");
    c.binds << qMakePair(QStringLiteral(":jlxm"), QVariant(f.coach + QLatin1Char('%')));
    if (!f.from.trimmed().isEmpty()) {
        const auto d = parseDateText(f.from);
        if (!d) return Status::failure(passrate::kBadDate, QStringLiteral("Edit2"));
        c.where += QStringLiteral(" and drq>= :rq0 ");
        c.binds << qMakePair(QStringLiteral(":rq0"), QVariant(*d));
    }
    if (!f.to.trimmed().isEmpty()) {
        const auto d = parseDateText(f.to);
        if (!d) return Status::failure(passrate::kBadDate, QStringLiteral("Edit3"));
        c.where += QStringLiteral(" and drq<= :rq1 ");
        c.binds << qMakePair(QStringLiteral(":rq1"), QVariant(*d));
    }
    if (!f.subject.isEmpty()) {
        c.where += QStringLiteral(" and kmmc= :kmmc ");
        c.binds << qMakePair(QStringLiteral(":kmmc"), QVariant(f.subject));
    }
    if (f.branch != QStringLiteral("所有分校")) {
        c.where += QStringLiteral(" and fdmc= :fdmc ");
        c.binds << qMakePair(QStringLiteral(":fdmc"), QVariant(f.branch));
    }
    c.orderBy = QStringLiteral("djh");
    return c;
}

Result<PassRateTotals> passRateTotals(const Db &db, const Condition &rows) {
    // The sums only: the rate is divided here, as a real division of the two sums, so
    // neither backend's whole-number division can turn 9 of 10 and 15 of 30 into 0.
    Query q(db, rows.select(QStringLiteral("sum(zrs) as expr1001,sum(hgrs) as expr1002,"
                                           "sum(whgrs) as expr1003"),
                            QStringLiteral("jx_hgtjb"), false));
    if (!q.exec()) return q.status();
    PassRateTotals t;
    if (!q.next() || q.value(0).isNull()) return t;
    const qint64 zrs = q.value(0).toLongLong(), hgrs = q.value(1).toLongLong(),
                 whgrs = q.value(2).toLongLong();
    t.zrs = QString::number(zrs);
    t.hgrs = QString::number(hgrs);
    t.whgrs = QString::number(whgrs);
    if (zrs != 0) t.rate = rateText(hgrs, zrs) + QLatin1Char('%');
    return t;
}

const QList<GridColumn> &passRateColumns() {
    static const QList<GridColumn> c = {
        {"jlxm", "教练姓名"},    {"kmmc", "科目名称"}, {"zrs", "总人数"},   {"hgrs", "合格人数"},
        {"whgrs", "未合格人数"}, {"hgl", "合格率(%)"}, {"drq", "登录日期"}, {"fdmc", "驾校名称"},
    };
    return c;
}

std::optional<FigureTexts> recomputeFigures(FigureTexts f) {
    if (f.total.trimmed().isEmpty()) f.total = QStringLiteral("1");
    if (f.passed.trimmed().isEmpty()) f.passed = QStringLiteral("0");
    if (f.failed.trimmed().isEmpty()) f.failed = QStringLiteral("0");
    if (f.rate.trimmed().isEmpty()) f.rate = QStringLiteral("0");
    const auto total = number(f.total), passed = number(f.passed);
    if (!total || !passed) return std::nullopt;
    f.failed = QString::number(*total - *passed);
    if (*total != 0) f.rate = rateText(*passed, *total);
    return f;
}

Result<Saved> savePassRate(const Db &db, const PassRateRecord &r) {
    const FigureTexts &f = r.figures;
    if (r.jlxm.trimmed().isEmpty()) return Status::failure(passrate::kCoachEmpty, "Edit1");
    if (f.total.trimmed().isEmpty()) return Status::failure(passrate::kTotalEmpty, "Edit2");
    const auto total = number(f.total);
    if (total && *total == 0) return Status::failure(passrate::kTotalZero, "Edit2");
    if (total && *total < 0) return Status::failure(passrate::kTotalNegative, "Edit2");
    if (r.kmmc.trimmed().isEmpty()) return Status::failure(passrate::kSubjectEmpty, "ComboBox1");
    if (r.fdmc.trimmed().isEmpty()) return Status::failure(passrate::kBranchEmpty, "ComboBox2");
    if (r.fdmc == QStringLiteral("所有分校"))
        return Status::failure(passrate::kBranchAll, "ComboBox2");
    const auto passed = number(f.passed);
    const auto failed = number(f.failed.trimmed().isEmpty() ? QStringLiteral("0") : f.failed);
    const auto rate = rateBasis(f.rate);
    if (!total) return Status::failure(passrate::kNotNumber, "Edit2");
    if (!passed) return Status::failure(passrate::kNotNumber, "Edit3");
    if (!failed) return Status::failure(passrate::kNotNumber, "Edit4");
    if (!rate) return Status::failure(passrate::kNotNumber, "Edit5");
    const auto drq = parseDateText(r.drq);
    if (!drq) return Status::failure(passrate::kBadDate, "Edit6");
    // The number says which record a save replaces: without one it would replace
    // every record stored without a number.
    if (r.djh.trimmed().isEmpty()) return Status::failure(passrate::kNoNumber);

    auto tx = Transaction::begin(db);
    if (!tx) return tx.status();
    Query del(*tx, QStringLiteral("delete from jx_hgtjb where djh= :djh "));
    del.bind(QStringLiteral(":djh"), r.djh);
    if (!del.exec()) return del.status();
    const Saved saved = del.numRowsAffected() > 0 ? Saved::Changed : Saved::Added;
    Query ins(*tx,
              QStringLiteral("insert into jx_hgtjb(jlxm,zrs,hgrs,whgrs,hgl,drq,djh,kmmc,fdmc)") +
                  QStringLiteral(" values(:jlxm,:zrs,:hgrs,:whgrs,:hgl,:drq,:djh,:kmmc,:fdmc)"));
    ins.bind(QStringLiteral(":jlxm"), r.jlxm);
    ins.bind(QStringLiteral(":zrs"), *total);
    ins.bind(QStringLiteral(":hgrs"), *passed);
    ins.bind(QStringLiteral(":whgrs"), *failed);
    ins.bind(QStringLiteral(":hgl"), db.dialect().scaled(*rate, 2));
    ins.bind(QStringLiteral(":drq"), *drq);
    ins.bind(QStringLiteral(":djh"), r.djh);
    ins.bind(QStringLiteral(":kmmc"), r.kmmc);
    ins.bind(QStringLiteral(":fdmc"), r.fdmc);
    if (!ins.exec()) return ins.status();
    if (auto s = tx->commit(); !s) return s;
    return saved;
}

Status deletePassRate(const Db &db, qint64 iid) {
    Query del(db, QStringLiteral("delete from jx_hgtjb where iid= :iid "));
    del.bind(QStringLiteral(":iid"), iid);
    return del.exec() ? Status::success() : del.status();
}

Result<QStringList> usedSubjects(const Db &db) {
    Query q(db, QStringLiteral("select distinct kmmc from jx_hgtjb order by kmmc "));
    if (!q.exec()) return q.status();
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

}  // namespace qv::exams
