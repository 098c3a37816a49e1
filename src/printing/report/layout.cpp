/*
 * Lays a template out over its data as pages of positioned primitives. Engine compiles each band
 * once, resolving field columns and sum slots against the master and detail tables. run then walks
 * the master rows in order, placing group footers and headers when the key changes, then the
 * master band, its key-matched detail rows and the master footer, and finally the summary. place
 * moves a shared vertical cursor down the columns and breaks the page when a band does not fit.
 * Each [pages] is written as a marker and replaced with the count at the end.
 */
#include "printing/report/layout.h"

#include <QHash>
#include <array>

#include "app/db.h"
#include "app/money.h"
#include "printing/report/expression.h"

namespace qv::report {

namespace {

// Stands in for the page count until the last page is known (a private-use character).
const QChar kPagesMarker(0xE000);

// Which rows a sum covers, by the band it is printed in.
enum Scope { kGroup, kMaster, kPage, kTotal, kScopes };

// Sums in group bands read the group accumulator, the master footer reads the per-row one, and
// page header and footer read the page one. Every other band, including the summary and the data
// bands, reads the running total.
Scope scopeOf(BandKind kind) {
    switch (kind) {
        case BandKind::GroupHeader:
        case BandKind::GroupFooter:
            return kGroup;
        case BandKind::MasterFooter:
            return kMaster;
        case BandKind::PageHeader:
        case BandKind::PageFooter:
            return kPage;
        default:
            return kTotal;
    }
}

// One distinct summed column. When neither table has it, column stays -1, accumulate skips it, and
// its sums stay zero.
struct SumColumn {
    QString name;
    bool fromDetail = false;  // summed over detail rows rather than master rows
    int column = -1;
};

// column, masterColumn and sum run parallel to parts, with -1 where a part needs no column or sum.
struct CompiledItem {
    const Item *item = nullptr;
    FontStyle font;
    std::vector<ExprPart> parts;  // expressions
    // Per expression part (or [0] for fields and images): column in the band's own
    // table, column in the master table behind a detail band, sum index.
    std::vector<int> column, masterColumn, sum;
};

struct CompiledBand {
    const Band *band = nullptr;
    std::vector<CompiledItem> items;
    explicit operator bool() const { return band != nullptr; }
};

class Engine {
public:
    // Missing master or detail tables point at empty_, so later lookups need no null checks. Both
    // pointers must be set before compile, which resolves columns against them. acc_ is sized last
    // because compile is what registers the sums.
    Engine(const ReportTemplate &t, const ReportData &d, const PrepareOptions &o,
           const LayoutProgress &progress = {})
        : t_(t), options_(o), progress_(progress) {
        if (const Band *m = t.band(BandKind::MasterData)) master_ = d.table(m->table);
        if (const Band *b = t.band(BandKind::DetailData)) detail_ = d.table(b->table);
        if (!master_) master_ = &empty_;
        if (!detail_) detail_ = &empty_;
        // bands_ is indexed by band kind, so a later band of the same kind replaces an earlier
        // one.
        for (const Band &b : t.bands) bands_[std::size_t(b.kind)] = compile(b);
        for (auto &a : acc_) a.assign(sums_.size(), Money());
    }

