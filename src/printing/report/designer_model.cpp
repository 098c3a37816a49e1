/*
 * Holds a report template open in the designer together with a selection, an undo stack and the
 * last-saved copy. The canvas stacks every band under its own caption strip of kCaptionMm. The
 * area functions and hitTest turn millimetre points into band and item indices from that stacking.
 * Each edit first checkpoints the template and selection, then normalise keeps the edited item's
 * size, position and grid steady. A drag checkpoints once in beginDrag, updates through
 * dragSelectedTo, and endDrag removes that checkpoint when nothing moved.
 */
#include "printing/report/designer_model.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "printing/report/template_io.h"

namespace qv::report {

namespace {
// Once more than 200 checkpoints are held, the oldest is dropped.
constexpr std::size_t kUndoDepth = 200;
}

DesignerModel::DesignerModel(ReportTemplate tmpl, QString path)
    : t_(std::move(tmpl)), saved_(t_), path_(std::move(path)) {}

// A missing path gives a new template with one 40 mm band: a MasterData band bound to table, or a
// ReportTitle band when no table is given.
Result<DesignerModel> DesignerModel::open(const QString &path, const QString &table) {
    if (!QFileInfo::exists(path)) {
        ReportTemplate t;
        Band band;
        band.kind = table.isEmpty() ? BandKind::ReportTitle : BandKind::MasterData;
        band.table = table;
        band.heightMm = 40;
        t.bands.push_back(band);
        DesignerModel m(t, path);
        m.saved_ = ReportTemplate();  // unsaved: the file does not exist yet
        return m;
    }
    auto t = loadTemplateFile(path);
    if (!t) return t.status();
    return DesignerModel(std::move(t.value()), path);
}

// A band index out of range clears the whole selection. An item index at or past the band's item
// count keeps the band but selects no item.
void DesignerModel::select(Selection s) {
    if (s.band < 0 || s.band >= int(t_.bands.size())) {
        sel_ = {};
        return;
    }
    if (s.item >= int(t_.bands[std::size_t(s.band)].items.size())) s.item = -1;
    sel_ = s;
}

const Band *DesignerModel::selectedBand() const {
    return sel_.hasBand() ? &t_.bands[std::size_t(sel_.band)] : nullptr;
}

const Item *DesignerModel::selectedItem() const {
    return sel_.hasItem() ? &t_.bands[std::size_t(sel_.band)].items[std::size_t(sel_.item)]
                          : nullptr;
}

Item *DesignerModel::item() {
    return sel_.hasItem() ? &t_.bands[std::size_t(sel_.band)].items[std::size_t(sel_.item)]
                          : nullptr;
}

// Prefers the selected band's own table, then the table of the MasterData band that t_.band finds,
// else an empty string.
QString DesignerModel::selectedTable() const {
    if (const Band *b = selectedBand(); b && !b->table.isEmpty()) return b->table;
    if (const Band *m = t_.band(BandKind::MasterData)) return m->table;
    return {};
}

double DesignerModel::canvasHeightMm() const {
    double h = 0;
    for (const Band &b : t_.bands) h += kCaptionMm + b.heightMm;
    return h;
}

// Each band's caption sits below all earlier captions and bands. Band 2's caption starts at
// 2·kCaptionMm plus the heights of bands 0 and 1.
QRectF DesignerModel::captionArea(int band) const {
    double y = 0;
    for (int i = 0; i < band; ++i) y += kCaptionMm + t_.bands[std::size_t(i)].heightMm;
    return QRectF(0, y, canvasWidthMm(), kCaptionMm);
}

QRectF DesignerModel::bandArea(int band) const {
    const QRectF c = captionArea(band);
    return QRectF(0, c.bottom(), canvasWidthMm(), t_.bands[std::size_t(band)].heightMm);
}

QRectF DesignerModel::itemArea(int band, int item) const {
    // normalized() lets an item with a negative width or height still be located.
    const QRectF r = t_.bands[std::size_t(band)].items[std::size_t(item)].rectMm.normalized();
    return r.translated(bandArea(band).topLeft());
}

// The first band whose caption or body holds the point wins. Items are tried from last to first,
// each grown by 0.8 mm on every side. A point on the band with no item selects the band alone, and
// a point outside every band selects nothing.
DesignerModel::Selection DesignerModel::hitTest(const QPointF &mm) const {
    for (int b = 0; b < int(t_.bands.size()); ++b) {
        const QRectF area = bandArea(b);
        if (!captionArea(b).united(area).contains(mm)) continue;
        const auto &items = t_.bands[std::size_t(b)].items;
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            // Lines are thin: give them a millimetre either side.
            const QRectF r = itemArea(b, i).adjusted(-0.8, -0.8, 0.8, 0.8);
            if (r.contains(mm)) return {b, i};
        }
        return {b, -1};
    }
    return {};
}

