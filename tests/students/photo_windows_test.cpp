// The capture window TFormxpp with cameras fed by the test, the photo editor TFormtpbj,
// and the student editor's "拍照" through them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "fake_camera.h"
#include "student_support.h"
#include "students/ui/image_view.h"
#include "students/ui/photo_capture_window.h"
#include "students/ui/photo_editor_window.h"
#include "students/ui/student_editor.h"

using namespace qv;
using namespace qv::students;
using qv::test::FakeCamera;
using qv::test::videoFrame;

namespace {

void click(QWidget &w, const char *name) {
    auto *b = w.findChild<QAbstractButton *>(name);
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
}

QStringList items(QComboBox *c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

::testing::AssertionResult near(QRgb actual, QColor expected, int tolerance) {
    const int d = std::max({std::abs(qRed(actual) - expected.red()),
                            std::abs(qGreen(actual) - expected.green()),
                            std::abs(qBlue(actual) - expected.blue())});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << qRed(actual) << "," << qGreen(actual) << "," << qBlue(actual)
           << ") expected " << expected.name().toStdString();
}

void saveScreenshot(QWidget &w, const QString &name) {
    const QString dir = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name)));
}

QList<FakeCamera::Device> oneCamera() {
    return {FakeCamera::Device{QStringLiteral("USB Camera")}};
}

}  // namespace

class PhotoWindows : public ::testing::Test {
protected:
    void SetUp() override {
        env = std::make_unique<qv::test::TestEnv>(Backend::Sqlite);
        ASSERT_TRUE(env->ok()) << env->error().toStdString();
        env->loginAs("admin");
    }
    QString homeFile(const char *name) const { return QDir(env->home()).filePath(name); }
    qv::test::ScriptedInteraction &ui() { return env->ui(); }

    // A capture window on the given cameras, shown as the editor would show it.
    std::unique_ptr<TFormxpp> capture(QList<FakeCamera::Device> devices) {
        auto camera = std::make_unique<FakeCamera>(std::move(devices));
        fake = camera.get();
        auto w = std::make_unique<TFormxpp>(env->ctx(), std::move(camera));
        w->show();
        return w;
    }
    // Connects, lets one frame arrive and grabs it.
    void grab(TFormxpp &w, const QImage &frame) {
        click(w, "Button6");
        fake->deliver(frame);
        click(w, "Button1");
    }

    std::unique_ptr<qv::test::TestEnv> env;
    FakeCamera *fake = nullptr;
};

TEST_F(PhotoWindows, TheCaptureWindowListsCamerasFormatsAndSourcesWhenShown) {
    FakeCamera::Device second{QStringLiteral("Front Camera")};
    second.formats = {{QStringLiteral("NV12"), {1920, 1080}, {1920, 1080}}};
    second.inputs = {QStringLiteral("Camera")};
    second.currentInput = 0;
    auto w = capture({FakeCamera::Device{QStringLiteral("USB Camera")}, second});
    EXPECT_EQ(w->windowTitle(), "拍照");
    auto *devices = w->findChild<QComboBox *>("ComboBox7");
    auto *formats = w->findChild<QListWidget *>("ListBox1");
    auto *inputs = w->findChild<QComboBox *>("ComboBox8");
    EXPECT_EQ(items(devices), (QStringList{"USB Camera", "Front Camera"}));
    EXPECT_EQ(devices->currentIndex(), 0);
    ASSERT_EQ(formats->count(), 2);
    EXPECT_EQ(formats->item(0)->text(), "YUYV 640x480 to 640x480");
    EXPECT_EQ(formats->item(1)->text(), "MJPEG 320x240 to 1280x720");
    EXPECT_EQ(formats->currentRow(), 0);
    EXPECT_EQ(inputs->currentText(), "S-Video");
    // Choosing another camera lists its formats.
    devices->setCurrentIndex(1);
    ASSERT_EQ(formats->count(), 1);
    EXPECT_EQ(formats->item(0)->text(), "NV12 1920x1080 to 1920x1080");
    EXPECT_EQ(items(inputs), QStringList{"Camera"});
    // Connecting opens the chosen camera with the chosen format.
    formats->setCurrentRow(0);
    click(*w, "Button6");
    EXPECT_EQ(fake->startedDevice, 1);
    EXPECT_EQ(fake->startedFormat, 0);
}

