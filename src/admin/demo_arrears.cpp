// Demo arrears and expenses: debts of students and of other people with their
// repayments (some paid off, some open, a few overpaid), the summaries typed with
// them, and the school's expense vouchers over the last two years. A debt's repaid
// and outstanding amounts agree with its repayments, as the program keeps them.

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "admin/bulk_insert.h"
#include "admin/demo_generator.h"

namespace qv::admin::demo {

namespace {

struct Debtor {
    QString name, phone, id, branch;
};

// Numbers as the program draws them: prefix + day + operator + running number.
class Numbers {
public:
    Numbers(const char *prefix, int width) : prefix_(QString::fromLatin1(prefix)), width_(width) {}
    QString next(const QDate &day, const QString &userid) {
        const QString stem = prefix_ + day.toString(QStringLiteral("yyMMdd")) + userid;
        return stem + QStringLiteral("%1").arg(++running_[stem], width_, 10, QLatin1Char('0'));
    }

private:
    QString prefix_;
    int width_;
    std::map<QString, int> running_;
};

}  // namespace

Status DemoGenerator::writeArrears() {
    // Debtors: students who still owe tuition, and people the school lent to or sold to.
    std::vector<Debtor> debtors;
    const int wanted = std::clamp(options_.students / 150, 12, 1500);
    {
        QSqlQuery q(db_.handle());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select xyxm,lxdh,sfzh,fxmc from xjx_xyb order by iid")))
            return Status::failure(q.lastError().text());
        int seen = 0;
        while (q.next() && int(debtors.size()) < wanted * 3 / 4) {
            if (++seen % 7 != 0) continue;
            debtors.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString()});
        }
    }
    while (int(debtors.size()) < wanted) {
        const bool male = chance(0.6);
        const QDate birth = today_.addDays(-uniform(20 * 365, 60 * 365));
        debtors.push_back({people_.name(male), people_.mobile(),
                           people_.idNumber(birth, male, true), pick(branches_)});
    }

    const QStringList debtSummaries = {QStringLiteral("学费分期"),   QStringLiteral("补考费暂欠"),
                                       QStringLiteral("资料费暂欠"), QStringLiteral("陪练费暂欠"),
                                       QStringLiteral("借款"),       QStringLiteral("车辆租用费")};
    const QStringList repaySummaries = {QStringLiteral("现金还款"), QStringLiteral("微信转账"),
                                        QStringLiteral("支付宝转账"), QStringLiteral("银行转账"),
                                        QStringLiteral("分期还款")};
    auto anyOf = [this](const QStringList &list) { return list.at(uniform(0, list.size() - 1)); };
    BulkInsert debts(db_, QStringLiteral("x_khqkmxb"),
                     QString::fromLatin1("zddh,sddh,khmc,zy,qkje,yhkje,whkje,yghrq,djrq,czy,lxdh,"
                                         "sfzh,fxmc")
                         .split(QLatin1Char(',')));
    BulkInsert repayments(db_, QStringLiteral("x_hkb"),
                          QString::fromLatin1("zddh,sddh,qkdh,zy,hkje,djrq,czy,lxdh,khmc,sfzh,fxmc")
                              .split(QLatin1Char(',')));
    Numbers debtNumbers("QK", 5), repaymentNumbers("HK", 5);
    for (const Debtor &d : debtors) {
        const Operator &op = pick(operators_);
        const QDate registered = today_.addDays(-uniform(0, 700));
        const QString zddh = debtNumbers.next(registered, op.userid);
        const Money owed = yuan(uniform(4, 120) * 50);
        // Most debts get repaid in one to three parts; recent ones are often still open.
        const double share = unit();
        const int parts = registered > today_.addDays(-30) ? uniform(0, 1) : uniform(0, 3);
        Money repaid;
        QDate day = registered;
        for (int i = 0; i < parts; ++i) {
            day = std::min(today_, day.addDays(uniform(3, 60)));
            Money amount = i + 1 == parts && share < 0.75
                               ? owed - repaid  // pays the rest
                               : yuan(std::max(1, int(owed.toDouble() * unit() / parts / 10)) * 10);
            if (i + 1 == parts && share > 0.97) amount += yuan(50);  // overpaid
            if (amount <= Money()) break;
            repaid += amount;
            const Operator &cashier = pick(operators_);
            if (auto s = repayments.add(
                    {repaymentNumbers.next(day, cashier.userid),
                     chance(0.3) ? QStringLiteral("SJ%1").arg(uniform(10000, 99999)) : kEmpty, zddh,
                     anyOf(repaySummaries), values_.money(amount), values_.date(day), cashier.code,
                     d.phone, d.name, d.id, cashier.branch});
                !s)
                return s;
        }
        const bool anyRepayment = parts > 0 && repaid > Money();
        if (auto s = debts.add(
                {zddh, chance(0.2) ? QStringLiteral("QD%1").arg(uniform(1000, 9999)) : kEmpty,
                 d.name, anyOf(debtSummaries), values_.money(owed),
                 anyRepayment ? values_.money(repaid) : Values::null(),
                 values_.money(owed - repaid), values_.date(registered.addDays(uniform(30, 180))),
                 values_.date(registered), op.code, d.phone, d.id,
                 d.branch == kAllBranches ? kHeadBranch : d.branch});
            !s)
            return s;
    }
    if (auto s = debts.finish(); !s) return s;
    if (auto s = repayments.finish(); !s) return s;
    written_[QStringLiteral("x_khqkmxb")] += debts.rowsWritten();
    written_[QStringLiteral("x_hkb")] += repayments.rowsWritten();

    {
        QSet<QString> existing;
        QSqlQuery q(db_.handle());
        if (!q.exec(QStringLiteral("select zymc from x_zyb")))
            return Status::failure(q.lastError().text());
        while (q.next()) existing.insert(q.value(0).toString());
        BulkInsert ins(db_, QStringLiteral("x_zyb"), {QStringLiteral("zymc")});
        for (const QString &s : debtSummaries + repaySummaries) {
            if (existing.contains(s)) continue;
            existing.insert(s);
            if (auto st = ins.add({s}); !st) return st;
        }
        if (auto s = ins.finish(); !s) return s;
        written_[QStringLiteral("x_zyb")] += ins.rowsWritten();
    }
    return Status::success();
}

