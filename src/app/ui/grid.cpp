#include "app/ui/grid.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QKeyEvent>
#include <QWheelEvent>

#include "app/db.h"
#include "app/helpers.h"

namespace qv {

QString gridText(const QVariant &value, GridFormat format) {
    if (value.isNull()) return {};
    switch (format) {
        case GridFormat::Text:
            return value.toString();
        case GridFormat::Amount:
            return dbv::money(value).toText();
        case GridFormat::Auto:
            break;
    }
    switch (value.typeId()) {
        case QMetaType::QDate:
            return value.toDate().toString(kDateFormat);
        case QMetaType::QDateTime:
            return value.toDateTime().toString(kDateTimeFormat);
        case QMetaType::Double:
        case QMetaType::Float:
            // 15 significant digits: a REAL column's 0.1 + 0.2 reads 0.3, not 0.30000000000000004.
            return QString::number(value.toDouble(), 'g', 15);
        default:
            return value.toString();
    }
}

GridProxy::GridProxy(QObject *parent) : QAbstractProxyModel(parent) {}

void GridProxy::setRowNumberCaption(const QString &caption) {
    beginResetModel();
    rowNumberCaption_ = caption;
    endResetModel();
}

void GridProxy::setColumns(const QList<GridColumn> &columns) {
    beginResetModel();
    wanted_ = columns;
    remap();
    endResetModel();
}

void GridProxy::setSourceModel(QAbstractItemModel *source) {
    beginResetModel();
    for (const auto &c : connections_) disconnect(c);
    connections_.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        auto on = [this, source](auto signal, auto slot) {
            connections_ << connect(source, signal, this, slot);
        };
        on(&QAbstractItemModel::modelAboutToBeReset, &GridProxy::sourceAboutToBeReset);
        on(&QAbstractItemModel::modelReset, &GridProxy::sourceReset);
        on(&QAbstractItemModel::rowsAboutToBeInserted, &GridProxy::sourceRowsAboutToBeInserted);
        on(&QAbstractItemModel::rowsInserted, &GridProxy::sourceRowsInserted);
        on(&QAbstractItemModel::rowsAboutToBeRemoved, &GridProxy::sourceRowsAboutToBeRemoved);
        on(&QAbstractItemModel::rowsRemoved, &GridProxy::sourceRowsRemoved);
        on(&QAbstractItemModel::dataChanged, &GridProxy::sourceDataChanged);
        on(&QAbstractItemModel::layoutAboutToBeChanged, &GridProxy::sourceLayoutAboutToBeChanged);
        on(&QAbstractItemModel::layoutChanged, &GridProxy::sourceLayoutChanged);
        // Moves and column changes are rare in a grid's source: start over.
        on(&QAbstractItemModel::rowsAboutToBeMoved, &GridProxy::sourceAboutToBeReset);
        on(&QAbstractItemModel::rowsMoved, &GridProxy::sourceReset);
        on(&QAbstractItemModel::columnsAboutToBeInserted, &GridProxy::sourceAboutToBeReset);
        on(&QAbstractItemModel::columnsInserted, &GridProxy::sourceReset);
        on(&QAbstractItemModel::columnsAboutToBeRemoved, &GridProxy::sourceAboutToBeReset);
        on(&QAbstractItemModel::columnsRemoved, &GridProxy::sourceReset);
        on(&QAbstractItemModel::columnsAboutToBeMoved, &GridProxy::sourceAboutToBeReset);
        on(&QAbstractItemModel::columnsMoved, &GridProxy::sourceReset);
        connections_ << connect(source, &QAbstractItemModel::headerDataChanged, this,
                                [this](Qt::Orientation o, int, int) {
                                    if (o != Qt::Horizontal) return;
                                    resetAll();
                                });
    }
    remap();
    endResetModel();
}

void GridProxy::remap() {
    columns_.clear();
    const QAbstractItemModel *source = sourceModel();
    const int sourceColumns = source ? source->columnCount() : 0;
    auto sourceName = [source](int c) {
        return source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    if (wanted_.isEmpty()) {
        for (int c = 0; c < sourceColumns; ++c) columns_.push_back({c, {}, GridFormat::Auto});
        return;
    }
    for (const GridColumn &w : wanted_) {
        Mapped m{-1, w.caption, w.format};
        for (int c = 0; c < sourceColumns; ++c) {
            if (sourceName(c).compare(w.name, Qt::CaseInsensitive) == 0) {
                m.source = c;
                break;
            }
        }
        columns_.push_back(m);
    }
}

void GridProxy::resetAll() {
    beginResetModel();
    remap();
    endResetModel();
}

int GridProxy::sourceColumn(int proxyColumn) const {
    const int i = proxyColumn - offset();
    return i >= 0 && i < columns_.size() ? columns_[i].source : -1;
}

int GridProxy::columnOf(const QString &name) const {
    const QAbstractItemModel *source = sourceModel();
    if (!source) return -1;
    for (int i = 0; i < columns_.size(); ++i) {
        const int c = columns_[i].source;
        if (c >= 0 && source->headerData(c, Qt::Horizontal, Qt::DisplayRole)
                              .toString()
                              .compare(name, Qt::CaseInsensitive) == 0)
            return i + offset();
    }
    return -1;
}

QModelIndex GridProxy::index(int row, int column, const QModelIndex &parent) const {
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex GridProxy::parent(const QModelIndex &) const {
    return {};
}

int GridProxy::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !sourceModel()) return 0;
    return sourceModel()->rowCount();
}

