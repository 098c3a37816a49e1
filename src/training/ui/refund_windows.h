#pragma once
// Refunds of the older student table: the list TFormxytkglcx "学员退款信息管理" and the
// dialog TFormxztk "新增退款".
//
// List buttons spSkinButton1.. "查询", "退款", "导出Excel", "返回". Dialog: Edit1 学员编号,
// Edit2 学员姓名 (read-only), Edit3 退款金额, Edit4 退款原因; BitBtn1 "确定", BitBtn2 "取消".

#include <QDialog>

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QLineEdit;
class QRadioButton;

namespace qv {
class DateField;
}

namespace qv::training {

class TFormxytkglcx : public ListWindow {
    Q_OBJECT
public:
    explicit TFormxytkglcx(AppContext &context, QWidget *parent = nullptr);
    void runQuery();  // "查询"
    void refund();    // "退款"
    void exportExcel();
    PagedTableModel &students() { return students_; }
    QString totalText() const;

private:
    PagedTableModel students_;
    QLineEdit *nameEdit_, *idEdit_;
    DateField *from_, *to_;
    QRadioButton *states_[3];
};

class TFormxztk : public QDialog {
    Q_OBJECT
public:
    TFormxztk(AppContext &context, const QString &xybh, const QString &xyxm, const QString &tkje,
              const QString &tkyy, QWidget *parent = nullptr);
    void confirm();  // "确定"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    QLineEdit *numberEdit_, *nameEdit_, *amountEdit_, *reasonEdit_;
};

}  // namespace qv::training