Status DemoGenerator::writeExpenses() {
    struct Kind {
        const char *name;
        int low, high;  // yuan
        const char *remark;
    };
    static const Kind kinds[] = {
        {"办公费", 50, 800, "打印纸、墨盒"}, {"车辆维修费", 200, 3500, "教练车保养维修"},
        {"燃油费", 300, 2500, "教练车加油"}, {"水电费", 400, 1800, "本月水电"},
        {"工资", 3000, 8000, "教练员工资"},  {"考试场地费", 500, 3000, "考场租用"},
    };
    std::vector<QString> applicants;
    for (const Coach &c : coaches_) applicants.push_back(c.name);
    if (applicants.empty()) applicants.push_back(people_.name(true));

    BulkInsert ins(db_, QStringLiteral("jx_fybzc"),
                   QString::fromLatin1("djrq,jsr,sqr,fylx,je,bzsm,sfzf,djh,fybz,sfzh,bkcx,zje,fxmc")
                       .split(QLatin1Char(',')));
    Numbers numbers("ZC", 3);
    const int perWeek = std::clamp(int(branches_.size()) / 2, 2, 10);
    for (QDate week = today_.addDays(-730); week <= today_; week = week.addDays(7)) {
        for (int i = 0; i < perWeek; ++i) {
            const QDate day = std::min(today_, week.addDays(uniform(0, 6)));
            const Operator &op = pick(operators_);
            const Kind &k = kinds[uniform(0, int(std::size(kinds)) - 1)];
            const Money amount = yuan(uniform(k.low, k.high));
            const QString branch = pick(branches_);
            if (auto s = ins.add({values_.date(day), op.code, pick(applicants),
                                  QString::fromUtf8(k.name), values_.money(amount),
                                  QString::fromUtf8(k.remark), kNo, numbers.next(day, op.userid),
                                  QStringLiteral("支出"), kEmpty, kEmpty, values_.money(amount),
                                  branch == kAllBranches ? kHeadBranch : branch});
                !s)
                return s;
        }
    }
    if (auto s = ins.finish(); !s) return s;
    written_[QStringLiteral("jx_fybzc")] += ins.rowsWritten();
    return Status::success();
}

}  // namespace qv::admin::demo
