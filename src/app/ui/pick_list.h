#pragma once
// The pick lists: modal dialogs in which the operator chooses one row of a query
// (a student, a coach, a fee item, ...). The caller runs its statement on the dialog,
// shows it and reads the wanted columns of the current row when it closes with Yes.
//
// Results: the choose button closes the dialog with PickList::Yes (QDialog::Accepted),
// the back/cancel button and Escape with PickList::No (QDialog::Rejected).

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include "app/pick_sources.h"
#include "app/ui/grid.h"

class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace qv {

struct AppContext;

struct PickListConfig {
    QString className;
    QString caption;
    QStringList labels;  // the first stands before the search field, a second after it
    QString hint;        // a line under the grid
    QString searchCaption = QStringLiteral("查询");
    QString chooseCaption = QStringLiteral("确定");
    QString backCaption = QStringLiteral("取消");

    // The rows: the dialog's own search, what it shows when opened, its delete.
    PickSource source;

    QList<GridColumn> columns;
    QStringList hiddenColumns;  // in the grid's model but not shown
    bool wheelMovesRow = false;

    // "删除" (when the source deletes): asked first unless empty. The delete needs the
    // operator's word "删除" and, when set, the grant of the entry that keeps these rows.
    QString deleteQuestion;
    QString deleteGrant;
};

class PickList : public QDialog {
    Q_OBJECT
public:
    static constexpr int Yes = QDialog::Accepted;
    static constexpr int No = QDialog::Rejected;
    static inline const QString kNothingFound = QStringLiteral("没有查询到您要的数据！");

    // What pick() ended with. OneRow and Chosen both leave the row to read current.
    enum class Outcome { NoRows, OneRow, Chosen, Cancelled, Failed };
    enum class Counting {
        ShowAlways,     // show the dialog whatever the result holds
        TakeSingleRow,  // no row: NoRows without showing; one row: taken without showing
    };
    static bool taken(Outcome o) { return o == Outcome::OneRow || o == Outcome::Chosen; }

    PickList(AppContext &context, PickListConfig config, QWidget *parent = nullptr);
    ~PickList() override;

    const PickListConfig &config() const { return config_; }

    // Runs a statement on the dialog's grid; dates among the values are bound in the
    // backend's form. A failure is shown and the grid keeps its last result.
    bool open(const Statement &statement);
    // The dialog's own search statement with the typed text.
    bool search(const QString &text);
    // Closes the result (the grid empties).
    void closeResult();

    // Runs the caller's statement and lets the operator choose, through the seam.
    Outcome pick(const Statement &statement, Counting counting = Counting::ShowAlways);
    // What the operator had typed in the box the list was opened from: it stands in the
    // search field and, unless the caller runs a statement of its own, is searched for
    // when the dialog shows.
    void startWith(const QString &typed);

    bool isOpen() const;
    bool isEmpty() const;
    // Rows loaded so far; at least min(limit, all rows) after fetching up to limit.
    int rowCount(int fetchUpTo = 0) const;
    int currentRow() const;
    void setCurrentRow(int row);
    // A column of the current row by name, whatever its letter case; null without a row.
    QVariant value(const QString &column) const;
    // As text; dates as yyyy-MM-dd.
    QString text(const QString &column) const;

    // The buttons.
    void searchClicked();
    void choose();
    void back();
    void deleteCurrent();
    // Double-click or Enter in the grid: chooses only when there is a row.
    void chooseFromGrid();

    QLineEdit *searchField() const { return searchField_; }
    QTableView *grid() const { return grid_; }
    QPushButton *searchButton() const { return searchButton_; }
    QPushButton *chooseButton() const { return chooseButton_; }
    QPushButton *backButton() const { return backButton_; }
    QPushButton *deleteButton() const { return deleteButton_; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hideColumns();
    void reopen();

    AppContext &ctx_;
    PickListConfig config_;
    QSqlQueryModel *model_;
    GridProxy *proxy_;
    QLineEdit *searchField_;
    QTableView *grid_;
    QPushButton *searchButton_;
    QPushButton *chooseButton_;
    QPushButton *backButton_;
    QPushButton *deleteButton_ = nullptr;
    std::optional<Statement> last_;
    bool typedFirst_ = false;
};

// The eight pick lists of the program.

// Students by name or pinyin initials ("学员信息查询").
class TFormdcxy : public PickList {
    Q_OBJECT
public:
    explicit TFormdcxy(AppContext &context, QWidget *parent = nullptr);
};
// Coaches by name or plate ("教练信息查询"); shows every coach when opened.
class TFormdcjlxx : public PickList {
    Q_OBJECT
public:
    explicit TFormdcjlxx(AppContext &context, QWidget *parent = nullptr);
};
// Fee items by any part of the name ("商品信息"), with delete.
class TFormdcsp : public PickList {
    Q_OBJECT
public:
    explicit TFormdcsp(AppContext &context, QWidget *parent = nullptr);
};
// Make-up reasons ("补考原因信息"); shows every reason when opened, with delete.
class TFormdcbkyy : public PickList {
    Q_OBJECT
public:
    explicit TFormdcbkyy(AppContext &context, QWidget *parent = nullptr);
};
// Vehicles by plate, for the coach editor.
class TFormdckhxx : public PickList {
    Q_OBJECT
public:
    explicit TFormdckhxx(AppContext &context, QWidget *parent = nullptr);
};
// Vehicles by plate, for the vehicle records.
class TFormdcclxx : public PickList {
    Q_OBJECT
public:
    explicit TFormdcclxx(AppContext &context, QWidget *parent = nullptr);
};
// Summaries ("摘要信息查询"); deletes without asking.
class TFormdczyxx : public PickList {
    Q_OBJECT
public:
    explicit TFormdczyxx(AppContext &context, QWidget *parent = nullptr);
};
// Students by name, telephone or file number.
class Tformdcxyxx : public PickList {
    Q_OBJECT
public:
    explicit Tformdcxyxx(AppContext &context, QWidget *parent = nullptr);
};

}  // namespace qv
