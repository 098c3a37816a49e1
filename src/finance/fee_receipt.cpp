/*
 * Validates, stores, reloads and prints student fee receipts, keeping quantities as whole numbers
 * of 1/10000 and money as cents, with half-to-even rounding throughout. saveFeeReceipt works on a
 * copy: check() normalises and validates it, convert() parses it once, and saveOnce then writes
 * everything in one transaction. That transaction replaces any receipt being changed, locks the
 * students involved, inserts the header (whose unique number catches clashes), registers a new
 * student if needed, writes lines and the item catalogue, refreshes balances and records an audit
 * entry. loadFeeReceipt reads a receipt back into form fields. fillPrintTables copies a receipt
 * into two local print tables, with per-digit boxes for each amount.
 */
#include "finance/fee_receipt.h"

#include <QSqlError>
#include <map>
#include <utility>
#include <vector>

#include "app/audit.h"
#include "app/dates.h"
#include "app/docnumber.h"
#include "app/helpers.h"
#include "app/lookups.h"
#include "students/balance.h"
#include "students/student_record.h"
#include "students/student_row.h"

namespace qv::finance {

using students::FeeKind;
using students::feeKindFromText;
using students::feeKindText;
using students::lockStudents;
using students::refreshBalance;
using students::updateBalance;

// Entry i names the form controls of receipt line i+1. convertLines uses an entry's quantity,
// price and amount members to name the control a failed parse should focus.
const std::array<FeeLineControls, kFeeLineCount> &feeLineControls() {
    // Built once on first call and shared by every later call.
    static const std::array<FeeLineControls, kFeeLineCount> lines = {{
        {"Edit17", "BitBtn6", "Edit18", "Edit19", "Edit20", "Edit21", "Edit22"},
        {"Edit23", "BitBtn7", "Edit24", "Edit25", "Edit26", "Edit27", "Edit28"},
        {"Edit29", "BitBtn8", "Edit30", "Edit31", "Edit32", "Edit33", "Edit34"},
        {"Edit35", "BitBtn9", "Edit36", "Edit37", "Edit38", "Edit39", "Edit40"},
        {"Edit86", "BitBtn59", "Edit88", "Edit89", "Edit90", "Edit91", "Edit92"},
        {"Edit93", "BitBtn62", "Edit94", "Edit95", "Edit96", "Edit97", "Edit98"},
    }};
    return lines;
}

namespace texts {
// The message for a line value that does not parse; line is 1-based and what is the column's
// label.
QString lineValueInvalid(int line, const QString &what) {
    return QStringLiteral("第%1行的%2必须是数字！").arg(line).arg(what);
}
// Tells the operator which number the receipt was given after a clash, and asks for a second save.
QString numberTaken(const QString &newNumber) {
    return QStringLiteral("单据号已被其它电脑使用，已改为新单据号：%1，请再保存一次。")
        .arg(newNumber);
}
}  // namespace texts

namespace {

// check() refuses a receipt whose branch is this "all branches" choice.
const QString kAllBranches = QStringLiteral("所有分校");
const QString kNo = QStringLiteral("否");
const QString kZero = QStringLiteral("0");

// Quantities are kept to four decimals, like their column.
constexpr int kQuantityPlaces = 4;
// Must stay equal to 10^kQuantityPlaces, because lineAmount divides by it to drop the quantity's
// four places.
constexpr qint64 kQuantityScale = 10000;

// n / d rounded half to even (d > 0).
qint64 divideHalfEven(__int128 n, qint64 d) {
    // Rounds the magnitude and restores the sign, so halves round the same way on both sides:
    // 25/10 gives 2 (q even), 35/10 gives 4 (q odd), and -25/10 gives -2. The __int128 numerator
    // lets quantity × cents products exceed 64 bits before the division.
    const bool negative = n < 0;
    if (negative) n = -n;
    __int128 q = n / d;
    const __int128 r = n % d;
    if (2 * r > d || (2 * r == d && (q % 2) == 1)) ++q;
    return qint64(negative ? -q : q);
}

// A decimal text as a whole number of 1/10^places; more places round half to even.
std::optional<qint64> parseScaled(const QString &input, int places) {
    // Empty or whitespace-only text counts as 0, not as a failure. A single leading sign is
    // allowed, and anything else that is not a digit or the first dot fails, so "1e3", "1,000" and
    // "--1" are refused. For example, "1.5" with 4 places gives 15000, and "0.12345" gives
    // 12345/10, which rounds to 1234.
    QString t = input.trimmed();
    if (t.isEmpty()) return qint64(0);
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    const int dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    // Refuses a lone "." or a lone sign, while "5." and ".5" are accepted.
    if (whole.isEmpty() && frac.isEmpty()) return std::nullopt;
    // Caps each side at 12 digits. That keeps the digit string well inside __int128, and 12 whole
    // digits scaled by 10^4 inside qint64.
    if (whole.size() > 12 || frac.size() > 12) return std::nullopt;
    for (QChar c : whole + frac)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    __int128 digits = 0;
    for (QChar c : whole + frac) digits = digits * 10 + c.digitValue();
    __int128 scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    qint64 value;
    // When the fraction has no more places than wanted, it is padded with zeros; otherwise the
    // extra places are rounded away.
    if (frac.size() <= places) {
        for (int i = frac.size(); i < places; ++i) digits *= 10;
        value = qint64(digits);
    } else {
        qint64 divisor = 1;
        for (int i = places; i < frac.size(); ++i) divisor *= 10;
        value = divideHalfEven(digits, divisor);
    }
    return negative ? -value : value;
}

// Quantity x unit price, to the cent.
Money lineAmount(qint64 quantity, const Money &price) {
    // A quantity in 1/10000 times a price in cents gives cents × 10^4. For example, 1.5 (15000) ×
    // 12.34 (1234) = 18,510,000, which divided by 10000 is 1851 cents, or 18.51. Likewise 0.5 ×
    // 0.05 gives 2.5 cents, which rounds to 2.
    return Money::fromCents(divideHalfEven(__int128(quantity) * price.cents(), kQuantityScale));
}

bool blank(const QString &s) {
    // Whitespace alone counts as blank.
    return s.trimmed().isEmpty();
}

void zeroIfEmpty(QString &s) {
    // Rewrites the caller's field in place, so later parses and the form both see "0".
    if (blank(s)) s = kZero;
}

// The values of a checked receipt, converted before anything is written.
struct Line {
    // The line's position on the form, not its index among the saved lines, so errors still name
    // the right row when lines before it are blank.
    int number = 0;  // 1..6
    QString name, unit, remark;
    // In 1/10000 of a unit.
    qint64 quantity = 0;
    Money price, amount;
};
struct Converted {
    // Parsed header values. sfzh is trimmed here and is the value written to every table.
    QDate date;
    QString sfzh;
    FeeKind kind = FeeKind::Tuition;
    Money rebate, total;
    std::vector<Line> lines;  // filled lines only, in line order
};

// The lines that are saved and printed: those with a name.
Result<std::vector<Line>> convertLines(const FeeReceipt &r) {
    // Skips any line without a name, even if its numbers are filled. Values are parsed in the
    // order quantity, price, amount, so the first bad one is reported. The amount is kept as typed
    // and is not recomputed from quantity × price.
    std::vector<Line> out;
    for (int i = 0; i < kFeeLineCount; ++i) {
        const FeeLine &l = r.lines[i];
        if (blank(l.name)) continue;
        const FeeLineControls &c = feeLineControls()[i];
        Line line;
        line.number = i + 1;
        line.name = l.name;
        line.unit = l.unit;
        line.remark = l.remark;
        const auto quantity = parseScaled(l.quantity, kQuantityPlaces);
        if (!quantity)
            return Status::failure(texts::lineValueInvalid(i + 1, QStringLiteral("数量")),
                                   QString::fromLatin1(c.quantity));
        const auto price = Money::parse(l.price);
        if (!price)
            return Status::failure(texts::lineValueInvalid(i + 1, QStringLiteral("单价")),
                                   QString::fromLatin1(c.price));
        const auto amount = Money::parse(l.amount);
        if (!amount)
            return Status::failure(texts::lineValueInvalid(i + 1, QStringLiteral("金额")),
                                   QString::fromLatin1(c.amount));
        line.quantity = *quantity;
        line.price = *price;
        line.amount = *amount;
        out.push_back(std::move(line));
    }
    return out;
}

Result<Converted> convert(const FeeReceipt &r) {
    // Parses each header value in the order of the form, and each failure names the control to
    // focus. saveFeeReceipt calls it after check() has already put "0" into blank rebate and total
    // fields.
    Converted c;
    const auto date = parseDateText(r.date);
    if (!date) return Status::failure(texts::kDateInvalid, QStringLiteral("Edit1"));
    c.date = *date;
    c.sfzh = r.idNumber.trimmed();
    const auto kind = feeKindFromText(r.feeKind);
    if (!kind) return Status::failure(texts::kKindInvalid, QStringLiteral("ComboBox2"));
    c.kind = *kind;
    const auto rebate = Money::parse(r.rebate);
    if (!rebate) return Status::failure(texts::kRebateInvalid, QStringLiteral("Edit45"));
    c.rebate = *rebate;
    const auto total = Money::parse(r.total);
    if (!total) return Status::failure(texts::kTotalInvalid, QStringLiteral("Edit46"));
    c.total = *total;
    auto lines = convertLines(r);
    if (!lines) return lines.status();
    c.lines = std::move(lines.value());
    return c;
}

// Quantity as its decimal column takes it.
void bindQuantity(Query &q, const Db &db, const QString &name, qint64 quantity) {
    // The dialect turns the scaled integer into whatever its four-place decimal column takes.
    q.bind(name, db.dialect().scaled(quantity, kQuantityPlaces));
}

QString quantityFromColumn(const QVariant &v) {
    // A null column gives an empty field.
    if (v.isNull()) return {};
    // A double is first printed with six places so its binary noise is cut off. The text is then
    // re-parsed, rounded half to even to four places and rewritten by scaledText, and text that
    // does not parse is returned unchanged.
    const QString text =
        v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 6) : v.toString();
    const auto scaled = parseScaled(text, kQuantityPlaces);
    return scaled ? scaledText(*scaled, kQuantityPlaces) : text;
}

// One try at the save; the caller repeats it when a race with another workstation
// made it roll back.
struct Attempt {
    // Saved ends the loop with a result. NumberTaken and StudentRaced have already rolled back and
    // carry no status, while Failed carries the status to return.
    enum class End { Saved, Failed, NumberTaken, StudentRaced };
    End end = End::Failed;
    Status status;
    // True only when a receipt with the number being changed was found and replaced.
    bool changed = false;
    // True when this attempt inserted the student row.
    bool registered = false;
};

Attempt failed(const Status &s) {
    // The Failed ending with the given status; the Query overload takes the query's own status.
    return {Attempt::End::Failed, s};
}
Attempt failed(Query &q) {
    return failed(q.status());
}

// The new student row: the receipt's values and "否" for licence collected and card
// issued; every other column starts as the student row's writer starts a column the
// caller has no box for.
struct Registration {
    Status status;
    // Set from the insert's unique violation, which is reported together with the failure status.
    bool raced = false;  // another workstation inserted this ID number first
};

Registration registerStudent(Transaction &tx, const FeeReceipt &r, const Converted &c,
                             const QString &operatorCode) {
    // Columns are set by name on a StudentRecord, converted with the operator's code, and inserted
    // inside the receipt's transaction. A failed conversion returns its status with raced left
    // false.
    students::StudentRecord s;
    s.set(QStringLiteral("xyxm"), r.studentName);
    s.set(QStringLiteral("xb"), r.sex);
    s.set(QStringLiteral("bkcx"), r.licenceClass);
    s.set(QStringLiteral("jtaddr"), r.address);
    s.set(QStringLiteral("sfzh"), c.sfzh);
    s.set(QStringLiteral("lxdh"), r.phone);
    s.set(QStringLiteral("fxmc"), r.branch);
    s.set(QStringLiteral("tjr"), r.referrer);
    s.set(QStringLiteral("bjmc"), r.classType);
    s.set(QStringLiteral("skfs"), r.paymentMethod);
    s.set(QStringLiteral("sflq"), kNo);
    s.set(QStringLiteral("sffk"), kNo);
    // The registration date is the receipt date, written as yyyy-MM-dd text.
    s.set(QStringLiteral("bmrq"), c.date.toString(QStringLiteral("yyyy-MM-dd")));
    // Tuition due: what a tuition receipt takes. A make-up or other fee that happens to
    // register the student is no tuition and leaves it at 0.
    s.set(QStringLiteral("xfje"), (c.kind == FeeKind::Tuition ? c.total : Money()).toText());
    auto row = students::StudentRow::convert(s, operatorCode);
    if (!row) return {row.status()};
    students::StudentRowInsert insert(tx);
    if (Status st = insert.insert(*row); !st) return {st, insert.uniqueViolation()};
    return {};
}

// Two receipts rewriting the same item at once would each delete what they see and
// both insert; the name's lock makes the second wait and see the first's row.
Status lockItemName(Transaction &tx, const QString &name) {
    // When the dialect has no named-lock statement, this returns success without locking. The lock
    // key pairs a fixed first key, which differs from the one lockReceiptNumber uses, with the
    // item name.
    const QString sql = tx.db().dialect().namedLockStatement();
    if (sql.isEmpty()) return Status::success();
    Query q(tx, sql);
    q.bind(QStringLiteral(":key1"), 4101);
    q.bind(QStringLiteral(":key2"), name);
    return q.exec() ? Status::success() : q.status();
}

}  // namespace

