#pragma once
// The register of debts (x_khqkmxb) and their repayments (x_hkb): the list queries, a
// debt's save and delete, repayments and the statistics per debtor. A debt's repaid and
// outstanding amounts are always the sum of its repayments, recomputed under the
// debt's row lock in the transaction that adds or removes a repayment. The register
// never touches a student's balance columns.

#include <QString>
#include <functional>
#include <optional>

#include "app/db.h"
#include "app/money.h"
#include "app/paged_model.h"
#include "app/result.h"
#include "finance/fee_queries.h"

namespace qv::finance {

namespace arrears {
inline const QString kNameEmpty = QStringLiteral("客户名称不能为空！");
inline const QString kAmountEmpty = QStringLiteral("欠款金额不能为空！");
inline const QString kDueDateEmpty = QStringLiteral("应归还日期不能为空！");
inline const QString kAmountZero = QStringLiteral("欠款金额不能为零！");
inline const QString kAmountNegative = QStringLiteral("欠款金额不能为负数！");
inline const QString kRepaymentNegative = QStringLiteral("还款金额不能为负数！");
inline const QString kRegisteredEmpty = QStringLiteral("登记日期不能为空！");
inline const QString kBranchEmpty = QStringLiteral("分校名称不能为空！");
inline const QString kBranchAll = QStringLiteral("分校名称不能为所有分校！");
inline const QString kHasRepayments = QStringLiteral("存在还款记录了，不能修改了！");
inline const QString kChanged = QStringLiteral("修改成功！");
inline const QString kDebtNumberEmpty = QStringLiteral("欠款单号不能为空！");
inline const QString kRepaymentNameEmpty = QStringLiteral("客户名称单号不能为空！");
inline const QString kRepaymentSaved = QStringLiteral("还款保存成功！");
// Values that would otherwise stop a save half-way.
inline const QString kDebtGone = QStringLiteral("这笔欠款已被删除，不能还款！");
QString amountInvalid(const QString &text);  // "“12x”不是正确的金额"
QString dateInvalid(const QString &text);    // "“2024-13-45”不是正确的日期"
QString deleteQuestion(const QString &zddh);
}  // namespace arrears

// The paid and unpaid filter of the debt list.
enum class DebtState { All, PaidOff, Open };

struct DebtFilter {
    QString name;                   // Edit1, the beginning of the debtor's name
    QString from, to;               // Edit2, Edit3
    QString branch = kAllBranches;  // ComboBox8
    DebtState state = DebtState::All;
};

// Debts of the filter, by debtor and registration date.
Result<Condition> debtQuery(const DebtFilter &filter);
// Repayments of a debt by date; with a branch other than "所有分校" only those stored
// under it (the repayments shown with the first debt after a query).
Condition repaymentsOf(const QString &zddh, const QString &branch = kAllBranches);

const QList<GridColumn> &debtColumns();        // DBGrid1 of TFormkhqkcx
const QList<GridColumn> &repaymentColumns();   // DBGrid2 of TFormkhqkcx
const QList<GridColumn> &statisticsColumns();  // DBGrid1 of TFormqktj

// A debt as the debt dialog edits it, every field as typed.
struct Debt {
    QString zddh;   // Edit1, the automatic "QK" number
    QString sddh;   // Edit2
    QString khmc;   // Edit3
    QString lxdh;   // Edit8
    QString sfzh;   // Edit9
    QString zy;     // Edit4
    QString qkje;   // Edit5
    QString yghrq;  // Edit6
    QString djrq;   // Edit7
    QString fxmc;   // ComboBox8
};

// A stored debt, every column as text (dates yyyy-MM-dd, amounts exact).
Result<std::optional<Debt>> loadDebt(const Db &db, const QString &zddh);
Result<bool> debtHasRepayments(const Db &db, const QString &zddh);

struct DebtSaved {
    bool changed = false;  // a stored debt of this number was replaced
};

// Checks every value first, then in one transaction replaces a stored debt of the same
// number (a change) or adds it, with the outstanding amount equal to the amount owed,
// and remembers its summary. A debt that got a repayment since its dialog opened is
// not replaced. The failure names the control to focus.
Result<DebtSaved> saveDebt(const Db &db, const Debt &debt, const QString &operatorCode);

// Removes a debt and every repayment of it.
Status deleteDebt(const Db &db, const QString &zddh);

// A repayment as the repayment dialog shows and edits it.
struct Repayment {
    // The debt, shown read-only. What the debt owes and has repaid is shown as it was
    // when the dialog opened; a save never takes it over.
    QString qkdh;         // Edit1
    QString khmc;         // Edit2
    QString owedShown;    // Edit4 "本张单据总欠"
    QString repaidShown;  // Edit5 "本张单据已还款", empty before the first repayment
    QString lxdh;         // Edit11
    QString debtSummary;  // Edit3
    QString sfzh;         // Edit12
    // The repayment.
    QString zddh;  // Edit6, the automatic "HK" number
    QString sddh;  // Edit7
    QString hkje;  // Edit9
    QString zy;    // Edit8
    QString djrq;  // Edit10
};

// The repayment dialog's values for a debt: the debt's columns, what it owes and what
// its repayments come to so far; the caller adds number and date.
Result<Repayment> newRepayment(const Db &db, const QString &debtZddh);

struct DebtAmounts {
    Money owed;    // qkje
    Money repaid;  // yhkje
    Money open;    // whkje
};

// Stores the repayment under its debt's branch and recomputes the debt's repaid and
// outstanding amounts from all its repayments, under the debt's row lock, so two
// workstations repaying the same debt at once both count.
Result<DebtAmounts> saveRepayment(const Db &db, const Repayment &repayment,
                                  const QString &operatorCode);

// Removes a repayment and recomputes its debt the same way.
Result<DebtAmounts> deleteRepayment(const Db &db, const QString &repaymentZddh);

// The amounts a debt holds now.
Result<DebtAmounts> debtAmounts(const Db &db, const QString &zddh);

// ---- statistics (TFormqktj) ----------------------------------------------------------

struct StatisticsRange {
    QString name;  // Edit1
    QString from, to;
    QString branch = kAllBranches;
};

// Refills this workstation's rows of x_khqkb: per debtor (name, telephone, ID-card
// number) and branch what the debts of the range come to less their repayments in the
// range, each repayment at its debt's branch. progress(done, total) follows the rows.
// Rows of other workstations stay.
Status fillArrearsStatistics(const Db &db, const StatisticsRange &range, const QString &workstation,
                             const std::function<void(int, int)> &progress = {});
Condition statisticsRows(const QString &workstation);
Result<Money> statisticsTotal(const Db &db, const QString &workstation);

}  // namespace qv::finance
