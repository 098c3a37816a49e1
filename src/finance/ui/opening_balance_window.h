#pragma once
// Opening amounts: the list TFormqcjegl "学员使用软件前已交费用管理(期初金额)", the entry
// dialog TFormxzqcje "新增期初金额" and the change dialog TFormxgqcje "修改期初金额",
// which the list reaches only through its hidden "修改" button.
//
// List buttons: spSkinButton1 "查询", spSkinButton2 "新增", spSkinButton3 "删除",
// spSkinButton4 "导出Excel", spSkinButton5 "返回", spSkinButton6 "修改" (hidden).
// Dialog buttons: BitBtn1 ">>>" (new dialog only), BitBtn2 "保存", BitBtn3 "返回".

#include <QDialog>
#include <functional>

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {
class BranchCombo;
}

namespace qv::finance {

class TFormqcjegl : public ListWindow {
    Q_OBJECT
public:
    explicit TFormqcjegl(AppContext &context, QWidget *parent = nullptr);

    void runQuery();      // "查询"
    void addAmount();     // "新增"
    void deleteAmount();  // "删除"
    void exportExcel();   // "导出Excel"
    void changeAmount();  // "修改" (hidden)

    PagedTableModel &amounts() { return amounts_; }
    int currentRow() const;
    void setCurrentRow(int row);
    QString totalText() const;

private:
    void showTotal();

    PagedTableModel amounts_;
    QLineEdit *textEdit_;
    BranchCombo *branchBox_;
    QComboBox *kindBox_;
};

class TFormxzqcje : public QDialog {
    Q_OBJECT
public:
    // saved runs after every stored amount (the list reopens its query).
    TFormxzqcje(AppContext &context, std::function<void()> saved, QWidget *parent = nullptr);

    void findStudent();  // ">>>"
    void save();         // "保存"

private:
    AppContext &ctx_;
    std::function<void()> saved_;
    QLineEdit *idEdit_;
    QLineEdit *nameEdit_;
    QLineEdit *branchEdit_;
    QLineEdit *amountEdit_;
    QComboBox *kindBox_;
};

class TFormxgqcje : public QDialog {
    Q_OBJECT
public:
    TFormxgqcje(AppContext &context, std::function<void()> saved, QWidget *parent = nullptr);

    // Fills the four fields from a row of the list.
    void setValues(const QString &sfzh, const QString &xm, const QString &qcje,
                   const QString &fdmc);
    void save();  // "保存"

private:
    AppContext &ctx_;
    std::function<void()> saved_;
    QLineEdit *idEdit_;
    QLineEdit *nameEdit_;
    QLineEdit *amountEdit_;
    QLineEdit *branchEdit_;
};

}  // namespace qv::finance
