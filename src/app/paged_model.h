#pragma once
// A read-only table model over one table that keeps only the row identities of the
// whole result in memory and reads the rows themselves page by page as the grid
// shows them. The row count is exact from the start; 200,000 rows cost a vector of
// numbers, not 200,000 records.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <list>
#include <vector>

#include "app/db.h"
#include "app/grid_column.h"
#include "app/result.h"
#include "app/statement.h"

namespace qv {

class PagedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PagedTableModel(const Db &db, QString table, QList<GridColumn> columns,
                    QObject *parent = nullptr);

    // Runs the query; the previous result is replaced. Failure leaves the model empty.
    Status setQuery(const Condition &query);
    // Runs the current query again (after a save), keeping nothing cached. A model
    // without a query (none set yet, or cleared) stays empty.
    Status refresh();
    // Empties the model and forgets its query.
    void clear();
    bool isOpen() const { return open_; }
    const Condition &query() const { return query_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    const QList<GridColumn> &columns() const { return columns_; }
    qint64 iidAt(int row) const { return row >= 0 && row < int(ids_.size()) ? ids_[row] : -1; }
    // Every column of a row as stored (dates as "yyyy-MM-dd", amounts as exact text).
    QVariantMap rowValues(int row) const;
    QString text(int row, const QString &field) const;
    // First row whose column equals the value (case-insensitive), or -1.
    int findRow(const QString &field, const QString &value) const;

    static constexpr int kPageSize = 200;

private:
    struct Page {
        std::vector<QVariantMap> rows;
    };
    const Page *page(int pageNo) const;
    QString display(const QString &field, const QVariant &v) const;

    Db db_;
    QString table_;
    QList<GridColumn> columns_;
    Condition query_;
    bool queried_ = false;  // query_ was set and not cleared since
    bool open_ = false;
    std::vector<qint64> ids_;
    mutable QHash<int, Page> cache_;
    mutable std::list<int> lru_;
};

// Binds the collected values to a query (dates through the backend's date form).
void bindAll(Query &q, const QList<QPair<QString, QVariant>> &binds);

}  // namespace qv