TEST_F(PhotoWindows, LiveVideoShowsThePortraitFrameAndGrabbingWritesQvBmpAndQvJpg) {
    auto w = capture(oneCamera());
    auto *live = w->findChild<ImageView *>("ImageEnView1");
    click(*w, "Button6");
    EXPECT_TRUE(fake->isActive());
    EXPECT_TRUE(live->selectionVisible());
    EXPECT_EQ(live->selection(), QRect(130, 20, 230, 300));
    // The frame is set again once the picture has settled.
    live->setSelectionVisible(false);
    QTest::qWait(TFormxpp::kFrameAgainMs + 300);
    EXPECT_TRUE(live->selectionVisible());

    fake->deliver(videoFrame());
    EXPECT_EQ(live->image().size(), QSize(640, 480));
    EXPECT_FALSE(w->findChild<QLabel *>("imgv2")->pixmap().isNull());
    EXPECT_TRUE(w->findChild<QLabel *>("Image2")->pixmap().isNull());

    click(*w, "Button1");
    const QImage bmp(homeFile("qv.bmp"));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(230, 300));
    EXPECT_EQ(bmp.pixel(5, 5), qRgb(0, 255, 0));          // the mark at the frame's corner
    EXPECT_EQ(bmp.pixel(225, 295), qRgb(230, 190, 160));  // face colour, bottom right
    EXPECT_EQ(bmp.pixel(110, 120), qRgb(60, 40, 30));     // the head
    const QImage jpg(homeFile("qv.jpg"));
    ASSERT_FALSE(jpg.isNull());
    EXPECT_EQ(jpg.size(), QSize(230, 300));
    EXPECT_TRUE(near(jpg.pixel(200, 150), QColor(230, 190, 160), 8));
    EXPECT_EQ(fileBytes(homeFile("qv.jpg")).left(2), QByteArray("\xff\xd8"));
    EXPECT_TRUE(w->hasPhoto());
    EXPECT_FALSE(w->findChild<QLabel *>("Image2")->pixmap().isNull());
    EXPECT_TRUE(ui().messages.empty()) << ui().lastText().toStdString();
}

TEST_F(PhotoWindows, TakingAPhotoTwiceReplacesQvJpg) {
    auto w = capture(oneCamera());
    grab(*w, videoFrame(QColor(230, 190, 160)));
    fake->deliver(videoFrame(QColor(90, 200, 90)));
    click(*w, "Button1");
    const QImage jpg(homeFile("qv.jpg"));
    EXPECT_TRUE(near(jpg.pixel(200, 150), QColor(90, 200, 90), 8));
    EXPECT_TRUE(near(w->photo().pixel(200, 150), QColor(90, 200, 90), 8));
}

TEST_F(PhotoWindows, WithoutACameraTheWindowSaysSoAndStaysUsable) {
    auto w = capture({});
    EXPECT_EQ(w->findChild<QComboBox *>("ComboBox7")->count(), 0);
    click(*w, "Button6");
    EXPECT_EQ(ui().texts(), QStringList{"摄像头选择不对"});
    EXPECT_TRUE(w->isVisible());
    // Grabbing without video asks for the camera first; editing without a photo says so.
    click(*w, "Button1");
    EXPECT_EQ(ui().lastText(), "请先点击连接摄像头按钮！");
    EXPECT_FALSE(QFile::exists(homeFile("qv.bmp")));
    click(*w, "BitBtn3");
    EXPECT_EQ(ui().lastText(), "请先拍照");
    click(*w, "btnOk");
    EXPECT_EQ(ui().lastText(), "请先拍照");
    EXPECT_TRUE(w->isVisible());
    click(*w, "btnCancel");
    EXPECT_EQ(w->result(), TFormxpp::No);
}

