#pragma once
// The fee queries: the receipt list with its totals and lines, the line query, the
// payment statistics per student and day, the students' payment position with its
// five sums, and deleting a receipt. Statements are built from the filters as bound
// conditions so the big lists can be paged (PagedTableModel) and every total is one
// SQL sum over the same conditions.

#include <QDate>
#include <QString>
#include <vector>

#include "app/db.h"
#include "app/money.h"
#include "app/paged_model.h"
#include "app/result.h"

namespace qv::finance {

inline const QString kAll = QStringLiteral("所有");              // kind, service, rebate boxes
inline const QString kAllBranches = QStringLiteral("所有分校");  // branch boxes

// A filter date: empty means no condition; anything else must be a yyyy-MM-dd date.
// The failure names the control to focus.
Result<QDate> filterDate(const QString &text, const QString &control);

// ---- receipts (TFormfycx) ----------------------------------------------------------

struct ReceiptFilter {
    QString from, to;               // Edit2, Edit3
    QString idNameClass;            // Edit1: ID-card number, name or licence class, whole value
    QString branch = kAllBranches;  // ComboBox8
    QString kind = kAll;            // ComboBox1
    QString service = kAll;         // ComboBox2
    QString rebate = kAll;          // ComboBox3
    QString referrer;               // Edit4, whole value
};

// jx_fyb rows of the filter, by receipt number.
Result<Condition> receiptQuery(const ReceiptFilter &filter);

struct ReceiptTotals {
    Money total;   // sum(zje)
    Money rebate;  // sum(fdje)
};
Result<ReceiptTotals> receiptTotals(const Db &db, const Condition &receipts);

// The lines of one receipt in the order they were written.
Condition receiptLines(const QString &djh);

// Removes a receipt (lines and header) and recomputes the student's column of the
// receipt's fee kind, all in one transaction. An unknown number changes nothing.
Status deleteReceipt(const Db &db, const QString &djh);

const QList<GridColumn> &receiptColumns();      // DBGrid1 of TFormfycx
const QList<GridColumn> &receiptLineColumns();  // DBGrid2 of TFormfycx

// ---- line query (TFormjfmxcx) ------------------------------------------------------

struct LineFilter {
    QString name;  // Edit1, the beginning of the student's name
    QString from, to;
    QString branch = kAllBranches;
    QString item = kAll;  // ComboBox1, a fee item name
};

struct LineQuery {
    Condition list;   // only lines not voided, by item and name
    Condition total;  // the same filters without the voided condition
};
Result<LineQuery> lineQuery(const LineFilter &filter);
Result<Money> lineTotal(const Db &db, const Condition &total);

const QList<GridColumn> &lineQueryColumns();

// ---- payment statistics (TFormxyjftj) ----------------------------------------------

struct StatisticsFilter {
    QString nameOrId;  // Edit1, the beginning of the name or of the ID-card number
    QString from, to;
    QString branch = kAllBranches;
    QString kind = kAll;
};

struct StatisticsRow {
    QString sqr;
    QString sfzh;
    QString djrq;  // yyyy-MM-dd
    Money amount;  // expr1001: the day's income receipts of the student
};

// The grouped statement with its values, as it is sent.
Result<Statement> statisticsStatement(const StatisticsFilter &filter);
Result<std::vector<StatisticsRow>> paymentStatistics(const Db &db, const StatisticsFilter &filter);

// ---- payment position (TFormxyjfqkcx) ----------------------------------------------

enum class Settled { All, Paid, Owing };  // rb1, rb2 "已付清", rb3 "未付清"

struct PositionFilter {
    QString text;  // Edit1: the beginning of name, ID-card number or a telephone
    QString branch = kAllBranches;
    Settled settled = Settled::All;
};

Condition positionQuery(const PositionFilter &filter);

struct PositionSums {
    Money tuition;  // xfje
    Money paid;     // yfkje
    Money owed;     // qkje
    Money makeUp;   // bkje
    Money other;    // qtje
};
Result<PositionSums> positionSums(const Db &db, const Condition &students);

const QList<GridColumn> &positionColumns();

}  // namespace qv::finance
