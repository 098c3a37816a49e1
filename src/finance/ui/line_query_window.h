#pragma once
// TFormjfmxcx, "交费明细查询": receipt lines by student name, date, branch and fee item,
// with the total of every matching line (voided ones included) in the status bar.
//
// Buttons: spSkinButton1 "查询", spSkinButton2 "导出Excel", spSkinButton3 "返回".

#include <QDialog>

#include "app/paged_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace qv {
struct AppContext;
class BranchCombo;
class DateField;
class GridProxy;
}  // namespace qv

namespace qv::finance {

class TFormjfmxcx : public QDialog {
    Q_OBJECT
public:
    explicit TFormjfmxcx(AppContext &context, QWidget *parent = nullptr);

    void runQuery();     // "查询"
    void exportExcel();  // "导出Excel"

    PagedTableModel &lines() { return lines_; }
    QString totalText() const;

private:
    AppContext &ctx_;
    PagedTableModel lines_;
    GridProxy *proxy_;
    QTableView *grid_;
    QLineEdit *nameEdit_;
    DateField *fromField_;
    DateField *toField_;
    BranchCombo *branchBox_;
    QComboBox *itemBox_;
    QLabel *total_;
};

}  // namespace qv::finance