TEST_F(PhotoWindows, AWrongCameraIsStoppedAndAnotherCanBeChosen) {
    FakeCamera::Device broken{QStringLiteral("Broken")};
    broken.works = false;
    auto w = capture({broken, FakeCamera::Device{QStringLiteral("Good")}});
    click(*w, "Button6");
    EXPECT_EQ(ui().lastText(), "摄像头选择不对");
    EXPECT_FALSE(fake->isActive());
    w->findChild<QComboBox *>("ComboBox7")->setCurrentIndex(1);
    grab(*w, videoFrame());
    EXPECT_TRUE(w->hasPhoto());
    // A camera that breaks down while running is stopped with the same message.
    ui().messages.clear();
    fake->breakDown();
    EXPECT_EQ(ui().texts(), QStringList{"摄像头选择不对"});
    EXPECT_FALSE(fake->isActive());
    // "断开" stops the video; frames no longer arrive.
    click(*w, "Button6");
    EXPECT_TRUE(fake->isActive());
    click(*w, "Button5");
    EXPECT_FALSE(fake->isActive());
}

TEST_F(PhotoWindows, ClosingTheWindowStopsTheVideo) {
    auto w = capture(oneCamera());
    grab(*w, videoFrame());
    ASSERT_TRUE(fake->isActive());
    click(*w, "btnOk");
    EXPECT_EQ(w->result(), TFormxpp::Yes);
    EXPECT_FALSE(fake->isActive());
}

TEST_F(PhotoWindows, ThisWorkstationsCamerasAreUsedByDefault) {
    // The Qt Multimedia source; in a machine without a camera it lists nothing.
    TFormxpp w(env->ctx());
    w.show();
    if (w.findChild<QComboBox *>("ComboBox7")->count() > 0)
        GTEST_SKIP() << "this machine has a camera";
    click(w, "Button6");
    EXPECT_EQ(ui().texts(), QStringList{"摄像头选择不对"});
    EXPECT_TRUE(w.isVisible());
}

TEST_F(PhotoWindows, EditedAndSavedPhotoIsShownAgainAndReturnKeepsTheOldOne) {
    auto w = capture(oneCamera());
    grab(*w, videoFrame());
    const QByteArray taken = fileBytes(homeFile("qv.jpg"));
    // "返回" from the editor: qv.jpg as it was.
    ui().onExec = [](QDialog *d) {
        auto *editor = qobject_cast<TFormtpbj *>(d);
        EXPECT_NE(editor, nullptr);
        click(*editor, "btnDarken");
        click(*editor, "btnBack");
        EXPECT_FALSE(editor->photoSaved());
        return editor->result();
    };
    click(*w, "BitBtn3");
    EXPECT_EQ(ui().execed, QStringList{"TFormtpbj"});
    EXPECT_EQ(fileBytes(homeFile("qv.jpg")), taken);

    // "完成编辑保存": the darker picture is written and shown.
    ui().onExec = [](QDialog *d) {
        auto *editor = static_cast<TFormtpbj *>(d);
        for (int i = 0; i < 3; ++i) click(*editor, "btnDarken");
        click(*editor, "btnFinish");
        return editor->result();
    };
    const QRgb before = w->photo().pixel(200, 150);
    click(*w, "BitBtn3");
    EXPECT_EQ(ui().lastText(), "图片保存成功！");
    EXPECT_NE(fileBytes(homeFile("qv.jpg")), taken);
    const QRgb after = w->photo().pixel(200, 150);
    EXPECT_NEAR(qRed(after), qRed(before) - 3 * ImageEdit::kBrightnessStep, 6);
}

// --- The photo editor ------------------------------------------------------------------

class PhotoEditor : public PhotoWindows {
protected:
    void SetUp() override {
        PhotoWindows::SetUp();
        // 400x300: blue with a yellow block under the selection frame, a red corner mark.
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 200));
        QPainter p(&picture);
        p.fillRect(QRect(130, 20, 180, 240), QColor(220, 220, 0));
        p.fillRect(QRect(130, 20, 6, 6), QColor(200, 0, 0));
        p.end();
        ASSERT_TRUE(picture.save(homeFile("qv.jpg"), "JPG", 100));
        original = fileBytes(homeFile("qv.jpg"));
    }
    std::unique_ptr<TFormtpbj> editor() {
        auto e = std::make_unique<TFormtpbj>(env->ctx());
        e->resize(1000, 660);
        e->show();
        return e;
    }
    QByteArray original;
};

