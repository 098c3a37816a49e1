#pragma once
// Small grids for the export tests: captions and rows of values as a model would hold
// them (a NULL is an invalid QVariant), and a large generated grid that costs no memory.

#include <QAbstractTableModel>
#include <QStandardItemModel>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qv::test {

inline QStandardItemModel *gridModel(const QStringList &captions,
                                     const std::vector<std::vector<QVariant>> &rows,
                                     QObject *parent = nullptr) {
    auto *m = new QStandardItemModel(int(rows.size()), int(captions.size()), parent);
    m->setHorizontalHeaderLabels(captions);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].isValid()) m->setData(m->index(int(r), int(c)), rows[r][c]);
    return m;
}

// rows x columns; cell (r, c) is "r:c" in text columns and r in the last column.
class CountingModel : public QAbstractTableModel {
public:
    CountingModel(int rows, int columns) : rows_(rows), columns_(columns) {}
    int rowCount(const QModelIndex & = {}) const override { return rows_; }
    int columnCount(const QModelIndex & = {}) const override { return columns_; }
    QVariant data(const QModelIndex &i, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
        if (i.column() == columns_ - 1) return i.row();
        return QStringLiteral("%1:%2").arg(i.row()).arg(i.column());
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
        return QStringLiteral("列%1").arg(s);
    }

private:
    int rows_, columns_;
};

}  // namespace qv::test