// Within tolerance of the selected item's bottom-right corner on both axes.
bool DesignerModel::onResizeHandle(const QPointF &mm, double tolerance) const {
    if (!sel_.hasItem()) return false;
    const QRectF r = itemArea(sel_.band, sel_.item);
    const QPointF corner = r.bottomRight();
    return std::abs(mm.x() - corner.x()) <= tolerance && std::abs(mm.y() - corner.y()) <= tolerance;
}

void DesignerModel::checkpoint() {
    undo_.emplace_back(t_, sel_);
    if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
}

// Items other than lines are kept at least kMinSizeMm in each direction, so a line may keep zero
// height. Left and top are clamped to 0, then every value is rounded to 0.1 mm: 12.34 becomes
// 12.3. A font equal to the template's font is removed.
void DesignerModel::normalise(Item &i) const {
    QRectF r = i.rectMm;
    if (i.kind != ItemKind::Line) {
        r.setWidth(std::max(kMinSizeMm, r.width()));
        r.setHeight(std::max(kMinSizeMm, r.height()));
    }
    r.moveLeft(std::max(0.0, r.left()));
    r.moveTop(std::max(0.0, r.top()));
    // Keep to the designer's grid of a tenth of a millimetre.
    auto snap = [](double v) { return std::round(v * 10) / 10; };
    i.rectMm = QRectF(snap(r.x()), snap(r.y()), snap(r.width()), snap(r.height()));
    if (i.font && *i.font == t_.font) i.font.reset();
}

void DesignerModel::moveSelected(double dx, double dy) {
    Item *i = item();
    if (!i) return;
    checkpoint();
    i->rectMm.translate(dx, dy);
    normalise(*i);
}

void DesignerModel::resizeSelected(double dw, double dh) {
    Item *i = item();
    if (!i) return;
    checkpoint();
    i->rectMm.setWidth(i->rectMm.width() + dw);
    i->rectMm.setHeight(i->rectMm.height() + dh);
    normalise(*i);
}

void DesignerModel::editSelected(const std::function<void(Item &)> &change) {
    Item *i = item();
    if (!i) return;
    checkpoint();
    change(*i);
    normalise(*i);
}

// Rounded to 0.1 mm and never below 0; items in the band are not adjusted.
void DesignerModel::setBandHeight(double mm) {
    if (!sel_.hasBand()) return;
    checkpoint();
    t_.bands[std::size_t(sel_.band)].heightMm = std::max(0.0, std::round(mm * 10) / 10);
}

// Goes to the selected band or, with none selected, band 0, and the new item becomes the
// selection.
void DesignerModel::addItem(Item newItem) {
    if (t_.bands.empty()) return;
    const int band = sel_.hasBand() ? sel_.band : 0;
    checkpoint();
    normalise(newItem);
    auto &items = t_.bands[std::size_t(band)].items;
    items.push_back(std::move(newItem));
    sel_ = {band, int(items.size()) - 1};
}

void DesignerModel::addField(const QString &column) {
    Item i;
    i.kind = ItemKind::Field;
    i.text = column;
    i.rectMm = QRectF(2, 1, 30, 6);
    addItem(std::move(i));
}

// The band stays selected after its item is removed.
void DesignerModel::deleteSelected() {
    if (!sel_.hasItem()) return;
    checkpoint();
    auto &items = t_.bands[std::size_t(sel_.band)].items;
    items.erase(items.begin() + sel_.item);
    sel_.item = -1;
}

void DesignerModel::beginDrag() {
    if (!sel_.hasItem()) return;
    checkpoint();
    dragging_ = true;
    dragChanged_ = false;
}

void DesignerModel::dragSelectedTo(const QRectF &r) {
    Item *i = item();
    if (!i || !dragging_) return;
    i->rectMm = r;
    normalise(*i);
    dragChanged_ = true;
}

// The checkpoint from beginDrag is removed only when no drag step ran and the template still
// equals it.
void DesignerModel::endDrag() {
    if (!dragging_) return;
    dragging_ = false;
    // A click without movement leaves nothing to undo.
    if (!dragChanged_ && !undo_.empty() && undo_.back().first == t_) undo_.pop_back();
}

// Restores both the template and the selection. There is no redo.
bool DesignerModel::undo() {
    if (undo_.empty()) return false;
    t_ = std::move(undo_.back().first);
    sel_ = undo_.back().second;
    undo_.pop_back();
    return true;
}

// saved_ is updated only after the file write succeeds.
Status DesignerModel::save() {
    if (auto s = saveTemplateFile(t_, path_); !s) return s;
    saved_ = t_;
    return Status::success();
}

}  // namespace qv::report
