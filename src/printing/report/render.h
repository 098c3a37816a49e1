#pragma once
// Paints prepared pages with QPainter onto any device: the preview, a printer,
// a PDF file or an image. Pages are drawn in units of 1/720 inch (0.1 pt) and
// scaled to the target, so a page looks the same at every zoom and resolution.

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>
#include <optional>

#include "app/result.h"
#include "printing/report/prepared_report.h"

class QPagedPaintDevice;

namespace qv::report {

struct RenderOptions {
    // When set, every text uses this family instead of the template's fonts
    // (the reference tests fix the font this way).
    QString forcedFamily;
};

class PagePainter {
public:
    explicit PagePainter(RenderOptions options = {}) : options_(std::move(options)) {}

    // Paints the page scaled into target (device coordinates of the painter).
    void paint(QPainter &painter, const Page &page, const QRectF &target);
    // Paints a single primitive in page units (1/720 inch); the painter is already scaled.
    void paintPrimitive(QPainter &painter, const Primitive &p);

    QFont font(const FontStyle &setup);

private:
    RenderOptions options_;
    QHash<QString, QFont> fonts_;
    std::optional<FontStyle> lastSetup_;
    QFont lastFont_;
};

// Page units per millimetre.
inline constexpr double kUnitsPerMm = 720.0 / 25.4;

// The page as an image at the given resolution (white paper).
QImage renderPage(const Page &page, double dpi, const RenderOptions &options = {});

// Pages from..to (1-based, inclusive; 0 means first/last) onto a paged device that
// draws from the paper's corner (a QPdfWriter, or a QPrinter in full-page mode).
// The device takes the first page's paper; a report's pages share one paper.
// progress, when given, is told how many pages are painted; false stops the painting,
// which then fails with kPaintingStopped.
using PageProgress = std::function<bool(int pagesDone)>;
extern const QString kPaintingStopped;
Status renderToDevice(const PreparedReport &report, QPagedPaintDevice &device, int from = 0,
                      int to = 0, const RenderOptions &options = {},
                      const PageProgress &progress = {});

// The file is replaced only when every page is written: a failure or a stop leaves what
// was there before.
Status writePdf(const PreparedReport &report, const QString &path,
                const RenderOptions &options = {}, const QString &title = {},
                const PageProgress &progress = {});

}  // namespace qv::report
