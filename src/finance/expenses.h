#pragma once
// The fee-item catalogue (jx_fymcb) the receipts take their lines from, and the
// school's expense vouchers (jx_fybzc): the list with its total, saving a voucher
// (every value checked before the old row is replaced, in one transaction) and the
// voucher's print table.

#include <QString>
#include <QStringList>

#include "app/db.h"
#include "app/money.h"
#include "app/paged_model.h"
#include "app/result.h"
#include "finance/fee_queries.h"

namespace qv::finance {

namespace expenses {
inline const QString kItemNameEmpty = QStringLiteral("费用名称不能为空！");
inline const QString kDeleteQuestion = QStringLiteral("您确定要删除你选择的这条记录吗？");
inline const QString kDateEmpty = QStringLiteral("单据日期不能为空！");
inline const QString kApplicantEmpty = QStringLiteral("申请人不能为空！");
inline const QString kKindEmpty = QStringLiteral("费用类型不能为空！");
inline const QString kAmountEmpty = QStringLiteral("金额不能为空！");
inline const QString kAmountZero = QStringLiteral("金额不能为零！");
inline const QString kBranchEmpty = QStringLiteral("分校名称不能为空！");
inline const QString kBranchAll = QStringLiteral("分校名称不能为所有分校！");
inline const QString kAdded = QStringLiteral("新增成功！");
inline const QString kChanged = QStringLiteral("修改成功！");
inline const QString kTotalCaption = QStringLiteral("合计支出金额：");
QString amountInvalid(const QString &text);  // "“1.2.3”不是正确的金额"
QString dateInvalid(const QString &text);
}  // namespace expenses

// ---- fee items (TFormfymcgl) ------------------------------------------------------------

Result<QStringList> feeItemUnits(const Db &db);  // the units in use, in order
Condition feeItemList();                         // every item by name
const QList<GridColumn> &feeItemColumns();

struct FeeItem {
    QString mc;  // Edit1
    QString dw;  // ComboBox1
    QString dj;  // Edit3; empty counts as 0
};
// A new item; the name must not be empty. Two items may share a name.
Status addFeeItem(const Db &db, const FeeItem &item);
Status changeFeeItem(const Db &db, qint64 iid, const FeeItem &item);
Status deleteFeeItem(const Db &db, qint64 iid);

// ---- expense vouchers (TFormfyzcgl, TFormxzfy) -----------------------------------------

struct ExpenseFilter {
    QString applicant;  // Edit1, the beginning of the applicant's name
    QString from, to;   // Edit2, Edit3
    QString branch = kAllBranches;
    QString kind = kAll;  // ComboBox1
};
Result<Condition> expenseQuery(const ExpenseFilter &filter);
Result<Money> expenseTotal(const Db &db, const Condition &vouchers);
const QList<GridColumn> &expenseColumns();
Result<QStringList> expenseKinds(const Db &db);  // jx_fylxb by fylx

struct Voucher {
    QString djh;        // Edit5
    QString date;       // Edit1
    QString handler;    // Edit2
    QString applicant;  // ComboBox1
    QString kind;       // ComboBox2
    QString amount;     // Edit3
    QString idNumber;   // Edit7
    QString remark;     // Edit4
    QString branch;     // ComboBox8
};

struct VoucherSaved {
    bool changed = false;  // a stored voucher of this number was replaced
};

// The checks in the dialog's order (the failure names the control), then the amount
// and the date; only then, in one transaction, a stored voucher of the same number is
// replaced or the new one added.
Result<VoucherSaved> saveVoucher(const Db &db, const Voucher &voucher);
Status deleteVoucher(const Db &db, qint64 iid);
// A stored voucher as the dialog shows it for a change.
Result<Voucher> loadVoucher(const Db &db, qint64 iid);

// Fills the local print table tb_hzb with this voucher (the same checks as a save).
Status fillVoucherPrint(const Db &local, const Voucher &voucher);
inline const QString kVoucherTemplate = QStringLiteral("stbx");

}  // namespace qv::finance
