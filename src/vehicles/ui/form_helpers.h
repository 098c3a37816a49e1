#pragma once
// Small pieces the vehicle windows share: labels, a failed check told with its control
// focused, Enter moving through a dialog's fields, and standing a list on a row.

#include <QLabel>
#include <QList>

#include "app/result.h"
#include "app/ui/fit_columns.h"
#include "app/ui/refusal.h"

class QTableView;

namespace qv {
struct AppContext;
class PagedTableModel;
}  // namespace qv

namespace qv::vehicles::ui {

QLabel *makeLabel(QWidget *parent, const QString &text);

// Enter in one field moves to the next, in this order (also the tab order).
void chainEnter(const QList<QWidget *> &fields);

// The grid row of a record (-1 when it is not listed), and standing on it.
int rowOfIid(const PagedTableModel &model, qint64 iid);
void selectRow(QTableView *grid, int row);

}  // namespace qv::vehicles::ui
