#pragma once
// Opening amounts (x_qcjeb): what a student had paid before the school used the
// program, one row per student and fee kind. Adding, changing and deleting one
// recomputes the student's balance columns by the balance rule in the same
// transaction, so the paid and owed amounts never disagree with the rows.

#include <QString>

#include "app/db.h"
#include "app/money.h"
#include "app/paged_model.h"
#include "app/result.h"
#include "finance/fee_queries.h"

namespace qv::finance {

namespace opening {
inline const QString kIdEmpty = QStringLiteral("身份证号不能为空！");
inline const QString kNameEmpty = QStringLiteral("姓名不能为空！");
inline const QString kAmountEmpty = QStringLiteral("期初金额不能为空！");
inline const QString kKindEmpty = QStringLiteral("是否补考费不能为空！");
inline const QString kAlreadyEntered =
    QStringLiteral("此身份证号，已经输入过期初金额，不能再保存！");
inline const QString kDeleteQuestion = QStringLiteral("您确定要删除你选择的这条记录吗？");
}  // namespace opening

struct OpeningFilter {
    QString text;  // Edit1: the beginning of the ID-card number or of the name
    QString branch = kAllBranches;
    QString kind = kAll;
};

Condition openingQuery(const OpeningFilter &filter);
Result<Money> openingTotal(const Db &db, const Condition &rows);
const QList<GridColumn> &openingColumns();

// The student search of the new-amount dialog: name, pinyin initials or the beginning
// of an ID-card number.
Statement openingStudentSearch(const QString &text);

struct OpeningEntry {
    QString sfzh;    // Edit1
    QString xm;      // Edit2
    QString amount;  // Edit3, as typed
    QString fdmc;    // Edit4
    QString kind;    // ComboBox1: "否", "是" or "其它"
};

// Checks (each failure names its control), refuses a second row of the same student
// and kind, stores the row and recomputes the kind's balance column.
Status addOpening(const Db &db, const OpeningEntry &entry);

// Removes the row and recomputes the balance column of its kind.
Status deleteOpening(const Db &db, qint64 iid);

struct OpeningChange {
    QString sfzh;    // Edit1
    QString xm;      // Edit2
    QString amount;  // Edit3
    QString fdmc;    // Edit4
};

// Rewrites name, amount and branch of every opening row of the ID-card number and
// recomputes the student's balance columns by the balance rule.
Status changeOpening(const Db &db, const OpeningChange &change);

}  // namespace qv::finance
