// The designer's document without its window: picking, dragging as one undo step,
// sizes that stay usable, and fonts that follow the template unless changed.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "printing/report/designer_model.h"
#include "printing/report/template_io.h"
#include "support/printers.h"

using namespace qv;
using namespace qv::report;

namespace {

DesignerModel twoBands() {
    ReportTemplate t;
    Band header;
    header.kind = BandKind::PageHeader;
    header.heightMm = 20;
    Item title;
    title.text = QStringLiteral("标题");
    title.rectMm = QRectF(10, 2, 100, 10);
    header.items.push_back(title);
    Band master;
    master.kind = BandKind::MasterData;
    master.table = QStringLiteral("tb_xsb");
    master.heightMm = 30;
    Item wide;
    wide.text = QStringLiteral("底");
    wide.rectMm = QRectF(0, 0, 150, 20);
    Item onTop;
    onTop.kind = ItemKind::Field;
    onTop.text = QStringLiteral("xyxm");
    onTop.rectMm = QRectF(20, 5, 30, 6);
    Item rule;
    rule.kind = ItemKind::Line;
    rule.rectMm = QRectF(0, 25, 150, 0);
    master.items = {wide, onTop, rule};
    t.bands = {header, master};
    return DesignerModel(t, QString());
}

}  // namespace

TEST(DesignerModel, PicksTheTopmostItemThenTheBand) {
    DesignerModel m = twoBands();
    const double c = DesignerModel::kCaptionMm;
    using S = DesignerModel::Selection;
    const std::pair<QPointF, S> cases[] = {
        {{30, c + 5}, S{0, 0}},               // the title
        {{150, c + 5}, S{0, -1}},             // the header band, beside the title
        {{1, 1}, S{0, -1}},                   // the header's caption strip
        {{30, c + 20 + c + 7}, S{1, 1}},      // the field drawn over the wide text
        {{100, c + 20 + c + 7}, S{1, 0}},     // only the wide text there
        {{100, c + 20 + c + 25.5}, S{1, 2}},  // within a millimetre of the line
        {{100, 500}, S{}},                    // below every band
    };
    for (const auto &[at, expected] : cases)
        EXPECT_EQ(m.hitTest(at), expected) << at.x() << "," << at.y();
}

TEST(DesignerModel, ADragIsOneUndoStepAndAClickIsNone) {
    DesignerModel m = twoBands();
    m.select({1, 1});
    m.beginDrag();
    m.endDrag();
    EXPECT_FALSE(m.canUndo());

    m.beginDrag();
    for (int step = 1; step <= 5; ++step) m.dragSelectedTo(QRectF(20 + step, 5 + step, 30, 6));
    m.endDrag();
    EXPECT_EQ(m.selectedItem()->rectMm, QRectF(25, 10, 30, 6));
    ASSERT_TRUE(m.undo());
    EXPECT_EQ(m.selectedItem()->rectMm, QRectF(20, 5, 30, 6));
    EXPECT_FALSE(m.canUndo());
    EXPECT_FALSE(m.isModified());
}

TEST(DesignerModel, SizesStayUsableAndOnTheGrid) {
    DesignerModel m = twoBands();
    m.select({1, 1});
    m.resizeSelected(-100, -100);
    EXPECT_EQ(m.selectedItem()->rectMm.size(), QSizeF(1, 1));
    m.moveSelected(-500, 0.04);
    EXPECT_EQ(m.selectedItem()->rectMm.topLeft(), QPointF(0, 5));  // kept on the band, 0.1 mm grid
    m.select({1, 2});
    m.resizeSelected(0, -3);  // a line may slope upwards
    EXPECT_EQ(m.selectedItem()->rectMm.height(), -3);
}

TEST(DesignerModel, AFontLikeTheTemplatesIsNotStoredOnTheItem) {
    QTemporaryDir dir;
    DesignerModel m = twoBands();
    m = DesignerModel(m.tmpl(), dir.filePath("t.qvr"));
    m.select({0, 0});
    m.editSelected([&](Item &i) { i.font = m.tmpl().font; });
    EXPECT_FALSE(m.selectedItem()->font.has_value());
    m.editSelected([&](Item &i) {
        FontStyle f = m.tmpl().font;
        f.bold = true;
        i.font = f;
    });
    ASSERT_TRUE(m.selectedItem()->font.has_value());
    ASSERT_TRUE(m.save().ok);
    auto back = loadTemplateFile(m.path());
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    EXPECT_TRUE(*back == m.tmpl());
}

TEST(DesignerModel, AddingDeletingAndBandHeightsUndoInOrder) {
    DesignerModel m = twoBands();
    m.select({1, -1});
    m.addField(QStringLiteral("je"));
    EXPECT_EQ(m.selection(), (DesignerModel::Selection{1, 3}));
    EXPECT_EQ(m.selectedItem()->text, QStringLiteral("je"));
    m.deleteSelected();
    EXPECT_EQ(m.tmpl().bands[1].items.size(), 3u);
    m.select({1, -1});
    m.setBandHeight(44.44);
    EXPECT_DOUBLE_EQ(m.tmpl().bands[1].heightMm, 44.4);
    EXPECT_DOUBLE_EQ(m.bandArea(1).top(), 2 * DesignerModel::kCaptionMm + 20);
    ASSERT_TRUE(m.undo());  // height
    ASSERT_TRUE(m.undo());  // delete
    EXPECT_EQ(m.tmpl().bands[1].items.size(), 4u);
    ASSERT_TRUE(m.undo());  // add
    EXPECT_EQ(m.tmpl().bands[1].items.size(), 3u);
    EXPECT_FALSE(m.isModified());
}
