#pragma once
// The report preview: one page at a time at a chosen zoom, page navigation, find,
// print through the print dialog, page setup, export to PDF, and load and save of a
// prepared report. Shown modally through the interaction seam.

#include <QDialog>
#include <QWidget>
#include <optional>

#include "printing/report/prepared_report.h"
#include "printing/report/render.h"
#include "printing/report/report_data.h"
#include "printing/report/report_template.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

namespace qv {
struct AppContext;
}

namespace qv::report {

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);
    void setPage(const Page *page, double pxPerMm, const RenderOptions &options);
    void setHighlight(std::optional<QRectF> mm);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int kMarginPx = 16;
    const Page *page_ = nullptr;
    double pxPerMm_ = 3;
    RenderOptions options_;
    std::optional<QRectF> highlight_;
    QImage cache_;
};

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    enum class Zoom { WholePage, PageWidth, Percent };

    PreviewWindow(AppContext &context, PreparedReport report, const QString &title,
                  QWidget *parent = nullptr);

    // The template and rows the report came from, so page setup can lay it out again.
    void setSource(ReportTemplate tmpl, ReportData data);
    void setRenderOptions(const RenderOptions &options);

    const PreparedReport &report() const { return report_; }
    int currentPage() const { return page_; }  // 0-based
    double pixelsPerMm() const { return pxPerMm_; }
    PageView *pageView() const { return view_; }

    // The buttons.
    void showPage(int page);
    void firstPage() { showPage(0); }
    void previousPage() { showPage(page_ - 1); }
    void nextPage() { showPage(page_ + 1); }
    void lastPage() { showPage(report_.pageCount() - 1); }
    void setZoom(Zoom mode, double percent = 100);
    void zoomIn();
    void zoomOut();
    bool findNext();
    void print();
    void pageSetup();
    void exportPdf();
    void openPrepared();
    void savePrepared();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    double fitScale(Zoom mode) const;

    AppContext &ctx_;
    PreparedReport report_;
    QString title_;
    std::optional<std::pair<ReportTemplate, ReportData>> source_;
    RenderOptions options_;
    int page_ = 0;
    Zoom zoom_ = Zoom::PageWidth;
    double percent_ = 100;
    double pxPerMm_ = 3;
    std::optional<FindHit> hit_;
    QString lastFind_;

    QScrollArea *scroll_;
    PageView *view_;
    QSpinBox *pageSpin_;
    QLabel *pageCountLabel_;
    QComboBox *zoomBox_;
    QLineEdit *findEdit_;
    QWidget *pageSetupButton_;
};

}  // namespace qv::report
