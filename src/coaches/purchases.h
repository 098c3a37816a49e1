#pragma once
// Training-hour purchases (x_gmsjb): numbered receipts of hours or lessons bought
// separately from the registration fee. Listed with their total under the same
// conditions, saved with the reasons and subjects the pick lists remember, voided
// (never deleted), and printed through the local table tb_xsb.

#include <QDate>
#include <QString>
#include <QStringList>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/money.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv::coaches {

namespace purchase {
inline const QString kCoachEmpty = QStringLiteral("教练姓名不能为空！");
inline const QString kNameEmpty = QStringLiteral("学员姓名不能为空！");
inline const QString kAmountEmpty = QStringLiteral("缴款金额不能为空！");
inline const QString kKindEmpty = QStringLiteral("费用类型不能为空！");
inline const QString kBranchEmpty = QStringLiteral("分校名称不能为空！");
inline const QString kBranchAll = QStringLiteral("分校名称不能为所有分校！");
inline const QString kChanged = QStringLiteral("修改成功！");
inline const QString kTemplate = QStringLiteral("stxs");
inline const QStringList kFeeKinds = {QStringLiteral("学时收费"), QStringLiteral("次数收费")};
QString voidQuestion(const QString &studentName);
}  // namespace purchase

struct Purchase {
    QString djh;   // Edit4
    QString xybh;  // Edit1
    QString xyxm;  // Edit2
    QString jlxm;  // ComboBox2
    QString bzsm;  // ComboBox1
    QString kmmc;  // ComboBox3
    QString drq;   // Edit3
    QString je;    // Edit5, as typed
    QString fxmc;  // ComboBox8
    QString qtsm;  // Edit6
    QString fylx;  // ComboBox4
};

enum class VoidState { Any, Valid, Voided };  // radio buttons; none chosen is Any

struct PurchaseFilter {
    QString text;  // Edit1: student number or name
    QString from, to;
    QString branch = QStringLiteral("所有分校");
    QString coach;  // empty: every coach
    QString feeKind = QStringLiteral("所有");
    VoidState state = VoidState::Any;
};

Condition purchasesQuery(const PurchaseFilter &f);
// The total over exactly the rows of the list.
Result<Money> purchasesTotal(const Db &db, const Condition &rows);
const QList<GridColumn> &purchaseColumns();

Result<QString> newPurchaseNumber(const Db &db, const QString &operatorId,
                                  const QDate &day = QDate::currentDate());
// The checks of saving and printing (printing leaves out the branch).
Status checkPurchase(const Purchase &p, bool forPrint = false);

enum class Saved { Inserted, Updated };
// Updates the receipt of that number, or inserts it with the cashier; the reason and
// the subject are remembered once each. One unit of work.
Result<Saved> savePurchase(const Db &db, const Purchase &p, const QString &cashier);
Status voidPurchase(const Db &db, qint64 iid);
Result<Purchase> readPurchase(const Db &db, qint64 iid);

// The remembered reasons (x_bzb) and subjects (x_kmmcb).
Result<QStringList> purchaseReasons(const Db &db);
Result<QStringList> purchaseSubjects(const Db &db);
Status forgetReason(const Db &db, const QString &bzsm);
Status forgetSubject(const Db &db, const QString &kmmc);

// The receipt's one row in the local print table tb_xsb, as the dialog shows it.
Status fillReceiptTable(const Db &local, const Purchase &p, const QString &cashier);

}  // namespace qv::coaches
