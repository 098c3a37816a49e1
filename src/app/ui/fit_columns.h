#pragma once
// Grid columns as wide as their captions and the rows in view, so neither an ID-card
// number nor a long caption is cut. Qt looks at a bounded number of rows, so a paged
// list of any length costs the same; its own resizeColumnsToContents ignores the
// captions until the grid is shown. A little room is added so a caption does not touch
// the next one.

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace qv {

inline void fitColumns(QTableView *grid) {
    constexpr int kRoom = 12;
    const QAbstractItemView *view = grid;
    QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        header->resizeSection(
            c, std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c)) + kRoom);
}

}  // namespace qv