    // nullopt when the progress stopped it.
    std::optional<PreparedReport> run() {
        const CompiledBand &masterBand = band(BandKind::MasterData);
        const CompiledBand &group = band(BandKind::GroupHeader);
        // Without a master data band no rows are walked, and only the title, page bands and
        // summary are laid out.
        const int rows = masterBand ? master_->rowCount() : 0;
        const int groupCol = group ? master_->column(group.band->groupBy) : -1;

        // Detail rows are grouped by the text of their key, so each master row finds its details
        // with one lookup.
        QHash<QString, std::vector<int>> detailRows;
        int masterKeyCol = -1;
        if (const CompiledBand &d = band(BandKind::DetailData)) {
            masterKeyCol = master_->column(d.band->masterKey);
            const int detailKeyCol = detail_->column(d.band->detailKey);
            if (detailKeyCol >= 0)
                for (int r = 0; r < detail_->rowCount(); ++r)
                    detailRows[valueText(detail_->value(r, detailKeyCol))].push_back(r);
        }

        // The first page, with the report title, exists before any row is placed.
        startPage(true);
        QString groupKey;
        for (int r = 0; r < rows; ++r) {
            if (!tell(r)) return std::nullopt;
            masterRow_ = r;
            bool newGroup = false;
            if (group) {
                const QString key = valueText(master_->value(r, groupCol));
                // A group starts at row 0 and whenever the key text differs from the previous
                // row's. Rows are taken in table order, so equal keys that are not adjacent start
                // separate groups.
                newGroup = r == 0 || key != groupKey;
                if (newGroup && r > 0) {
                    // The footer of the group that just ended is evaluated on the previous row, so
                    // its fields show that group's last row.
                    masterRow_ = r - 1;
                    place(band(BandKind::GroupFooter));
                    masterRow_ = r;
                }
                groupKey = key;
            }
            const bool breakForGroup = newGroup && group.band->newPage;
            // A break happens only once the page holds a band, so a row that opens a page does not
            // leave an empty page behind it.
            if (r > 0 && pageHasData_ && (breakForGroup || masterBand.band->newPage)) breakPage();
            if (newGroup) {
                // Group sums restart with each group, and master sums restart with each master
                // row.
                std::fill(acc_[kGroup].begin(), acc_[kGroup].end(), Money());
                place(group);
            }
            std::fill(acc_[kMaster].begin(), acc_[kMaster].end(), Money());
            place(masterBand);
            pageLastRow_ = r;
            // The row is added after its band is placed, so the group, master and page totals
            // include it from the next band on.
            accumulate(*master_, r, false);
            if (masterKeyCol >= 0) {
                const auto it = detailRows.constFind(valueText(master_->value(r, masterKeyCol)));
                if (it != detailRows.constEnd()) {
                    // Details can run over many pages, so stopping is checked again inside the
                    // detail loop.
                    for (int d : *it) {
                        if (!tell(r)) return std::nullopt;
                        detailRow_ = d;
                        place(band(BandKind::DetailData));
                        accumulate(*detail_, d, true);
                    }
                }
                // Resetting detailRow_ means the bands placed after the details read master fields
                // only.
                detailRow_ = -1;
            }
            place(band(BandKind::MasterFooter));
        }
        // The last group's footer is placed here, while masterRow_ is still the last row.
        if (group && rows > 0) place(band(BandKind::GroupFooter));
        // The summary and the final page footer use the last master row; with no rows this is -1.
        masterRow_ = rows - 1;
        place(band(BandKind::Summary));
        finishPage();
        if (progress_ && !progress_(rows)) return std::nullopt;

        // All pages exist now, so each marker gets the final count. The stored page and item
        // indices stay valid because items are only ever appended.
        const QString count = QString::number(out_.pages.size());
        for (const auto &[page, item] : pageCountItems_)
            out_.pages[page].items[item].text.replace(kPagesMarker, count);
        return std::move(out_);
    }

private:
    const CompiledBand &band(BandKind kind) const { return bands_[std::size_t(kind)]; }

    // Tells the progress the rows done once a page more is started; false to stop.
    bool tell(int rowsDone) {
        if (!progress_ || out_.pages.size() == toldPages_) return true;
        toldPages_ = out_.pages.size();
        return progress_(rowsDone);
    }

