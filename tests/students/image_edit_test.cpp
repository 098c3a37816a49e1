// The photo editor's picture work on real pixels: brightness steps, HSV, sharpening,
// channel offsets, cropping and the undo history.
#include <gtest/gtest.h>

#include <QPainter>

#include "students/image_edit.h"

using namespace qv::students;

namespace {

QImage filled(QColor c, QSize size = {8, 6}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// Left half `left`, right half `right`, each a grey level.
QImage edge(int left, int right) {
    QImage image(10, 4, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 5, 4, QColor(left, left, left));
    p.fillRect(5, 0, 5, 4, QColor(right, right, right));
    return image;
}

// A 400x300 picture: blue, with a yellow block where the editor's selection frame
// lies (130,20)-(310,260) and a red mark at its top-left corner.
QImage portrait() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter p(&image);
    p.fillRect(QRect(130, 20, 180, 240), Qt::yellow);
    p.fillRect(QRect(130, 20, 4, 4), Qt::red);
    return image;
}

::testing::AssertionResult near(QRgb actual, QRgb expected, int tolerance = 1) {
    const int d = std::max({std::abs(qRed(actual) - qRed(expected)),
                            std::abs(qGreen(actual) - qGreen(expected)),
                            std::abs(qBlue(actual) - qBlue(expected))});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << qRed(actual) << "," << qGreen(actual) << ","
                                         << qBlue(actual) << ") expected (" << qRed(expected) << ","
                                         << qGreen(expected) << "," << qBlue(expected) << ")";
}

}  // namespace

TEST(ImageEdit, DarkenAndLightenMoveEveryChannelOneStepAndStopAtTheEnds) {
    ImageEdit e;
    e.setImage(filled(QColor(100, 10, 250)));
    e.darken();
    EXPECT_EQ(e.picture().pixel(3, 3), qRgb(80, 0, 230));
    e.lighten();
    e.lighten();
    EXPECT_EQ(e.picture().pixel(0, 0), qRgb(120, 40, 255));
    EXPECT_EQ(e.picture().size(), QSize(8, 6));
}

TEST(ImageEdit, HsvAddsToSaturationAndValue) {
    // (200,100,100): hue 0, saturation 0.5, value 200/255.
    const QImage out = pixels::adjustHsv(filled(QColor(200, 100, 100)), 0.1, 0.1);
    const double v = 200 / 255.0 + 0.1, s = 0.6;
    const int top = int(std::lround(v * 255)), bottom = int(std::lround(v * (1 - s) * 255));
    EXPECT_TRUE(near(out.pixel(1, 1), qRgb(top, bottom, bottom), 2));
    // Grey has no hue to saturate: it only gets lighter.
    const QImage grey = pixels::adjustHsv(filled(QColor(128, 128, 128)), 0.5, 0.1);
    const QRgb g = grey.pixel(0, 0);
    EXPECT_EQ(qRed(g), qGreen(g));
    EXPECT_EQ(qGreen(g), qBlue(g));
    EXPECT_NEAR(qRed(g), 128 + 25.5, 1);
    // Both end at full.
    EXPECT_TRUE(
        near(pixels::adjustHsv(filled(QColor(200, 100, 100)), 1, 1).pixel(0, 0), qRgb(255, 0, 0)));
}

TEST(ImageEdit, SharpeningRaisesTheContrastOfAnEdgeOnly) {
    const QImage out = pixels::sharpen(edge(100, 200), 1.0);
    // Next to the edge: blur (6*100+3*200)/9 = 133.3 and (3*100+6*200)/9 = 166.7.
    EXPECT_EQ(qRed(out.pixel(4, 1)), 67);
    EXPECT_EQ(qRed(out.pixel(5, 1)), 233);
    // Away from it, and on the picture's border, nothing changes.
    EXPECT_EQ(qRed(out.pixel(1, 0)), 100);
    EXPECT_EQ(qRed(out.pixel(8, 3)), 200);
    EXPECT_EQ(pixels::sharpen(filled(QColor(30, 60, 90)), 1.0), filled(QColor(30, 60, 90)));
    EXPECT_EQ(pixels::sharpen(edge(100, 200), 0),
              edge(100, 200).convertToFormat(QImage::Format_RGB32));
    // A weaker strength moves less.
    EXPECT_EQ(qRed(pixels::sharpen(edge(100, 200), 0.3).pixel(4, 1)), 90);
}

