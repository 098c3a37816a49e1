#pragma once
// Coach pay windows: the commission amounts TFormkmtjgl "科目提成设置", the commission
// list TFormjltcgl "科目二科目三教练提成查询" with its check column and settlement, and
// the wage list TFormjlgzcx "教练工资管理".

#include <QAbstractTableModel>
#include <QWidget>
#include <vector>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "coaches/commissions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;

namespace qv {
struct AppContext;
class BranchCombo;
class DateField;
}  // namespace qv

namespace qv::coaches {

class TFormkmtjgl : public QWidget {
    Q_OBJECT
public:
    explicit TFormkmtjgl(AppContext &context, QWidget *parent = nullptr);
    void save();  // BitBtn1 "保存"

private:
    AppContext &ctx_;
    QLineEdit *subject2Edit_, *subject3Edit_;
};

// The commission rows held by the list window: a running number, the check mark (the
// only editable column, written to the work table at once) and the columns of x_jltcb.
// A click on a column title sorts the rows shown.
class CommissionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CommissionModel(const Db &local, QObject *parent);
    Status reload();
    const std::vector<CommissionRow> &rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    void failed(const QString &message);

private:
    Db local_;
    std::vector<CommissionRow> rows_;
};

class TFormjltcgl : public QWidget {
    Q_OBJECT
public:
    explicit TFormjltcgl(AppContext &context, QWidget *parent = nullptr);
    void runQuery();              // BitBtn1 "查询"
    void checkAll(bool checked);  // cb1 "全选"
    void settle();                // BitBtn4 "结算"
    void cancelSettlement();      // BitBtn5 "取消结算"
    void exportExcel();           // BitBtn2 "导出Excel"
    CommissionModel &model() { return *model_; }
    QTableView *grid() const { return grid_; }
    QString countText() const;
    QString totalText() const;

private:
    void reread();
    void settleChecked(bool settle);
    AppContext &ctx_;
    QLineEdit *coachEdit_, *studentEdit_;
    QComboBox *subjectBox_, *settledBox_;
    QCheckBox *allBox_;
    QProgressBar *progress_;
    QTableView *grid_;
    CommissionModel *model_;
    QLabel *count_, *total_;
};

class TFormjlgzcx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormjlgzcx(AppContext &context, QWidget *parent = nullptr);
    void runQuery();     // spSkinButton1 "查询"
    void exportExcel();  // spSkinButton6 "导出Excel"
    PagedTableModel &wages() { return wages_; }
    QString totalText() const;

protected:
    void updateRecordCount() override {}

private:
    PagedTableModel wages_;
    DateField *fromField_, *toField_;
    QComboBox *coachBox_;
    BranchCombo *branchBox_;
    QLineEdit *ratioEdit_;
};

}  // namespace qv::coaches
