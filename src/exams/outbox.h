#pragma once
// The reminder outbox: the messages of a day for trainees (tomorrow's exams, money owed,
// a learner's permit about to expire), each kind from an editable text with fields, as a
// CSV an SMS gateway takes (手机号码,内容,类别) and a plain list to paste into a chat.
// What was produced is recorded, so a second run for the same day adds only what is new;
// numbers that are not mobile numbers are listed apart, never sent.

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/db.h"
#include "app/money.h"
#include "app/result.h"

namespace qv::exams::outbox {

inline const QString kExamTomorrow = QStringLiteral("明日考试");
inline const QString kOwing = QStringLiteral("欠费提醒");
inline const QString kPermit = QStringLiteral("证明到期");
const QStringList &kinds();
// The text of a kind when the school has not written its own.
QString defaultTemplate(const QString &kind);
// The text with its fields filled: {姓名}, {科目}, {日期}, {金额}, {驾校}.
QString fill(const QString &text, const QMap<QString, QString> &fields);
// An 11-digit mainland mobile number (spaces and dashes allowed between digits).
bool isMobileNumber(const QString &number);

struct Message {
    QString kind, subject;  // subject: what it is about (ID number, subject, date)
    QString name, phone, text;
    bool mobile = true;
};

struct Options {
    QDate day = QDate::currentDate();
    Money owedAbove;      // money owed above this is reminded
    int permitDays = 30;  // permits expiring within this many days
    QString schoolName;   // {驾校}
    bool record = true;   // false: a look only, nothing recorded
};

// The day's new messages (those not produced before for the same day), recorded in one
// transaction when options.record.
Result<std::vector<Message>> produce(const Db &db, const Options &options);

// The CSV for an SMS gateway (mobile numbers only) and the plain list (every message,
// the numbers that are no mobile numbers apart at the end).
QByteArray gatewayCsv(const std::vector<Message> &messages);
QString plainList(const std::vector<Message> &messages);

}  // namespace qv::exams::outbox
