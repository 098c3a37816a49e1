#pragma once
// The debt register: the list TFormkhqkcx "欠款还款管理" with the repayments of the
// chosen debt, the debt dialog TFormqkdj "欠款登记", the repayment dialog TFormxzhk
// "还款管理" and the statistics TFormqktj "欠款统计".
//
// List buttons: spSkinButton1 "查询", spSkinButton2 "新增欠款", spSkinButton3 "修改",
// spSkinButton4 "删除", spSkinButton5 "导出Excel", spSkinButton6 "返回",
// spSkinButton7 "新增还款", spSkinButton8 "删除还款", spSkinButton9 "导出还款".
// Dialog buttons: BitBtn1 "保存", BitBtn2 "返回"; "选择" BitBtn3 (debtor), BitBtn4 (summary).
// Statistics buttons: spSkinButton1 "查询", spSkinButton2 "导出Excel", spSkinButton3 "返回".

#include <QDialog>
#include <functional>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "finance/arrears.h"

class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace qv {
class BranchCombo;
class DateField;
class GridProxy;
}  // namespace qv

namespace qv::finance {

class TFormkhqkcx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormkhqkcx(AppContext &context, QWidget *parent = nullptr);

    void runQuery();          // "查询"
    void addDebt();           // "新增欠款"
    void changeDebt();        // "修改"
    void removeDebt();        // "删除"
    void exportDebts();       // "导出Excel"
    void addRepayment();      // "新增还款"
    void removeRepayment();   // "删除还款"
    void exportRepayments();  // "导出还款"

    PagedTableModel &debts() { return debts_; }
    PagedTableModel &repayments() { return repayments_; }
    QTableView *repaymentGrid() const { return repaymentGrid_; }
    int currentRow() const;
    void setCurrentRow(int row);
    // Clicking a debt: it is remembered and its repayments shown.
    void debtChosen(int row);

private:
    // The list again, back on the remembered debt with its repayments.
    void reopen();
    void showRepayments(const Condition &query);

    PagedTableModel debts_;
    PagedTableModel repayments_;
    GridProxy *repaymentProxy_;
    QTableView *repaymentGrid_;
    QLineEdit *nameEdit_;
    DateField *fromField_;
    DateField *toField_;
    BranchCombo *branchBox_;
    QRadioButton *allButton_;
    QRadioButton *paidButton_;
    QRadioButton *openButton_;
    QString remembered_;
    bool quiet_ = false;  // a query is choosing the first row itself
};

class TFormqkdj : public QDialog {
    Q_OBJECT
public:
    // saved runs after every stored debt (the list reopens).
    TFormqkdj(AppContext &context, std::function<void()> saved, QWidget *parent = nullptr);
    ~TFormqkdj() override;

    // A new debt: a fresh number, today's date, empty fields.
    void prepareNew();
    // A change: the stored debt's values.
    void setDebt(const Debt &debt);
    void save();           // "保存"
    void chooseDebtor();   // "选择" beside the name
    void chooseSummary();  // "选择" beside the summary

private:
    void drawNumber();
    void releaseUnsaved();

    AppContext &ctx_;
    std::function<void()> saved_;
    QString unsaved_;  // a drawn number not stored yet
    QLineEdit *numberEdit_;
    QLineEdit *typedNumberEdit_;
    QLineEdit *nameEdit_;
    QLineEdit *phoneEdit_;
    QLineEdit *idEdit_;
    QLineEdit *summaryEdit_;
    QLineEdit *amountEdit_;
    DateField *dueField_;
    DateField *dateField_;
    BranchCombo *branchBox_;
};

class TFormxzhk : public QDialog {
    Q_OBJECT
public:
    TFormxzhk(AppContext &context, std::function<void()> saved, QWidget *parent = nullptr);
    ~TFormxzhk() override;

    // The debt's values, a fresh number and today's date.
    void prepare(const Repayment &debt);
    void save();           // "保存"
    void chooseSummary();  // "选择"

private:
    AppContext &ctx_;
    std::function<void()> saved_;
    QString unsaved_;
    Repayment shown_;
    QLineEdit *debtEdit_;
    QLineEdit *nameEdit_;
    QLineEdit *owedEdit_;
    QLineEdit *repaidEdit_;
    QLineEdit *phoneEdit_;
    QLineEdit *debtSummaryEdit_;
    QLineEdit *idEdit_;
    QLineEdit *numberEdit_;
    QLineEdit *typedNumberEdit_;
    QLineEdit *amountEdit_;
    QLineEdit *summaryEdit_;
    DateField *dateField_;
};

class TFormqktj : public ListWindow {
    Q_OBJECT
public:
    explicit TFormqktj(AppContext &context, QWidget *parent = nullptr);

    void runQuery();     // "查询"
    void exportExcel();  // "导出Excel"

    PagedTableModel &rows() { return rows_; }
    QString totalText() const;

private:
    PagedTableModel rows_;
    QLineEdit *nameEdit_;
    DateField *fromField_;
    DateField *toField_;
    BranchCombo *branchBox_;
    QProgressBar *progress_;
};

}  // namespace qv::finance