TEST(ImageEdit, ChannelOffsetsShowOnThePictureAndTheNextStepTakesThemIn) {
    ImageEdit e;
    e.setImage(filled(QColor(100, 100, 100)));
    e.setOffsets({30, -20, 0});
    EXPECT_EQ(e.picture().pixel(0, 0), qRgb(130, 80, 100));
    EXPECT_FALSE(e.canUndo());  // moving a bar is not a step
    e.setOffsets({300, -300, 255});
    EXPECT_EQ(e.picture().pixel(0, 0), qRgb(255, 0, 255));
    e.setOffsets({30, -20, 0});
    e.darken();
    EXPECT_EQ(e.picture().pixel(0, 0), qRgb(110, 60, 80));
    EXPECT_EQ(e.offsets(), ChannelOffsets{});
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.picture().pixel(0, 0), qRgb(130, 80, 100));
    EXPECT_EQ(e.offsets(), (ChannelOffsets{30, -20, 0}));
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(e.picture().pixel(0, 0), qRgb(110, 60, 80));
}

TEST(ImageEdit, CropKeepsThePartInsideTheRectangle) {
    ImageEdit e;
    e.setImage(portrait());
    ASSERT_TRUE(e.crop(QRect(130, 20, 180, 240)));
    EXPECT_EQ(e.picture().size(), QSize(180, 240));
    EXPECT_EQ(e.picture().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(e.picture().pixel(179, 239), qRgb(255, 255, 0));
    // Partly outside: only the part on the picture.
    ASSERT_TRUE(e.crop(QRect(100, 200, 500, 500)));
    EXPECT_EQ(e.picture().size(), QSize(80, 40));
    // Wholly outside: nothing happens, nothing to undo.
    const int before = e.picture().width();
    EXPECT_FALSE(e.crop(QRect(1000, 1000, 10, 10)));
    EXPECT_EQ(e.picture().width(), before);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.picture().size(), QSize(180, 240));
}

TEST(ImageEdit, UndoAndRedoWalkTheStepsAndANewStepDropsTheRedo) {
    ImageEdit e;
    e.setImage(filled(QColor(100, 100, 100)));
    EXPECT_FALSE(e.canUndo());
    EXPECT_FALSE(e.undo());
    e.lighten();  // 120
    e.lighten();  // 140
    e.darken();   // 120
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(qRed(e.picture().pixel(0, 0)), 140);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(qRed(e.picture().pixel(0, 0)), 120);
    ASSERT_TRUE(e.redo());
    EXPECT_EQ(qRed(e.picture().pixel(0, 0)), 140);
    e.sharpen(0.5);  // a new step: the undone darkening is gone
    EXPECT_FALSE(e.canRedo());
    ASSERT_TRUE(e.undo());
    ASSERT_TRUE(e.undo());
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(qRed(e.picture().pixel(0, 0)), 100);
    EXPECT_FALSE(e.canUndo());
    // A new picture forgets the history.
    e.setImage(filled(Qt::white));
    EXPECT_FALSE(e.canUndo());
    EXPECT_FALSE(e.canRedo());
}

TEST(ImageEdit, HistoryKeepsAFixedNumberOfSteps) {
    ImageEdit e;
    e.setImage(filled(QColor(0, 0, 0)));
    for (int i = 0; i < ImageEdit::kHistoryDepth + 5; ++i) e.replace(filled(QColor(i, i, i)));
    int undone = 0;
    while (e.undo()) ++undone;
    EXPECT_EQ(undone, ImageEdit::kHistoryDepth);
    EXPECT_EQ(qRed(e.picture().pixel(0, 0)), 4);
}

TEST(ImageEdit, PercentBoxesCountNonNumbersAsZero) {
    const std::pair<const char *, double> cases[] = {{"10", 0.1},  {" 30 ", 0.3},   {"100", 1.0},
                                                     {"150", 1.0}, {"-5", 0.0},     {"abc", 0.0},
                                                     {"", 0.0},    {"12.5", 0.125}, {"nan", 0.0}};
    for (const auto &[text, expected] : cases)
        EXPECT_DOUBLE_EQ(percentOf(QString::fromLatin1(text)), expected) << text;
}