TEST_F(PhotoEditor, OpensOnQvJpgAtHalfSizeAndTheZoomBarDrivesTheZoom) {
    auto e = editor();
    EXPECT_EQ(e->windowTitle(), "图片编辑及处理");
    auto *view = e->findChild<ImageView *>("ImageEnView1");
    auto *bar = e->findChild<QSlider *>("TrackBar_ImageEn_Zoom");
    auto *fit = e->findChild<QCheckBox *>("CheckBox_fit");
    EXPECT_EQ(view->image().size(), QSize(400, 300));
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->toolTip(), "移动滚动条可以调节图像比例");
    EXPECT_EQ(bar->value(), 50);
    EXPECT_EQ(view->zoom(), 50);
    EXPECT_EQ(view->size(), QSize(200, 150));
    EXPECT_FALSE(view->selectionVisible());
    bar->setValue(80);
    EXPECT_EQ(view->zoom(), 80);
    EXPECT_EQ(fit->text(), "自动比例(80%)");
    // Fitting: the bar shows the fitted zoom and is locked; unfitting applies the bar.
    fit->setChecked(true);
    EXPECT_FALSE(bar->isEnabled());
    const double fitted = view->fitZoom(e->findChild<QWidget *>("ScrollBox1")->size());
    EXPECT_GT(view->zoom(), 80);
    EXPECT_LE(view->zoom(), fitted);
    EXPECT_EQ(bar->value(), std::min(100, int(view->zoom())));
    EXPECT_EQ(fit->text(), QStringLiteral("自动比例(%1%)").arg(int(view->zoom())));
    fit->setChecked(false);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(view->zoom(), bar->value());
    // Plain and smooth scaling.
    click(*e, "btnHighQuality");
    EXPECT_TRUE(view->smooth());
    click(*e, "btnNormalQuality");
    EXPECT_FALSE(view->smooth());
}

TEST_F(PhotoEditor, CuttingTheSelectionWritesJqBmpAndUndoRedoWalkBack) {
    auto e = editor();
    auto *view = e->findChild<ImageView *>("ImageEnView1");
    click(*e, "btnCrop");
    EXPECT_EQ(ui().lastText(), "请先点击“显示选择区域框”按钮！");
    EXPECT_FALSE(QFile::exists(homeFile("jq.bmp")));
    EXPECT_FALSE(e->findChild<QPushButton *>("btnUndo")->isEnabled());

    click(*e, "btnShowSelection");
    EXPECT_TRUE(view->selectionVisible());
    EXPECT_EQ(view->selection(), QRect(QPoint(130, 20), QPoint(309, 259)));
    e->findChild<QCheckBox *>("CheckBox_fit")->setChecked(true);
    click(*e, "btnCrop");
    const QImage jq(homeFile("jq.bmp"));
    ASSERT_FALSE(jq.isNull());
    EXPECT_EQ(jq.size(), QSize(180, 240));
    EXPECT_TRUE(near(jq.pixel(2, 2), QColor(200, 0, 0), 12));
    EXPECT_TRUE(near(jq.pixel(90, 120), QColor(220, 220, 0), 12));
    EXPECT_EQ(view->image().size(), QSize(180, 240));
    EXPECT_FALSE(view->selectionVisible());
    // Fit is off and the bar's zoom applies.
    EXPECT_FALSE(e->findChild<QCheckBox *>("CheckBox_fit")->isChecked());
    EXPECT_TRUE(e->findChild<QSlider *>("TrackBar_ImageEn_Zoom")->isEnabled());
    EXPECT_EQ(view->zoom(), e->findChild<QSlider *>("TrackBar_ImageEn_Zoom")->value());

    click(*e, "btnUndo");
    EXPECT_EQ(view->image().size(), QSize(400, 300));
    EXPECT_FALSE(e->findChild<QPushButton *>("btnUndo")->isEnabled());
    click(*e, "btnRedo");
    EXPECT_EQ(view->image().size(), QSize(180, 240));
    EXPECT_FALSE(e->findChild<QPushButton *>("btnRedo")->isEnabled());
    // "取消剪切照片" brings qv.jpg back.
    click(*e, "btnCancelCrop");
    EXPECT_EQ(view->image().size(), QSize(400, 300));
    EXPECT_EQ(fileBytes(homeFile("qv.jpg")), original);
}

