/*
 * A dialog that shows one page of a prepared report at a time and can print it, export it, save
 * it, load it and search it. PageView renders its page once into a cached image at the current
 * scale and copies it on each paint, with an optional highlight. PreviewWindow holds the report,
 * the current page, the zoom mode and the last find hit. Every change goes through refresh, which
 * clamps the page, computes pixels per millimetre, hands the page to the view, and syncs the spin
 * box and zoom box with their signals blocked. Page setup is enabled only after setSource supplies
 * a template and data.
 */
#include "printing/report/preview_window.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "printing/report/layout.h"
#include "printing/report/report_printing.h"

namespace qv::report {

// The paint event fills the whole widget, so no background needs to be drawn first.
PageView::PageView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Clearing the cache makes the next paint render the page again. The widget takes the size of the
// paper plus kMarginPx on each side, and the scroll area follows that size.
void PageView::setPage(const Page *page, double pxPerMm, const RenderOptions &options) {
    page_ = page;
    pxPerMm_ = pxPerMm;
    options_ = options;
    cache_ = QImage();
    if (page_) {
        const QSizeF mm = page_->sizeMm();
        resize(int(mm.width() * pxPerMm_) + 2 * kMarginPx,
               int(mm.height() * pxPerMm_) + 2 * kMarginPx);
    }
    update();
}

void PageView::setHighlight(std::optional<QRectF> mm) {
    highlight_ = mm;
    update();
}

QSize PageView::sizeHint() const {
    return size();
}

// The cache is sized in device pixels for sharp high-DPI output, while the painter works in
// logical pixels. The shadow is drawn 3 px offset, before the paper covers it.
void PageView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    if (!page_) return;
    const QSizeF mm = page_->sizeMm();
    const QRect paper(kMarginPx, kMarginPx, int(mm.width() * pxPerMm_),
                      int(mm.height() * pxPerMm_));
    const qreal dpr = devicePixelRatioF();
    if (cache_.isNull()) {
        // The page is painted once per page and zoom, scrolling only copies it.
        cache_ = QImage(paper.size() * dpr, QImage::Format_RGB32);
        cache_.setDevicePixelRatio(dpr);
        cache_.fill(Qt::white);
        QPainter cp(&cache_);
        PagePainter painter(options_);
        painter.paint(cp, *page_, QRectF(QPointF(0, 0), QSizeF(paper.size())));
    }
    p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
    p.drawImage(paper.topLeft(), cache_);
    if (highlight_) {
        const QRectF h(paper.left() + highlight_->x() * pxPerMm_,
                       paper.top() + highlight_->y() * pxPerMm_, highlight_->width() * pxPerMm_,
                       highlight_->height() * pxPerMm_);
        p.fillRect(h, QColor(255, 200, 0, 90));
        p.setPen(QPen(QColor(230, 120, 0), 1.5));
        p.drawRect(h);
    }
}

namespace {
QPushButton *toolButton(QWidget *parent, QHBoxLayout *row, const char *name, const QString &text) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    // As wide as the caption needs, so that the whole bar fits a 1280-pixel screen.
    b->setMaximumWidth(b->fontMetrics().horizontalAdvance(text) + 28);
    row->addWidget(b);
    return b;
}
}  // namespace

