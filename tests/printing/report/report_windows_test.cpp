// The preview and the designer, driven as the operator drives them: navigation,
// zoom, find, print, page setup, PDF, prepared files; selecting, dragging, nudging,
// editing, adding, deleting, undoing and saving in the designer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <algorithm>

#include "app/interaction.h"
#include "app/workstation.h"
#include "printing/report/builtin_reports.h"
#include "printing/report/designer_window.h"
#include "printing/report/preview_window.h"
#include "printing/report/report_printing.h"
#include "printing/report/template_io.h"
#include "report_fixtures.h"
#include "support/test_env.h"

using namespace qv;
using namespace qv::report;

namespace {

// Counts the pages of a PDF by counting "/Type /Page" entries. The lookahead skips "/Type /Pages",
// the page tree node, and any longer name. Returns -1 when the file cannot be opened or lacks the
// %PDF header, so a missing or broken export never matches an expected page count.
int pdfPages(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF")) return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    // Reading the bytes as Latin-1 maps each byte to one character, so binary streams cannot break
    // the conversion before the regular expression runs.
    return int(QString::fromLatin1(pdf).count(page));
}

// Presses the push button with the given object name anywhere below root. ASSERT_NE only returns
// from this helper, so a missing button marks the test failed while the calling test body keeps
// running.
void click(QWidget *root, const char *name) {
    auto *b = root->findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
}

// Drags with the left button held: a press at from, four moves to evenly spaced points, and a
// release at to. From (0,0) to (40,20) the moves land on (10,5), (20,10), (30,15) and (40,20).
// QPoint division rounds each coordinate.
void drag(QWidget *w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = from + (to - from) * step / 4;
        // The move carries Qt::LeftButton in its buttons, so the widget's buttons() reports the
        // held button as in a real drag.
        QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

// Each test gets a fresh SQLite environment whose home holds copies of the delivered templates and
// whose form table holds the three fixture students. A failed ASSERT in SetUp stops that test
// before its body runs.
class ReportWindows : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<test::TestEnv>(Backend::Sqlite);
        ASSERT_TRUE(env->ok()) << env->error().toStdString();
        ASSERT_TRUE(test::copyDeliveredTemplates(env->home()));
        ASSERT_TRUE(test::fillFormTable(env->local(), test::threeStudents()).ok);
    }

    // Opens the preview of stzm (three pages) and runs `body` in it.
    void withPreview(const std::function<void(PreviewWindow &)> &body) {
        // ran proves that previewTemplate really exec'ed a preview window; without it, a body that
        // never ran would pass silently.
        bool ran = false;
        auto outer = env->ui().onExec;
        // The wrapper handles only the preview window, running body in it and then rejecting it.
        // Any other dialog, such as a print or page setup dialog opened from inside body, goes to
        // the handler the test installed before, or is rejected when there is none.
        env->ui().onExec = [&, outer](QDialog *d) {
            if (auto *w = qobject_cast<PreviewWindow *>(d)) {
                ran = true;
                body(*w);
                return int(QDialog::Rejected);
            }
            return outer ? outer(d) : int(QDialog::Rejected);
        };
        EXPECT_TRUE(previewTemplate(env->ctx(), nullptr, "stzm").ok);
        EXPECT_TRUE(ran);
        // The wrapper holds references to ran and body, which die when this call returns, so the
        // earlier handler must be put back here.
        env->ui().onExec = outer;
    }

    QString file(const QString &name) const { return QDir(env->home()).filePath(name); }

    std::unique_ptr<test::TestEnv> env;
};

}  // namespace

