#pragma once
// TFormczjl "操作审计记录": the audit trail for the administrator. Filters: Edit1 / Edit2
// the dates (from, to), ComboBox1 the operator, ComboBox2 the kind of change, Edit3 text
// in the record or its values. Buttons: spSkinButton1 "查询", spSkinButton2 "导出Excel",
// spSkinButton3 "返回". The values before and after of the current row are shown below
// the grid in Memo1 and Memo3.

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qv {

class DateField;

class TFormczjl : public ListWindow {
    Q_OBJECT
public:
    explicit TFormczjl(AppContext &context, QWidget *parent = nullptr);

    void runQuery();     // "查询"
    void exportExcel();  // "导出Excel"

    PagedTableModel &entries() { return entries_; }

    // The kinds of change the trail records, for the kind filter.
    static const QStringList &kinds();

private:
    void showCurrent();

    PagedTableModel entries_;
    DateField *fromField_;
    DateField *toField_;
    QComboBox *operatorBox_;
    QComboBox *kindBox_;
    QLineEdit *textEdit_;
    QPlainTextEdit *beforeText_;
    QPlainTextEdit *afterText_;
};

// TFormczrz "操作员登录日志": the operator log (yhczrz) for the administrator, logins,
// logouts and refused logins, newest first. Filters: Edit1 / Edit2 the days, ComboBox1
// the operator. Buttons: spSkinButton1 "查询", spSkinButton2 "导出Excel", spSkinButton3
// "返回".
class TFormczrz : public ListWindow {
    Q_OBJECT
public:
    explicit TFormczrz(AppContext &context, QWidget *parent = nullptr);

    void runQuery();  // "查询"
    PagedTableModel &entries() { return entries_; }

private:
    PagedTableModel entries_;
    DateField *fromField_;
    DateField *toField_;
    QComboBox *operatorBox_;
};

}  // namespace qv
