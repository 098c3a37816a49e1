#pragma once
// Training-hour purchases: the list TFormgmjscx "计时管理" and the receipt dialog
// TFormxzjs "计时管理".
//
// List buttons: spSkinButton1 "查询", spSkinButton3 "新增", spSkinButton4 "修改",
// spSkinButton5 "作废", spSkinButton6 "导出Excel", spSkinButton2 "返回"; the state radio
// buttons RadioButton1 "未作废", RadioButton2 "已作废", RadioButton3 "所有".
// Dialog buttons: BitBtn1 "选择", BitBtn2 "保存", BitBtn3 "打印预览", BitBtn4 "报表设计",
// BitBtn5 "返回", BitBtn6 and BitBtn7 "删除" beside the reason and the subject.

#include <QDialog>
#include <functional>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "coaches/purchases.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qv {
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::coaches {

// The rows of x_gmsjb; voided receipts are drawn in red.
class PurchaseModel : public PagedTableModel {
    Q_OBJECT
public:
    PurchaseModel(const Db &db, QObject *parent);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

class TFormgmjscx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormgmjscx(AppContext &context, QWidget *parent = nullptr);
    void runQuery();
    void addPurchase();
    void changePurchase();
    void voidCurrent();
    void exportExcel();
    PurchaseModel &purchases() { return purchases_; }
    QString totalText() const;
    int currentRow() const;
    void setCurrentRow(int row);

protected:
    // The second panel shows the total, set with the rows.
    void updateRecordCount() override {}

private:
    void reopen();
    void returnToClicked();
    PurchaseModel purchases_;
    QLineEdit *textEdit_;
    DateField *fromField_, *toField_;
    BranchCombo *branchBox_;
    QComboBox *coachBox_, *kindBox_;
    QRadioButton *validButton_, *voidedButton_, *allButton_;
    qint64 lastClicked_ = -1;
};

class TFormxzjs : public QDialog {
    Q_OBJECT
public:
    TFormxzjs(AppContext &context, std::function<void()> saved, QWidget *parent = nullptr);
    ~TFormxzjs() override;

    void ini();                    // prepares a new receipt
    void load(const Purchase &p);  // a stored receipt to change
    void chooseStudent();          // "选择", Enter in Edit1
    void save();                   // "保存"
    void preview();                // "打印预览"
    void design();                 // "报表设计"
    void forgetReason();           // "删除" beside the reason
    void forgetSubject();          // "删除" beside the subject
    Purchase purchase() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    void giveBackNumber();
    AppContext &ctx_;
    std::function<void()> saved_;
    QString drawnNumber_;
    bool changing_ = false;
    QLineEdit *numberEdit_, *studentNoEdit_, *nameEdit_, *amountEdit_, *remarkEdit_;
    DateField *dateField_;
    QComboBox *coachBox_, *reasonBox_, *subjectBox_, *kindBox_;
    BranchCombo *branchBox_;
};

}  // namespace qv::coaches
