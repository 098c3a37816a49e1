#pragma once
// The fee-item catalogue TFormfymcgl "费用名称管理" with its change dialog TFormxgmc
// "编辑费用名称", and the expense list TFormfyzcgl "费用支出管理" with the voucher dialog
// TFormxzfy "新增费用" (new vouchers and changes).
//
// Catalogue buttons: spSkinButton1 "保存", spSkinButton2 "删除", spSkinButton3 "修改",
// spSkinButton4 "刷新", spSkinButton5 "返回". TFormxgmc: BitBtn1 "确定", BitBtn2 "返回".
// Expense list: spSkinButton1 "查询", spSkinButton2 "导出Excel", spSkinButton3 "返回",
// spSkinButton4 "新增", spSkinButton5 "修改", spSkinButton6 "删除".
// Voucher dialog: BitBtn1 "保存", BitBtn2 "返回", BitBtn3 "费用设置", BitBtn4 "打印".

#include <QDialog>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "finance/expenses.h"

class QComboBox;
class QLineEdit;

namespace qv {
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::finance {

class TFormfymcgl : public ListWindow {
    Q_OBJECT
public:
    explicit TFormfymcgl(AppContext &context, QWidget *parent = nullptr);

    void refresh();     // "刷新"
    void addItem();     // "保存"
    void changeItem();  // "修改"
    void removeItem();  // "删除"

    PagedTableModel &items() { return items_; }
    void setCurrentRow(int row);

private:
    void fillUnits();

    PagedTableModel items_;
    QLineEdit *nameEdit_;
    QComboBox *unitBox_;
    QLineEdit *priceEdit_;
};

// The change dialog has no rules of its own: its caller reads the fields.
class TFormxgmc : public QDialog {
    Q_OBJECT
public:
    TFormxgmc(const QStringList &units, const FeeItem &item, QWidget *parent = nullptr);
    FeeItem item() const;

private:
    QLineEdit *nameEdit_;
    QComboBox *unitBox_;
    QLineEdit *priceEdit_;
};

class TFormfyzcgl : public ListWindow {
    Q_OBJECT
public:
    explicit TFormfyzcgl(AppContext &context, QWidget *parent = nullptr);

    void runQuery();       // "查询"
    void exportExcel();    // "导出Excel"
    void addVoucher();     // "新增"
    void changeVoucher();  // "修改"
    void removeVoucher();  // "删除"

    PagedTableModel &vouchers() { return vouchers_; }
    int currentRow() const;
    void setCurrentRow(int row);
    QString totalText() const;

private:
    PagedTableModel vouchers_;
    QLineEdit *applicantEdit_;
    DateField *fromField_;
    DateField *toField_;
    BranchCombo *branchBox_;
    QComboBox *kindBox_;
};

class TFormxzfy : public QDialog {
    Q_OBJECT
public:
    explicit TFormxzfy(AppContext &context, QWidget *parent = nullptr);
    ~TFormxzfy() override;

    // A new voucher: a fresh number, today, the operator as handler.
    void prepareNew();
    // A change: the stored voucher's values; the number stays.
    void setVoucher(const Voucher &voucher);
    void save();          // "保存"
    void print();         // "打印": the voucher as the dialog shows it
    void openSettings();  // "费用设置"

private:
    Voucher voucher() const;
    void drawNumber();
    void releaseUnsaved();

    AppContext &ctx_;
    QString unsaved_;
    QLineEdit *numberEdit_;
    DateField *dateField_;
    QLineEdit *handlerEdit_;
    QComboBox *applicantBox_;
    QComboBox *kindBox_;
    QLineEdit *amountEdit_;
    QLineEdit *idEdit_;
    QLineEdit *remarkEdit_;
    BranchCombo *branchBox_;
};

}  // namespace qv::finance
