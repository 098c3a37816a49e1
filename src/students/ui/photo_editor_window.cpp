/*
 * Runs the modal photo editor over qv.jpg from the home folder. The picture lives in edit_ and is
 * shown by a Zoom-scaled ImageView inside a scroll area. Every processing step ends in
 * pictureChanged, which redraws the view, moves the colour bars to edit_'s offsets, enables undo
 * and redo, and refits the picture when fitting is on. Cropping goes through jq.bmp: the selection
 * is written there, read back and made the new picture. finish writes the picture over qv.jpg and
 * sets saved_, which the caller reads through photoSaved(); back clears it.
 */
#include "students/ui/photo_editor_window.h"
#include "app/ui/named_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_context.h"
#include "students/ui/image_view.h"

namespace qv::students {

// 180 by 240 from (130, 20). On a 230 by 300 grabbed photo it would reach x 310, past the right
// edge, which showSelection corrects.
const QRect TFormtpbj::kSelection(QPoint(130, 20), QSize(180, 240));

namespace {

// Zoom percent put on the bar at construction and at each showing.
constexpr int kStartZoom = 50;
// Printed at this resolution unless the page is too small for it.
constexpr double kPrintDpi = 150;

QPushButton *makeButton(const char *name, const QString &text, QWidget *parent) {
    return namedButton(parent, name, text);
}

QGroupBox *makeGroup(const QString &title, QWidget *parent) {
    return new QGroupBox(title, parent);
}

QLineEdit *makeEdit(const char *name, const QString &text, QWidget *parent) {
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(70);
    return e;
}

// Channel offsets run from -255 to 255, with 0 meaning no change. pictureChanged later sets the
// bars from edit_.offsets().
QSlider *makeChannelBar(const char *name, QWidget *parent) {
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(-255, 255);
    s->setValue(0);
    s->setMinimumWidth(180);
    return s;
}

}  // namespace

TFormtpbj::TFormtpbj(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormtpbj"));
    setWindowTitle(QStringLiteral("图片编辑及处理"));
    setModal(true);

    // The picture with its zoom bar.
    view_ = new ImageView(ImageView::Scaling::Zoom);
    view_->setObjectName(QStringLiteral("ImageEnView1"));
    view_->setSelection(kSelection);
    view_->setSelectionMovable(true);
    // view_ was created without a parent; setWidget below makes the scroll area its owner. Zoom
    // scaling makes the view take the zoomed size, so the area scrolls.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollBox1"));
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setMinimumSize(420, 420);

    zoomBar_ = new QSlider(Qt::Horizontal, this);
    zoomBar_->setObjectName(QStringLiteral("TrackBar_ImageEn_Zoom"));
    // The bar covers 0 to 100 percent only. applyFit clamps into this range while the checkbox
    // text shows the real fit zoom.
    zoomBar_->setRange(0, 100);
    zoomBar_->setToolTip(QStringLiteral("移动滚动条可以调节图像比例"));
    fit_ = new QCheckBox(QStringLiteral("自动比例"), this);
    fit_->setObjectName(QStringLiteral("CheckBox_fit"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(10);

    auto *left = new QVBoxLayout;
    left->addWidget(scroll_, 1);
    auto *zoomRow = new QHBoxLayout;
    zoomRow->addWidget(zoomBar_, 1);
    zoomRow->addWidget(fit_);
    left->addLayout(zoomRow);
    left->addWidget(progress_);

    // Page "图片亮度调节".
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto *adjustPage = new QWidget;
    auto *adjust = new QVBoxLayout(adjustPage);

    auto *brightness = makeGroup(QStringLiteral("调亮度"), adjustPage);
    auto *darker = makeButton("btnDarken", QStringLiteral("灰暗"), brightness);
    auto *lighter = makeButton("btnLighten", QStringLiteral("变白"), brightness);
    {
        auto *h = new QHBoxLayout(brightness);
        h->addWidget(darker);
        h->addWidget(lighter);
        h->addStretch(1);
    }

    auto *saturation = makeGroup(QStringLiteral("饱和度调节"), adjustPage);
    saturationEdit_ = makeEdit("Edit12", QStringLiteral("10"), saturation);
    valueEdit_ = makeEdit("Edit13", QStringLiteral("30"), saturation);
    auto *saturationGo = makeButton("btnHsv", QStringLiteral("开始调节"), saturation);
    {
        auto *g = new QGridLayout(saturation);
        g->addWidget(new QLabel(QStringLiteral("饱和度(0..100)"), saturation), 0, 0);
        g->addWidget(saturationEdit_, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("亮度(0..100)"), saturation), 1, 0);
        g->addWidget(valueEdit_, 1, 1);
        g->addWidget(saturationGo, 0, 2, 2, 1);
        g->setColumnStretch(3, 1);
    }

    auto *sharpness = makeGroup(QStringLiteral("清晰度"), adjustPage);
    sharpnessEdit_ = makeEdit("Edit11", QStringLiteral("30"), sharpness);
    auto *sharpnessGo = makeButton("btnSharpen", QStringLiteral("开始调节"), sharpness);
    {
        auto *h = new QHBoxLayout(sharpness);
        h->addWidget(new QLabel(QStringLiteral("范围(0..100)"), sharpness));
        h->addWidget(sharpnessEdit_);
        h->addWidget(sharpnessGo);
        h->addStretch(1);
    }

    auto *channels = makeGroup(QStringLiteral("亮度调节"), adjustPage);
    allBar_ = makeChannelBar("TrackBar6", channels);
    redBar_ = makeChannelBar("TrackBar2", channels);
    greenBar_ = makeChannelBar("TrackBar3", channels);
    blueBar_ = makeChannelBar("TrackBar4", channels);
    {
        auto *g = new QGridLayout(channels);
        const std::pair<QString, QSlider *> rows[] = {{QStringLiteral("全部"), allBar_},
                                                      {QStringLiteral("红"), redBar_},
                                                      {QStringLiteral("绿"), greenBar_},
                                                      {QStringLiteral("蓝"), blueBar_}};
        int row = 0;
        for (const auto &[text, bar] : rows) {
            g->addWidget(new QLabel(text, channels), row, 0);
            g->addWidget(bar, row, 1);
            ++row;
        }
    }

    auto *qualityGroup = makeGroup(QStringLiteral("照片质量"), adjustPage);
    quality_ = new QComboBox(qualityGroup);
    quality_->setObjectName(QStringLiteral("cb1"));
    // Fills 0, 5, ..., 100, which is 21 entries.
    for (int q = 0; q <= 100; q += 5) quality_->addItem(QString::number(q));
    quality_->setCurrentText(QStringLiteral("100"));
    {
        auto *h = new QHBoxLayout(qualityGroup);
        h->addWidget(new QLabel(QStringLiteral("最大压缩"), qualityGroup));
        h->addWidget(quality_);
        h->addStretch(1);
    }

    auto *showFrame = makeButton("btnShowSelection", QStringLiteral("显示选择区域框"), adjustPage);
    auto *cut = makeButton("btnCrop", QStringLiteral("保存选择区域照片/剪切照片"), adjustPage);
    auto *cancelCutButton = makeButton("btnCancelCrop", QStringLiteral("取消剪切照片"), adjustPage);

    adjust->addWidget(brightness);
    adjust->addWidget(saturation);
    adjust->addWidget(sharpness);
    adjust->addWidget(channels);
    adjust->addWidget(qualityGroup);
    adjust->addWidget(showFrame);
    adjust->addWidget(cut);
    adjust->addWidget(cancelCutButton);
    adjust->addStretch(1);
    pages->addTab(adjustPage, QStringLiteral("图片亮度调节"));

    // Page "画质选择".
    auto *qualityPage = new QWidget;
    auto *normal = makeButton("btnNormalQuality", QStringLiteral("普通画质"), qualityPage);
    auto *high = makeButton("btnHighQuality", QStringLiteral("高清晰画质"), qualityPage);
    {
        auto *v = new QVBoxLayout(qualityPage);
        v->addWidget(normal);
        v->addWidget(high);
        v->addStretch(1);
    }
    pages->addTab(qualityPage, QStringLiteral("画质选择"));

    // Bottom row.
    undoButton_ = makeButton("btnUndo", QStringLiteral("返回上一步"), this);
    redoButton_ = makeButton("btnRedo", QStringLiteral("向下一步"), this);
    auto *finishButton = makeButton("btnFinish", QStringLiteral("完成编辑保存"), this);
    auto *printButton = makeButton("btnPrint", QStringLiteral("打印"), this);
    auto *backButton = makeButton("btnBack", QStringLiteral("返回"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(undoButton_);
    bottom->addWidget(redoButton_);
    bottom->addStretch(1);
    bottom->addWidget(finishButton);
    bottom->addWidget(printButton);
    bottom->addWidget(backButton);

    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(pages);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(darker, &QPushButton::clicked, this, &TFormtpbj::darken);
    connect(lighter, &QPushButton::clicked, this, &TFormtpbj::lighten);
    connect(saturationGo, &QPushButton::clicked, this, &TFormtpbj::adjustSaturation);
    connect(sharpnessGo, &QPushButton::clicked, this, &TFormtpbj::adjustSharpness);
    connect(showFrame, &QPushButton::clicked, this, &TFormtpbj::showSelection);
    connect(cut, &QPushButton::clicked, this, &TFormtpbj::cutSelection);
    connect(cancelCutButton, &QPushButton::clicked, this, &TFormtpbj::cancelCut);
    // Normal and high quality only switch the view between plain and smooth scaling; the picture
    // itself is not changed.
    connect(normal, &QPushButton::clicked, this, [this] { setHighQuality(false); });
    connect(high, &QPushButton::clicked, this, [this] { setHighQuality(true); });
    connect(undoButton_, &QPushButton::clicked, this, &TFormtpbj::undo);
    connect(redoButton_, &QPushButton::clicked, this, &TFormtpbj::redo);
    connect(finishButton, &QPushButton::clicked, this, &TFormtpbj::finish);
    connect(printButton, &QPushButton::clicked, this, &TFormtpbj::print);
    connect(backButton, &QPushButton::clicked, this, &TFormtpbj::back);
    connect(zoomBar_, &QSlider::valueChanged, this, &TFormtpbj::zoomMoved);
    connect(fit_, &QCheckBox::toggled, this, &TFormtpbj::fitToggled);
    connect(allBar_, &QSlider::valueChanged, this, &TFormtpbj::allChannelsMoved);
    // The three colour bars share one slot that reads all three values, so it does not matter
    // which bar moved.
    for (QSlider *bar : {redBar_, greenBar_, blueBar_})
        connect(bar, &QSlider::valueChanged, this, &TFormtpbj::channelMoved);

    QImage photo;
    // On a failed load, loadWorkFile has already warned and edit_ gets no picture. pictureChanged
    // still runs so that the view, bars and undo buttons match edit_.
    if (loadWorkFile(QStringLiteral("qv.jpg"), &photo)) edit_.setImage(photo);
    pictureChanged();
    zoomBar_->setValue(kStartZoom);
    // Called directly as well as through valueChanged, so the zoom is applied even when setValue
    // emits nothing.
    zoomMoved(kStartZoom);
}

QString TFormtpbj::homeFile(const QString &name) const {
    return QDir(ctx_.dbhouse.homeDir()).filePath(name);
}

// Reads through QImageReader so that errorString() can say why a file failed. On failure *image is
// null, a warning is shown and false is returned.
bool TFormtpbj::loadWorkFile(const QString &name, QImage *image) {
    QImageReader reader(homeFile(name));
    *image = reader.read();
    if (!image->isNull()) return true;
    ctx_.ui.warn(this, QStringLiteral("无法读取图片%1：%2")
                           .arg(QDir::toNativeSeparators(homeFile(name)), reader.errorString()));
    return false;
}

void TFormtpbj::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    progress_->setValue(0);
    // Unchecking emits toggled only if the box was checked; fitToggled then re-enables the zoom
    // bar.
    fit_->setChecked(false);
    zoomBar_->setValue(kStartZoom);
    // Called directly because the bar may still hold 50 from an earlier showing, and then setValue
    // emits no signal.
    zoomMoved(kStartZoom);
}

void TFormtpbj::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    // A new dialog size changes the scroll viewport, so the fit zoom is recomputed.
    if (fit_->isChecked()) applyFit();
}

void TFormtpbj::pictureChanged() {
    view_->setImage(edit_.picture());
    // A processing step took the offsets into the picture; the bars follow.
    const ChannelOffsets o = edit_.offsets();
    const std::pair<QSlider *, int> bars[] = {
        {redBar_, o.red}, {greenBar_, o.green}, {blueBar_, o.blue}};
    for (const auto &[bar, value] : bars) {
        // Blocked so that setting a bar does not reach channelMoved and feed the offsets straight
        // back into edit_.
        const QSignalBlocker block(bar);
        bar->setValue(value);
    }
    // allBar_ follows only when the three offsets agree; otherwise it keeps its last position.
    if (o.red == o.green && o.green == o.blue) {
        const QSignalBlocker block(allBar_);
        allBar_->setValue(o.red);
    }
    undoButton_->setEnabled(edit_.canUndo());
    redoButton_->setEnabled(edit_.canRedo());
    if (fit_->isChecked()) applyFit();
}

void TFormtpbj::darken() {
    edit_.darken();
    progress_->setValue(100);
    pictureChanged();
}

void TFormtpbj::lighten() {
    edit_.lighten();
    progress_->setValue(100);
    pictureChanged();
}

void TFormtpbj::adjustSaturation() {
    edit_.adjustHsv(percentOf(saturationEdit_->text()), percentOf(valueEdit_->text()));
    progress_->setValue(100);
    pictureChanged();
}

void TFormtpbj::adjustSharpness() {
    edit_.sharpen(percentOf(sharpnessEdit_->text()));
    progress_->setValue(100);
    pictureChanged();
}

void TFormtpbj::showSelection() {
    // A frame hanging off the picture would cut less than its size; it is moved back
    // onto the picture (a grabbed photo is only 230 wide) and shrunk only if too big.
    QRect frame = kSelection;
    // Example with a 230 by 300 photo: the size stays 180 by 240, left becomes min(130, 230 - 180)
    // = 50, and top becomes min(20, 300 - 240) = 20. With no picture the frame stays at
    // kSelection.
    const QRect bounds = edit_.picture().rect();
    if (!bounds.isEmpty()) {
        frame.setSize(frame.size().boundedTo(bounds.size()));
        frame.moveLeft(std::min(frame.left(), bounds.width() - frame.width()));
        frame.moveTop(std::min(frame.top(), bounds.height() - frame.height()));
    }
    view_->setSelection(frame);
    view_->setSelectionVisible(true);
}

void TFormtpbj::cutSelection() {
    if (!view_->selectionVisible()) {
        ctx_.ui.inform(this, QStringLiteral("请先点击“显示选择区域框”按钮！"));
        return;
    }
    // A selection dragged partly off the picture is cut to its overlap only; a selection wholly
    // off the picture is refused.
    const QRect region = view_->selection().intersected(edit_.picture().rect());
    if (region.isEmpty()) {
        ctx_.ui.inform(this, QStringLiteral("选择区域不在图片上！"));
        return;
    }
    const QString file = homeFile(QStringLiteral("jq.bmp"));
    // The cut is written to jq.bmp and read back, so the new picture is the file's content. A
    // failed write or read leaves edit_ untouched.
    if (!edit_.picture().copy(region).save(file, "BMP")) {
        ctx_.ui.warn(this, QStringLiteral("无法保存%1").arg(QDir::toNativeSeparators(file)));
        return;
    }
    QImage cutOut;
    if (!loadWorkFile(QStringLiteral("jq.bmp"), &cutOut)) return;
    edit_.replace(cutOut);
    view_->setSelectionVisible(false);
    {
        // Signals are blocked and fitToggled is called by hand so that it runs exactly once,
        // whether or not the box was checked. It enables the zoom bar and applies the bar's value
        // to the smaller picture.
        const QSignalBlocker block(fit_);
        fit_->setChecked(false);
    }
    fitToggled(false);
    pictureChanged();
}

void TFormtpbj::cancelCut() {
    // Restores the picture from qv.jpg on disk, dropping any crop. A read failure warns and leaves
    // edit_ as it is.
    QImage photo;
    if (!loadWorkFile(QStringLiteral("qv.jpg"), &photo)) return;
    edit_.replace(photo);
    pictureChanged();
}

void TFormtpbj::undo() {
    edit_.undo();
    pictureChanged();
}

void TFormtpbj::redo() {
    edit_.redo();
    pictureChanged();
}

void TFormtpbj::finish() {
    // The combo is set to 100 just before its text is read, so the JPEG here is always saved at
    // quality 100.
    quality_->setCurrentText(QStringLiteral("100"));
    const QString file = homeFile(QStringLiteral("qv.jpg"));
    // An empty edit_ is reported like a failed save. saved_ is set only after a successful write.
    if (edit_.isNull() || !edit_.picture().save(file, "JPG", quality_->currentText().toInt())) {
        ctx_.ui.warn(this, QStringLiteral("无法保存%1").arg(QDir::toNativeSeparators(file)));
        return;
    }
    saved_ = true;
    ctx_.ui.inform(this, QStringLiteral("图片保存成功！"));
    accept();
}

void TFormtpbj::print() {
    if (edit_.isNull()) return;
    QPrinter printer;
    printer.setDocName(QStringLiteral("qv.jpg"));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    if (ctx_.ui.exec(&dialog) != QDialog::Accepted) return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        ctx_.ui.warn(this, QStringLiteral("打印机无法打印"));
        return;
    }
    const QImage &picture = edit_.picture();
    // The printable area in printer device pixels at the printer's own resolution.
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The picture is printed as if it had kPrintDpi pixels per inch. At 600 dpi each pixel becomes
    // 4 device pixels, so 230 by 300 prints as 920 by 1200, about 1.5 by 2 inches. Only when that
    // overflows the page is it scaled down to fit, keeping its aspect.
    QSizeF size = QSizeF(picture.size()) * (printer.resolution() / kPrintDpi);
    if (size.width() > page.width() || size.height() > page.height())
        size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(QPointF(0, 0), size), picture);
    painter.end();
}

