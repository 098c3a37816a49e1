#pragma once
// The four code-list windows of "基础数据管理": system codes TFormxtbmcx with its add
// dialog TFormxzxtbm, service types TFormfwlx with TFormxzfwlx and TFormxgfwlx,
// licence classes TFormxxcx with TFormxzcx, and class types TFormbjgl (no dialog).
// Deleting asks first; when records still name the entry, the question says how many.

#include <QDialog>
#include <functional>

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QComboBox;
class QLineEdit;

namespace qv::coaches {

// A code-list window: its grid on one table, the count in the status bar.
class CodeListWindow : public ListWindow {
    Q_OBJECT
public:
    CodeListWindow(AppContext &context, const QString &className, const QString &table,
                   const QList<GridColumn> &columns, QWidget *parent = nullptr);
    PagedTableModel &rows() { return rows_; }
    int currentRow() const;
    void setCurrentRow(int row);
    void exportExcel();  // "导出Excel"

protected:
    bool open(const Condition &c);
    bool hasRows() const { return rows_.isOpen() && rows_.rowCount() > 0; }
    PagedTableModel rows_;
};

class TFormxtbmcx : public CodeListWindow {
    Q_OBJECT
public:
    explicit TFormxtbmcx(AppContext &context, QWidget *parent = nullptr);
    void runQuery();    // "查询"
    void addCode();     // "新增"
    void deleteCode();  // "删除"
    void reopen() { open(lastQuery_); }
    void showAll();

private:
    QLineEdit *codeEdit_;
    QLineEdit *nameEdit_;
    Condition lastQuery_;
};

class TFormxzxtbm : public QDialog {
    Q_OBJECT
public:
    TFormxzxtbm(AppContext &context, std::function<void()> saved, QWidget *parent = nullptr);
    void save();  // "确定"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followName();
    AppContext &ctx_;
    std::function<void()> saved_;
    QLineEdit *codeEdit_, *nameEdit_, *initialsEdit_;
    QComboBox *kindBox_;
};

class TFormfwlx : public CodeListWindow {
    Q_OBJECT
public:
    explicit TFormfwlx(AppContext &context, QWidget *parent = nullptr);
    void runQuery();
    void addType();
    void changeType();
    void deleteType();

private:
    QLineEdit *nameEdit_;
    Condition lastQuery_;
    qint64 lastClicked_ = -1;
};

// The add (TFormxzfwlx) and change (TFormxgfwlx) dialogs of a service type.
class ServiceTypeDialog : public QDialog {
    Q_OBJECT
public:
    ServiceTypeDialog(AppContext &context, qint64 changing, std::function<void()> saved,
                      QWidget *parent = nullptr);
    void setValues(const QVariantMap &row);
    void save();  // "确定"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    qint64 changing_;  // -1 for a new type
    std::function<void()> saved_;
    QLineEdit *nameEdit_, *initialsEdit_, *chargeEdit_, *standardEdit_, *remarkEdit_;
};

class TFormxxcx : public CodeListWindow {
    Q_OBJECT
public:
    explicit TFormxxcx(AppContext &context, QWidget *parent = nullptr);
    void runQuery();
    void addClass();
    void deleteClass();
};

class TFormxzcx : public QDialog {
    Q_OBJECT
public:
    TFormxzcx(AppContext &context, QWidget *parent = nullptr);
    void save();

private:
    AppContext &ctx_;
    QLineEdit *edit_;
};

class TFormbjgl : public CodeListWindow {
    Q_OBJECT
public:
    explicit TFormbjgl(AppContext &context, QWidget *parent = nullptr);
    void save();         // BitBtn1 "保存"
    void deleteClass();  // BitBtn2 "删除"

private:
    QLineEdit *nameEdit_, *amountEdit_;
};

}  // namespace qv::coaches
