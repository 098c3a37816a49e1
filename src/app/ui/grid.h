#pragma once
// What every grid of the program shares: a read-only view model that picks source
// columns by name with their captions, numbers the rows in a leading "序号" column and
// shows dates and amounts as the program writes them; and the mouse wheel turned into
// Up/Down arrow presses.

#include <QAbstractProxyModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QVector>

#include "app/grid_column.h"

class QAbstractItemView;

namespace qv {

// A flat-table proxy. Column 0 is the row number when a caption for it is set; the
// number is the row's position, never stored. Rows are forwarded as they come (a
// QSqlQueryModel fetching more rows extends the grid); column changes in the source
// reset the proxy because the named columns have to be found again.
class GridProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    static inline const QString kRowNumberCaption = QStringLiteral("序号");

    explicit GridProxy(QObject *parent = nullptr);

    // Empty caption: no row-number column.
    void setRowNumberCaption(const QString &caption);
    bool hasRowNumbers() const { return !rowNumberCaption_.isEmpty(); }
    // Empty list: every source column in source order.
    void setColumns(const QList<GridColumn> &columns);

    void setSourceModel(QAbstractItemModel *source) override;

    // Source column behind a grid column, -1 for the row numbers or a missing name.
    int sourceColumn(int proxyColumn) const;
    // Grid column showing the named source column, -1 if not shown.
    int columnOf(const QString &name) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &, const QVariant &, int) override { return false; }

private:
    struct Mapped {
        int source = -1;
        QString caption;
        GridFormat format = GridFormat::Auto;
    };
    int offset() const { return hasRowNumbers() ? 1 : 0; }
    void remap();
    void resetAll();
    void renumberFrom(int row);

    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();

    QString rowNumberCaption_;
    QList<GridColumn> wanted_;
    QVector<Mapped> columns_;
    QList<QMetaObject::Connection> connections_;
    bool resetting_ = false;
    // Persistent grid indexes across a source layout change: (source row anchor, column).
    QList<QPersistentModelIndex> layoutSources_;
    QModelIndexList layoutProxies_;
};

// Shows a value of a source column as the program writes it.
QString gridText(const QVariant &value, GridFormat format = GridFormat::Auto);

// Turns wheel notches over a grid into Up/Down arrow presses on the grid, one row per
// notch (120 units; smaller steps of touch pads add up). Owned by the view.
void installWheelAsArrowKeys(QAbstractItemView *view);

}  // namespace qv