void TFormtpbj::back() {
    // Leaving this way reports no saved photo to the caller.
    saved_ = false;
    reject();
}

void TFormtpbj::setHighQuality(bool on) {
    view_->setSmooth(on);
}

void TFormtpbj::zoomMoved(int percent) {
    fit_->setText(QStringLiteral("自动比例(%1%)").arg(percent));
    // The checkbox text always shows the bar's percent, but the view follows the bar only while
    // fitting is off.
    if (!fit_->isChecked()) view_->setZoom(percent);
}

void TFormtpbj::fitToggled(bool fit) {
    // The bar is disabled while fitting, because applyFit sets the zoom itself.
    zoomBar_->setEnabled(!fit);
    if (fit) {
        applyFit();
    } else {
        zoomMoved(zoomBar_->value());
    }
}

void TFormtpbj::applyFit() {
    const double zoom = view_->fitZoom(scroll_->viewport()->size());
    view_->setZoom(zoom);
    // Example: a fit zoom of 180.7 is applied as is, the bar shows its maximum of 100, and the
    // text says 180%. The bar is blocked so that this does not call zoomMoved and replace the fit
    // zoom.
    const int shown = std::clamp(int(zoom), zoomBar_->minimum(), zoomBar_->maximum());
    {
        const QSignalBlocker block(zoomBar_);
        zoomBar_->setValue(shown);
    }
    fit_->setText(QStringLiteral("自动比例(%1%)").arg(int(zoom)));
}

void TFormtpbj::allChannelsMoved(int value) {
    for (QSlider *bar : {redBar_, greenBar_, blueBar_}) {
        // Blocked so that channelMoved runs once with all three values rather than three times.
        const QSignalBlocker block(bar);
        bar->setValue(value);
    }
    channelMoved();
}

void TFormtpbj::channelMoved() {
    // Sets the three offsets from the bar positions and only redraws the view; the bars and the
    // undo and redo buttons are left as they are.
    edit_.setOffsets({redBar_->value(), greenBar_->value(), blueBar_->value()});
    view_->setImage(edit_.picture());
}

}  // namespace qv::students
