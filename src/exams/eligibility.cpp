#include "exams/eligibility.h"

#include <QSqlRecord>

#include "app/workstation.h"

namespace qv::exams {

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

bool hasResult(const Attempt &a) {
    return !a.result.trimmed().isEmpty();
}

QString dateString(const QDate &d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Strictly more days than the limit: ten days back with the limit 10 is not yet due.
bool due(const QDate &reference, double days, const QDate &today) {
    return reference.isValid() && double(reference.daysTo(today)) > days;
}

// Retake: the latest attempt whose result has been entered, looking only at the first
// attempt without a dated successor.
QDate lastResultDate(const Attempt (&a)[5]) {
    for (int k = 0; k < 4; ++k) {
        if (a[k + 1].date.isValid()) continue;
        if (k == 0) return a[0].date.isValid() && hasResult(a[0]) ? a[0].date : QDate();
        return hasResult(a[k]) ? a[k].date : QDate();
    }
    return {};  // all four make-ups dated
}

// Retake after a failed first attempt: the latest date in the chain, results unread.
QDate lastDateInChain(const Attempt (&a)[5]) {
    for (int k = 0; k < 4; ++k)
        if (!a[k + 1].date.isValid()) return a[k].date;
    return {};
}

std::optional<int> subjectNumber(const QString &subject) {
    if (subject == QStringLiteral("科目2")) return 2;
    if (subject == QStringLiteral("科目3")) return 3;
    return std::nullopt;
}

// The chosen subject's columns: first attempt, then make-ups 1 to 4.
QString dateColumn(int n, int k) {
    return k == 0 ? QStringLiteral("km%1yyksrq").arg(n)
                  : QStringLiteral("km%1bkksrq%2").arg(n).arg(k);
}
QString resultColumn(int n, int k) {
    return k == 0 ? QStringLiteral("km%1yyksjgf").arg(n)
                  : QStringLiteral("km%1bkksjgf%2").arg(n).arg(k);
}

const QStringList &copiedColumns() {
    static const QStringList c = {"dabh", "xyxm", "xb", "bkcx", "sfzh", "lxdh", "jlcph"};
    return c;
}

struct Candidate {
    QString values[7];  // copiedColumns()
    Progress progress;
};

QDate readDate(const QVariant &v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(dbv::dateText(v), QStringLiteral("yyyy-MM-dd"));
}

}  // namespace

std::vector<Listing> listingsFor(BookingList list, const Progress &p, double days,
                                 const QDate &today) {
    std::vector<Listing> out;
    for (const Attempt &a : p.subject)
        if (a.result.trimmed() == kYes) return out;  // subject already passed

    switch (list) {
        case BookingList::FirstBooking: {
            if (p.subject[0].date.isValid()) break;
            // The subject-1 pass date: the latest dated attempt of subject 1.
            QDate passed;
            for (int k = 2; k >= 0 && !passed.isValid(); --k) passed = p.subject1[k].date;
            if (due(passed, days, today)) out.push_back({passed, kNo, QString()});
            break;
        }
        case BookingList::Retake: {
            const QDate ref = lastResultDate(p.subject);
            if (due(ref, days, today)) out.push_back({QDate(), kYes, dateString(ref)});
            break;
        }
        case BookingList::RetakeAfterFailure: {
            if (!p.subject[0].date.isValid() || p.subject[0].result.trimmed() != kNo) break;
            const QDate ref = lastDateInChain(p.subject);
            if (due(ref, days, today)) out.push_back({QDate(), kYes, dateString(ref)});
            break;
        }
        case BookingList::BookedNotExamined:
            for (int k = 0; k < 5; ++k) {
                const Attempt &a = p.subject[k];
                if (a.date.isValid() && !hasResult(a))
                    out.push_back({QDate(), k == 0 ? kNo : kYes, dateString(a.date)});
            }
            break;
    }
    return out;
}

Result<BookingList> firstWindowList(const QString &subject, const QString &retake) {
    if (subject.isEmpty())
        return Status::failure(eligibility::kSubjectEmpty, QStringLiteral("ComboBox1"));
    if (retake.isEmpty())
        return Status::failure(eligibility::kRetakeEmpty, QStringLiteral("ComboBox2"));
    return retake == kYes ? BookingList::Retake : BookingList::FirstBooking;
}

Statement candidateStatement(int n, const QString &branch) {
    QStringList columns = copiedColumns();
    columns << QStringLiteral("km1yyksrq") << QStringLiteral("km1bkksrq1")
            << QStringLiteral("km1bkksrq2");
    for (int k = 0; k < 5; ++k) columns << dateColumn(n, k) << resultColumn(n, k);

    Statement s;
    s.sql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
            QStringLiteral(
                " from xjx_xyb where (km1yyksjgf= :km1yyksjgf or km1bkksjgf1= :km1bkksjgf1 or "
                "km1bkksjgf2= :km1bkksjgf2) and sflq= :sflq ");
    s.binds << qMakePair(QStringLiteral(":km1yyksjgf"), QVariant(kYes))
            << qMakePair(QStringLiteral(":km1bkksjgf1"), QVariant(kYes))
            << qMakePair(QStringLiteral(":km1bkksjgf2"), QVariant(kYes))
            << qMakePair(QStringLiteral(":sflq"), QVariant(kNo));
    if (branch != QStringLiteral("所有分校")) {
        s.sql += QStringLiteral(" and fxmc= :fxmc ");
        s.binds << qMakePair(QStringLiteral(":fxmc"), QVariant(branch));
    }
    // A student who passed the subject is in no list: left out here already, so the
    // client reads only those that may be listed.
    for (int k = 0; k < 5; ++k) {
        const QString name = QStringLiteral(":p%1").arg(k);
        s.sql += QStringLiteral(" and coalesce(%1,'')<> %2").arg(resultColumn(n, k), name);
        s.binds << qMakePair(name, QVariant(kYes));
    }
    s.sql += QStringLiteral("  order by bmrq,iid ");
    return s;
}

Result<BookingRun> runBookingList(const Db &central, const Db &local, const BookingRequest &r,
                                  const std::function<void(int, int)> &progress) {
    const auto n = subjectNumber(r.subject);
    if (!n) return Status::failure(eligibility::kSubjectEmpty, QStringLiteral("ComboBox1"));
    double days = 0;
    if (r.list != BookingList::BookedNotExamined) {
        const QString text =
            r.days.trimmed().isEmpty() ? eligibility::kDefaultDays : r.days.trimmed();
        bool ok = false;
        days = text.toDouble(&ok);
        if (!ok) return Status::failure(eligibility::kDaysNotNumber, QStringLiteral("Edit1"));
    }

    // Every candidate is read before the work table is touched: a failed read leaves
    // the last list as it was.
    Query q(central, candidateStatement(*n, r.branch));
    if (!q.exec()) return q.status();
    const QSqlRecord rec = q.record();
    int copied[7];
    for (int i = 0; i < 7; ++i) copied[i] = rec.indexOf(copiedColumns()[i]);
    int s1[3] = {rec.indexOf(QStringLiteral("km1yyksrq")),
                 rec.indexOf(QStringLiteral("km1bkksrq1")),
                 rec.indexOf(QStringLiteral("km1bkksrq2"))};
    int dates[5], results[5];
    for (int k = 0; k < 5; ++k) {
        dates[k] = rec.indexOf(dateColumn(*n, k));
        results[k] = rec.indexOf(resultColumn(*n, k));
    }
    std::vector<Candidate> candidates;
    while (q.next()) {
        Candidate c;
        for (int i = 0; i < 7; ++i) c.values[i] = q.value(copied[i]).toString();
        for (int k = 0; k < 3; ++k) c.progress.subject1[k].date = readDate(q.value(s1[k]));
        for (int k = 0; k < 5; ++k) {
            c.progress.subject[k].date = readDate(q.value(dates[k]));
            c.progress.subject[k].result = q.value(results[k]).toString();
        }
        candidates.push_back(std::move(c));
    }

    BookingRun run;
    run.candidates = int(candidates.size());
    const QString gzz = workstationId();
    auto tx = Transaction::begin(local);
    if (!tx) return tx.status();
    Query clear(*tx, QStringLiteral("delete from jx_yyksb where gzz= :gzz"));
    clear.bind(QStringLiteral(":gzz"), gzz);
    if (!clear.exec()) return clear.status();
    Query ins(*tx, QStringLiteral("insert into jx_yyksb(gzz,dabh,xyxm,bkcx,sfzh,lxdh,jlcph,km1gsj,"
                                  "sfbk,xb,scbkrq) values(:gzz,:dabh,:xyxm,:bkcx,:sfzh,:lxdh,"
                                  ":jlcph,:km1gsj,:sfbk,:xb,:scbkrq)"));
    const QStringList &names = copiedColumns();
    for (int i = 0; i < run.candidates; ++i) {
        const Candidate &c = candidates[size_t(i)];
        for (const Listing &l : listingsFor(r.list, c.progress, days, r.today)) {
            ins.bind(QStringLiteral(":gzz"), gzz);
            for (int j = 0; j < 7; ++j) ins.bind(QLatin1Char(':') + names[j], c.values[j]);
            ins.bind(QStringLiteral(":km1gsj"),
                     l.km1gsj.isValid() ? QVariant(l.km1gsj) : Dialect::null());
            ins.bind(QStringLiteral(":sfbk"), l.sfbk);
            ins.bind(QStringLiteral(":scbkrq"), l.scbkrq);
            if (!ins.exec()) return ins.status();
            ++run.rows;
        }
        if (progress && (i % 256 == 0 || i + 1 == run.candidates)) progress(i + 1, run.candidates);
    }
    if (auto s = tx->commit(); !s) return s;
    return run;
}

Condition bookingRows() {
    Condition c;
    c.where = QStringLiteral("gzz= :gzz");
    c.binds << qMakePair(QStringLiteral(":gzz"), QVariant(workstationId()));
    c.orderBy = QStringLiteral("iid");
    return c;
}

const QList<GridColumn> &bookingColumns(BookingList list) {
    static const QList<GridColumn> first = {
        {"dabh", "档案号"},      {"xyxm", "学员姓名"},        {"xb", "性别"},
        {"bkcx", "报考车型"},    {"sfzh", "身份证号"},        {"lxdh", "联系电话"},
        {"jlcph", "教练车牌号"}, {"km1gsj", "科目1通过时间"}, {"scbkrq", "上次补考日期"},
        {"sfbk", "是否补考"},
    };
    static const QList<GridColumn> retake = {
        {"dabh", "档案号"},      {"xyxm", "学员姓名"},       {"xb", "性别"},
        {"bkcx", "报考车型"},    {"sfzh", "身份证号"},       {"lxdh", "联系电话"},
        {"jlcph", "教练车牌号"}, {"scbkrq", "上次考试日期"},
    };
    static const QList<GridColumn> booked = {
        {"dabh", "档案号"},      {"xyxm", "学员姓名"},   {"xb", "性别"},
        {"bkcx", "报考车型"},    {"sfzh", "身份证号"},   {"lxdh", "联系电话"},
        {"jlcph", "教练车牌号"}, {"scbkrq", "约考日期"}, {"sfbk", "是否补考"},
    };
    switch (list) {
        case BookingList::RetakeAfterFailure:
            return retake;
        case BookingList::BookedNotExamined:
            return booked;
        default:
            return first;
    }
}

}  // namespace qv::exams
