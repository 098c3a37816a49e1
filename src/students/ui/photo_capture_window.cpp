/*
 * Runs the modal capture dialog. A CameraSource delivers frames to frameArrived, which shows each
 * whole frame in the live view and cuts the kPortrait region into the small preview. takePhoto
 * writes the framed region of the last frame to qv.bmp in the home folder, reads it back and
 * converts it to qv.jpg, and photo_ then holds that JPEG as loaded from disk. hasPhoto() gates
 * both the editor button and OK. connectCamera must succeed before takePhoto finds a frame, and
 * every exit through done() stops the single-shot frame timer and the camera.
 */
#include "students/ui/photo_capture_window.h"
#include "app/ui/named_button.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "students/ui/image_view.h"
#include "students/ui/photo_editor_window.h"

namespace qv::students {

// 230 by 300 pixels from (130, 20), so it spans x 130 to 359 and y 20 to 319 of a video frame;
// that is the same 23:30 shape as kPhotoBox.
const QRect TFormxpp::kPortrait(QPoint(130, 20), QSize(230, 300));

namespace {

// JPEG quality for qv.jpg, on QImage::save's 0 to 100 scale.
constexpr int kJpegQuality = 90;
// Both picture labels get this fixed size. A 230 by 300 portrait scaled with kept aspect fills it
// exactly, because 230/300 equals 138/180.
const QSize kPhotoBox(138, 180);  // the portrait frame's proportions

QPushButton *makeButton(const char *name, const QString &text, QWidget *parent) {
    return namedButton(parent, name, text);
}

QLabel *makePicture(const char *name, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFixedSize(kPhotoBox);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A null image empties the label rather than being scaled. Otherwise the picture is resized into
// the label's contents rectangle with kept aspect ratio, so the frame border stays uncovered.
void showScaled(QLabel *label, const QImage &image) {
    if (image.isNull()) {
        label->clear();
        return;
    }
    label->setPixmap(QPixmap::fromImage(
        image.scaled(label->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

}  // namespace

TFormxpp::TFormxpp(AppContext &context, std::unique_ptr<CameraSource> source, QWidget *parent)
    : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormxpp"));
    setWindowTitle(QStringLiteral("拍照"));
    setModal(true);

    live_ = new ImageView(ImageView::Scaling::FitWidget, this);
    live_->setObjectName(QStringLiteral("ImageEnView1"));
    live_->setMinimumSize(480, 360);

    auto *deviceCaption = new QLabel(QStringLiteral("摄像驱动设置"), this);
    devices_ = new QComboBox(this);
    devices_->setObjectName(QStringLiteral("ComboBox7"));
    auto *formatCaption = new QLabel(QStringLiteral("分辨率"), this);
    formats_ = new QListWidget(this);
    formats_->setObjectName(QStringLiteral("ListBox1"));
    formats_->setMinimumWidth(240);
    formats_->setMaximumHeight(110);
    inputs_ = new QComboBox(this);
    inputs_->setObjectName(QStringLiteral("ComboBox8"));

    auto *connectButton = makeButton("Button6", QStringLiteral("连结摄像头"), this);
    auto *disconnectButton = makeButton("Button5", QStringLiteral("断开"), this);
    auto *frameButton = makeButton("Button2", QStringLiteral("显示相框"), this);
    auto *grabButton = makeButton("Button1", QStringLiteral("拍照"), this);

    preview_ = makePicture("imgv2", this);
    auto *photoGroup = new QGroupBox(QStringLiteral("相片"), this);
    photoGroup->setObjectName(QStringLiteral("GroupBox1"));
    photoView_ = makePicture("Image2", photoGroup);
    auto *editButton = makeButton("BitBtn3", QStringLiteral("照片编辑"), photoGroup);
    {
        auto *v = new QVBoxLayout(photoGroup);
        v->addWidget(photoView_, 0, Qt::AlignHCenter);
        v->addWidget(editButton);
    }

    auto *hint1 = new QLabel(QStringLiteral("提示：请先点击连接摄像头按钮！"), this);
    hint1->setObjectName(QStringLiteral("Label1"));
    auto *hint2 = new QLabel(QStringLiteral("然后再点＂拍照＂按钮！"), this);
    hint2->setObjectName(QStringLiteral("Label2"));
    for (QLabel *hint : {hint1, hint2}) {
        QPalette p = hint->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        hint->setPalette(p);
    }

    auto *settings = new QVBoxLayout;
    settings->addWidget(deviceCaption);
    settings->addWidget(devices_);
    settings->addWidget(formatCaption);
    settings->addWidget(formats_);
    settings->addWidget(inputs_);
    auto *cameraButtons = new QGridLayout;
    cameraButtons->addWidget(connectButton, 0, 0);
    cameraButtons->addWidget(disconnectButton, 0, 1);
    cameraButtons->addWidget(frameButton, 1, 0);
    cameraButtons->addWidget(grabButton, 1, 1);
    settings->addLayout(cameraButtons);
    auto *pictures = new QHBoxLayout;
    pictures->addWidget(preview_, 0, Qt::AlignTop);
    pictures->addWidget(photoGroup);
    settings->addLayout(pictures);
    settings->addWidget(hint1);
    settings->addWidget(hint2);
    settings->addStretch(1);

    auto *ok = makeButton("btnOk", QStringLiteral("确定"), this);
    auto *cancel = makeButton("btnCancel", QStringLiteral("取消"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);

    auto *top = new QHBoxLayout;
    top->addWidget(live_, 1);
    top->addLayout(settings);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    // The timer is single shot. connectCamera starts it once, and after kFrameAgainMs it calls
    // showFrame a second time. Every path that stops the camera also stops the timer, so it cannot
    // fire after the video is off.
    frameAgain_.setSingleShot(true);
    frameAgain_.setInterval(kFrameAgainMs);
    connect(&frameAgain_, &QTimer::timeout, this, &TFormxpp::showFrame);
    connect(devices_, &QComboBox::currentIndexChanged, this, &TFormxpp::deviceChosen);
    connect(connectButton, &QPushButton::clicked, this, &TFormxpp::connectCamera);
    connect(disconnectButton, &QPushButton::clicked, this, &TFormxpp::disconnectCamera);
    connect(frameButton, &QPushButton::clicked, this, &TFormxpp::showFrame);
    connect(grabButton, &QPushButton::clicked, this, &TFormxpp::takePhoto);
    connect(editButton, &QPushButton::clicked, this, &TFormxpp::editPhoto);
    connect(ok, &QPushButton::clicked, this, &TFormxpp::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A null argument falls back to this workstation's cameras. attach has to follow so that
    // frames and failures from the source reach this window.
    source_ = source ? std::move(source) : makeQtCameraSource();
    attach(source_.get());
}

TFormxpp::~TFormxpp() {
    frameAgain_.stop();
    if (source_) source_->stop();
}

void TFormxpp::setSource(std::unique_ptr<CameraSource> source) {
    // The old camera is stopped before the move destroys it. The new one is then wired up and the
    // device list is rebuilt from it.
    if (source_) source_->stop();
    source_ = std::move(source);
    attach(source_.get());
    listDevices();
}

void TFormxpp::attach(CameraSource *source) {
    connect(source, &CameraSource::frameArrived, this, &TFormxpp::frameArrived);
    connect(source, &CameraSource::failed, this, &TFormxpp::cameraFailed);
}

// Joins a bare file name onto the home folder held by ctx_.dbhouse; qv.bmp and qv.jpg are kept
// there.
QString TFormxpp::homeFile(const QString &name) const {
    return QDir(ctx_.dbhouse.homeDir()).filePath(name);
}

void TFormxpp::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Each showing starts with no photo and no preview, so hasPhoto() stays false until takePhoto
    // succeeds again.
    showPhoto({});
    showPreview({});
    listDevices();
}

void TFormxpp::done(int result) {
    // Closing stops the video; a camera that fails to stop is of no concern any more.
    frameAgain_.stop();
    source_->stop();
    QDialog::done(result);
}

void TFormxpp::listDevices() {
    {
        // Blocked so that clearing and refilling the combo does not run deviceChosen once per
        // index change. It runs once below for the final choice, which is index 0, or -1 when
        // there are no cameras.
        const QSignalBlocker block(devices_);
        devices_->clear();
        devices_->addItems(source_->devices());
        devices_->setCurrentIndex(devices_->count() > 0 ? 0 : -1);
    }
    deviceChosen();
}

void TFormxpp::deviceChosen() {
    const int device = devices_->currentIndex();
    formats_->clear();
    // Formats and inputs are refilled for the chosen device. The first format is preselected
    // because connectCamera passes the current row to start.
    for (const CameraFormat &f : source_->formats(device)) formats_->addItem(f.text());
    if (formats_->count() > 0) formats_->setCurrentRow(0);
    inputs_->clear();
    inputs_->addItems(source_->inputs(device));
    inputs_->setCurrentIndex(source_->currentInput(device));
}

void TFormxpp::connectCamera() {
    const int device = devices_->currentIndex();
    // A negative device index skips start entirely and is reported the same way as a failed start.
    if (device < 0 || !source_->start(device, formats_->currentRow())) {
        cameraFailed();
        return;
    }
    showFrame();
    frameAgain_.start();
}

void TFormxpp::disconnectCamera() {
    frameAgain_.stop();
    source_->stop();
}

// Also connected to the source's failed signal, so a runtime failure ends like a failed start:
// timer and video stopped, then one message.
void TFormxpp::cameraFailed() {
    frameAgain_.stop();
    source_->stop();
    ctx_.ui.inform(this, QStringLiteral("摄像头选择不对"));
}

void TFormxpp::showFrame() {
    live_->setSelection(kPortrait);
    live_->setSelectionVisible(true);
}

// The framed region of a frame; a frame too small for the portrait frame is taken whole.
static QImage portraitOf(const QImage &frame) {
    // Example: a 640 by 480 frame contains the whole portrait and gives 230 by 300. A 320 by 240
    // frame gives the 190 by 220 overlap from (130, 20). A 100 by 100 frame has no overlap and is
    // returned whole.
    const QRect region = TFormxpp::kPortrait.intersected(frame.rect());
    return region.isEmpty() ? frame : frame.copy(region);
}

void TFormxpp::frameArrived(const QImage &frame) {
    frame_ = frame;
    live_->setImage(frame_);
    work_ = portraitOf(frame_);
    showPreview(work_);
}

void TFormxpp::takePhoto() {
    // The photo is cleared before any check, so every failure path below leaves hasPhoto() false
    // and OK refuses to close.
    showPhoto({});
    if (frame_.isNull()) {
        ctx_.ui.inform(this, QStringLiteral("请先点击连接摄像头按钮！"));
        return;
    }
    live_->setImage(frame_);
    work_ = portraitOf(frame_);
    showPreview(work_);
    const QString bmp = homeFile(QStringLiteral("qv.bmp"));
    const QString jpg = homeFile(QStringLiteral("qv.jpg"));
    if (!work_.save(bmp, "BMP")) {
        ctx_.ui.warn(this, QStringLiteral("无法保存%1").arg(QDir::toNativeSeparators(bmp)));
        return;
    }
    // qv.jpg is made from the BMP as read back from disk, not from work_ in memory, so a BMP that
    // cannot be read stops the photo.
    QImageReader bmpReader(bmp);
    const QImage grabbed = bmpReader.read();
    if (grabbed.isNull()) {
        ctx_.ui.warn(this, QStringLiteral("无法读取%1：%2")
                               .arg(QDir::toNativeSeparators(bmp), bmpReader.errorString()));
        return;
    }
    // The old photo goes first, so a failed save cannot leave it to pass for this one.
    if (QFile::exists(jpg) && !QFile::remove(jpg)) {
        ctx_.ui.warn(this, QStringLiteral("无法删除%1").arg(QDir::toNativeSeparators(jpg)));
        return;
    }
    if (!grabbed.save(jpg, "JPG", kJpegQuality)) {
        ctx_.ui.warn(this, QStringLiteral("无法保存%1").arg(QDir::toNativeSeparators(jpg)));
        return;
    }
    // photo_ is loaded from the written JPEG, so it shows the compressed result; if that load
    // fails, photo_ is null and hasPhoto() stays false.
    showPhoto(QImage(jpg));
}

void TFormxpp::editPhoto() {
    if (!hasPhoto()) {
        ctx_.ui.inform(this, QStringLiteral("请先拍照"));
        return;
    }
    // The editor opens qv.jpg itself. The label is reloaded only when the editor reports a saved
    // photo; otherwise the earlier photo_ stays.
    TFormtpbj editor(ctx_, this);
    ctx_.ui.exec(&editor);
    if (editor.photoSaved()) showPhoto(QImage(homeFile(QStringLiteral("qv.jpg"))));
}

void TFormxpp::confirm() {
    // Without a photo of this session qv.jpg may be an earlier student's.
    if (!hasPhoto()) {
        ctx_.ui.inform(this, QStringLiteral("请先拍照"));
        return;
    }
    done(Yes);
}

void TFormxpp::showPhoto(const QImage &image) {
    photo_ = image;
    showScaled(photoView_, image);
}

void TFormxpp::showPreview(const QImage &image) {
    showScaled(preview_, image);
}

}  // namespace qv::students
