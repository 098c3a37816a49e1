#pragma once
// A student fee receipt as the fee entry window edits it: the text of every field and
// of the six fee lines. The rules live here, free of widgets: the recomputation of the
// lines, the checks before a save, the save in one transaction (student, header, lines,
// catalogue, balance), loading a stored receipt and filling the local print tables.

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "app/db.h"
#include "app/money.h"
#include "app/result.h"

namespace qv::finance {

inline constexpr int kFeeLineCount = 6;

// Control names of one fee line, as the window names its widgets.
struct FeeLineControls {
    const char *name;
    const char *choose;
    const char *unit;
    const char *quantity;
    const char *price;
    const char *amount;
    const char *remark;
};
const std::array<FeeLineControls, kFeeLineCount> &feeLineControls();

struct FeeLine {
    QString name;      // mc
    QString unit;      // dw
    QString quantity;  // sl
    QString price;     // dj, from the catalogue only
    QString amount;    // je = quantity x price
    QString remark;    // bz
};

// Texts the operator sees, used by the window and the tests alike.
namespace texts {
inline const QString kNameEmpty = QStringLiteral("学员姓名不能为空！");
inline const QString kDateEmpty = QStringLiteral("单据日期不能为空！");
inline const QString kLicenceEmpty = QStringLiteral("报考车型不能为空！");
inline const QString kBranchEmpty = QStringLiteral("分校名称不能为空！");
inline const QString kBranchAll = QStringLiteral("分校名称不能为所有分校！");
inline const QString kKindEmpty = QStringLiteral("是否补考费不能为空！");
inline const QString kIdEmpty = QStringLiteral("身份证号不能为空！");
inline const QString kIdLength = QStringLiteral("身份证号长度应为15位或18位！");
inline const QString kNoAmount = QStringLiteral("请输入金额！");
inline const QString kNothingFound = QStringLiteral("没有查询到您要的数据！");
inline const QString kPrintQuestion = QStringLiteral("您确定要打印收款收据吗？");
inline const QString kAdded = QStringLiteral("新增保存成功！");
inline const QString kChanged = QStringLiteral("修改成功！");
inline const QString kReaderFailed = QStringLiteral("打开设备失败");
// Values that would otherwise fail half-way through a save.
inline const QString kDateInvalid = QStringLiteral("单据日期不是有效的日期！");
inline const QString kRebateInvalid = QStringLiteral("返点金额必须是数字！");
inline const QString kTotalInvalid = QStringLiteral("合计金额必须是数字！");
inline const QString kKindInvalid = QStringLiteral("是否补考费只能是“否”、“是”或“其它”！");
inline const QString kNumberEmpty = QStringLiteral("单据编号不能为空！");
QString lineValueInvalid(int line, const QString &what);  // "第2行的数量必须是数字！"
QString numberTaken(const QString &newNumber);
}  // namespace texts

struct FeeReceipt {
    QString djh;            // Edit5
    QString date;           // Edit1, yyyy-MM-dd
    QString issuer;         // Edit2, jsr and the lines' czy
    QString studentName;    // Edit3
    QString idNumber;       // Edit4
    QString sex;            // ComboBox4
    QString phone;          // Edit41
    QString address;        // Edit43
    QString licenceClass;   // ComboBox1
    QString classType;      // ComboBox31
    QString tuitionShown;   // Edit42, the class type's price; shown, never saved
    QString paymentMethod;  // cbfs
    QString paymentRemark;  // eskbz
    QString feeKind;        // ComboBox2: "否", "是", "其它"
    QString branch;         // ComboBox8
    QString servicePerson;  // ComboBox3
    QString referrer;       // Edit44
    QString rebate;         // Edit45
    QString rebateFlag;     // ComboBox5
    QString total;          // Edit46
    std::array<FeeLine, kFeeLineCount> lines;

    // Empty quantities, prices, amounts and total become "0", each line's amount
    // becomes quantity x price and the total their sum, all as plain shortest decimals.
    // A value that is not a number stops the work there; false then.
    bool recompute();

    // The checks before a save, in the order the operator meets them. Boxes the save
    // fills in by itself (rebate flag, rebate amount, tuition shown, total) are set on
    // the way, so the window shows what is saved. The failure names the control to focus.
    Status check();

    // What both print buttons check first (no focus moves). The preview also wants an
    // amount: an empty total becomes "0", a total of 0 is refused.
    enum class PrintCheck { Preview, AfterSave };
    Status checkPrint(PrintCheck kind);
};

// Where the receipt came from: a new receipt, or a stored one loaded for a change.
struct SaveRequest {
    QString operatorCode;  // czy of a student the receipt registers
    QString operatorId;    // for a fresh number when this one was taken meanwhile
    QString changing;      // number of the stored receipt being changed; empty: new
};

struct SaveResult {
    enum class Outcome {
        Saved,
        // Another workstation stored a receipt under this number first; nothing was
        // written and djh holds a fresh number for the next try.
        NumberTaken,
    };
    Outcome outcome = Outcome::Saved;
    QString djh;
    bool changed = false;            // a stored receipt was replaced
    bool studentRegistered = false;  // the receipt created the student row
};

// Checks, then in one transaction: the old receipt out (change), the header, the
// student row when no student has this ID number, the lines, the catalogue items, and
// the balance of the receipt's kind, plus the old student's or old kind's balance when
// a change moved the receipt. A failure anywhere leaves the database as it was.
// A receipt's header and lines as text for the audit trail.
Result<QString> receiptAuditText(const Transaction &tx, const QString &djh);

// Locks a receipt's number until the transaction ends, before its header row. A change
// replaces the receipt's rows (delete and insert): a workstation that waited for the old
// header row would find it gone and miss the student the change gave the receipt to;
// waiting on the number, it finds the receipt as the change left it.
Status lockReceiptNumber(Transaction &tx, const QString &djh);

Result<SaveResult> saveFeeReceipt(const Db &db, const FeeReceipt &receipt,
                                  const SaveRequest &request);

// A stored receipt as the window shows it for a change: the header, the student's
// address, sex and class type, the first six lines, and the stored total.
Result<FeeReceipt> loadFeeReceipt(const Db &db, const QString &djh);

// The columns of a student row the window takes over (search by name or ID card).
struct StudentFacts {
    QString xyxm, sfzh, bkcx, lxdh, jtaddr, xb, bjmc, fxmc, skfs, tjr, skbz;
};
Result<std::optional<StudentFacts>> studentById(const Db &db, const QString &sfzh);

// The price of a class type as plain text: "0" for none, "" for an unknown name.
Result<QString> classTypePrice(const Db &db, const QString &bjmc);

// Printing. The digit boxes of an amount on the receipt, 分 to 拾万.
struct DigitBoxes {
    QString f1, j1, y1, s1, b1, q1, w1, sw1;
};
DigitBoxes digitBoxes(const Money &amount);
// "2024年03月05日".
QString printedDate(const QDate &date);
// Replaces the local print tables tb_khb and tb_mxb with this receipt.
Status fillPrintTables(const Db &local, const FeeReceipt &receipt);

// The template the receipt prints through.
inline const QString kReceiptTemplate = QStringLiteral("bzdja4");

}  // namespace qv::finance