    // Fields in a detail band look in the detail table first and then in the master table behind
    // it. Other bands use the master table only. Sum parts get their slot from sumIndex.
    CompiledBand compile(const Band &b) {
        CompiledBand cb;
        cb.band = &b;
        const bool isDetail = b.kind == BandKind::DetailData;
        const DataTable *own = isDetail ? detail_ : master_;
        const DataTable *behind = isDetail ? master_ : nullptr;
        auto columnOf = [](const DataTable *t, const QString &name) {
            return t ? t->column(name) : -1;
        };
        for (const Item &it : b.items) {
            CompiledItem ci;
            ci.item = &it;
            ci.font = it.font.value_or(t_.font);
            if (it.kind == ItemKind::Expression) {
                ci.parts = parseExpression(it.text);
                for (const ExprPart &p : ci.parts) {
                    const bool field = p.kind == ExprPart::Kind::Field;
                    ci.column.push_back(field ? columnOf(own, p.text) : -1);
                    ci.masterColumn.push_back(field ? columnOf(behind, p.text) : -1);
                    ci.sum.push_back(p.kind == ExprPart::Kind::Sum ? sumIndex(p.text) : -1);
                }
            } else if (it.kind == ItemKind::Field || it.kind == ItemKind::Image) {
                ci.column.push_back(columnOf(own, it.text));
                ci.masterColumn.push_back(columnOf(behind, it.text));
            }
            cb.items.push_back(std::move(ci));
        }
        return cb;
    }

