#pragma once
// The designer's document: one template being edited, the selection, undo, and the
// designer's picture of the page (bands stacked, each under a caption strip), so the
// widget only turns mouse and keys into these calls.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

#include "app/result.h"
#include "printing/report/report_template.h"

namespace qv::report {

class DesignerModel {
public:
    // Height of the caption strip drawn above each band, in millimetres.
    static constexpr double kCaptionMm = 5;
    static constexpr double kMinSizeMm = 1;

    DesignerModel(ReportTemplate tmpl, QString path);
    // The template at path. A missing file gives an empty A4 template that saving
    // creates: one data band over `table`, or a title band when no table is known.
    static Result<DesignerModel> open(const QString &path, const QString &table = {});

    const ReportTemplate &tmpl() const { return t_; }
    const QString &path() const { return path_; }

    struct Selection {
        int band = -1;
        int item = -1;
        bool hasBand() const { return band >= 0; }
        bool hasItem() const { return band >= 0 && item >= 0; }
        friend bool operator==(const Selection &, const Selection &) = default;
    };
    const Selection &selection() const { return sel_; }
    void select(Selection s);
    const Band *selectedBand() const;
    const Item *selectedItem() const;
    // The table whose columns a field added to the selected band reads.
    QString selectedTable() const;

    // Designer picture, in millimetres from the top left of the band column.
    double canvasWidthMm() const { return t_.page.contentWidthMm(); }
    double canvasHeightMm() const;
    QRectF captionArea(int band) const;
    QRectF bandArea(int band) const;
    QRectF itemArea(int band, int item) const;
    // The item under the point (the one drawn last wins), else the band.
    Selection hitTest(const QPointF &mm) const;
    // Whether the point is on the selected item's resize handle (bottom right corner).
    bool onResizeHandle(const QPointF &mm, double toleranceMm) const;

    // Edits of the selection; each is one undo step. Nothing happens without one.
    void moveSelected(double dxMm, double dyMm);
    void resizeSelected(double dwMm, double dhMm);
    void editSelected(const std::function<void(Item &)> &change);
    void setBandHeight(double mm);
    // Adds to the selected band (or the first band) and selects the new item.
    void addItem(Item item);
    void addField(const QString &column);
    void deleteSelected();

    // A mouse drag is one undo step however many moves it takes.
    void beginDrag();
    void dragSelectedTo(const QRectF &bandRelativeMm);
    void endDrag();

    bool canUndo() const { return !undo_.empty(); }
    bool undo();
    bool isModified() const { return !(t_ == saved_); }
    Status save();

private:
    void checkpoint();
    Item *item();
    void normalise(Item &i) const;

    ReportTemplate t_;
    ReportTemplate saved_;
    QString path_;
    Selection sel_;
    std::vector<std::pair<ReportTemplate, Selection>> undo_;
    bool dragging_ = false;
    bool dragChanged_ = false;
};

}  // namespace qv::report
