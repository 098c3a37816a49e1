/*
 * Paints prepared pages in page units of 1/720 inch and scales them to whatever painter, image,
 * printer or PDF file receives them. PagePainter::paint sets up the scaling once per page, and
 * paintPrimitive draws each item in page units, taking its fonts from a per-painter cache.
 * renderPage and renderToDevice each build a fresh PagePainter, so cached fonts live only for one
 * image or one print run. writePdf routes renderToDevice through a QPdfWriter on a QSaveFile, so
 * the target file changes only on full success.
 */
#include "printing/report/render.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

namespace qv::report {

namespace {

constexpr double kPaddingMm = 0.6;  // text keeps this far from left and right borders

// Millimetres to page units; for example, 25.4 mm becomes 720 units.
QRectF toUnits(const QRectF &mm) {
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm,
                  mm.height() * kUnitsPerMm);
}

// Combines one horizontal flag, one vertical flag and, for wrapped text, word wrap into the flags
// drawText expects.
int alignmentFlags(const Primitive &p) {
    int f = 0;
    switch (p.align) {
        case HAlign::Left:
            f |= Qt::AlignLeft;
            break;
        case HAlign::Center:
            f |= Qt::AlignHCenter;
            break;
        case HAlign::Right:
            f |= Qt::AlignRight;
            break;
    }
    switch (p.valign) {
        case VAlign::Top:
            f |= Qt::AlignTop;
            break;
        case VAlign::Middle:
            f |= Qt::AlignVCenter;
            break;
        case VAlign::Bottom:
            f |= Qt::AlignBottom;
            break;
    }
    if (p.wrap) f |= Qt::TextWordWrap;
    return f;
}

// Zero margins in millimetres, so the device's origin is the paper's corner, matching the
// unmargined target rectangle renderToDevice paints into.
QPageLayout layoutOf(const Page &page) {
    return QPageLayout(page.setup.pageSize(), page.setup.orientation(), QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

}  // namespace

// The cache key and lastSetup_ both come from the FontStyle alone; forcedFamily is fixed for a
// painter's lifetime, so it needs no place in the key.
QFont PagePainter::font(const FontStyle &setup) {
    // Neighbouring primitives mostly share their font.
    if (lastSetup_ && *lastSetup_ == setup) return lastFont_;
    const QString key = QStringLiteral("%1|%2|%3%4%5")
                            .arg(setup.family)
                            .arg(setup.sizePt)
                            .arg(setup.bold)
                            .arg(setup.italic)
                            .arg(setup.underline);
    auto it = fonts_.constFind(key);
    if (it == fonts_.constEnd()) {
        QFont f;
        if (!options_.forcedFamily.isEmpty()) {
            f.setFamilies({options_.forcedFamily});
        } else {
            QStringList families;
            for (const QString &part : setup.family.split(QLatin1Char(',')))
                if (!part.trimmed().isEmpty()) families << part.trimmed();
            f.setFamilies(families);
        }
        // One unit is 0.1 pt, so a 12 pt style gets a pixel size of 120; max keeps a zero or tiny
        // size at 1.
        f.setPixelSize(std::max(1, int(std::lround(setup.sizePt * 10))));  // 1/720 inch per unit
        f.setBold(setup.bold);
        f.setItalic(setup.italic);
        f.setUnderline(setup.underline);
        // Without hinting and kerning, advances scale linearly, so text measures the same at every
        // zoom and device resolution.
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        it = fonts_.insert(key, f);
    }
    lastSetup_ = setup;
    lastFont_ = *it;
    return lastFont_;
}

void PagePainter::paint(QPainter &painter, const Page &page, const QRectF &target) {
    const QSizeF mm = page.sizeMm();
    painter.save();
    painter.translate(target.topLeft());
    // The x and y factors are separate, so a target whose aspect ratio differs from the page
    // stretches the page.
    painter.scale(target.width() / (mm.width() * kUnitsPerMm),
                  target.height() / (mm.height() * kUnitsPerMm));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    for (const Primitive &p : page.items) paintPrimitive(painter, p);
    painter.restore();
}

void PagePainter::paintPrimitive(QPainter &painter, const Primitive &p) {
    const QRectF r = toUnits(p.rectMm);
    QPen pen(p.color);
    // The 0.5-unit floor keeps the width above zero, which Qt would treat as a one-device-pixel
    // cosmetic pen.
    pen.setWidthF(std::max(0.5, p.penMm * kUnitsPerMm));
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    switch (p.kind) {
        case Primitive::Kind::Line:
            // Draws from the rectangle's top-left to its bottom-right corner, so a zero-height
            // rectangle gives a horizontal rule. The early return means a line never draws
            // borders.
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.bottom()));
            return;
        case Primitive::Kind::Image:
            if (!p.image.isNull()) {
                QSizeF s = p.image.size();
                // Fits the image inside the box and keeps its aspect ratio. For example, a 200×100
                // image in a 400×400 box becomes 400×200 and is centred 100 units down.
                s.scale(r.size(), Qt::KeepAspectRatio);
                const QRectF box(r.x() + (r.width() - s.width()) / 2,
                                 r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
                painter.drawImage(box, p.image);
            }
            break;
        case Primitive::Kind::Text:
            if (!p.text.isEmpty()) {
                QFont f = font(p.font);
                const double pad = kPaddingMm * kUnitsPerMm;
                const QRectF box = r.adjusted(pad, 0, -pad, 0);
                const int flags = alignmentFlags(p);
                // No character is wider than the font is high: short texts fit unmeasured.
                const bool surelyFits = !p.wrap && p.text.size() * f.pixelSize() <= box.width() &&
                                        !p.text.contains(QLatin1Char('\n'));
                // For example, at pixel size 100 the step is 5, so sizes 100, 95 … 55 are tried.
                // If none fits, the text is drawn at 55, the last size tried.
                if (p.fit && !surelyFits) {
                    // Shrink in steps down to half size until the text fits its box.
                    const int full = f.pixelSize();
                    for (int size = full; size > full / 2; size -= std::max(1, full / 20)) {
                        f.setPixelSize(size);
                        const QFontMetricsF fm(f);
                        const bool fits =
                            p.wrap ? fm.boundingRect(box, flags, p.text).height() <= box.height()
                                   : fm.horizontalAdvance(p.text) <= box.width();
                        if (fits) break;
                    }
                }
                painter.setFont(f);
                painter.drawText(box, flags, p.text);
            }
            break;
    }

    if (p.borders != border::None) {
        painter.setPen(pen);
        if (p.borders & border::Top) painter.drawLine(r.topLeft(), r.topRight());
        if (p.borders & border::Bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
        if (p.borders & border::Left) painter.drawLine(r.topLeft(), r.bottomLeft());
        if (p.borders & border::Right) painter.drawLine(r.topRight(), r.bottomRight());
    }
}

QImage renderPage(const Page &page, double dpi, const RenderOptions &options) {
    const QSizeF mm = page.sizeMm();
    // Millimetres to device pixels; for example, 210 mm at 96 dpi is 793.7, and ceil makes the
    // image 794 pixels wide.
    const double w = mm.width() / 25.4 * dpi;
    const double h = mm.height() / 25.4 * dpi;
    QImage img(int(std::ceil(w)), int(std::ceil(h)), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // Format_RGB32 starts with undefined contents, so the paper is filled white before painting.
    img.fill(Qt::white);
    QPainter painter(&img);
    PagePainter pp(options);
    pp.paint(painter, page, QRectF(0, 0, w, h));
    return img;
}

const QString kPaintingStopped = QStringLiteral("已停止输出页面。");

Status renderToDevice(const PreparedReport &report, QPagedPaintDevice &device, int from, int to,
                      const RenderOptions &options, const PageProgress &progress) {
    const int n = report.pageCount();
    if (n == 0) return Status::success();
    // 0 or less means the first or last page. For example, with 5 pages, from 0 and to 9 give
    // pages 1–5, and from 7 gives page 5 only, because last is clamped to at least first.
    const int first = std::clamp(from <= 0 ? 1 : from, 1, n);
    const int last = std::clamp(to <= 0 ? n : to, first, n);
    // The layout is set before painter.begin, which starts the first page on that paper. Later
    // pages are assumed to share it.
    device.setPageLayout(layoutOf(report.pages[std::size_t(first - 1)]));
    QPainter painter;
    if (!painter.begin(&device)) return Status::failure(QStringLiteral("不能开始打印"));
    PagePainter pp(options);
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    for (int i = first; i <= last; ++i) {
        const Page &page = report.pages[std::size_t(i - 1)];
        // A new page is needed only between pages; the first page was opened by begin.
        if (i > first && !device.newPage()) {
            // The painter is ended before returning, so the device is not left with an active
            // painter.
            painter.end();
            return Status::failure(QStringLiteral("打印中断"));
        }
        const QSizeF mm = page.sizeMm();
        // The target is in the device's logical pixels, so the same page fills its paper at any
        // printer or writer resolution.
        pp.paint(painter, page, QRectF(0, 0, mm.width() / 25.4 * dpiX, mm.height() / 25.4 * dpiY));
        // progress receives the count of pages painted in this run, starting at 1, not the page
        // number.
        if (progress && !progress(i - first + 1)) {
            painter.end();
            return Status::failure(kPaintingStopped);
        }
    }
    if (!painter.end()) return Status::failure(QStringLiteral("打印没有完成"));
    return Status::success();
}

Status writePdf(const PreparedReport &report, const QString &path, const RenderOptions &options,
                const QString &title, const PageProgress &progress) {
    const Status refused = Status::failure(QStringLiteral("不能写入PDF文件：") + path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return refused;
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Quorvel"));
        if (!title.isEmpty()) writer.setTitle(title);
        writer.setResolution(600);
        if (auto s = renderToDevice(report, writer, 0, 0, options, progress); !s) {
            file.cancelWriting();
            // A stop keeps its own message so callers can distinguish it. Any other failure is
            // reported as the path that could not be written.
            return s.message == kPaintingStopped ? s : refused;
        }
    }
    // QSaveFile replaces the target only on commit; a failed commit reports the same refusal.
    return file.commit() ? Status::success() : refused;
}

}  // namespace qv::report