// Page setup stays disabled until setSource gives it a template to lay out again.
PreviewWindow::PreviewWindow(AppContext &context, PreparedReport report, const QString &title,
                             QWidget *parent)
    : QDialog(parent), ctx_(context), report_(std::move(report)), title_(title) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览")
                                   : QStringLiteral("打印预览 - ") + title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 760);

    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    top->addLayout(bar);

    connect(toolButton(this, bar, "printButton", QStringLiteral("打印")), &QPushButton::clicked,
            this, &PreviewWindow::print);
    auto *setup = toolButton(this, bar, "pageSetupButton", QStringLiteral("页面设置"));
    connect(setup, &QPushButton::clicked, this, &PreviewWindow::pageSetup);
    pageSetupButton_ = setup;
    connect(toolButton(this, bar, "pdfButton", QStringLiteral("导出PDF")), &QPushButton::clicked,
            this, &PreviewWindow::exportPdf);
    connect(toolButton(this, bar, "openButton", QStringLiteral("打开")), &QPushButton::clicked,
            this, &PreviewWindow::openPrepared);
    connect(toolButton(this, bar, "saveButton", QStringLiteral("保存")), &QPushButton::clicked,
            this, &PreviewWindow::savePrepared);
    bar->addSpacing(12);

    connect(toolButton(this, bar, "zoomOutButton", QStringLiteral("缩小")), &QPushButton::clicked,
            this, &PreviewWindow::zoomOut);
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    zoomBox_->addItems({QStringLiteral("整页"), QStringLiteral("页宽"), QStringLiteral("50%"),
                        QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                        QStringLiteral("200%")});
    zoomBox_->setEditable(true);
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    zoomBox_->setCurrentIndex(1);
    bar->addWidget(zoomBox_);
    // A choice from the list, or a percentage typed into the box.
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) {
        if (i == 0) return setZoom(Zoom::WholePage);
        if (i == 1) return setZoom(Zoom::PageWidth);
        setZoom(Zoom::Percent, zoomBox_->itemText(i).chopped(1).toDouble());
    });
    // Text that is not a positive number only calls refresh, which puts the current zoom back into
    // the box.
    connect(zoomBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const double percent =
            zoomBox_->currentText().remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        if (ok && percent > 0)
            setZoom(Zoom::Percent, percent);
        else
            refresh();
    });
    connect(toolButton(this, bar, "zoomInButton", QStringLiteral("放大")), &QPushButton::clicked,
            this, &PreviewWindow::zoomIn);
    bar->addSpacing(12);

    connect(toolButton(this, bar, "firstButton", QStringLiteral("首页")), &QPushButton::clicked,
            this, &PreviewWindow::firstPage);
    connect(toolButton(this, bar, "previousButton", QStringLiteral("上一页")),
            &QPushButton::clicked, this, &PreviewWindow::previousPage);
    pageSpin_ = new QSpinBox(this);
    pageSpin_->setObjectName(QStringLiteral("pageSpin"));
    bar->addWidget(pageSpin_);
    pageCountLabel_ = new QLabel(this);
    pageCountLabel_->setObjectName(QStringLiteral("pageCountLabel"));
    bar->addWidget(pageCountLabel_);
    // Changes made by refresh are blocked. The check also skips the page that is already shown.
    connect(pageSpin_, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != page_) showPage(v - 1);
    });
    connect(toolButton(this, bar, "nextButton", QStringLiteral("下一页")), &QPushButton::clicked,
            this, &PreviewWindow::nextPage);
    connect(toolButton(this, bar, "lastButton", QStringLiteral("末页")), &QPushButton::clicked,
            this, &PreviewWindow::lastPage);
    bar->addSpacing(12);

    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName(QStringLiteral("findEdit"));
    findEdit_->setPlaceholderText(QStringLiteral("查找内容"));
    findEdit_->setMinimumWidth(100);
    findEdit_->setMaximumWidth(140);
    bar->addWidget(findEdit_);
    connect(findEdit_, &QLineEdit::returnPressed, this, &PreviewWindow::findNext);
    connect(toolButton(this, bar, "findButton", QStringLiteral("查找")), &QPushButton::clicked,
            this, &PreviewWindow::findNext);
    bar->addStretch();
    connect(toolButton(this, bar, "closeButton", QStringLiteral("退出")), &QPushButton::clicked,
            this, &QDialog::reject);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageScroll"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView;
    scroll_->setWidget(view_);
    top->addWidget(scroll_, 1);

    pageSetupButton_->setEnabled(false);
    refresh();
}

void PreviewWindow::setSource(ReportTemplate tmpl, ReportData data) {
    source_.emplace(std::move(tmpl), std::move(data));
    pageSetupButton_->setEnabled(true);
}

void PreviewWindow::setRenderOptions(const RenderOptions &options) {
    options_ = options;
    refresh();
}

