#pragma once
// Drop-outs: the list TFormtxgl "退学管理" and its entry dialog TFormbjtx "退学管理" with
// the printed notice (template "sttz").
//
// List buttons spSkinButton1.. "查询", "新增", "修改", "删除", "导出Excel", "返回".
// Dialog: BitBtn4 ">>>" (student search), BitBtn5 (date picker of Edit6), buttons
// spSkinButton1.. "重填", "保存", "返回", "打印预览", "报表设计".

#include <QDialog>

#include "app/paged_model.h"
#include "app/ui/list_window.h"
#include "training/dropouts.h"

class QLineEdit;
class QPlainTextEdit;

namespace qv {
class DateField;
}

namespace qv::training {

class TFormbjtx;

class TFormtxgl : public ListWindow {
    Q_OBJECT
public:
    explicit TFormtxgl(AppContext &context, QWidget *parent = nullptr);
    void runQuery();  // "查询"
    void add();       // "新增"
    void change();    // "修改"
    void remove();    // "删除"
    void exportExcel();
    PagedTableModel &dropouts() { return dropouts_; }
    QString totalText() const;

private:
    void openDialog(const QVariantMap *row);
    PagedTableModel dropouts_;
    QLineEdit *textEdit_;
    DateField *from_, *to_;
};

class TFormbjtx : public QDialog {
    Q_OBJECT
public:
    // saved runs after each stored drop-out (the list reopens its query).
    TFormbjtx(AppContext &context, std::function<void()> saved, QWidget *parent = nullptr);
    void reset();  // "重填"
    void fill(const QVariantMap &row);
    void findStudent();  // ">>>"
    void save();         // "保存"
    void preview();      // "打印预览"
    void design();       // "报表设计"
    Dropout values() const;

private:
    AppContext &ctx_;
    std::function<void()> saved_;
    QLineEdit *nameEdit_, *idEdit_, *enrolEdit_, *classEdit_, *amountEdit_;
    QPlainTextEdit *memo_;
    DateField *date_;
};

}  // namespace qv::training