TEST_F(ReportWindows, PreviewNavigatesAndZooms) {
    withPreview([](PreviewWindow &w) {
        // Page indexes from currentPage are zero-based while the spin box is one-based, hence the
        // expected spin value page + 1.
        auto *count = w.findChild<QLabel *>("pageCountLabel");
        auto *spin = w.findChild<QSpinBox *>("pageSpin");
        EXPECT_EQ(count->text(), QStringLiteral("/ 3 页"));
        EXPECT_EQ(w.currentPage(), 0);
        // Next on the last page and Previous on the first page leave the page unchanged: the third
        // Next stays on index 2, and Previous after First stays on 0.
        const struct {
            const char *button;
            int page;
        } steps[] = {{"nextButton", 1},  {"nextButton", 2},     {"nextButton", 2},
                     {"firstButton", 0}, {"previousButton", 0}, {"lastButton", 2}};
        for (const auto &s : steps) {
            click(&w, s.button);
            EXPECT_EQ(w.currentPage(), s.page) << s.button;
            EXPECT_EQ(spin->value(), s.page + 1);
        }
        // Spin value 2 is the second page, index 1; Page Down then advances one page to the last.
        spin->setValue(2);
        EXPECT_EQ(w.currentPage(), 1);
        QTest::keyClick(&w, Qt::Key_PageDown);
        EXPECT_EQ(w.currentPage(), 2);

        // The page view is as large as the page at the zoom.
        const double before = w.pixelsPerMm();
        auto *zoom = w.findChild<QComboBox *>("zoomBox");
        // The zoom box starts on fit-to-page-width. The first zoom-in multiplies that scale by
        // 1.25 and switches the box to a percentage.
        EXPECT_EQ(zoom->currentText(), QStringLiteral("页宽"));
        click(&w, "zoomInButton");
        EXPECT_NEAR(w.pixelsPerMm(), before * 1.25, 0.01);
        EXPECT_TRUE(zoom->currentText().endsWith('%'));
        // Percent zoom is measured against the screen's logical millimetre. At a logical 96 dpi
        // one millimetre is 96 / 25.4 ≈ 3.78 pixels, so 200% gives about 7.56 pixels per
        // millimetre.
        zoom->setEditText(QStringLiteral("200"));
        QTest::keyClick(zoom->lineEdit(), Qt::Key_Return);
        EXPECT_NEAR(w.pixelsPerMm(), w.logicalDpiX() / 25.4 * 2, 0.01);
        EXPECT_EQ(zoom->currentText(), QStringLiteral("200%"));
        // Sets the percent equal to the zoomed-in width fit. before divided by the pixels per
        // millimetre at 100% is the fit scale as a fraction, and times 125 adds the 1.25 step:
        // with before 3.0 at 96 dpi, 3.0 / 3.78 ≈ 0.79, so about 99%. The A4 page view is then 210
        // mm wide at that scale plus 32 pixels, within 2.
        w.setZoom(PreviewWindow::Zoom::Percent, before / (w.logicalDpiX() / 25.4) * 125);
        EXPECT_NEAR(w.pageView()->width(), 210 * w.pixelsPerMm() + 32, 2);
        // Each zoom-out divides by 1.25, so two of them from before × 1.25 leave before / 1.25.
        click(&w, "zoomOutButton");
        click(&w, "zoomOutButton");
        EXPECT_NEAR(w.pixelsPerMm(), before / 1.25, 0.01);
        // Whole-page zoom must fit the 297 mm A4 height inside the window.
        w.setZoom(PreviewWindow::Zoom::WholePage);
        EXPECT_LE(297 * w.pixelsPerMm(), w.height());
    });
}

// Finding jumps to the page holding the text: the third student's name is on page index 2 and the
// second student's on index 1. Return in the find box searches just as the button does.
TEST_F(ReportWindows, PreviewFindsTextOnLaterPages) {
    withPreview([this](PreviewWindow &w) {
        auto *find = w.findChild<QLineEdit *>("findEdit");
        find->setText(QStringLiteral("欧阳明轩"));
        click(&w, "findButton");
        EXPECT_EQ(w.currentPage(), 2);
        find->setText(QStringLiteral("李娜"));
        QTest::keyClick(find, Qt::Key_Return);
        EXPECT_EQ(w.currentPage(), 1);
        EXPECT_TRUE(env->ui().messages.empty());
        // A failed find shows a not-found message with the searched text and leaves the page where
        // it was.
        find->setText(QStringLiteral("没有这个人"));
        click(&w, "findButton");
        EXPECT_EQ(env->ui().lastText(), QStringLiteral("没有找到：没有这个人"));
        EXPECT_EQ(w.currentPage(), 1);
    });
}

TEST_F(ReportWindows, PreviewExportsPdfAndSavesAndLoadsThePreparedReport) {
    const QString pdf = file("体检表.pdf");
    const QString saved = file("体检表.qvp");
    // The queued paths answer the file dialogs in the order in which the PDF and Save buttons ask
    // for them.
    env->ui().files = {pdf, saved};
    withPreview([&](PreviewWindow &w) {
        click(&w, "pdfButton");
        click(&w, "saveButton");
    });
    EXPECT_EQ(pdfPages(pdf), 3);
    ASSERT_TRUE(QFileInfo::exists(saved));

    // A later session opens the saved report instead of preparing one.
    ASSERT_TRUE(test::fillFormTable(env->local(), {test::threeStudents()[0]}).ok);
    // Only the saved path is queued; it answers the Open button's file dialog.
    env->ui().files = {saved};
    withPreview([](PreviewWindow &w) {
        // With one student left in the table, a freshly prepared report has one page, so three
        // pages after Open can only come from the saved file.
        EXPECT_EQ(w.report().pageCount(), 1);
        click(&w, "openButton");
        ASSERT_EQ(w.report().pageCount(), 3);
        EXPECT_TRUE(w.report().texts(2).contains(QStringLiteral("欧阳明轩")));
        // Nothing to lay out again behind a loaded report.
        EXPECT_FALSE(w.findChild<QPushButton *>("pageSetupButton")->isEnabled());
    });
}