TEST_F(PhotoEditor, TheSelectionFrameIsMovedOntoAPictureItDoesNotFit) {
    const struct {
        QSize picture;
        QRect frame;
    } cases[] = {
        {{230, 300}, QRect(50, 20, 180, 240)},   // a grabbed photo
        {{400, 250}, QRect(130, 10, 180, 240)},  // too low
        {{150, 200}, QRect(0, 0, 150, 200)},     // smaller than the frame
    };
    for (const auto &c : cases) {
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        ASSERT_TRUE(picture.save(homeFile("qv.jpg"), "JPG"));
        auto e = editor();
        click(*e, "btnShowSelection");
        EXPECT_EQ(e->findChild<ImageView *>("ImageEnView1")->selection(), c.frame)
            << c.picture.width() << "x" << c.picture.height();
        click(*e, "btnCrop");
        EXPECT_EQ(QImage(homeFile("jq.bmp")).size(), c.frame.size());
    }
}

TEST_F(PhotoEditor, TheSelectionCanBeDraggedToAnotherPlace) {
    auto e = editor();
    auto *view = e->findChild<ImageView *>("ImageEnView1");
    click(*e, "btnShowSelection");
    // At 50 % the picture point (200,100) is at (100,50) in the view; drag 20 view pixels
    // right and 10 down = 40 and 20 in the picture.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(view, QPoint(120, 60));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(120, 60));
    EXPECT_EQ(view->selection().topLeft(), QPoint(170, 40));
    EXPECT_EQ(view->selection().size(), QSize(180, 240));
}

TEST_F(PhotoEditor, AdjustmentsChangeThePictureOnShow) {
    auto e = editor();
    const ImageEdit &edit = e->picture();
    const QRgb yellow = edit.picture().pixel(200, 150);
    click(*e, "btnLighten");
    EXPECT_EQ(qBlue(edit.picture().pixel(200, 150)), qBlue(yellow) + ImageEdit::kBrightnessStep);
    click(*e, "btnUndo");
    EXPECT_EQ(edit.picture().pixel(200, 150), yellow);

    // The all-channel bar moves the three colour bars with it.
    e->findChild<QSlider *>("TrackBar6")->setValue(-40);
    for (const char *bar : {"TrackBar2", "TrackBar3", "TrackBar4"})
        EXPECT_EQ(e->findChild<QSlider *>(bar)->value(), -40) << bar;
    EXPECT_EQ(qRed(edit.picture().pixel(200, 150)), qRed(yellow) - 40);
    e->findChild<QSlider *>("TrackBar2")->setValue(50);
    EXPECT_EQ(qRed(edit.picture().pixel(200, 150)), std::min(255, qRed(yellow) + 50));
    EXPECT_EQ(qGreen(edit.picture().pixel(200, 150)), qGreen(yellow) - 40);
    // A processing step takes the offsets in; the bars go back to 0.
    e->findChild<QLineEdit *>("Edit11")->setText("50");
    click(*e, "btnSharpen");
    EXPECT_EQ(e->findChild<QSlider *>("TrackBar2")->value(), 0);
    EXPECT_EQ(qGreen(edit.picture().pixel(200, 150)), qGreen(yellow) - 40);

    // Saturation and value from their boxes; a non-number counts as 0.
    // Undo brings back the picture before sharpening, offsets and bars included.
    click(*e, "btnUndo");
    EXPECT_EQ(e->findChild<QSlider *>("TrackBar2")->value(), 50);
    EXPECT_EQ(e->findChild<QSlider *>("TrackBar3")->value(), -40);
    for (const char *bar : {"TrackBar2", "TrackBar3", "TrackBar4"})
        e->findChild<QSlider *>(bar)->setValue(0);
    EXPECT_EQ(edit.picture().pixel(200, 150), yellow);
    EXPECT_EQ(e->findChild<QLineEdit *>("Edit12")->text(), "10");
    EXPECT_EQ(e->findChild<QLineEdit *>("Edit13")->text(), "30");
    e->findChild<QLineEdit *>("Edit12")->setText("abc");
    e->findChild<QLineEdit *>("Edit13")->setText("5");
    click(*e, "btnHsv");
    const QRgb brighter = edit.picture().pixel(200, 150);
    const int top = std::max({qRed(yellow), qGreen(yellow), qBlue(yellow)});
    EXPECT_NEAR(std::max({qRed(brighter), qGreen(brighter), qBlue(brighter)}), top + 12.75, 1.5);
    // The same saturation: the weakest channel stays in proportion.
    EXPECT_NEAR(double(qBlue(brighter)) / qRed(brighter), double(qBlue(yellow)) / qRed(yellow),
                0.02);
}