Status lockReceiptNumber(Transaction &tx, const QString &djh) {
    // The same scheme as lockItemName, with its own first key and the receipt number. saveOnce
    // takes this lock before it reads a receipt it is changing.
    const QString sql = tx.db().dialect().namedLockStatement();
    if (sql.isEmpty()) return Status::success();
    Query q(tx, sql);
    q.bind(QStringLiteral(":key1"), 4102);
    q.bind(QStringLiteral(":key2"), djh);
    return q.exec() ? Status::success() : q.status();
}

Result<QString> receiptAuditText(const Transaction &tx, const QString &djh) {
    // One bound value serves both selects. The line rows are in iid order, and the newline is only
    // added when there are lines.
    const Binds binds{qMakePair(QStringLiteral(":djh"), QVariant(djh))};
    auto header =
        audit::rowsText(tx, {QStringLiteral("select * from jx_fyb where djh= :djh"), binds});
    if (!header) return header.status();
    auto lines = audit::rowsText(
        tx, {QStringLiteral("select * from jx_fymxb where djh= :djh order by iid"), binds});
    if (!lines) return lines.status();
    return lines->isEmpty() ? *header : *header + QLatin1Char('\n') + *lines;
}

namespace {

Attempt saveOnce(const Db &db, const FeeReceipt &r, const Converted &c,
                 const SaveRequest &request) {
    // Every early return below leaves without commit; only the number and student races roll back
    // explicitly before returning.
    auto begun = Transaction::begin(db);
    if (!begun) return failed(begun.status());
    Transaction &tx = begun.value();

    Attempt a;
    // The old receipt's student and kind, set only when its kind text still parses, so that old
    // balance can be recomputed.
    std::optional<std::pair<QString, FeeKind>> previous;
    // Stays empty for a new receipt, or when the number being changed is not found.
    QString before;
    // A non-empty changing number means an edit. When no such receipt exists, a.changed stays
    // false, the deletes remove nothing, and the save proceeds as a new receipt.
    if (!request.changing.isEmpty()) {
        // The old header is locked before anything of the receipt is touched, as a delete
        // of the receipt at another workstation locks it: one of the two waits for the
        // other, so the receipt is never left half replaced.
        if (Status s = lockReceiptNumber(tx, request.changing); !s) return failed(s);
        {
            Query old(tx, QStringLiteral("select * from jx_fyb where djh= :djh ") +
                              db.dialect().forUpdate());
            old.bind(QStringLiteral(":djh"), request.changing);
            if (!old.exec()) return failed(old);
            if (old.next()) {
                a.changed = true;
                if (auto k = feeKindFromText(old.text(QStringLiteral("sfbk"))))
                    previous = std::pair{old.text(QStringLiteral("sfzh")), *k};
            }
        }
        if (a.changed) {
            auto text = receiptAuditText(tx, request.changing);
            if (!text) return failed(text.status());
            before = *text;
        }
        // The lines are deleted before their header.
        Query delLines(tx, QStringLiteral("delete from jx_fymxb where djh= :djh "));
        delLines.bind(QStringLiteral(":djh"), request.changing);
        if (!delLines.exec()) return failed(delLines);
        Query delHeader(db, QStringLiteral("delete from jx_fyb where djh= :djh "));
        delHeader.bind(QStringLiteral(":djh"), request.changing);
        if (!delHeader.exec()) return failed(delHeader);
    }

    // The balance of the receipt's kind; a change that moved the receipt to another
    // student or kind also takes it out of the old one. The students are locked before
    // the receipt registers one of them, as the student editor locks a student before it
    // writes his row: otherwise each could hold what the other waits for.
    std::vector<std::pair<QString, FeeKind>> balances = {{c.sfzh, c.kind}};
    // For example, moving a receipt from student A's tuition to student B's make-up gives {B,
    // make-up} and {A, tuition}. An unchanged pair is kept once, so it is not recomputed twice.
    if (previous && *previous != balances.front()) balances.push_back(*previous);
    QStringList students;
    for (const auto &b : balances) students << b.first;
    if (Status s = lockStudents(tx, students); !s) return failed(s);

    // The header goes in first: a number another workstation stored meanwhile is
    // refused by its unique index before anything else is written.
    Query head(db,
               QStringLiteral(
                   "insert into jx_fyb(djrq,jsr,sqr,fylx,je,bz,sfzf,djh,fybz,sfzh,bkcx,pxfy,yzfwf,"
                   "zlf,hpxfy,zxfy,zwfy,qtfy,bkfy,zje,ksfy,bzsm,lxdh,fxmc,sfbk,fzr,skfs,tjr,fdje,"
                   "sffd,skbz) "
                   " values(:djrq,:jsr,:sqr,:fylx,:je,:bz,:sfzf,:djh,:fybz,:sfzh,:bkcx,:pxfy,"
                   ":yzfwf,:zlf,:hpxfy,:zxfy,:zwfy,:qtfy,:bkfy,:zje,:ksfy,:bzsm,:lxdh,:fxmc,"
                   ":sfbk,:fzr,:skfs,:tjr,:fdje,:sffd,:skbz )"));
    head.bindDate(QStringLiteral(":djrq"), c.date);
    head.bind(QStringLiteral(":jsr"), r.issuer);
    head.bind(QStringLiteral(":sqr"), r.studentName);
    head.bind(QStringLiteral(":fylx"), QStringLiteral("学员交费"));
    head.bindMoney(QStringLiteral(":je"), Money());
    // bz also carries the ID number.
    head.bind(QStringLiteral(":bz"), c.sfzh);
    head.bind(QStringLiteral(":sfzf"), kNo);
    head.bind(QStringLiteral(":djh"), r.djh);
    head.bind(QStringLiteral(":fybz"), QStringLiteral("收入"));
    head.bind(QStringLiteral(":sfzh"), c.sfzh);
    head.bind(QStringLiteral(":bkcx"), r.licenceClass);
    for (const char *kind :
         {":pxfy", ":yzfwf", ":zlf", ":hpxfy", ":zxfy", ":zwfy", ":qtfy", ":bkfy", ":ksfy"})
        head.bindMoney(QString::fromLatin1(kind), Money());
    head.bindMoney(QStringLiteral(":zje"), c.total);
    head.bind(QStringLiteral(":bzsm"), QString(QLatin1String("")));
    head.bind(QStringLiteral(":lxdh"), r.phone);
    head.bind(QStringLiteral(":fxmc"), r.branch);
    head.bind(QStringLiteral(":sfbk"), feeKindText(c.kind));
    head.bind(QStringLiteral(":fzr"), r.servicePerson);
    head.bind(QStringLiteral(":skfs"), r.paymentMethod);
    head.bind(QStringLiteral(":tjr"), r.referrer);
    head.bindMoney(QStringLiteral(":fdje"), c.rebate);
    head.bind(QStringLiteral(":sffd"), r.rebateFlag);
    head.bind(QStringLiteral(":skbz"), r.paymentRemark);
    if (!head.exec()) {
        // A unique violation means the number was taken. This try rolls back, and the caller
        // fetches a new number instead of retrying.
        if (head.isUniqueViolation()) {
            tx.rollback();
            return {Attempt::End::NumberTaken, {}};
        }
        return failed(head);
    }

    // Checks, after the header is in, whether a student row with this ID number exists; none means
    // the receipt registers the student.
    Query count(db, QStringLiteral("select count(*) as expr1001 from xjx_xyb where sfzh= :sfzh  "));
    count.bind(QStringLiteral(":sfzh"), c.sfzh);
    if (!count.exec() || !count.next()) return failed(count);
    if (count.value(0).toLongLong() == 0) {
        const Registration reg = registerStudent(tx, r, c, request.operatorCode);
        // Another workstation registered the same ID number first. This try rolls back so the next
        // one finds that student.
        if (reg.raced) {
            tx.rollback();
            return {Attempt::End::StudentRaced, {}};
        }
        if (!reg.status) return failed(reg.status);
        a.registered = true;
    }

    // Lines are inserted in form order; loadFeeReceipt and receiptAuditText read them back by iid.
    for (const Line &l : c.lines) {
        Query ins(db,
                  QStringLiteral("insert into jx_fymxb(djh,xyxm,lxdh,cx,mc,dw,sl,dj,je,drq,bz,czy,"
                                 "sfzh,sfzf,fxmc)"
                                 " values(:djh,:xyxm,:lxdh,:cx,:mc,:dw,:sl,:dj,:je,:drq,:bz,:czy,"
                                 ":sfzh,:sfzf,:fxmc)"));
        ins.bind(QStringLiteral(":djh"), r.djh);
        ins.bind(QStringLiteral(":xyxm"), r.studentName);
        ins.bind(QStringLiteral(":lxdh"), r.phone);
        ins.bind(QStringLiteral(":cx"), r.licenceClass);
        ins.bind(QStringLiteral(":mc"), l.name);
        ins.bind(QStringLiteral(":dw"), l.unit);
        bindQuantity(ins, db, QStringLiteral(":sl"), l.quantity);
        ins.bindMoney(QStringLiteral(":dj"), l.price);
        ins.bindMoney(QStringLiteral(":je"), l.amount);
        ins.bindDate(QStringLiteral(":drq"), c.date);
        ins.bind(QStringLiteral(":bz"), l.remark);
        ins.bind(QStringLiteral(":czy"), r.issuer);
        ins.bind(QStringLiteral(":sfzh"), c.sfzh);
        ins.bind(QStringLiteral(":sfzf"), kNo);
        ins.bind(QStringLiteral(":fxmc"), r.branch);
        if (!ins.exec()) return failed(ins);
    }

    // One catalogue row per item name with what its (last) line shows. Rewritten in name
    // order, so two receipts naming the same items lock them in the same order.
    std::map<QString, std::pair<QString, Money>> items;
    // A duplicate name keeps the last line's unit and price: lines "A" at 10.00 and then "A" at
    // 12.00 leave A at 12.00. The map is sorted by QString, which gives the name order.
    for (const Line &l : c.lines) items[l.name] = {l.unit, l.price};
    for (const auto &[name, item] : items) {
        if (Status s = lockItemName(tx, name); !s) return failed(s);
        // Delete then insert replaces the item's row whether or not it existed.
        Query del(db, QStringLiteral("delete from jx_fymcb where mc= :mc "));
        del.bind(QStringLiteral(":mc"), name);
        if (!del.exec()) return failed(del);
        Query ins(db, QStringLiteral("insert into jx_fymcb(mc,dw,dj) values(:mc,:dw,:dj)"));
        ins.bind(QStringLiteral(":mc"), name);
        ins.bind(QStringLiteral(":dw"), item.first);
        ins.bindMoney(QStringLiteral(":dj"), item.second);
        if (!ins.exec()) return failed(ins);
    }

    // Runs only after the old receipt is gone and the new header and lines exist, for the new pair
    // and, after a move, the old one.
    for (const auto &[sfzh, kind] : balances)
        if (Status s = updateBalance(tx, sfzh, kind); !s) return failed(s);
    // A student this receipt registers may have opening amounts of other kinds, typed
    // before the student was registered: the new row counts every kind.
    if (a.registered)
        if (auto b = refreshBalance(tx, c.sfzh); !b) return failed(b.status());

    // Read under the new number, which can differ from the one being changed. The audit kind text
    // tells a change from a first save.
    auto after = receiptAuditText(tx, r.djh);
    if (!after) return failed(after.status());
    const QString kind =
        a.changed ? QStringLiteral("收款单据修改") : QStringLiteral("收款单据保存");
    if (Status s = audit::record(tx, {kind, r.djh, before, *after}); !s) return failed(s);

    // Only a successful commit marks the attempt Saved.
    if (Status s = tx.commit(); !s) return failed(s);
    a.end = Attempt::End::Saved;
    return a;
}

}  // namespace