// A PDF export shows its pages as they are written; stopped part-way it leaves the file
// that was there before, and says so.
TEST_F(ReportWindows, PdfExportShowsItsPagesAndStoppedLeavesTheOldFile) {
    const QString pdf = file("体检表.pdf");
    {
        // The earlier content lets the test tell whether a stopped export replaced the file.
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the earlier export");
    }
    auto &ui = env->ui();
    // cancelAt = 2 makes the scripted progress stop at step 2, after steps 1 and 2 are recorded.
    // The export then informs once and leaves the old bytes in place.
    ui.cancelAt = 2;
    ui.files = {pdf};
    withPreview([&](PreviewWindow &w) { click(&w, "pdfButton"); });
    EXPECT_EQ(ui.progressLabels, QStringList({"正在导出PDF，共 3 页……"}));
    EXPECT_EQ(ui.progressSteps, std::vector<int>({1, 2}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, QStringLiteral("inform"));
    EXPECT_EQ(ui.lastText(), QStringLiteral("已取消导出，没有写入PDF文件。"));
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the earlier export"));
    old.close();

    // -1 switches the scripted stop off. The recorded steps and messages are cleared so the second
    // export is judged alone; it records one step per page and no message.
    ui.cancelAt = -1;
    ui.progressSteps.clear();
    ui.messages.clear();
    ui.files = {pdf};
    withPreview([&](PreviewWindow &w) { click(&w, "pdfButton"); });
    EXPECT_EQ(ui.progressSteps, std::vector<int>({1, 2, 3}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(pdfPages(pdf), 3);
}

TEST_F(ReportWindows, PrintingGoesThroughThePrintDialogWithItsPageRange) {
    const QString all = file("all.pdf");
    const QString second = file("second.pdf");
    int dialogs = 0;
    // printTo builds an onExec handler that accepts only the print dialog, checks that it offers
    // the report's three pages, and sends the output to a PDF file; from > 0 limits it to pages
    // from..to. path, from and to are captured by value because the handler outlives this call,
    // while dialogs is shared by reference.
    auto printTo = [&](const QString &path, int from, int to) {
        return [&, path, from, to](QDialog *d) {
            auto *pd = qobject_cast<QPrintDialog *>(d);
            if (!pd) return int(QDialog::Rejected);
            ++dialogs;
            EXPECT_EQ(pd->objectName(), QStringLiteral("printDialog"));
            EXPECT_EQ(pd->maxPage(), 3);
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);
            pd->printer()->setOutputFileName(path);
            if (from > 0) {
                pd->printer()->setPrintRange(QPrinter::PageRange);
                pd->printer()->setFromTo(from, to);
            }
            return int(QDialog::Accepted);
        };
    };
    // Without preview (the voucher's way) ...
    env->ui().onExec = printTo(all, 0, 0);
    EXPECT_TRUE(printTemplate(env->ctx(), nullptr, "stzm").ok);
    EXPECT_EQ(pdfPages(all), 3);
    // ... and from the preview, page 2 only.
    env->ui().onExec = printTo(second, 2, 2);
    // Inside the preview, the print dialog reaches the printTo handler because withPreview passes
    // every non-preview dialog on to it.
    withPreview([](PreviewWindow &w) { click(&w, "printButton"); });
    EXPECT_EQ(pdfPages(second), 1);
    EXPECT_EQ(dialogs, 2);
    // Cancelling prints nothing and says nothing.
    env->ui().onExec = nullptr;
    env->ui().messages.clear();
    // The call still returns ok, so a cancelled print dialog is not treated as an error.
    EXPECT_TRUE(printTemplate(env->ctx(), nullptr, "stzm").ok);
    EXPECT_TRUE(env->ui().messages.empty());
}

// Printing shows its pages as they go to the printer but offers no cancel: a print job
// cannot be withdrawn half way. A scripted stop is not asked, and every page prints.
TEST_F(ReportWindows, PrintingShowsItsPagesWithoutACancel) {
    auto &ui = env->ui();
    const struct {
        const char *file;
        int from, to;
        QString label;
        std::vector<int> steps;
    } cases[] = {{"all.pdf", 0, 0, "正在打印，共 3 页……", {1, 2, 3}},
                 {"two.pdf", 2, 3, "正在打印，共 2 页……", {1, 2}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = file(c.file);
        // The handler captures c and path by reference. That holds because printTemplate runs it
        // before this iteration ends.
        ui.onExec = [&](QDialog *d) {
            auto *pd = qobject_cast<QPrintDialog *>(d);
            if (!pd) return int(QDialog::Rejected);
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);
            pd->printer()->setOutputFileName(path);
            if (c.from > 0) {
                pd->printer()->setPrintRange(QPrinter::PageRange);
                pd->printer()->setFromTo(c.from, c.to);
            }
            return int(QDialog::Accepted);
        };
        // cancelAt = 1 would stop a cancellable progress at its first step. Here it must be
        // ignored, so every page of the range still prints.
        ui.cancelAt = 1;
        ui.progressLabels.clear();
        ui.progressSteps.clear();
        ui.progressCancels.clear();
        ui.messages.clear();
        EXPECT_TRUE(printTemplate(env->ctx(), nullptr, "stzm").ok);
        EXPECT_EQ(ui.progressLabels, QStringList{c.label});
        EXPECT_EQ(ui.progressCancels, std::vector<Cancel>{Cancel::NotOffered});
        EXPECT_EQ(ui.progressSteps, c.steps);
        EXPECT_EQ(pdfPages(path), int(c.steps.size()));
        EXPECT_TRUE(ui.messages.empty());
    }

    // The same pages straight onto a printer the window set up.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("direct.pdf"));
    printer.setFullPage(true);
    auto report = loadTemplateReport(env->home(), "stzm", env->local(), IfMissing::Refuse);
    ASSERT_TRUE(report.ok());
    ui.progressSteps.clear();
    EXPECT_TRUE(printPages(env->ctx(), nullptr, report->prepare(), printer).ok);
    EXPECT_EQ(ui.progressSteps, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(pdfPages(file("direct.pdf")), 3);
}

// A report of many rows shows how far its layout is and can be stopped: then no preview
// opens and the operator is told. A short one lays out without a progress.
TEST_F(ReportWindows, ALongReportShowsItsLayoutAndCanBeStopped) {
    auto &ui = env->ui();
    const struct {
        int rows;
        int cancelAt;
        bool progress, previewed;
    } cases[] = {{kLayoutProgressRows - 1, 1, false, true},
                 {3000, -1, true, true},
                 {3000, 1000, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        SCOPED_TRACE(c.cancelAt);
        DataTable stats(QStringList{"sqr", "sfzh", "djrq", "expr1001"});
        // Identity numbers use i / 3 padded to eight digits, so three consecutive rows share one;
        // row 7 gets 110105199000000002.
        for (int i = 0; i < c.rows; ++i)
            test::addRow(stats,
                         {{"sqr", QStringLiteral("学员%1").arg(i)},
                          {"sfzh", QStringLiteral("1101051990%1").arg(i / 3, 8, 10, QChar('0'))},
                          {"djrq", "2024-03-05"},
                          {"expr1001", "800"}});
        int pages = 0;
        // pages stays 0 when no preview is exec'ed; otherwise it records the laid-out page count.
        ui.onExec = [&pages](QDialog *d) {
            if (auto *w = qobject_cast<PreviewWindow *>(d)) pages = w->report().pageCount();
            return int(QDialog::Rejected);
        };
        ui.cancelAt = c.cancelAt;
        ui.execed.clear();
        ui.messages.clear();
        ui.progressLabels.clear();
        ui.progressSteps.clear();
        ui.progressCancels.clear();
        EXPECT_TRUE(showTFormgzsckbbtong1(env->ctx(), nullptr, stats).ok);
        EXPECT_EQ(ui.execed.size(), c.previewed ? 1 : 0);
        if (!c.progress) {
            EXPECT_TRUE(ui.progressLabels.isEmpty());
            continue;
        }
        // The layout progress counts rows, not pages, and unlike printing it allows cancelling.
        EXPECT_EQ(ui.progressLabels, QStringList{QStringLiteral("正在排版报表，共 3000 条……")});
        EXPECT_EQ(ui.progressCancels, std::vector<Cancel>{Cancel::Allowed});
        ASSERT_FALSE(ui.progressSteps.empty());
        // Steps are row positions, so they never go backwards.
        EXPECT_TRUE(std::is_sorted(ui.progressSteps.begin(), ui.progressSteps.end()));
        if (c.previewed) {
            // Told as each page began, and once at the end.
            EXPECT_EQ(int(ui.progressSteps.size()), pages);
            EXPECT_EQ(ui.progressSteps.back(), 3000);
            EXPECT_TRUE(ui.messages.empty());
        } else {
            // The stop is seen at a step at or past the scripted row 1000, and the layout ends
            // before the last row. A single inform message with kLayoutStopped takes the place of
            // the preview.
            EXPECT_GE(ui.progressSteps.back(), c.cancelAt);
            EXPECT_LT(ui.progressSteps.back(), 3000);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].kind, QStringLiteral("inform"));
            EXPECT_EQ(ui.lastText(), kLayoutStopped);
        }
    }

    // Page setup stopped on a long report keeps the report on its paper.
    DataTable stats(QStringList{"sqr", "sfzh", "djrq", "expr1001"});
    // Here each row's identity number is i padded to nine digits, so all 3000 differ.
    for (int i = 0; i < 3000; ++i)
        test::addRow(stats, {{"sqr", QStringLiteral("学员%1").arg(i)},
                             {"sfzh", QStringLiteral("110105199%1").arg(i, 9, 10, QChar('0'))},
                             {"djrq", "2024-03-05"},
                             {"expr1001", "800"}});
    ui.cancelAt = -1;
    ui.messages.clear();
    bool ran = false;
    // offered records the paper the page setup dialog starts on each time it opens.
    std::vector<QPageSize::PageSizeId> offered;
    ui.onExec = [&](QDialog *d) {
        if (auto *setup = qobject_cast<QPageSetupDialog *>(d)) {
            offered.push_back(setup->printer()->pageLayout().pageSize().id());
            setup->printer()->setPageSize(QPageSize(QPageSize::A3));
            return int(QDialog::Accepted);
        }
        auto *w = qobject_cast<PreviewWindow *>(d);
        if (!w) return int(QDialog::Rejected);
        ran = true;
        const int pagesBefore = w->report().pageCount();
        const PaperSize paper = w->report().pages[0].setup.size;
        // The stop is scripted only now, inside the preview, so the first layout completes and
        // only the relayout for the new paper is stopped.
        ui.cancelAt = 1;
        click(w, "pageSetupButton");
        // The stopped relayout leaves the earlier pages and paper in place rather than a partly
        // laid-out report.
        EXPECT_EQ(w->report().pageCount(), pagesBefore);
        EXPECT_EQ(w->report().pages[0].setup.size, paper);
        EXPECT_EQ(ui.lastText(), kLayoutStopped);
        // Asked again, the dialog offers the paper from before the stopped choice.
        ui.cancelAt = -1;
        click(w, "pageSetupButton");
        EXPECT_EQ(w->report().pages[0].setup.size, PaperSize::A3);
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(showTFormgzsckbbtong1(env->ctx(), nullptr, stats).ok);
    EXPECT_TRUE(ran);
    // Both dialogs start on the same paper, and it is not A3. So the stopped choice was not
    // remembered, while the second, completed choice took effect.
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_NE(offered[0], QPageSize::A3);
    EXPECT_EQ(offered[1], offered[0]);
}

TEST_F(ReportWindows, PageSetupLaysTheReportOutAgainOnTheChosenPaper) {
    // The page setup dialog must start on the template's A4. Choosing A3 landscape lays all three
    // pages out again at 420 × 297 mm, and page index 1 still holds the second student.
    env->ui().onExec = [](QDialog *d) {
        auto *setup = qobject_cast<QPageSetupDialog *>(d);
        if (!setup) return int(QDialog::Rejected);
        EXPECT_EQ(setup->printer()->pageLayout().pageSize().id(), QPageSize::A4);
        setup->printer()->setPageSize(QPageSize(QPageSize::A3));
        setup->printer()->setPageOrientation(QPageLayout::Landscape);
        return int(QDialog::Accepted);
    };
    withPreview([](PreviewWindow &w) {
        click(&w, "pageSetupButton");
        ASSERT_EQ(w.report().pageCount(), 3);
        EXPECT_EQ(w.report().pages[0].setup.size, PaperSize::A3);
        EXPECT_TRUE(w.report().pages[0].setup.landscape);
        EXPECT_EQ(w.report().pages[0].sizeMm(), QSizeF(420, 297));
        EXPECT_TRUE(w.report().texts(1).contains(QStringLiteral("李娜")));
    });
}

TEST_F(ReportWindows, BuiltInReportsOpenAModalPreview) {
    // The school name setting begins the first report's title, so that title's expected text
    // starts with the setting's value.
    env->settings().setValue("str_jxmc", QStringLiteral("快乐驾校"));
    DataTable stats(QStringList{"sqr", "sfzh", "djrq", "expr1001"});
    test::addRow(stats, {{"sqr", "张伟"},
                         {"sfzh", "110105199005120013"},
                         {"djrq", "2024-03-05"},
                         {"expr1001", "800"}});
    const std::pair<const char *, std::function<Status()>> cases[] = {
        {"快乐驾校驾驶员申请登记表", [&] { return showTFormxxybb(env->ctx(), nullptr); }},
        {"申请受理驾驶员考试资格审查花名册", [&] { return showTFormksslbb(env->ctx(), nullptr); }},
        {"车管所约考花名册", [&] { return showTFormykbb(env->ctx(), nullptr); }},
        {"交费汇总明细表", [&] { return showTFormgzsckbbtong1(env->ctx(), nullptr, stats); }},
    };
    // Each show function must exec exactly one dialog named ReportPreview, and the first text on
    // page 0 must be the report's title.
    for (const auto &[title, show] : cases) {
        SCOPED_TRACE(title);
        QStringList texts;
        env->ui().onExec = [&texts](QDialog *d) {
            if (auto *w = qobject_cast<PreviewWindow *>(d)) texts = w->report().texts(0);
            return int(QDialog::Rejected);
        };
        env->ui().execed.clear();
        EXPECT_TRUE(show().ok);
        EXPECT_EQ(env->ui().execed, QStringList{"ReportPreview"});
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first(), QString::fromUtf8(title));
    }
}

TEST_F(ReportWindows, DesignerMovesEditsAddsDeletesUndoesAndSaves) {
    const QString path = templatePath(env->home(), "sttz");
    const QString title = QStringLiteral("学 员 退 学 通 知 单");
    QRectF titleBefore;
    env->ui().onExec = [&](QDialog *d) {
        auto *w = qobject_cast<DesignerWindow *>(d);
        if (!w) return int(QDialog::Rejected);
        DesignerModel &m = w->model();
        DesignCanvas *canvas = w->canvas();
        const int band = 0;
        // The template is replaced on undo: read the items afresh each time.
        auto itemCount = [&m] { return m.tmpl().bands[0].items.size(); };
        // ti stays -1 when no band-0 item carries the title text. Returning then keeps the later
        // indexing by ti from going out of range.
        int ti = -1;
        for (std::size_t i = 0; i < itemCount(); ++i)
            if (m.tmpl().bands[0].items[i].text == title) ti = int(i);
        EXPECT_GE(ti, 0);
        if (ti < 0) return int(QDialog::Rejected);
        titleBefore = m.tmpl().bands[0].items[std::size_t(ti)].rectMm;

        // Drag the title 10 mm right and 4 mm down.
        const QPointF from = canvas->toWidget(m.itemArea(band, ti).center() - QPointF(20, 0));
        const QPointF to = from + QPointF(10, 4) * canvas->scale();
        drag(canvas, from.toPoint(), to.toPoint());
        EXPECT_EQ(m.selection(), (DesignerModel::Selection{band, ti}));
        EXPECT_NEAR(m.selectedItem()->rectMm.x(), titleBefore.x() + 10, 0.3);
        EXPECT_NEAR(m.selectedItem()->rectMm.y(), titleBefore.y() + 4, 0.3);
        const QRectF dragged = m.selectedItem()->rectMm;

        // Arrow keys nudge, Shift+arrow resizes, undo takes back one step at a time.
        QTest::keyClick(canvas, Qt::Key_Left);
        // One arrow press moves the item by 0.5 mm, and one Shift+arrow press grows its height by
        // 0.5 mm.
        EXPECT_NEAR(m.selectedItem()->rectMm.x(), dragged.x() - 0.5, 1e-9);
        QTest::keyClick(canvas, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_NEAR(m.selectedItem()->rectMm.height(), dragged.height() + 0.5, 1e-9);
        // Two undos take back the resize and then the nudge, leaving the rectangle exactly as
        // dragged.
        click(w, "undoButton");
        click(w, "undoButton");
        EXPECT_EQ(m.selectedItem()->rectMm, dragged);

        // The panel edits the selected item.
        auto *text = w->findChild<QLineEdit *>("textEdit");
        EXPECT_EQ(text->text(), title);
        text->setText(QStringLiteral("退学通知书"));
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(m.selectedItem()->text, QStringLiteral("退学通知书"));
        w->findChild<QCheckBox *>("borderBottom")->setChecked(true);
        // Borders equal Bottom alone, so checking the box added only that bit to a title that had
        // no other border.
        EXPECT_EQ(m.selectedItem()->borders, unsigned(border::Bottom));

        // A field from the table's column list, then deleted again.
        auto *columns = w->findChild<QListWidget *>("columnList");
        const auto found = columns->findItems("czy", Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        EXPECT_TRUE(columns->findItems("iid", Qt::MatchExactly).isEmpty());
        EXPECT_EQ(columns->count(), 9);  // the columns of x_txbdy
        columns->setCurrentItem(found.value(0));
        // count is read before adding so that both the add and the delete can be checked against
        // it. The new field is selected and named after the chosen column.
        const std::size_t count = itemCount();
        click(w, "addFieldButton");
        EXPECT_EQ(itemCount(), count + 1);
        EXPECT_EQ(m.selectedItem()->kind, ItemKind::Field);
        EXPECT_EQ(m.selectedItem()->text, QStringLiteral("czy"));
        click(w, "deleteButton");
        EXPECT_EQ(itemCount(), count);

        click(w, "saveButton");
        // Saving clears the modified flag; while the flag is set, closing asks whether to save.
        EXPECT_FALSE(m.isModified());
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(designTemplate(env->ctx(), nullptr, "sttz").ok);
    EXPECT_TRUE(env->ui().messages.empty());  // saved: closing asks nothing

    // The saved file keeps the drag but not the undone nudge: x is the original plus 10 mm, and
    // the bottom border is kept.
    auto saved = loadTemplateFile(path);
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    const Item *changed = nullptr;
    for (const Item &i : saved->bands[0].items)
        if (i.text == QStringLiteral("退学通知书")) changed = &i;
    ASSERT_NE(changed, nullptr);
    EXPECT_NEAR(changed->rectMm.x(), titleBefore.x() + 10, 0.3);
    EXPECT_EQ(changed->borders, unsigned(border::Bottom));

    // The next preview uses the saved layout.
    execSql(env->local(), "insert into x_txbdy(xyxm) values('张伟')");
    QStringList texts;
    env->ui().onExec = [&texts](QDialog *d) {
        if (auto *w = qobject_cast<PreviewWindow *>(d)) texts = w->report().texts(0);
        return int(QDialog::Rejected);
    };
    previewTemplate(env->ctx(), nullptr, "sttz");
    EXPECT_TRUE(texts.contains(QStringLiteral("退学通知书")));
    EXPECT_FALSE(texts.contains(title));
}

TEST_F(ReportWindows, ClosingTheDesignerWithChangesAsksWhetherToSave) {
    const QString path = templatePath(env->home(), "stxs");
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    // The no answer runs first and must leave the file as it was read into before, so the yes
    // round compares against the same bytes. In the other order, the no round would start from an
    // already changed file.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        env->ui().messages.clear();
        env->ui().answers = {answer};
        env->ui().onExec = [](QDialog *d) {
            auto *w = qobject_cast<DesignerWindow *>(d);
            if (!w) return int(QDialog::Rejected);
            // Selecting item 0 of band 0 and pressing Right moves it, which marks the template
            // modified so that closing must ask.
            w->model().select({0, 0});
            QTest::keyClick(w->canvas(), Qt::Key_Right);
            click(w, "closeButton");
            // The handler returns the window's own result as the close button left it.
            return w->result();
        };
        EXPECT_TRUE(designTemplate(env->ctx(), nullptr, "stxs", IfMissing::Refuse).ok);
        EXPECT_EQ(env->ui().texts(), QStringList{"报表模板已修改，是否保存？"});
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll() == before, !answer);
    }
}

// With the file removed, the designer starts an empty template that already counts as modified.
// Band 0 is selected with no item, Add Text places one text item in it, and saving creates the
// file with one master band on x_txbdy.
TEST_F(ReportWindows, DesigningAMissingTemplateStartsAnEmptyOneThatSavingCreates) {
    const QString path = templatePath(env->home(), "sttz");
    ASSERT_TRUE(QFile::remove(path));
    env->ui().onExec = [](QDialog *d) {
        auto *w = qobject_cast<DesignerWindow *>(d);
        if (!w) return int(QDialog::Rejected);
        EXPECT_TRUE(w->model().isModified());
        w->model().select({0, -1});
        click(w, "addTextButton");
        click(w, "saveButton");
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(designTemplate(env->ctx(), nullptr, "sttz").ok);
    auto t = loadTemplateFile(path);
    ASSERT_TRUE(t.ok()) << t.message().toStdString();
    ASSERT_EQ(t->bands.size(), 1u);
    EXPECT_EQ(t->bands[0].kind, BandKind::MasterData);
    EXPECT_EQ(t->bands[0].table, QStringLiteral("x_txbdy"));  // the notice's work table
    EXPECT_EQ(t->bands[0].items.size(), 1u);
}

// Pictures of the windows for looking at by eye: set QUORVEL_SCREENSHOT_DIR.
// The desktop's progress: with a cancel, Esc stops the work; without one there is no
// button, and neither Esc nor closing the window hides it or stops the work.
TEST(DesktopProgress, WithoutACancelItHasNoButtonAndIgnoresEscAndClosing) {
    // The real desktop interaction is used here, so the progress dialog itself is looked up among
    // the top-level widgets.
    DesktopInteraction desktop;
    for (const Cancel cancel : {Cancel::Allowed, Cancel::NotOffered}) {
        const bool offered = cancel == Cancel::Allowed;
        SCOPED_TRACE(offered);
        const auto progress =
            desktop.progress(nullptr, QStringLiteral("正在打印，共 3 页……"), 3, cancel);
        QProgressDialog *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w)) dialog = d;
        ASSERT_NE(dialog, nullptr);
        // Showing the dialog and processing events lays it out before its button is looked for.
        dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(dialog->findChild<QPushButton *>() != nullptr, offered);
        if (const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR"); !dir.isEmpty())
            dialog->grab().save(
                QDir(dir).filePath(offered ? "progress_cancel.png" : "progress_no_cancel.png"));
        // The first step always goes through. Escape then stops only a cancellable progress;
        // without a cancel, even close() leaves the dialog visible, so step 2 returns false only
        // when cancelling was offered.
        EXPECT_TRUE(progress->step(1));
        QTest::keyClick(dialog, Qt::Key_Escape);
        if (!offered) {
            dialog->close();
            EXPECT_TRUE(dialog->isVisible());
        }
        EXPECT_EQ(progress->step(2), !offered);
    }
}

// Skipped unless QUORVEL_SCREENSHOT_DIR is set. Each picture is taken at 1400 × 1000 after
// processing events, so the resized layout is drawn.
TEST_F(ReportWindows, Screenshots) {
    const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set QUORVEL_SCREENSHOT_DIR to write screenshots";
    QDir().mkpath(dir);
    auto shoot = [&](const QString &name, QWidget *w) {
        w->resize(1400, 1000);
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(name + ".png")));
    };
    env->ui().onExec = [&](QDialog *d) {
        if (auto *w = qobject_cast<PreviewWindow *>(d)) {
            w->resize(1400, 1000);
            w->setZoom(PreviewWindow::Zoom::WholePage);
            shoot("preview_stzm_page1", w);
            w->findChild<QLineEdit *>("findEdit")->setText(QStringLiteral("欧阳明轩"));
            // findNext moves to the page holding the third student before the 150% picture is
            // taken.
            w->findNext();
            w->setZoom(PreviewWindow::Zoom::Percent, 150);
            shoot("preview_stzm_find", w);
        }
        if (auto *w = qobject_cast<DesignerWindow *>(d)) {
            w->resize(1400, 1000);
            QApplication::processEvents();
            // Pick the name field with the mouse, as the operator would.
            const QPointF at = w->canvas()->toWidget(w->model().itemArea(0, 3).center());
            QTest::mouseClick(w->canvas(), Qt::LeftButton, {}, at.toPoint());
            EXPECT_EQ(w->model().selectedItem()->text, QStringLiteral("xm"));
            shoot("designer_stzm", w);
        }
        return int(QDialog::Rejected);
    };
    previewTemplate(env->ctx(), nullptr, "stzm");
    designTemplate(env->ctx(), nullptr, "stzm");

    // The exam roster from this workstation's rows, shown whole.
    for (int i = 0; i < 3; ++i) {
        const auto st = test::threeStudents()[std::size_t(i)];
        Query q(env->db(),
                "insert into jx_sldyb(gzz,xh,xyxm,xb,sfzh,xxcx,hjaddr,bz,dwmc) values("
                ":gzz,:xh,:xyxm,:xb,:sfzh,:xxcx,'','','阳光驾校')");
        q.bind(":gzz", workstationId()).bind(":xh", i + 1).bind(":xyxm", st.xm);
        q.bind(":xb", st.xb).bind(":sfzh", st.sfzh).bind(":xxcx", st.cx);
        ASSERT_TRUE(q.exec()) << q.error().toStdString();
    }
    env->ui().onExec = [&](QDialog *d) {
        if (auto *w = qobject_cast<PreviewWindow *>(d)) {
            w->resize(1400, 1000);
            w->setZoom(PreviewWindow::Zoom::WholePage);
            shoot("preview_TFormksslbb", w);
        }
        return int(QDialog::Rejected);
    };
    showTFormksslbb(env->ctx(), nullptr);
}
