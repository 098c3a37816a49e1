#pragma once
// Grid columns as wide as their captions and the rows in view, so neither an ID-card
// number nor a long caption is cut.

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace qv::exams {

inline void fitColumns(QTableView *grid) {
    constexpr int kRoom = 12;
    const QAbstractItemView *view = grid;
    QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        header->resizeSection(
            c, std::max(view->sizeHintForColumn(c), header->sectionSizeHint(c)) + kRoom);
}

}  // namespace qv::exams
