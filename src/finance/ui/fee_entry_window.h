#pragma once
// TFormxysfgl "学员收费录入": takes money from a trainee and issues a receipt. The
// window fills and reads its fields; the rules (recomputation, checks, the save in one
// transaction, the print tables) are in finance/fee_receipt.h.

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

#include "app/result.h"
#include "finance/fee_receipt.h"
#include "students/student_record.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {
struct AppContext;
class BranchCombo;
class DateField;
class PickList;
}  // namespace qv

namespace qv::finance {

class TFormxysfgl : public QDialog {
    Q_OBJECT
public:
    // Reads a card: the card reader of the workstation unless a test puts another in.
    using IdCardHook = std::function<Result<students::IdCard>(QWidget *parent)>;
    // Called after every save with the receipt's number, so a fee list underneath can
    // show the new state.
    using SavedHook = std::function<void(const QString &djh)>;

    explicit TFormxysfgl(AppContext &context, QWidget *parent = nullptr);
    // A number drawn and not saved is given back, so the next receipt takes it.
    ~TFormxysfgl() override;

    // A new receipt: a fresh "CW" number, today, the operator as issuer, the reset.
    void prepareNew();
    // A stored receipt for a change; failure when it is not there.
    Status loadReceipt(const QString &djh);

    void setIdCardHook(IdCardHook hook) { idCardHook_ = std::move(hook); }
    void setSavedHook(SavedHook hook) { savedHook_ = std::move(hook); }
    bool isChanging() const { return !changing_.isEmpty(); }

    // The window's operations.
    void ini();                                 // reset
    void com2();                                // recompute the lines and the total
    void classTypeChosen(const QString &bjmc);  // ComboBox31
    void findStudent();                         // Enter in Edit3, BitBtn2
    void readIdCard();                          // BitBtn5
    void chooseItem(int line);                  // BitBtn6 ... BitBtn62, Enter in a name (0-based)
    void save();                                // spSkinButton2 "保存"
    void preview();                             // sp3 "打印收款单据" (BitBtn3)
    void printAfterSave();                      // BitBtn4
    void editTemplate();                        // sp4 "修改单据模板"

    FeeReceipt receipt() const;
    void setReceipt(const FeeReceipt &r);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct LineWidgets {
        QLineEdit *name, *unit, *quantity, *price, *amount, *remark;
        QPushButton *choose;
    };

    void build();
    QLineEdit *edit(const char *name);
    QComboBox *combo(const char *name, const QStringList &items, bool editable);
    QPushButton *button(const char *name, const QString &text);
    void setCombo(QComboBox *box, const QString &text);
    void fillFromStudent(const PickList &picker);
    void focusControl(const QString &name);
    void drawNumber();
    void showDefaults(const FeeReceipt &r);
    Status fillPrintTables(FeeReceipt::PrintCheck kind);

    AppContext &ctx_;
    IdCardHook idCardHook_;
    SavedHook savedHook_;
    QString changing_;  // number of the stored receipt shown; empty for a new one
    QString unsaved_;   // number this window drew and has not saved yet
    void releaseUnsaved();
    QString storedId_;    // the ID number that receipt was stored with
    bool quiet_ = false;  // fields being filled: no recomputation

    DateField *dateField_;
    QLineEdit *numberEdit_;    // Edit5
    QLineEdit *issuerEdit_;    // Edit2
    QLineEdit *nameEdit_;      // Edit3
    QLineEdit *idEdit_;        // Edit4
    QComboBox *sexBox_;        // ComboBox4
    QLineEdit *phoneEdit_;     // Edit41
    QLineEdit *addressEdit_;   // Edit43
    QComboBox *licenceBox_;    // ComboBox1
    QComboBox *classTypeBox_;  // ComboBox31
    QLineEdit *tuitionEdit_;   // Edit42
    QComboBox *paymentBox_;    // cbfs
    QLineEdit *remarkEdit_;    // eskbz
    QComboBox *kindBox_;       // ComboBox2
    BranchCombo *branchBox_;   // ComboBox8
    QComboBox *serviceBox_;    // ComboBox3
    QLineEdit *referrerEdit_;  // Edit44
    QLineEdit *rebateEdit_;    // Edit45
    QComboBox *rebateBox_;     // ComboBox5
    QLineEdit *totalEdit_;     // Edit46
    std::array<LineWidgets, kFeeLineCount> lines_{};
};

// What the main menu and the fee list call; both show the window modally through
// ctx.ui and return its result.
int openFeeEntryNew(AppContext &ctx, QWidget *parent, TFormxysfgl::SavedHook saved = {});
int openFeeEntryForReceipt(AppContext &ctx, QWidget *parent, const QString &djh,
                           TFormxysfgl::SavedHook saved = {});

}  // namespace qv::finance
