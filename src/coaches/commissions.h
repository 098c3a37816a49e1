#pragma once
// Coach pay: the flat commission per student who passed subject 2 or 3 (x_kmjeb), the
// commission list built in the local work table x_jltcb, its settlement (the students'
// flags tcjs2/tcjs3 in the central database), and the wage share of the training-hour
// sales built in the local work table tb_gzb.
//
// Settling marks a student's commission paid only while it is unpaid, under the
// student's row lock, in one transaction: two workstations settling the same rows at
// the same moment each settle only what the other did not, so nothing is paid twice
// and nothing is lost. Cancelling is the same the other way round.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "app/db.h"
#include "app/money.h"
#include "app/result.h"

namespace qv::coaches {

namespace commission {
inline const QString kSubject2 = QStringLiteral("科目二");
inline const QString kSubject3 = QStringLiteral("科目三");
inline const QString kAmount2Empty = QStringLiteral("科目二提成金额，不能为空！");
inline const QString kAmount3Empty = QStringLiteral("科目三提成金额，不能为空！");
inline const QString kSaved = QStringLiteral("保存成功！");
inline const QString kNothingChecked = QStringLiteral("请先钩选好记录！");
inline const QString kSettleQuestion = QStringLiteral("您确定要结算你选择的这些记录吗？");
inline const QString kCancelQuestion = QStringLiteral("您确定要取消结算你选择的这些记录吗？");
inline const QString kSettled = QStringLiteral("结算成功！");
inline const QString kCancelled = QStringLiteral("取消结算成功！");
}  // namespace commission

// ---- commission amounts -----------------------------------------------------------------
struct CommissionAmounts {
    Money subject2, subject3;  // 0 when the row is missing
};
Result<CommissionAmounts> readCommissionAmounts(const Db &db);
// Both texts are checked and converted before either is stored.
Status saveCommissionAmounts(const Db &db, const QString &subject2, const QString &subject3);

// ---- the commission list ------------------------------------------------------------------
struct CommissionFilter {
    QString coach;                             // Edit1
    QString student;                           // Edit2
    QString subject = QStringLiteral("所有");  // ComboBox1
    QString settled = QStringLiteral("所有");  // ComboBox2
};

struct CommissionRow {
    qint64 iid = 0;
    QString jlxm, xyxm, kmmc;
    Money tcje;
    bool sfxz = false;
    QString tcjs, sfzh;
};

// Empties x_jltcb (local) and fills it from the central students; returns the rows
// written. progress(done, total) is told as the rows go in.
Result<int> buildCommissionList(const Db &central, const Db &local, const CommissionFilter &f,
                                const std::function<void(int, int)> &progress = {});
// The list as stored, by coach and subject.
Result<std::vector<CommissionRow>> readCommissionList(const Db &local);
Result<Money> commissionTotal(const Db &local);
// The check marks: one row, or every row ("全选").
Status setChecked(const Db &local, qint64 iid, bool checked);
Status setAllChecked(const Db &local, bool checked);
Result<qint64> checkedCount(const Db &local);

struct Settlement {
    int changed = 0;  // rows this call settled (or cancelled)
    int already = 0;  // rows found settled (or unsettled) already, by another workstation
};
// Settles (settle = true) or cancels every checked row of the local list: the students'
// flags in one central transaction, then the list's own flags.
Result<Settlement> settleChecked(const Db &central, const Db &local, bool settle);
// The students' part alone, in one central transaction: each row's flag changes only
// when it is not yet what is asked.
Result<Settlement> settleStudents(const Db &central, const std::vector<CommissionRow> &rows,
                                  bool settle);
// The students' part, then the list's own flags.
Result<Settlement> settleRows(const Db &central, const Db &local,
                              const std::vector<CommissionRow> &rows, bool settle);

// ---- wages -------------------------------------------------------------------------------
struct WageFilter {
    QString coach;  // ComboBox1, a beginning
    QString branch = QStringLiteral("所有分校");
    QString from, to;  // yyyy-MM-dd or empty
    QString ratio;     // Edit1; empty means 0.05
};
struct WageRow {
    QString jlxm;
    Money sales;
    QString share;  // ratio times sales, unrounded, as plain decimal text
};
// Empties tb_gzb (local) and fills it with one row per coach of the valid sales.
Result<int> buildWageList(const Db &central, const Db &local, const WageFilter &f);
Result<std::vector<WageRow>> readWageList(const Db &local);
Result<QString> wageTotal(const Db &local);
// The ratio as a fraction in millionths; nullopt for text that is not a number.
std::optional<qint64> parseRatio(const QString &text);

}  // namespace qv::coaches
