#pragma once
// Study cards of the older student table (jx_fkb): the card and progress lists, issuing
// a card number and supervisor, adding training hours, and the completion marks that
// give a student one unconfirmed booking record per completed subject (jx_ykb).

#include <QDate>
#include <QString>
#include <QStringList>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"
#include "training/training_queries.h"

namespace qv::training {

namespace texts {
inline const QString kCardRefunded = QStringLiteral("此学员已退费，不能发卡！");
inline QString cardTaken(const QString &number, const QString &holder) {
    return QStringLiteral("学时卡号%1已发给学员%2，不能重复发卡！").arg(number, holder);
}
inline const QString kCardIssued = QStringLiteral("发卡成功！");
inline const QString kCardSaved = QStringLiteral("数据保存成功！");
inline const QString kHoursWrong = QStringLiteral("学时必须是数字！");
inline const QString kDone = QStringLiteral("完成");
inline const QString kNotDone = QStringLiteral("未完成");
}  // namespace texts

// Both lists when they open: not-finished students enrolled between the two dates.
Condition cardsWhenOpened(const QDate &from, const QDate &to);
const QList<GridColumn> &cardColumns();

enum class CardFilter { Unissued, Issued, All };
Result<Condition> cardList(const QString &name, const DateBox &from, const DateBox &to,
                           CardFilter filter);
enum class CardProgress { Qualified, Unfinished, All };
// Carded students only.
Result<Condition> cardProgressList(const QString &name, const DateBox &from, const DateBox &to,
                                   CardProgress filter);

// The supervisors to choose from (every coach) and the one the card dialog starts on.
Result<QStringList> supervisors(const Db &db);
Result<QString> supervisorOf(const Db &db, const QString &xybh, const QString &cardSupervisor);

// Issues the card of row iid to the student xybh, on the card row and the student row,
// in one transaction; a refunded student is refused, and so is a card number another
// student already holds.
Status issueCard(const Db &db, qint64 iid, const QString &xybh, const QString &cardNumber,
                 const QString &supervisor);

// Hours typed for the three subjects (理论, 实践, 模拟); empty counts as 0.
struct Hours {
    QString theory, practice, simulation;
};
// Adds them to the card's counters and stores them as the student's hours, in one
// transaction. A value that is no number refuses with its box named (Edit3..Edit5).
Status addHours(const Db &db, const QString &xybh, const Hours &hours);

struct Mark {
    bool done = false;
    QString by;  // who set it
};
struct Marks {
    Mark uploaded, subject1, subject2, subject3;
};
Marks marksOf(const QVariantMap &cardRow);
// Stores the marks, gives each completed subject (uploaded and ticked) one fresh
// unconfirmed booking record and removes the others, and writes the student's progress
// texts, in one transaction. The card row's hours, number and name are read afresh.
Status saveMarks(const Db &db, const QString &xybh, const Marks &marks);

}  // namespace qv::training
