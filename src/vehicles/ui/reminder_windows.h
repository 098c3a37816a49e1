#pragma once
// The reminder windows.
// TFormdqts "到期提示信息": insurance (page "保险到期") and annual-inspection (page
// "年检到期") records due within a number of days, each with its processed mark.
//   Insurance page: Edit1 days, ComboBox3 branch, ComboBox4 processed, DBGrid1;
//   spSkinButton1 "查询", spSkinButton2 "导出Excel", spSkinButton3 "返回",
//   spSkinButton4 "处理", spSkinButton5 "取消处理".
//   Inspection page: Edit5, ComboBox2, ComboBox10, DBGrid3; spSkinButton6 .. 10 alike.
// TFormlnts "到期提示": students near the three-year limit without licence.
//   Page "到期提示": Edit1 days, BitBtn1 "查询", BitBtn2 "导出Excel", BitBtn3 "详细信息",
//   DBGrid1; page "提前天数设置": Edit2, BitBtn4 "保存".

#include <QWidget>

#include "app/paged_model.h"
#include "vehicles/reminders.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace qv {
struct AppContext;
class BranchCombo;
class GridProxy;
namespace students {
class StudentCursor;
}
}  // namespace qv

namespace qv::vehicles {

class TFormdqts : public QWidget {
    Q_OBJECT
public:
    explicit TFormdqts(AppContext &context, QWidget *parent = nullptr);

    struct Page {
        DueTable table;
        QLineEdit *days = nullptr;
        BranchCombo *branch = nullptr;
        QComboBox *processed = nullptr;
        QTableView *grid = nullptr;
        GridProxy *proxy = nullptr;
        PagedTableModel *model = nullptr;
    };

    void runQuery(DueTable table);              // "查询"
    void mark(DueTable table, bool processed);  // "处理" / "取消处理"
    void exportExcel(DueTable table);           // "导出Excel"

    Page &page(DueTable table) { return table == DueTable::Insurance ? insurance_ : inspection_; }
    QTabWidget *pages() const { return tabs_; }

private:
    QWidget *buildPage(Page &page, const char *days, const char *branch, const char *processed,
                       const char *grid, int firstButton);

    AppContext &ctx_;
    QTabWidget *tabs_;
    Page insurance_{DueTable::Insurance};
    Page inspection_{DueTable::Inspection};
};

class TFormlnts : public QWidget {
    Q_OBJECT
public:
    explicit TFormlnts(AppContext &context, QWidget *parent = nullptr);
    ~TFormlnts() override;

    void runQuery();     // "查询"
    void exportExcel();  // "导出Excel"
    void showDetails();  // "详细信息" or a double-click
    void saveDays();     // "保存"

    PagedTableModel &students() { return students_; }
    QTableView *grid() const { return grid_; }
    QTabWidget *pages() const { return tabs_; }

private:
    AppContext &ctx_;
    PagedTableModel students_;
    students::StudentCursor *cursor_;
    QTabWidget *tabs_;
    QLineEdit *daysEdit_;
    QLineEdit *settingEdit_;
    QTableView *grid_;
    GridProxy *proxy_;
};

}  // namespace qv::vehicles
