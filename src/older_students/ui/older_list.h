#pragma once
// The list shared by the windows on the older student tables: a paged grid over one
// table with the "记录数：" count, the row last chosen remembered by its iid so that
// the list can be read again after a change and return to it, and the filter
// controls these windows have in common.

#include <QDialog>

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QGridLayout;
class QLabel;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {
class DateField;
}

namespace qv::applications {

// A filter's caption, set right beside its control.
QLabel *caption(QWidget *parent, const QString &text);

class PagedList : public ListWindow {
    Q_OBJECT
public:
    PagedList(AppContext &context, const QString &className, const QString &table,
              const QList<GridColumn> &columns, QWidget *parent = nullptr);

    PagedTableModel &rows() { return rows_; }
    // Shows the rows of the query, or tells why it cannot run (focusing the control
    // named) and leaves the list closed.
    bool showQuery(const Result<Condition> &query);
    int currentRow() const;
    void setCurrentRow(int row);
    qint64 rememberedIid() const { return rememberedIid_; }
    // Reads the list again with its query and goes back to the remembered row.
    void reopen();
    bool hasRows() const { return rows_.isOpen() && rows_.rowCount() > 0; }
    // "导出Excel": the grid through the spreadsheet application, when it has rows.
    void exportRows();

protected:
    QLineEdit *lineEdit(const char *name);
    DateField *dateField(const char *editName, const char *buttonName);
    QRadioButton *radio(const char *name, const QString &caption, bool checked = false);
    QPushButton *button(QHBoxLayout *row, const char *name, const QString &caption);

private:
    PagedTableModel rows_;
    qint64 rememberedIid_ = -1;
};

// The two rosters (applications and bookings): name, "申请日期从"/"到" and ID-number
// filters, with "查询", "打印受理表", "导出Excel" and "返回". The dates are those of the
// last daysBack days until the query the roster opens with is shown.
class RosterList : public PagedList {
    Q_OBJECT
public:
    RosterList(AppContext &context, const QString &className, const QString &table,
               const QList<GridColumn> &columns, int daysBack, QWidget *parent = nullptr);

    virtual void runQuery() = 0;     // "查询"
    virtual void printRoster() = 0;  // "打印受理表"

protected:
    QLineEdit *nameEdit_;
    DateField *from_;
    DateField *to_;
    QLineEdit *idEdit_;
};

// A modal dialog around a list (the rosters, the history, the make-up list).
class ListDialog : public QDialog {
    Q_OBJECT
public:
    ListDialog(const QString &className, const QString &title, PagedList *list,
               QWidget *parent = nullptr);
};

}  // namespace qv::applications