    // Names match without regard to case, so [sum(Amount)] and [sum(amount)] share one slot. A sum
    // reads the detail table when a detail band exists and that table has the column; otherwise it
    // reads the master table.
    int sumIndex(const QString &name) {
        for (std::size_t i = 0; i < sums_.size(); ++i)
            if (sums_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
        SumColumn s{name};
        if (t_.band(BandKind::DetailData) && detail_->hasColumn(name)) {
            s.fromDetail = true;
            s.column = detail_->column(name);
        } else {
            s.column = master_->column(name);
        }
        sums_.push_back(s);
        return int(sums_.size() - 1);
    }

    // Each value is added to all four scopes at once. The resets elsewhere are what limit a scope
    // to a group, a master row or a page.
    void accumulate(const DataTable &table, int row, bool detail) {
        for (std::size_t i = 0; i < sums_.size(); ++i) {
            if (sums_[i].fromDetail != detail || sums_[i].column < 0) continue;
            const Money v = dbv::money(table.value(row, sums_[i].column));
            for (auto &scope : acc_) scope[i] += v;
        }
    }

    // Positions start at the top margin, with the title on the first page only and then the page
    // header. columnTop_ is where every column begins, and bottom_ keeps room for the page footer.
    // For example, a 297 mm page with a 10 mm bottom margin and a 15 mm footer gives bottom_ 272.
    void startPage(bool first) {
        const PageSetup &setup = t_.page;
        out_.pages.push_back(Page{setup, {}});
        y_ = setup.marginsMm.top();
        col_ = 0;
        // Before the first row, headers use row 0.
        const int contextRow = masterRow_ >= 0 ? masterRow_ : 0;
        if (first) {
            if (const CompiledBand &title = band(BandKind::ReportTitle)) {
                emit(title, setup.marginsMm.left(), y_, contextRow, -1);
                y_ += title.band->heightMm;
            }
        }
        if (const CompiledBand &header = band(BandKind::PageHeader)) {
            emit(header, setup.marginsMm.left(), y_, contextRow, -1);
            y_ += header.band->heightMm;
        }
        columnTop_ = y_;
        const CompiledBand &footer = band(BandKind::PageFooter);
        bottom_ = setup.sizeMm().height() - setup.marginsMm.bottom() -
                  (footer ? footer.band->heightMm : 0.0);
        columnUsed_ = false;
        pageHasData_ = false;
        pageLastRow_ = -1;
    }

    // The footer sits at a fixed place above the bottom margin. It uses the last master row placed
    // on this page, or the current row when the page has none. Page sums are cleared only after
    // the footer has printed them.
    void finishPage() {
        if (const CompiledBand &footer = band(BandKind::PageFooter)) {
            const PageSetup &setup = t_.page;
            const double y =
                setup.sizeMm().height() - setup.marginsMm.bottom() - footer.band->heightMm;
            emit(footer, setup.marginsMm.left(), y, pageLastRow_ >= 0 ? pageLastRow_ : masterRow_,
                 -1);
        }
        std::fill(acc_[kPage].begin(), acc_[kPage].end(), Money());
    }

    void breakPage() {
        finishPage();
        startPage(false);
    }

    void nextColumnOrPage() {
        // A setting below 1 counts as one column. With two columns, the first overflow moves to
        // column 1 at columnTop_, and the next one breaks the page.
        if (col_ + 1 < std::max(1, t_.page.columns)) {
            ++col_;
            y_ = columnTop_;
            columnUsed_ = false;
        } else {
            breakPage();
        }
    }

    // Data bands and the summary flow down the columns.
    void place(const CompiledBand &cb) {
        if (!cb) return;
        const double h = cb.band->heightMm;
        // A band is moved only when its column already holds something, so a band taller than the
        // free space still goes into an empty column instead of moving on endlessly. The 1e-6
        // tolerance keeps a band that fits exactly.
        if (columnUsed_ && y_ + h > bottom_ + 1e-6) nextColumnOrPage();
        const PageSetup &setup = t_.page;
        // For example, a 10 mm left margin, a 90 mm column width and a 5 mm gap put column 1 at
        // 105 mm.
        const double x =
            setup.marginsMm.left() + col_ * (setup.columnWidthMm() + setup.columnGapMm);
        emit(cb, x, y_, masterRow_, detailRow_);
        y_ += h;
        columnUsed_ = true;
        pageHasData_ = true;
    }

    // Returns an invalid QVariant when the field has no column in the tables the band can read.
    QVariant valueOf(const CompiledItem &ci, std::size_t part, int masterRow, int detailRow,
                     bool isDetail) const {
        if (isDetail) {
            if (ci.column[part] >= 0) return detail_->value(detailRow, ci.column[part]);
            if (ci.masterColumn[part] >= 0) return master_->value(masterRow, ci.masterColumn[part]);
            return {};
        }
        return ci.column[part] >= 0 ? master_->value(masterRow, ci.column[part]) : QVariant();
    }

    // [page] is the number of pages made so far, which is the current page. [pages] writes the
    // marker and flags the item. A sum reads the slot of the band's scope, and only the format
    // "0.00" changes how it prints. Dates default to yyyy-MM-dd and times to HH:mm.
    QString evaluate(const CompiledItem &ci, Scope scope, int masterRow, int detailRow,
                     bool isDetail, bool &usesPageCount) const {
        QString s;
        for (std::size_t i = 0; i < ci.parts.size(); ++i) {
            const ExprPart &p = ci.parts[i];
            switch (p.kind) {
                case ExprPart::Kind::Literal:
                    s += p.text;
                    break;
                case ExprPart::Kind::Page:
                    s += QString::number(out_.pages.size());
                    break;
                case ExprPart::Kind::Pages:
                    s += kPagesMarker;
                    usesPageCount = true;
                    break;
                case ExprPart::Kind::Date:
                    s += options_.now.date().toString(
                        p.format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : p.format);
                    break;
                case ExprPart::Kind::Time:
                    s += options_.now.time().toString(p.format.isEmpty() ? QStringLiteral("HH:mm")
                                                                         : p.format);
                    break;
                case ExprPart::Kind::Sum: {
                    const Money m = acc_[scope][std::size_t(ci.sum[i])];
                    s += p.format == QLatin1String("0.00") ? m.toFixed2() : m.toText();
                    break;
                }
                case ExprPart::Kind::Field:
                    s += formatValue(valueOf(ci, i, masterRow, detailRow, isDetail), p.format);
                    break;
            }
        }
        return s;
    }

    // Item rectangles are relative to the band and are moved by x0 and y0. A text or image that
    // would print nothing and has no border is dropped.
    void emit(const CompiledBand &cb, double x0, double y0, int masterRow, int detailRow) {
        Page &page = out_.pages.back();
        const bool isDetail = cb.band->kind == BandKind::DetailData;
        const Scope scope = scopeOf(cb.band->kind);
        for (const CompiledItem &ci : cb.items) {
            const Item &it = *ci.item;
            Primitive p;
            p.rectMm = it.rectMm.translated(x0, y0);
            bool usesPageCount = false;
            switch (it.kind) {
                case ItemKind::Text:
                    p.text = it.text;
                    break;
                case ItemKind::Field:
                    p.text = formatValue(valueOf(ci, 0, masterRow, detailRow, isDetail), it.format);
                    break;
                case ItemKind::Expression:
                    p.text = evaluate(ci, scope, masterRow, detailRow, isDetail, usesPageCount);
                    break;
                case ItemKind::Line:
                    p.kind = Primitive::Kind::Line;
                    break;
                case ItemKind::Box:
                    p.borders = border::All;
                    break;
                case ItemKind::Image: {
                    const QVariant v = valueOf(ci, 0, masterRow, detailRow, isDetail);
                    if (v.typeId() == QMetaType::QByteArray)
                        p.image = QImage::fromData(v.toByteArray());
                    p.kind = Primitive::Kind::Image;
                    break;
                }
            }
            // A box always keeps all borders; every other kind takes the item's own borders.
            if (it.kind != ItemKind::Box) p.borders = it.borders;
            if (p.kind == Primitive::Kind::Text && p.text.isEmpty() && p.borders == border::None)
                continue;
            if (p.kind == Primitive::Kind::Image && p.image.isNull() && p.borders == border::None)
                continue;
            p.font = ci.font;
            p.align = it.align;
            p.valign = it.valign;
            p.wrap = it.wrap;
            p.fit = it.fit;
            p.penMm = it.penMm;
            p.color = it.color;
            // Recorded before the push, so page.items.size() is this primitive's index.
            if (usesPageCount)
                pageCountItems_.emplace_back(out_.pages.size() - 1, page.items.size());
            page.items.push_back(std::move(p));
        }
    }

    const ReportTemplate &t_;
    const PrepareOptions &options_;
    LayoutProgress progress_;
    std::size_t toldPages_ = 1;  // the first page is there from the start
    DataTable empty_;
    const DataTable *master_ = nullptr;
    const DataTable *detail_ = nullptr;
    // One slot per band kind, indexed by its value. An empty slot tests false.
    std::array<CompiledBand, 9> bands_;
    std::vector<SumColumn> sums_;
    // One Money per sum slot for each scope.
    std::array<std::vector<Money>, kScopes> acc_;

    PreparedReport out_;
    // Page index and item index of each primitive that holds the pages marker.
    std::vector<std::pair<std::size_t, std::size_t>> pageCountItems_;
    double y_ = 0, columnTop_ = 0, bottom_ = 0;
    int col_ = 0;
    bool columnUsed_ = false, pageHasData_ = false;
    int masterRow_ = -1, detailRow_ = -1, pageLastRow_ = -1;
};

}  // namespace

// Without a progress callback the layout cannot be stopped, so run always returns a report here.
PreparedReport prepare(const ReportTemplate &tmpl, const ReportData &data,
                       const PrepareOptions &options) {
    Engine e(tmpl, data, options);
    return std::move(*e.run());
}

// The same row count that run walks, so it can serve as the progress maximum.
int layoutRows(const ReportTemplate &tmpl, const ReportData &data) {
    const Band *master = tmpl.band(BandKind::MasterData);
    if (!master) return 0;
    const DataTable *table = data.table(master->table);
    return table ? table->rowCount() : 0;
}

std::optional<PreparedReport> prepare(const ReportTemplate &tmpl, const ReportData &data,
                                      const LayoutProgress &progress,
                                      const PrepareOptions &options) {
    Engine e(tmpl, data, options, progress);
    return e.run();
}

}  // namespace qv::report
