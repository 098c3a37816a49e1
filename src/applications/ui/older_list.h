#pragma once
// The list shared by the windows on the older student tables: a paged grid over one
// table with the "记录数：" count, the row last chosen remembered by its iid so that
// the list can be read again after a change and return to it, and the filter
// controls these windows have in common.

#include <QDialog>

#include "app/paged_model.h"
#include "app/ui/list_window.h"

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {
class DateField;
}

namespace qv::applications {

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

// A modal dialog around a list (the rosters, the history, the make-up list).
class ListDialog : public QDialog {
    Q_OBJECT
public:
    ListDialog(const QString &className, const QString &title, PagedList *list,
               QWidget *parent = nullptr);
};

}  // namespace qv::applications