int GridProxy::columnCount(const QModelIndex &parent) const {
    if (parent.isValid()) return 0;
    return offset() + int(columns_.size());
}

bool GridProxy::hasChildren(const QModelIndex &parent) const {
    return !parent.isValid() && rowCount() > 0;
}

QModelIndex GridProxy::mapToSource(const QModelIndex &proxyIndex) const {
    if (!proxyIndex.isValid() || !sourceModel()) return {};
    const int c = sourceColumn(proxyIndex.column());
    if (c < 0) return {};
    return sourceModel()->index(proxyIndex.row(), c);
}

QModelIndex GridProxy::mapFromSource(const QModelIndex &sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.parent().isValid()) return {};
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].source == sourceIndex.column())
            return createIndex(sourceIndex.row(), i + offset());
    return {};
}

QVariant GridProxy::data(const QModelIndex &index, int role) const {
    if (!index.isValid()) return {};
    if (hasRowNumbers() && index.column() == 0) {
        if (role == Qt::DisplayRole) return index.row() + 1;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }
    const QModelIndex s = mapToSource(index);
    if (!s.isValid()) return {};
    if (role == Qt::DisplayRole)
        return gridText(s.data(Qt::DisplayRole), columns_[index.column() - offset()].format);
    if (role == Qt::EditRole) return s.data(Qt::EditRole);
    return s.data(role);
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (hasRowNumbers() && section == 0)
        return role == Qt::DisplayRole ? QVariant(rowNumberCaption_) : QVariant();
    const int i = section - offset();
    if (i < 0 || i >= columns_.size()) return {};
    if (role == Qt::DisplayRole && !columns_[i].caption.isEmpty()) return columns_[i].caption;
    if (columns_[i].source < 0 || !sourceModel())
        return role == Qt::DisplayRole ? QVariant(wanted_.value(i).name) : QVariant();
    return sourceModel()->headerData(columns_[i].source, orientation, role);
}

Qt::ItemFlags GridProxy::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void GridProxy::renumberFrom(int row) {
    if (!hasRowNumbers() || row >= rowCount()) return;
    Q_EMIT dataChanged(index(row, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

void GridProxy::sourceAboutToBeReset() {
    if (resetting_) return;
    resetting_ = true;
    beginResetModel();
}

void GridProxy::sourceReset() {
    if (!resetting_) beginResetModel();  // a source that reports only the end of a change
    resetting_ = false;
    remap();
    endResetModel();
}

void GridProxy::sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last) {
    if (parent.isValid()) return;
    beginInsertRows({}, first, last);
}

void GridProxy::sourceRowsInserted(const QModelIndex &parent, int, int last) {
    if (parent.isValid()) return;
    endInsertRows();
    renumberFrom(last + 1);
}

void GridProxy::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last) {
    if (parent.isValid()) return;
    beginRemoveRows({}, first, last);
}

void GridProxy::sourceRowsRemoved(const QModelIndex &parent, int first, int) {
    if (parent.isValid()) return;
    endRemoveRows();
    renumberFrom(first);
}

void GridProxy::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
    if (!topLeft.isValid() || topLeft.parent().isValid() || columnCount() == 0) return;
    Q_EMIT dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), columnCount() - 1));
}

void GridProxy::sourceLayoutAboutToBeChanged() {
    Q_EMIT layoutAboutToBeChanged();
    layoutProxies_ = persistentIndexList();
    layoutSources_.clear();
    for (const QModelIndex &p : std::as_const(layoutProxies_)) {
        // The row-number column has no source cell; follow the row through column 0.
        const int c = sourceColumn(p.column());
        layoutSources_ << QPersistentModelIndex(sourceModel()->index(p.row(), c < 0 ? 0 : c));
    }
}

void GridProxy::sourceLayoutChanged() {
    QModelIndexList moved;
    for (int i = 0; i < layoutProxies_.size(); ++i) {
        const QPersistentModelIndex &s = layoutSources_.at(i);
        moved << (s.isValid() ? index(s.row(), layoutProxies_.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(layoutProxies_, moved);
    layoutProxies_.clear();
    layoutSources_.clear();
    Q_EMIT layoutChanged();
}

namespace {

class WheelAsArrowKeys : public QObject {
public:
    explicit WheelAsArrowKeys(QAbstractItemView *view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
        const auto *wheel = static_cast<QWheelEvent *>(event);
        pending_ += wheel->angleDelta().y();
        while (pending_ >= 120 || pending_ <= -120) {
            // Wheel away from the user: one row up; towards the user: one row down.
            const bool up = pending_ > 0;
            pending_ += up ? -120 : 120;
            QKeyEvent press(QEvent::KeyPress, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(view_, &press);
            QKeyEvent release(QEvent::KeyRelease, up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(view_, &release);
        }
        return true;
    }

private:
    QAbstractItemView *view_;
    int pending_ = 0;
};

}  // namespace

void installWheelAsArrowKeys(QAbstractItemView *view) {
    view->viewport()->installEventFilter(new WheelAsArrowKeys(view));
}

}  // namespace qv
