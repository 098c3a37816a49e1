#pragma once
// Drop-outs of the student table: the list of x_txb with its refund total, the record
// of one drop-out (replacing an earlier one of the same ID number) together with the
// student's drop-out flag sftx, its removal, and the notice's local print table.

#include <QDate>
#include <QString>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/money.h"
#include "app/result.h"
#include "app/statement.h"
#include "training/training_queries.h"

namespace qv::training {

namespace texts {
inline const QString kDropoutNameEmpty = QStringLiteral("学员姓名不能为空！");
inline const QString kDropoutIdEmpty = QStringLiteral("身份证号不能为空！");
inline const QString kDropoutAmountEmpty = QStringLiteral("退款金额不能为空！");
inline const QString kDropoutAmountWrong = QStringLiteral("退款金额必须是数字！");
inline const QString kDropoutAmountNegative = QStringLiteral("退款金额不能为负数！");
inline const QString kDropoutDateEmpty = QStringLiteral("日期不能为空！");
inline const QString kDropoutDeleteQuestion = QStringLiteral("您确定要删除你选择的这条记录吗？");
inline const QString kDropoutChanged = QStringLiteral("修改成功！");
inline const QString kDropoutAdded = QStringLiteral("新增成功！");
}  // namespace texts

inline const QString kDropoutTemplate = QStringLiteral("sttz");

struct DropoutFilter {
    QString text;  // name or ID number, matched from the start
    DateBox from, to;
};
Result<Condition> dropoutList(const DropoutFilter &f);  // over x_txb, by drq,xyxm
Result<Money> dropoutTotal(const Db &db, const Condition &rows);
const QList<GridColumn> &dropoutColumns();

// What the drop-out dialog holds, as typed.
struct Dropout {
    QString xyxm;
    QString sfzh;
    QString bmrq;  // enrolment date as shown, may be empty
    QString bkcx;
    QString txsm;
    QString tkje;
    QString drq;
};
// The three checks of saving and printing, then the amount and the dates.
Status checkDropout(const Dropout &d);

enum class DropoutSaved { Added, Replaced };
// One transaction: the earlier record of the ID number (if any) replaced, the new one
// written, the student marked "是", an audit entry.
Result<DropoutSaved> saveDropout(const Db &db, const Dropout &d, const QString &operatorName);
// One transaction: the student marked "否", the record removed, an audit entry.
Status deleteDropout(const Db &db, const QString &sfzh);
// The notice's print table x_txbdy in the local database: this one drop-out, with the
// refund in capitals.
Status fillDropoutNotice(const Db &local, const Dropout &d, const QString &operatorName);

// The student search of the dialog: name or initials from the start.
Statement dropoutStudentSearch(const QString &name);

}  // namespace qv::training