TEST_F(PhotoEditor, FinishingSavesQvJpgAtFullQualityAndSaysSo) {
    auto e = editor();
    auto *quality = e->findChild<QComboBox *>("cb1");
    EXPECT_EQ(quality->count(), 21);
    quality->setCurrentText("40");
    click(*e, "btnDarken");
    ui().onExec = [](QDialog *) { return int(QDialog::Rejected); };
    click(*e, "btnFinish");
    EXPECT_EQ(quality->currentText(), "100");
    EXPECT_TRUE(e->photoSaved());
    EXPECT_EQ(ui().lastText(), "图片保存成功！");
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->result(), QDialog::Accepted);
    const QImage saved(homeFile("qv.jpg"));
    EXPECT_TRUE(near(saved.pixel(200, 150), QColor(200, 200, 0), 6));
    EXPECT_TRUE(near(saved.pixel(20, 20), QColor(0, 0, 180), 6));
}

TEST_F(PhotoEditor, PrintingGoesThroughThePrintDialog) {
    auto e = editor();
    ui().onExec = [](QDialog *) { return int(QDialog::Rejected); };
    click(*e, "btnPrint");
    EXPECT_EQ(ui().execed, QStringList{"printDialog"});
    EXPECT_TRUE(e->isVisible());
}

// --- The student editor's "拍照" -------------------------------------------------------

TEST_F(PhotoWindows, TheStudentEditorTakesQvJpgWhenTheCaptureWindowSaysYes) {
    TFormxzxyqk editor(env->ctx(), nullptr, EditMode::Add);
    editor.reset();
    // "取消": the editor's photo stays as it was (none).
    ui().onExec = [this](QDialog *d) {
        auto *w = qobject_cast<TFormxpp *>(d);
        EXPECT_NE(w, nullptr);
        auto camera = std::make_unique<FakeCamera>(oneCamera());
        fake = camera.get();
        w->setSource(std::move(camera));
        grab(*w, videoFrame());
        click(*w, "btnCancel");
        return w->result();
    };
    click(editor, "BitBtn53");
    EXPECT_EQ(ui().execed, QStringList{"TFormxpp"});
    EXPECT_FALSE(editor.hasPhoto());

    // "确定": the grabbed photo reaches the editor.
    ui().onExec = [this](QDialog *d) {
        auto *w = static_cast<TFormxpp *>(d);
        auto camera = std::make_unique<FakeCamera>(oneCamera());
        fake = camera.get();
        w->setSource(std::move(camera));
        grab(*w, videoFrame(QColor(90, 200, 90)));
        click(*w, "btnOk");
        return w->result();
    };
    click(editor, "BitBtn53");
    ASSERT_TRUE(editor.hasPhoto());
    const QImage photo = QImage::fromData(editor.photo());
    EXPECT_EQ(photo.size(), QSize(230, 300));
    EXPECT_TRUE(near(photo.pixel(200, 150), QColor(90, 200, 90), 10));
    EXPECT_FALSE(editor.findChild<QLabel *>("Image1")->pixmap().isNull());
}

// --- How the windows look --------------------------------------------------------------

TEST_F(PhotoWindows, TheWindowsShowTheirCaptionsWhole) {
    auto w = capture(oneCamera());
    grab(*w, videoFrame());
    w->resize(w->sizeHint());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(qv::test::cutCaptions(w.get()), QStringList());
    saveScreenshot(*w, "TFormxpp.png");

    TFormtpbj e(env->ctx());
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    e.findChild<QSlider *>("TrackBar_ImageEn_Zoom")->setValue(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(qv::test::cutCaptions(&e), QStringList());
    click(e, "btnShowSelection");
    saveScreenshot(e, "TFormtpbj.png");
    auto *pages = e.findChild<QTabWidget *>("PageControl1");
    pages->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(qv::test::cutCaptions(&e), QStringList());
    saveScreenshot(e, "TFormtpbj-1.png");
}
