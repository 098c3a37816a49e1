#include "app/paged_model.h"

#include <QSqlRecord>

#include "schema/ddl.h"

namespace qv {

namespace {
constexpr int kMaxCachedPages = 64;

// The first page is smaller: it is what the window shows at once, so it comes back
// quickest; the later ones are read as the operator scrolls.
constexpr int kFirstPageRows = 50;

int pageOf(int row) {
    return row < kFirstPageRows ? 0 : 1 + (row - kFirstPageRows) / PagedTableModel::kPageSize;
}

int firstRowOf(int pageNo) {
    return pageNo == 0 ? 0 : kFirstPageRows + (pageNo - 1) * PagedTableModel::kPageSize;
}

schema::ColumnKind kindOf(const QString &table, const QString &field) {
    static QHash<QString, schema::ColumnKind> cache;
    const QString key = table + QLatin1Char('.') + field.toLower();
    auto it = cache.constFind(key);
    if (it != cache.cend()) return *it;
    schema::ColumnKind kind = schema::ColumnKind::Text;
    if (const schema::Table *t = schema::findTable(schema::centralTables(), table)) {
        for (const schema::Column &c : t->columns)
            if (field.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) kind = c.kind;
    }
    cache.insert(key, kind);
    return kind;
}
}  // namespace

void bindAll(Query &q, const QList<QPair<QString, QVariant>> &binds) {
    for (const auto &[name, value] : binds) q.bind(name, value);
}

PagedTableModel::PagedTableModel(const Db &db, QString table, QList<GridColumn> columns,
                                 QObject *parent)
    : QAbstractTableModel(parent),
      db_(db),
      table_(std::move(table)),
      columns_(std::move(columns)) {}

Status PagedTableModel::setQuery(const Condition &query) {
    beginResetModel();
    query_ = query;
    queried_ = true;
    ids_.clear();
    cache_.clear();
    lru_.clear();
    open_ = false;
    Query q(db_, query.select(QStringLiteral("iid"), table_));
    Status status = Status::success();
    if (!q.exec()) {
        status = q.status();
    } else {
        while (q.next()) ids_.push_back(q.value(0).toLongLong());
        open_ = true;
    }
    endResetModel();
    return status;
}

Status PagedTableModel::refresh() {
    // No query is not "every row".
    if (!queried_) return Status::success();
    return setQuery(query_);
}

void PagedTableModel::clear() {
    beginResetModel();
    query_ = {};
    queried_ = false;
    ids_.clear();
    cache_.clear();
    lru_.clear();
    open_ = false;
    endResetModel();
}

int PagedTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(ids_.size());
}

int PagedTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

const PagedTableModel::Page *PagedTableModel::page(int pageNo) const {
    auto it = cache_.find(pageNo);
    if (it != cache_.end()) {
        lru_.remove(pageNo);
        lru_.push_front(pageNo);
        return &*it;
    }
    const int first = firstRowOf(pageNo);
    const int last = std::min<int>(firstRowOf(pageNo + 1), int(ids_.size()));
    if (first >= last) return nullptr;
    QStringList marks;
    for (int i = first; i < last; ++i) marks << QStringLiteral(":i%1").arg(i - first);
    Query q(db_, QStringLiteral("select * from %1 where iid in (%2)").arg(table_, marks.join(',')));
    for (int i = first; i < last; ++i) q.bind(QStringLiteral(":i%1").arg(i - first), ids_[i]);
    QHash<qint64, QVariantMap> byId;
    if (q.exec()) {
        // The column names once for the page, not once per row.
        const QSqlRecord r = q.record();
        QStringList names;
        for (int c = 0; c < r.count(); ++c) names << r.fieldName(c).toLower();
        const int iid = int(names.indexOf(QStringLiteral("iid")));
        byId.reserve(last - first);
        while (q.next()) {
            QVariantMap m;
            for (int c = 0; c < names.size(); ++c) m.insert(names.at(c), q.value(c));
            byId.insert(q.value(iid).toLongLong(), std::move(m));
        }
    }
    Page p;
    p.rows.reserve(last - first);
    for (int i = first; i < last; ++i) p.rows.push_back(byId.value(ids_[i]));
    if (int(cache_.size()) >= kMaxCachedPages && !lru_.empty()) {
        cache_.remove(lru_.back());
        lru_.pop_back();
    }
    lru_.push_front(pageNo);
    return &*cache_.insert(pageNo, std::move(p));
}

QString PagedTableModel::display(const QString &field, const QVariant &v) const {
    if (v.isNull()) return {};
    switch (kindOf(table_, field)) {
        case schema::ColumnKind::Date:
            return dbv::dateText(v);
        case schema::ColumnKind::DateTime:
            return dbv::dateTimeText(v);
        case schema::ColumnKind::Amount:
            return dbv::money(v).toText();
        case schema::ColumnKind::Decimal: {
            QString s = QString::number(v.toDouble(), 'f', 4);
            while (s.contains(QLatin1Char('.')) &&
                   (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
                s.chop(1);
            return s;
        }
        default:
            return v.toString();
    }
}

QVariant PagedTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const int pageNo = pageOf(index.row());
    const Page *p = page(pageNo);
    if (!p) return {};
    const QVariantMap &row = p->rows[index.row() - firstRowOf(pageNo)];
    const QString field = columns_.at(index.column()).name.toLower();
    // The grid shows text; exports read the stored value to keep numbers numbers.
    if (role == Qt::EditRole) return row.value(field);
    return display(field, row.value(field));
}

QVariant PagedTableModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? columns_.at(section).caption
                                                         : QVariant();
    return section + 1;
}

QVariantMap PagedTableModel::rowValues(int row) const {
    if (row < 0 || row >= int(ids_.size())) return {};
    const int pageNo = pageOf(row);
    const Page *p = page(pageNo);
    if (!p) return {};
    QVariantMap out;
    const QVariantMap &raw = p->rows[row - firstRowOf(pageNo)];
    for (auto it = raw.cbegin(); it != raw.cend(); ++it)
        out.insert(it.key(), display(it.key(), *it));
    return out;
}

QString PagedTableModel::text(int row, const QString &field) const {
    return rowValues(row).value(field.toLower()).toString();
}

int PagedTableModel::findRow(const QString &field, const QString &value) const {
    if (ids_.empty()) return -1;
    Query q(db_, QStringLiteral("select iid from %1 where lower(%2) = :v").arg(table_, field));
    q.bind(QStringLiteral(":v"), value.toLower());
    if (!q.exec()) return -1;
    QSet<qint64> wanted;
    while (q.next()) wanted.insert(q.value(0).toLongLong());
    for (size_t i = 0; i < ids_.size(); ++i)
        if (wanted.contains(ids_[i])) return int(i);
    return -1;
}

}  // namespace qv
