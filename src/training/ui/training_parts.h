#pragma once
// Small pieces the training windows share: named edits, labels, buttons and radio
// buttons, the date boxes' captions for the rules, and the row an operator last
// clicked in the lists of the older student table.

#include <QString>
#include <functional>

#include "app/ui/fit_columns.h"
#include "training/training_queries.h"

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

namespace qv {
struct AppContext;
class DateField;
class PagedTableModel;
}  // namespace qv

namespace qv::training::ui {

QLineEdit *edit(QWidget *parent, const char *name, int minWidth = 110);
QLabel *label(QWidget *parent, const QString &text);
QPushButton *button(QWidget *parent, const QString &name, const QString &caption);
QRadioButton *radio(QWidget *parent, const char *name, const QString &caption);
// "确定" (BitBtn1) running ok and "取消" (BitBtn2) closing the dialog, on the right.
QHBoxLayout *dialogButtons(QDialog *dialog, std::function<void()> ok);
int currentRow(const QTableView *grid);
void selectRow(QTableView *grid, int row);
// Selects the row of this iid, if the list holds it.
void selectIid(QTableView *grid, const PagedTableModel &model, qint64 iid);
DateBox box(const DateField *field, const char *caption);
// Puts a list's statement into its model: a refused filter is told in the window's
// words, a failed read with the database's text. True when the list opened.
bool showRows(AppContext &ctx, QWidget *window, PagedTableModel &model,
              const Result<Condition> &query);

// The row the operator last clicked in the overview and study-card lists; one value for
// the whole program, as the lists put the cursor back on it after a dialog.
qint64 &rememberedIid();

}  // namespace qv::training::ui