bool FeeReceipt::recompute() {
    // Blank numbers become "0" first, so only real text can fail to parse.
    for (FeeLine &l : lines) {
        zeroIfEmpty(l.quantity);
        zeroIfEmpty(l.price);
        zeroIfEmpty(l.amount);
    }
    zeroIfEmpty(total);
    // Every line's amount is rewritten from quantity × price, including lines without a name. On a
    // failed parse this returns false with earlier lines already rewritten and total left as "0"
    // or its old text.
    for (FeeLine &l : lines) {
        const auto quantity = parseScaled(l.quantity, kQuantityPlaces);
        const auto price = Money::parse(l.price);
        if (!quantity || !price) return false;
        l.amount = lineAmount(*quantity, *price).toText();
    }
    // The total is the sum of all six amounts: for example, lines of 2 × 30.00 and 1.5 × 12.34
    // give 60.00 + 18.51 = 78.51.
    Money sum;
    for (const FeeLine &l : lines) {
        const auto amount = Money::parse(l.amount);
        if (!amount) return false;
        sum += *amount;
    }
    total = sum.toText();
    return true;
}

Status FeeReceipt::check() {
    // The order of checks decides which message appears first. Side effects fill defaults into
    // rebateFlag, rebate, tuitionShown and total, which is why saveFeeReceipt checks a copy.
    if (blank(studentName)) return Status::failure(texts::kNameEmpty, QStringLiteral("Edit3"));
    if (blank(date)) return Status::failure(texts::kDateEmpty, QStringLiteral("Edit1"));
    if (!parseDateText(date)) return Status::failure(texts::kDateInvalid, QStringLiteral("Edit1"));
    if (blank(licenceClass))
        return Status::failure(texts::kLicenceEmpty, QStringLiteral("ComboBox1"));
    if (blank(rebateFlag)) rebateFlag = kNo;
    zeroIfEmpty(rebate);
    zeroIfEmpty(tuitionShown);
    if (!Money::parse(rebate))
        return Status::failure(texts::kRebateInvalid, QStringLiteral("Edit45"));
    if (blank(branch)) return Status::failure(texts::kBranchEmpty, QStringLiteral("ComboBox8"));
    if (branch == kAllBranches)
        return Status::failure(texts::kBranchAll, QStringLiteral("ComboBox8"));
    if (blank(feeKind)) return Status::failure(texts::kKindEmpty, QStringLiteral("ComboBox2"));
    if (!feeKindFromText(feeKind))
        return Status::failure(texts::kKindInvalid, QStringLiteral("ComboBox2"));
    const QString id = idNumber.trimmed();
    if (id.isEmpty()) return Status::failure(texts::kIdEmpty);
    // Only the trimmed length is checked, 15 or 18 characters; these ID failures name no control.
    if (id.size() != 15 && id.size() != 18) return Status::failure(texts::kIdLength);
    zeroIfEmpty(total);
    const auto amount = Money::parse(total);
    if (!amount) return Status::failure(texts::kTotalInvalid, QStringLiteral("Edit46"));
    // A zero total is refused even when the lines carry amounts.
    if (*amount == Money()) return Status::failure(texts::kNoAmount);
    // Runs the line parses only to report a bad value; the result is dropped.
    if (auto lines = convertLines(*this); !lines) return lines.status();
    if (blank(djh)) return Status::failure(texts::kNumberEmpty);
    return Status::success();
}