// Leaves 40 px around the page, and counts at least 40 px of area. For example, a viewport 1000 px
// wide gives 960, so a 210 mm page fits at about 4.57 px/mm. Whole page takes the smaller of the
// width and height scales. An empty report uses 3.
double PreviewWindow::fitScale(Zoom mode) const {
    if (report_.pages.empty()) return 3;
    const QSizeF mm = report_.pages[std::size_t(page_)].sizeMm();
    const QSize area = scroll_->viewport()->size() - QSize(40, 40);
    const double byWidth = std::max(40, area.width()) / mm.width();
    if (mode == Zoom::PageWidth) return byWidth;
    return std::min(byWidth, std::max(40, area.height()) / mm.height());
}

// Percentages are kept between 10 and 800.
void PreviewWindow::setZoom(Zoom mode, double percent) {
    zoom_ = mode;
    percent_ = std::clamp(percent, 10.0, 800.0);
    refresh();
}

// Turns the current scale back into a percentage of 100%, which is logicalDpiX/25.4 px per mm, so
// zooming also works from a fitted mode. At 96 dpi, 100% is about 3.78 px/mm, and one step gives
// 125%.
void PreviewWindow::zoomIn() {
    setZoom(Zoom::Percent, pxPerMm_ / (logicalDpiX() / 25.4) * 100 * 1.25);
}

void PreviewWindow::zoomOut() {
    setZoom(Zoom::Percent, pxPerMm_ / (logicalDpiX() / 25.4) * 100 / 1.25);
}

// A find highlight is dropped when the view leaves the page of the hit.
void PreviewWindow::showPage(int page) {
    if (report_.pages.empty()) return;
    page_ = std::clamp(page, 0, report_.pageCount() - 1);
    if (hit_ && hit_->page != page_) hit_.reset();
    refresh();
}

// page_ is clamped first, because a new report can have fewer pages.
void PreviewWindow::refresh() {
    const int n = report_.pageCount();
    page_ = std::clamp(page_, 0, std::max(0, n - 1));
    pxPerMm_ = zoom_ == Zoom::Percent ? logicalDpiX() / 25.4 * percent_ / 100 : fitScale(zoom_);
    const Page *page = n > 0 ? &report_.pages[std::size_t(page_)] : nullptr;
    view_->setPage(page, pxPerMm_, options_);
    std::optional<QRectF> highlight;
    if (hit_ && hit_->page == page_ && page)
        highlight = page->items[std::size_t(hit_->item)].rectMm;
    view_->setHighlight(highlight);
    // The blockers keep the spin box and zoom box from calling showPage or setZoom back.
    const QSignalBlocker block(pageSpin_);
    pageSpin_->setRange(n > 0 ? 1 : 0, n);
    pageSpin_->setValue(n > 0 ? page_ + 1 : 0);
    pageCountLabel_->setText(QStringLiteral("/ %1 页").arg(n));
    const QSignalBlocker blockZoom(zoomBox_);
    if (zoom_ == Zoom::WholePage)
        zoomBox_->setCurrentIndex(0);
    else if (zoom_ == Zoom::PageWidth)
        zoomBox_->setCurrentIndex(1);
    else
        zoomBox_->setEditText(QStringLiteral("%1%").arg(qRound(percent_)));
}

// Fitted modes are measured again on resize, while a percentage keeps its scale.
void PreviewWindow::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    if (zoom_ != Zoom::Percent) refresh();
}

// The first resize comes before the page area is laid out; a fitted page is measured
// again once the area has its size.
void PreviewWindow::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (zoom_ != Zoom::Percent) refresh();
}

void PreviewWindow::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_PageDown:
            return nextPage();
        case Qt::Key_PageUp:
            return previousPage();
        case Qt::Key_Home:
            if (event->modifiers() & Qt::ControlModifier) return firstPage();
            break;
        case Qt::Key_End:
            if (event->modifiers() & Qt::ControlModifier) return lastPage();
            break;
        default:
            break;
    }
    QDialog::keyPressEvent(event);
}

