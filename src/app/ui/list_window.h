#pragma once
// Base of the work windows that show a list: the grid with its "序号" column and the
// mouse wheel as arrow keys, the record count in the status bar, the permission
// check against the window's own copy of the operator's permission lines, and the
// hand-over of the grid to the spreadsheet export.

#include <QWidget>
#include <functional>

#include "app/permission_lines.h"

class QAbstractItemModel;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTableView;
class QVBoxLayout;

namespace qv {

struct AppContext;
class GridProxy;
struct GridColumn;

class ListWindow : public QWidget {
    Q_OBJECT
public:
    // Whether the window is handed the main window's permission lines when it is
    // created; a window opened without them refuses every guarded action.
    enum class Lines { Copied, None };

    // The two spreadsheet exports: the file written directly (.xls) and the one handed
    // to the spreadsheet application (.xlsx).
    enum class Export { File, Automation };

    ListWindow(AppContext &context, const QString &className, const QString &gridName,
               Lines lines = Lines::Copied, QWidget *parent = nullptr);

    QTableView *grid() const { return grid_; }
    QStatusBar *statusBar() const { return statusBar_; }
    // The model behind the grid: row numbers first, then the source's columns.
    QAbstractItemModel *gridModel() const;

    // Shows any model; columns picks and captions source columns (all when empty).
    // The window does not take ownership. fetchAll loads every row of a model that
    // fetches lazily (a QSqlQueryModel) so the count in the status bar is the real one.
    void setModel(QAbstractItemModel *model, const QList<GridColumn> &columns = {},
                  bool fetchAll = true);
    int recordCount() const;

    // Reads the lines in Memo2: allowed when a line is "所有" or the word itself;
    // otherwise tells the operator "您没有此权限！".
    bool allowed(const QString &word);
    void setPermissionLines(const PermissionLines &lines);
    PermissionLines permissionLines() const;

    // Exports the grid as shown (hidden columns as the kind lays them out);
    // skipFirstColumn leaves out the "序号" column.
    void exportGrid(Export kind, bool skipFirstColumn = true);

protected:
    AppContext &ctx_;
    // Filters, buttons and the like go above the grid.
    QVBoxLayout *topArea() const { return top_; }
    // Status panels after the count; index 0 and 1 are "记录数：" and the count.
    QLabel *statusPanel(int index) const;
    QLabel *addStatusPanel(const QString &text = {});
    virtual void updateRecordCount();

private:
    QTableView *grid_;
    GridProxy *proxy_;
    QPlainTextEdit *memo2_;
    QStatusBar *statusBar_;
    QVBoxLayout *top_;
    QList<QLabel *> panels_;
    bool fetchAll_ = true;
};

}  // namespace qv