Status FeeReceipt::checkPrint(PrintCheck kind) {
    // Needs name, date and licence class only, and the date is checked for blank, not parsed.
    if (blank(studentName)) return Status::failure(texts::kNameEmpty);
    if (blank(date)) return Status::failure(texts::kDateEmpty);
    if (blank(licenceClass)) return Status::failure(texts::kLicenceEmpty);
    // Only a preview also requires a non-zero total, zeroing a blank one first.
    if (kind == PrintCheck::Preview) {
        zeroIfEmpty(total);
        const auto amount = Money::parse(total);
        if (!amount) return Status::failure(texts::kTotalInvalid);
        if (*amount == Money()) return Status::failure(texts::kNoAmount);
    }
    return Status::success();
}

Result<SaveResult> saveFeeReceipt(const Db &db, const FeeReceipt &receipt,
                                  const SaveRequest &request) {
    // A copy, so check() does not change the caller's receipt.
    FeeReceipt r = receipt;
    if (Status s = r.check(); !s) return s;
    // Validated and converted once; every attempt reuses the same values.
    const auto converted = convert(r);
    if (!converted) return converted.status();

    // A student registered by another workstation at the same moment makes this try
    // roll back; the next one finds him.
    for (int attempt = 0;; ++attempt) {
        const Attempt a = saveOnce(db, r, *converted, request);
        switch (a.end) {
            // The saved result keeps the number as it was saved, along with whether it replaced a
            // receipt and whether it registered a student.
            case Attempt::End::Saved: {
                SaveResult result;
                result.djh = r.djh;
                result.changed = a.changed;
                result.studentRegistered = a.registered;
                return result;
            }
            case Attempt::End::NumberTaken: {
                // Nothing was saved. A fresh number for today and this operator is returned with
                // the NumberTaken outcome, for the operator to save again.
                auto fresh = nextDocumentNumber(db, DocKind::Receipt, request.operatorId,
                                                QDate::currentDate());
                if (!fresh) return fresh.status();
                SaveResult result;
                result.outcome = SaveResult::Outcome::NumberTaken;
                result.djh = *fresh;
                return result;
            }
            case Attempt::End::StudentRaced:
                // Attempts 0, 1 and 2 may race, so at most three tries run before the operator is
                // asked to save again.
                if (attempt < 2) continue;
                return Status::failure(QStringLiteral("学员信息正被其它电脑保存，请再保存一次。"));
            case Attempt::End::Failed:
                return a.status;
        }
    }
}

