#pragma once
// TFormxyjftj, "交费情况统计": each student's income receipts summed per day, with the
// export and the printed summary (TFormgzsckbbtong1).
//
// Buttons: spSkinButton1 "查询", spSkinButton2 "导出", spSkinButton3 "打印预览",
// spSkinButton4 "返回".

#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

#include "finance/fee_queries.h"

class QComboBox;
class QLineEdit;
class QTableView;

namespace qv {
struct AppContext;
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::report {
class DataTable;
}

namespace qv::finance {

// The grouped rows in a compact form; grouped rows have no identity to page by, and a
// row costs four values, so even a year of a large school stays small.
class StatisticsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<StatisticsRow> rows);
    void close();
    bool isOpen() const { return open_; }
    const std::vector<StatisticsRow> &rows() const { return rows_; }
    // The rows as the printed summary reads them (sqr, sfzh, djrq, expr1001).
    report::DataTable table() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

private:
    std::vector<StatisticsRow> rows_;
    bool open_ = false;
};

class TFormxyjftj : public QDialog {
    Q_OBJECT
public:
    explicit TFormxyjftj(AppContext &context, QWidget *parent = nullptr);

    void runQuery();     // "查询"
    void exportExcel();  // "导出"
    void preview();      // "打印预览"

    StatisticsModel &statistics() { return model_; }

private:
    AppContext &ctx_;
    StatisticsModel model_;
    QTableView *grid_;
    QLineEdit *nameEdit_;
    DateField *fromField_;
    DateField *toField_;
    BranchCombo *branchBox_;
    QComboBox *kindBox_;
};

}  // namespace qv::finance
