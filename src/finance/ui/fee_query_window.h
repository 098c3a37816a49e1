#pragma once
// TFormfycx, "费用信息管理": the office's receipt list with its filters and totals, the
// lines of the current receipt underneath, changing a receipt through the fee entry
// window, deleting one with the balance recomputed, exports and the two query dialogs.
//
// Buttons: spSkinButton1 "查询", spSkinButton2 "学员收费新增", spSkinButton3 "修改",
// spSkinButton4 "删除", spSkinButton5 "导出汇总", spSkinButton6 "导出明细",
// spSkinButton7 "返回", spSkinButton8 "交费统计", spSkinButton9 "费用明费查询".

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "finance/fee_queries.h"

class QComboBox;
class QLineEdit;
class QTableView;

namespace qv {
class BranchCombo;
class DateField;
class GridProxy;
}  // namespace qv

namespace qv::finance {

// The receipt rows, with voided receipts (sfzf "是") drawn in red. The model carries
// sfzf as its last column; the grid does not show it.
class ReceiptListModel : public PagedTableModel {
public:
    ReceiptListModel(const Db &db, QObject *parent);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool isVoided(int row) const;

private:
    int voidedColumn_;
};

class TFormfycx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormfycx(AppContext &context, QWidget *parent = nullptr);

    void runQuery();        // "查询"
    void addReceipt();      // "学员收费新增"
    void changeReceipt();   // "修改"
    void deleteReceipt();   // "删除"
    void exportReceipts();  // "导出汇总"
    void exportLines();     // "导出明细"
    void showStatistics();  // "交费统计"
    void showLineQuery();   // "费用明费查询"

    ReceiptListModel &receipts() { return receipts_; }
    PagedTableModel &lines() { return lines_; }
    QTableView *lineGrid() const { return lineGrid_; }
    int currentRow() const;
    void setCurrentRow(int row);
    qint64 rememberedIid() const { return rememberedIid_; }

private:
    void buildFilters();
    void receiptChosen(int row);
    // Opens the list again with the last filter and goes back to the row of the given
    // receipt identity, or to the first row when it is gone.
    void reopen(qint64 iid);
    void showTotals();

    ReceiptListModel receipts_;
    PagedTableModel lines_;
    GridProxy *lineProxy_;
    QTableView *lineGrid_;
    DateField *fromField_;
    DateField *toField_;
    QLineEdit *idNameClassEdit_;
    BranchCombo *branchBox_;
    QComboBox *kindBox_;
    QComboBox *serviceBox_;
    QComboBox *rebateBox_;
    QLineEdit *referrerEdit_;
    qint64 rememberedIid_ = -1;
};

}  // namespace qv::finance