Result<FeeReceipt> loadFeeReceipt(const Db &db, const QString &djh) {
    FeeReceipt r;
    // An unknown number gives kNothingFound.
    Query head(db, QStringLiteral("select * from jx_fyb where djh= :djh "));
    head.bind(QStringLiteral(":djh"), djh);
    if (!head.exec()) return head.status();
    if (!head.next()) return Status::failure(texts::kNothingFound);
    r.branch = head.text(QStringLiteral("fxmc"));
    r.feeKind = head.text(QStringLiteral("sfbk"));
    r.issuer = head.text(QStringLiteral("jsr"));
    r.date = head.date(QStringLiteral("djrq"));
    r.djh = head.text(QStringLiteral("djh"));
    r.studentName = head.text(QStringLiteral("sqr"));
    r.idNumber = head.text(QStringLiteral("sfzh"));
    r.phone = head.text(QStringLiteral("lxdh"));
    r.licenceClass = head.text(QStringLiteral("bkcx"));
    r.servicePerson = head.text(QStringLiteral("fzr"));
    r.paymentMethod = head.text(QStringLiteral("skfs"));
    r.referrer = head.text(QStringLiteral("tjr"));
    r.rebate = head.money(QStringLiteral("fdje")).toText();
    r.rebateFlag = head.text(QStringLiteral("sffd"));
    // The receipt keeps its own payment remark; the student's may have changed since.
    r.paymentRemark = head.text(QStringLiteral("skbz"));
    // Kept before recompute() overwrites the total with the lines' sum.
    const Money stored = head.money(QStringLiteral("zje"));

    // Address, sex and class type come from the student row, taken from the first row by name if
    // there are several. Without a row they stay empty.
    Query student(db, QStringLiteral("select * from xjx_xyb where sfzh= :sfzh order by xyxm"));
    student.bind(QStringLiteral(":sfzh"), r.idNumber);
    if (!student.exec()) return student.status();
    if (student.next()) {
        r.address = student.text(QStringLiteral("jtaddr"));
        r.sex = student.text(QStringLiteral("xb"));
        r.classType = student.text(QStringLiteral("bjmc"));
    }

    Query lines(db, QStringLiteral("select * from jx_fymxb where djh= :djh order by iid "));
    lines.bind(QStringLiteral(":djh"), djh);
    if (!lines.exec()) return lines.status();
    // At most six lines are read; any further rows are left out of the form.
    for (int i = 0; i < kFeeLineCount && lines.next(); ++i) {
        FeeLine &l = r.lines[i];
        l.name = lines.text(QStringLiteral("mc"));
        l.unit = lines.text(QStringLiteral("dw"));
        l.quantity = quantityFromColumn(lines.value(QStringLiteral("sl")));
        l.price = lines.money(QStringLiteral("dj")).toText();
        l.amount = lines.money(QStringLiteral("je")).toText();
        l.remark = lines.text(QStringLiteral("bz"));
    }
    // Fills blanks and rewrites line amounts from quantity × price; the result is ignored.
    r.recompute();
    // The total as stored: an operator may have typed it over the lines' sum, and a
    // change of the remark must not quietly change the amount.
    r.total = stored.toText();
    return r;
}