// The search continues from the last hit only when the text is unchanged; otherwise it starts at
// the top of the current page. When nothing is found, the hit is cleared and the user is told.
bool PreviewWindow::findNext() {
    const QString text = findEdit_->text().trimmed();
    if (text.isEmpty()) return false;
    FindHit after{page_, -1};
    if (hit_ && text == lastFind_) after = *hit_;
    lastFind_ = text;
    const auto hit = report_.find(text, after);
    if (!hit) {
        hit_.reset();
        refresh();
        ctx_.ui.inform(this, QStringLiteral("没有找到：") + text);
        return false;
    }
    hit_ = hit;
    page_ = hit->page;
    refresh();
    // Bring the found text into view.
    const QRectF r = report_.pages[std::size_t(page_)].items[std::size_t(hit->item)].rectMm;
    // Scrolls so that the centre of the found rectangle, in view pixels, is visible with 60 px to
    // spare.
    scroll_->ensureVisible(int(16 + r.center().x() * pxPerMm_), int(16 + r.center().y() * pxPerMm_),
                           60, 60);
    return true;
}

void PreviewWindow::print() {
    if (auto s = printWithDialog(ctx_, this, report_, title_, options_); !s)
        ctx_.ui.warn(this, s.message);
}

// Qt's page size is mapped back to the template's paper sizes, and anything else becomes Custom
// with its size in mm. The report is then laid out again. When the layout is stopped, the old page
// setup is restored and the old report stays. On success the hit is cleared because the items have
// changed.
void PreviewWindow::pageSetup() {
    if (!source_) return;
    ReportTemplate &t = source_->first;
    const PageSetup before = t.page;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(t.page.pageSize(), t.page.orientation(), t.page.marginsMm,
                                      QPageLayout::Millimeter));
    QPageSetupDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("pageSetupDialog"));
    if (ctx_.ui.exec(&dialog) != QDialog::Accepted) return;
    const QPageLayout l = printer.pageLayout();
    switch (l.pageSize().id()) {
        case QPageSize::A4:
            t.page.size = PaperSize::A4;
            break;
        case QPageSize::A5:
            t.page.size = PaperSize::A5;
            break;
        case QPageSize::B5:
            t.page.size = PaperSize::B5;
            break;
        case QPageSize::A3:
            t.page.size = PaperSize::A3;
            break;
        default:
            t.page.size = PaperSize::Custom;
            t.page.customMm = l.pageSize().size(QPageSize::Millimeter);
            break;
    }
    t.page.landscape = l.orientation() == QPageLayout::Landscape;
    t.page.marginsMm = l.margins(QPageLayout::Millimeter);
    auto laidOut = layOut(ctx_, this, t, source_->second);
    if (!laidOut) {
        t.page = before;  // stopped: the report stays on its paper
        return;
    }
    report_ = std::move(*laidOut);
    hit_.reset();
    refresh();
}

// The progress advances once per painted page. A stop gets its own message instead of an error
// warning.
void PreviewWindow::exportPdf() {
    QString path = ctx_.ui.saveFileName(this, QStringLiteral("导出PDF"), QDir::homePath(),
                                        QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    const int pages = report_.pageCount();
    const auto progress =
        ctx_.ui.progress(this, QStringLiteral("正在导出PDF，共 %1 页……").arg(pages), pages);
    const Status s = writePdf(report_, path, options_, title_,
                              [&progress](int done) { return progress->step(done); });
    if (s.message == kPaintingStopped)
        ctx_.ui.inform(this, QStringLiteral("已取消导出，没有写入PDF文件。"));
    else if (!s)
        ctx_.ui.warn(this, s.message);
}

// A file that fails to load leaves the current report in place.
void PreviewWindow::openPrepared() {
    const QString path = ctx_.ui.openFileName(this, QStringLiteral("打开报表"), QDir::homePath(),
                                              QStringLiteral("报表文件 (*.qvp)"));
    if (path.isEmpty()) return;
    auto r = PreparedReport::load(path);
    if (!r) return ctx_.ui.warn(this, r.message());
    report_ = std::move(r.value());
    // A loaded report has no template behind it to lay out again.
    source_.reset();
    pageSetupButton_->setEnabled(false);
    hit_.reset();
    page_ = 0;
    refresh();
}

// The extension is added only when the chosen name has none.
void PreviewWindow::savePrepared() {
    QString path = ctx_.ui.saveFileName(this, QStringLiteral("保存报表"), QDir::homePath(),
                                        QStringLiteral("报表文件 (*.qvp)"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += kPreparedExtension;
    if (auto s = report_.save(path); !s) ctx_.ui.warn(this, s.message);
}

}  // namespace qv::report