Result<std::optional<StudentFacts>> studentById(const Db &db, const QString &sfzh) {
    // Gives an empty optional when no row has this ID number, and the first row returned
    // otherwise.
    Query q(db, QStringLiteral("select * from xjx_xyb where sfzh= :sfzh"));
    q.bind(QStringLiteral(":sfzh"), sfzh);
    if (!q.exec()) return q.status();
    if (!q.next()) return std::optional<StudentFacts>();
    StudentFacts f;
    f.xyxm = q.text(QStringLiteral("xyxm"));
    f.sfzh = q.text(QStringLiteral("sfzh"));
    f.bkcx = q.text(QStringLiteral("bkcx"));
    f.lxdh = q.text(QStringLiteral("lxdh"));
    f.jtaddr = q.text(QStringLiteral("jtaddr"));
    f.xb = q.text(QStringLiteral("xb"));
    f.bjmc = q.text(QStringLiteral("bjmc"));
    f.fxmc = q.text(QStringLiteral("fxmc"));
    f.skfs = q.text(QStringLiteral("skfs"));
    f.tjr = q.text(QStringLiteral("tjr"));
    f.skbz = q.text(QStringLiteral("skbz"));
    return std::optional<StudentFacts>(f);
}

Result<QString> classTypePrice(const Db &db, const QString &bjmc) {
    // A class type with no price gives an empty string, not a failure.
    auto price = lookups::classTypePrice(db, bjmc);
    if (!price) return price.status();
    return price->value_or(QString());
}

DigitBoxes digitBoxes(const Money &amount) {
    // Splits an amount into single-character boxes for printing. The two fraction boxes take the
    // first two fraction digits as toText writes them, and "0" for any that is missing.
    DigitBoxes b;
    const QString text = amount.toText();
    const int dot = text.indexOf(QLatin1Char('.'));
    const QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    b.j1 = frac.isEmpty() ? kZero : frac.left(1);
    b.f1 = frac.size() < 2 ? kZero : frac.mid(1, 1);
    // The whole part truncated toward zero, placed from the right; blanks to its left.
    const QString whole = QString::number(amount.cents() / 100);
    QString *boxes[] = {&b.y1, &b.s1, &b.b1, &b.q1, &b.w1, &b.sw1};
    // More than six whole digits leave all six whole boxes empty; the fraction boxes are still
    // filled.
    if (whole.size() > 6) return b;
    for (int i = 0; i < 6; ++i)
        *boxes[i] =
            i < whole.size() ? QString(whole.at(whole.size() - 1 - i)) : QStringLiteral(" ");
    return b;
}

QString printedDate(const QDate &date) {
    // Year in four digits and month and day in two, each padded with leading zeros.
    return QStringLiteral("%1年%2月%3日")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

Status fillPrintTables(const Db &local, const FeeReceipt &receipt) {
    // Every value is checked before the print tables are touched, so a bad receipt leaves the last
    // printed one in place.
    const auto date = parseDateText(receipt.date);
    if (!date) return Status::failure(texts::kDateInvalid);
    const auto total = Money::parse(receipt.total);
    if (!total) return Status::failure(texts::kTotalInvalid);
    // Printed in capitals only when they can be written truly.
    const QString capitals = amountInCapitals(receipt.total);
    // amountInCapitals returns empty text when it cannot write the total, and then nothing is
    // printed.
    if (capitals.isEmpty())
        return Status::failure(QStringLiteral("合计金额“%1”无法写成大写金额！").arg(receipt.total));
    const auto lines = convertLines(receipt);
    if (!lines) return Status::failure(lines.message());

    // "0.00", or nothing for 0.
    auto fixed = [](const Money &m) {
        return m == Money() ? QString(QLatin1String("")) : m.toFixed2();
    };

    // The local tables are cleared and refilled with one row per named line and one header row,
    // committed together.
    auto tx = Transaction::begin(local);
    if (!tx) return tx.status();
    for (const char *sql : {"delete from tb_khb ", "delete from tb_mxb "})
        if (Status s = execSql(local, QString::fromLatin1(sql)); !s) return s;
    for (const Line &l : *lines) {
        Query q(local,
                QStringLiteral("insert into tb_mxb(djh,dwmc,gg,dw,sl,dj,je,bzsm,f1,j1,y1,s1,b1,"
                               "q1,w1,sw1)"
                               " values(:djh,:dwmc,:gg,:dw,:sl,:dj,:je,:bzsm,:f1,:j1,:y1,:s1,"
                               ":b1,:q1,:w1,:sw1)"));
        const DigitBoxes d = digitBoxes(l.amount);
        q.bind(QStringLiteral(":djh"), receipt.djh);
        q.bind(QStringLiteral(":dwmc"), receipt.studentName);
        q.bind(QStringLiteral(":gg"), l.name);
        q.bind(QStringLiteral(":dw"), l.unit);
        // The quantity is shown with two decimals by rounding its 1/10000 value half to even into
        // hundredths and formatting it as money. For example, 1.2345 (12345) becomes 123, shown as
        // 1.23, and a zero quantity prints as an empty cell.
        q.bind(QStringLiteral(":sl"), fixed(Money::fromCents(divideHalfEven(l.quantity, 100))));
        q.bind(QStringLiteral(":dj"), fixed(l.price));
        q.bind(QStringLiteral(":je"), fixed(l.amount));
        q.bind(QStringLiteral(":bzsm"), l.remark);
        q.bind(QStringLiteral(":f1"), d.f1);
        q.bind(QStringLiteral(":j1"), d.j1);
        q.bind(QStringLiteral(":y1"), d.y1);
        q.bind(QStringLiteral(":s1"), d.s1);
        q.bind(QStringLiteral(":b1"), d.b1);
        q.bind(QStringLiteral(":q1"), d.q1);
        q.bind(QStringLiteral(":w1"), d.w1);
        q.bind(QStringLiteral(":sw1"), d.sw1);
        if (!q.exec()) return q.status();
    }
    Query head(local,
               QStringLiteral("insert into tb_khb(djh,jkdw,drq,skfs,kj,zdr,zje,zjedx,bt,welc,cx,"
                              "lxdh) values(:djh,:jkdw,:drq,:skfs,:kj,:zdr,:zje,:zjedx,:bt,"
                              ":welc,:cx,:lxdh)"));
    // The blank text bound to the header columns this receipt has no value for.
    const QString empty = QLatin1String("");
    head.bind(QStringLiteral(":djh"), receipt.djh);
    head.bind(QStringLiteral(":jkdw"), receipt.studentName);
    head.bind(QStringLiteral(":drq"), printedDate(*date));
    head.bind(QStringLiteral(":skfs"),
              receipt.paymentMethod.isEmpty() ? empty : receipt.paymentMethod);
    head.bind(QStringLiteral(":kj"), empty);
    head.bind(QStringLiteral(":zdr"), receipt.issuer);
    head.bind(QStringLiteral(":zje"), total->toFixed2());
    head.bind(QStringLiteral(":zjedx"), capitals);
    head.bind(QStringLiteral(":bt"), empty);
    head.bind(QStringLiteral(":welc"), empty);
    head.bind(QStringLiteral(":cx"), receipt.licenceClass);
    head.bind(QStringLiteral(":lxdh"), receipt.phone);
    if (!head.exec()) return head.status();
    return tx->commit();
}

}  // namespace qv::finance
