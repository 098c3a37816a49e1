// Laying bands out over rows: master and detail rows pair on their key, bands move
// to the next column or page when they do not fit, headers and footers repeat,
// sums cover the rows of their band, and a prepared report survives its file.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "printing/report/builtin_reports.h"
#include "printing/report/layout.h"
#include "printing/report/render.h"
#include "report_fixtures.h"
#include "support/printers.h"

using namespace qv;
using namespace qv::report;
using qv::test::addRow;
using qv::test::localTable;

namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 30));

Item textItem(ItemKind kind, const QString &text, double x = 0, double w = 40, double h = 5) {
    Item i;
    i.kind = kind;
    i.text = text;
    i.rectMm = QRectF(x, 0, w, h);
    return i;
}

Band band(BandKind kind, double height, std::vector<Item> items, const QString &table = {}) {
    Band b;
    b.kind = kind;
    b.heightMm = height;
    b.items = std::move(items);
    b.table = table;
    return b;
}

// The texts of a page in drawing order, joined, for compact expectations.
QString pageText(const PreparedReport &r, int page) {
    return r.texts(page).join(QLatin1Char('|'));
}

}  // namespace

TEST(Layout, DetailRowsFollowTheirMasterRowOnTheKey) {
    ReportTemplate t;
    t.bands.push_back(band(BandKind::MasterData, 10, {textItem(ItemKind::Field, "djh")}, "tb_khb"));
    Band detail = band(BandKind::DetailData, 6, {textItem(ItemKind::Field, "gg")}, "tb_mxb");
    detail.masterKey = QStringLiteral("djh");
    detail.detailKey = QStringLiteral("djh");
    // Detail bands fall back to the master row for columns the detail lacks.
    detail.items.push_back(textItem(ItemKind::Expression, "[jkdw]/[je]"));
    t.bands.push_back(detail);
    t.bands.push_back(band(BandKind::MasterFooter, 8,
                           {textItem(ItemKind::Expression, "合计[sum(je):0.00] [zjedx]")}));
    t.bands.push_back(band(BandKind::Summary, 8, {textItem(ItemKind::Expression, "总[sum(je)]")}));

    DataTable khb = localTable("tb_khb");
    addRow(khb, {{"djh", "A"}, {"jkdw", "张三"}, {"zjedx", "叁拾元整"}});
    addRow(khb, {{"djh", "B"}, {"jkdw", "李四"}, {"zjedx", "伍元整"}});
    DataTable mxb = localTable("tb_mxb");
    addRow(mxb, {{"djh", "B"}, {"gg", "体检费"}, {"je", "5.00"}});
    addRow(mxb, {{"djh", "A"}, {"gg", "培训费"}, {"je", "10.00"}});
    addRow(mxb, {{"djh", "X"}, {"gg", "别人的"}, {"je", "99.00"}});
    addRow(mxb, {{"djh", "A"}, {"gg", "资料费"}, {"je", "20"}});
    ReportData data;
    data.set("tb_khb", khb);
    data.set("TB_MXB", mxb);  // names are case-insensitive

    const PreparedReport r = prepare(t, data, {kNow});
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(pageText(r, 0),
              QStringLiteral("A|培训费|张三/10.00|资料费|张三/20|合计30.00 叁拾元整|"
                             "B|体检费|李四/5.00|合计5.00 伍元整|总35"));
    // Bands stack in order: master at the top margin, each detail below the last.
    const auto &items = r.pages[0].items;
    EXPECT_DOUBLE_EQ(items[0].rectMm.top(), 10);
    EXPECT_DOUBLE_EQ(items[1].rectMm.top(), 20);
    EXPECT_DOUBLE_EQ(items[3].rectMm.top(), 26);
    EXPECT_DOUBLE_EQ(items[5].rectMm.top(), 32);
    EXPECT_DOUBLE_EQ(items[6].rectMm.top(), 40);
}

TEST(Layout, RowsFlowOverPagesWithHeadersFootersAndPageNumbers) {
    ReportTemplate t;
    t.page.size = PaperSize::A5;  // 148 x 210, margins 10: 190 mm of height
    t.bands.push_back(band(BandKind::ReportTitle, 20, {textItem(ItemKind::Text, "标题")}));
    t.bands.push_back(band(BandKind::PageHeader, 10, {textItem(ItemKind::Text, "页眉")}));
    t.bands.push_back(
        band(BandKind::MasterData, 10, {textItem(ItemKind::Field, "xyxm")}, "tb_xsb"));
    t.bands.push_back(
        band(BandKind::Summary, 15, {textItem(ItemKind::Expression, "共[sum(je)]元")}));
    t.bands.push_back(
        band(BandKind::PageFooter, 10,
             {textItem(ItemKind::Expression, "第[page]页 共[pages]页 本页[sum(je)]")}));

    DataTable xsb = localTable("tb_xsb");
    for (int i = 1; i <= 40; ++i)
        addRow(xsb, {{"xyxm", QStringLiteral("学员%1").arg(i)}, {"je", i}});
    ReportData data;
    data.set("tb_xsb", xsb);
    const PreparedReport r = prepare(t, data, {kNow});

    // Page 1: 190 - 20 (title) - 10 (header) - 10 (footer) = 150 mm -> 15 rows;
    // later pages: 170 mm -> 17 rows; 40 rows = 15 + 17 + 8, then the summary fits.
    ASSERT_EQ(r.pageCount(), 3);
    const int rowsOn[] = {15, 17, 8};
    int first = 1;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const QStringList texts = r.texts(p);
        int sum = 0;
        QStringList expected;
        if (p == 0) expected << QStringLiteral("标题");
        expected << QStringLiteral("页眉");
        for (int i = first; i < first + rowsOn[p]; ++i) {
            expected << QStringLiteral("学员%1").arg(i);
            sum += i;
        }
        if (p == 2) expected << QStringLiteral("共820元");
        expected << QStringLiteral("第%1页 共3页 本页%2").arg(p + 1).arg(sum);
        EXPECT_EQ(texts, expected);
        first += rowsOn[p];
        // The footer sits on the bottom margin; nothing overlaps it.
        const auto &items = r.pages[std::size_t(p)].items;
        EXPECT_DOUBLE_EQ(items.back().rectMm.top(), 210 - 10 - 10);
        for (std::size_t i = 0; i + 1 < items.size(); ++i)
            EXPECT_LE(items[i].rectMm.top() + 10, 190.0 + 1e-9);
    }
}

// A long layout tells the rows done as each page is begun and at its end, and stops when
// told to; the pages are the same as without a progress.
TEST(Layout, ProgressIsToldPageByPageAndStopsTheLayout) {
    ReportTemplate t;
    t.page.size = PaperSize::A5;  // 190 mm of height: 15 rows, then 17 a page
    t.bands.push_back(band(BandKind::ReportTitle, 20, {textItem(ItemKind::Text, "标题")}));
    t.bands.push_back(band(BandKind::PageHeader, 10, {textItem(ItemKind::Text, "页眉")}));
    t.bands.push_back(
        band(BandKind::MasterData, 10, {textItem(ItemKind::Field, "xyxm")}, "tb_xsb"));
    t.bands.push_back(
        band(BandKind::PageFooter, 10, {textItem(ItemKind::Expression, "第[page]页 共[pages]页")}));
    DataTable xsb = localTable("tb_xsb");
    for (int i = 1; i <= 40; ++i) addRow(xsb, {{"xyxm", QStringLiteral("学员%1").arg(i)}});
    ReportData data;
    data.set("tb_xsb", xsb);
    EXPECT_EQ(layoutRows(t, data), 40);

    std::vector<int> told;
    const auto r = prepare(t, data,
                           [&told](int done) {
                               told.push_back(done);
                               return true;
                           },
                           {kNow});
    ASSERT_TRUE(r.has_value());
    // Pages 2 and 3 begin with rows 16 and 33; then all 40 are done.
    EXPECT_EQ(told, std::vector<int>({16, 33, 40}));
    const PreparedReport plain = prepare(t, data, {kNow});
    ASSERT_EQ(r->pageCount(), plain.pageCount());
    for (int p = 0; p < plain.pageCount(); ++p) EXPECT_EQ(r->texts(p), plain.texts(p)) << p;

    for (int stopAt = 1; stopAt <= 3; ++stopAt) {
        int calls = 0;
        const auto stopped = prepare(t, data, [&](int) { return ++calls < stopAt; }, {kNow});
        EXPECT_FALSE(stopped.has_value()) << stopAt;
        EXPECT_EQ(calls, stopAt);
    }

    // One record whose details fill pages is stopped within its details.
    ReportTemplate md;
    md.page.size = PaperSize::A5;
    md.bands.push_back(
        band(BandKind::MasterData, 10, {textItem(ItemKind::Field, "djh")}, "tb_khb"));
    Band detail = band(BandKind::DetailData, 10, {textItem(ItemKind::Field, "gg")}, "tb_mxb");
    detail.masterKey = detail.detailKey = QStringLiteral("djh");
    md.bands.push_back(detail);
    DataTable khb = localTable("tb_khb");
    addRow(khb, {{"djh", "D1"}});
    DataTable mxb = localTable("tb_mxb");
    for (int i = 0; i < 60; ++i) addRow(mxb, {{"djh", "D1"}, {"gg", QString::number(i)}});
    ReportData mdData;
    mdData.set("tb_khb", khb);
    mdData.set("tb_mxb", mxb);
    std::vector<int> mdTold;
    EXPECT_FALSE(prepare(md, mdData, [&mdTold](int done) {
                     mdTold.push_back(done);
                     return false;
                 }).has_value());
    EXPECT_EQ(mdTold, std::vector<int>({0}));
}

TEST(Layout, NewPageStartsEveryRecordOnItsOwnPage) {
    ReportTemplate t;
    Band master = band(BandKind::MasterData, 30, {textItem(ItemKind::Field, "xm")}, "tb_sqb");
    master.newPage = true;
    t.bands.push_back(master);
    DataTable sqb = localTable("tb_sqb");
    for (const char *name : {"甲", "乙", "丙"}) addRow(sqb, {{"xm", QString::fromUtf8(name)}});
    ReportData data;
    data.set("tb_sqb", sqb);
    const PreparedReport r = prepare(t, data);
    ASSERT_EQ(r.pageCount(), 3);
    EXPECT_EQ(r.texts(0), QStringList{"甲"});
    EXPECT_EQ(r.texts(1), QStringList{"乙"});
    EXPECT_EQ(r.texts(2), QStringList{"丙"});
}

TEST(Layout, PaymentSummaryGroupsByIdNumberInTwoColumns) {
    DataTable stats(QStringList{"sqr", "sfzh", "djrq", "expr1001"});
    // Thirty students, two or three receipt days each: 75 rows, several columns.
    int rows = 0;
    qint64 grandCents = 0;
    for (int s = 0; s < 30; ++s) {
        const QString id = QStringLiteral("1101051990010100%1").arg(s, 2, 10, QLatin1Char('0'));
        for (int d = 0; d < 2 + s % 2; ++d) {
            const double amount = 100 + s + d * 0.25;
            addRow(stats, {{"sqr", QStringLiteral("学员%1").arg(s)},
                           {"sfzh", id},
                           {"djrq", QDate(2024, 1, 1 + d)},
                           {"expr1001", amount}});
            grandCents += qRound64(amount * 100);
            ++rows;
        }
    }
    ASSERT_EQ(rows, 75);
    const auto summary = builtin::paymentSummary(stats);
    const PreparedReport r = prepare(summary.layout, summary.data, {kNow});
    const PageSetup &page = summary.layout.page;
    const double column2 = page.marginsMm.left() + page.columnWidthMm() + page.columnGapMm;

    QStringList all;
    bool usedSecondColumn = false;
    for (int p = 0; p < r.pageCount(); ++p) {
        const QStringList texts = r.texts(p);
        EXPECT_EQ(texts.first(), QStringLiteral("交费汇总明细表")) << "page " << p;
        all += texts;
        for (const Primitive &i : r.pages[std::size_t(p)].items) {
            if (i.text.startsWith(QStringLiteral("姓名:")) && i.rectMm.left() >= column2 - 1e-9)
                usedSecondColumn = true;
            EXPECT_LE(i.rectMm.bottom(), page.sizeMm().height() - page.marginsMm.bottom() + 1e-9);
        }
    }
    EXPECT_TRUE(usedSecondColumn);
    EXPECT_GE(r.pageCount(), 2);
    // 学员1 paid on three days: 101 + 101.25 + 101.5.
    const int g1 = all.indexOf(QStringLiteral("姓名:学员1"));
    ASSERT_GE(g1, 0);
    EXPECT_EQ(all.mid(g1, 12), (QStringList{"姓名:学员1", "身份证号:110105199001010001", "日期",
                                            "金额", "2024-01-01", "101.00", "2024-01-02", "101.25",
                                            "2024-01-03", "101.50", "合计栏：", "303.75"}));
    EXPECT_EQ(all.count(QStringLiteral("合计栏：")), 30);
    EXPECT_EQ(all.mid(all.size() - 2),
              (QStringList{"总计栏", Money::fromCents(grandCents).toFixed2()}));
}

TEST(Layout, AnEmptyTableStillPrintsItsHeadings) {
    // Rosters are printed even when empty.
    for (const ReportTemplate &t : {builtin::TFormksslbb(), builtin::TFormykbb()}) {
        const PreparedReport r = prepare(t, ReportData{}, {kNow});
        ASSERT_EQ(r.pageCount(), 1);
        const QStringList texts = r.texts(0);
        EXPECT_TRUE(texts.contains(QStringLiteral("第1页  共1页")))
            << texts.join("|").toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("序号")));
        EXPECT_TRUE(texts.contains(QStringLiteral("交接登记")));
    }
    // No template at all: one blank page.
    const PreparedReport blank = prepare(ReportTemplate{}, ReportData{});
    ASSERT_EQ(blank.pageCount(), 1);
    EXPECT_TRUE(blank.pages[0].items.empty());
}

TEST(Layout, BuiltInRostersCarryTheirCaptionsAndColumns) {
    struct Case {
        ReportTemplate layout;
        const char *table;
        PaperSize paper;
        bool landscape;
        QStringList captions;
    };
    const Case cases[] = {
        {builtin::TFormxxybb(QStringLiteral("快乐驾校")),
         "xjx_dyb",
         PaperSize::A4,
         true,
         {"快乐驾校驾驶员申请登记表", "快乐驾校第     期", "打印日期：2024-03-05", "序号", "姓名",
          "性别", "身份证号", "联系电话", "车型", "教练车号", "教练员", "外地否", "受理时间",
          "技能证时间", "批班时间", "考试时间", "培训时间", "备注"}},
        {builtin::TFormksslbb(),
         "jx_sldyb",
         PaperSize::B5,
         false,
         {"申请受理驾驶员考试资格审查花名册",
          "驾  校：",
          "经办人：",
          "申请受理驾校",
          "档案份数(份)",
          "经办人签名",
          "交接日期",
          "移交人",
          "签  名",
          "退档份数(份)",
          "接收人签名",
          "接收日期",
          "交接登记",
          "记    录",
          "序号",
          "约  考",
          "受理号",
          "申请人姓名",
          "性别",
          "身份证号",
          "车型",
          "户籍所在地",
          "备注"}},
        {builtin::TFormykbb(),
         "jx_ykdyb",
         PaperSize::B5,
         false,
         {"车管所约考花名册",
          "申请约考驾校：",
          "申请科目",
          "约考人数(人)",
          "驾校经办人签名",
          "申请约考日期",
          "受理人",
          "签  名",
          "退办约考人数(人)",
          "受理约考人数(人)",
          "受理约考日期",
          "交接登记",
          "记    录",
          "序号",
          "约  考",
          "受理号",
          "申请人姓名",
          "性别",
          "身份证号",
          "车型",
          "审查是否",
          "申请考试",
          "各项汇总",
          "合格√×",
          "备注"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.layout.page.size, c.paper);
        EXPECT_EQ(c.layout.page.landscape, c.landscape);
        EXPECT_EQ(c.layout.tables(), QStringList{QString::fromLatin1(c.table)});
        DataTable rows(QStringList{"iid", "xh", "xyxm", "xb", "sfzh", "xxcx", "dwmc"});
        addRow(rows, {{"xh", 1},
                      {"xyxm", "王五"},
                      {"xb", "男"},
                      {"sfzh", "110105199001010011"},
                      {"xxcx", "C1"},
                      {"dwmc", "快乐驾校"}});
        ReportData data;
        data.set(c.table, rows);
        const PreparedReport r = prepare(c.layout, data, {kNow});
        const QStringList texts = r.texts(0);
        for (const QString &caption : c.captions)
            EXPECT_TRUE(texts.contains(caption) ||
                        std::any_of(texts.begin(), texts.end(),
                                    [&](const QString &t) { return t.startsWith(caption); }))
                << caption.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("王五")));
        EXPECT_TRUE(texts.contains(QStringLiteral("110105199001010011")));
        // Every primitive lies on the paper, inside the margins.
        const QSizeF paper = c.layout.page.sizeMm();
        for (const Primitive &p : r.pages[0].items) {
            EXPECT_GE(p.rectMm.left(), c.layout.page.marginsMm.left() - 1e-9);
            EXPECT_LE(p.rectMm.right(), paper.width() - c.layout.page.marginsMm.right() + 1e-9)
                << p.text.toStdString();
        }
    }
}

TEST(Layout, ColumnsTheDataLacksPrintEmpty) {
    ReportTemplate t;
    t.bands.push_back(band(BandKind::MasterData, 10,
                           {textItem(ItemKind::Field, "nosuch"),
                            textItem(ItemKind::Expression, "<[nosuch]>[sum(nosuch)]")},
                           "tb_xsb"));
    DataTable xsb = localTable("tb_xsb");
    addRow(xsb, {{"xyxm", "甲"}});
    ReportData data;
    data.set("tb_xsb", xsb);
    const PreparedReport r = prepare(t, data);
    EXPECT_EQ(r.texts(0), QStringList{"<>0"});
}

TEST(PreparedReports, SurviveTheirFile) {
    DataTable sqb = localTable("tb_sqb");
    addRow(sqb, {{"xm", "甲"}, {"xp", test::samplePhoto("PNG")}});
    ReportTemplate t;
    t.page.size = PaperSize::B5;
    t.page.landscape = true;
    Band master = band(BandKind::MasterData, 40, {textItem(ItemKind::Field, "xm")}, "tb_sqb");
    master.items[0].borders = border::Top | border::Right;
    master.items[0].color = QColor(0xb0, 0, 0);
    master.items[0].font = FontStyle{"黑体", 14, true, false, true};
    master.items.push_back(textItem(ItemKind::Image, "xp", 50, 30, 40));
    master.items.push_back(textItem(ItemKind::Line, QString(), 0, 100, 0));
    t.bands.push_back(master);
    ReportData data;
    data.set("tb_sqb", sqb);
    const PreparedReport r = prepare(t, data);
    ASSERT_EQ(r.pages[0].items.size(), 3u);
    ASSERT_FALSE(r.pages[0].items[1].image.isNull());

    QTemporaryDir dir;
    const QString path = dir.filePath("saved.qvp");
    ASSERT_TRUE(r.save(path).ok);
    auto back = PreparedReport::load(path);
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    ASSERT_EQ(back->pageCount(), 1);
    EXPECT_EQ(back->pages[0].setup.size, PaperSize::B5);
    EXPECT_TRUE(back->pages[0].setup.landscape);
    // Drawn the same, pixel for pixel.
    EXPECT_EQ(renderPage(back->pages[0], 50), renderPage(r.pages[0], 50));
    const Primitive &a = r.pages[0].items[0], &b = back->pages[0].items[0];
    EXPECT_EQ(b.text, a.text);
    EXPECT_EQ(b.font, a.font);
    EXPECT_EQ(b.borders, a.borders);
    EXPECT_EQ(b.color, a.color);

    QFile junk(dir.filePath("junk.qvp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("%PDF-1.4 not ours");
    junk.close();
    EXPECT_FALSE(PreparedReport::load(junk.fileName()).ok());
}

TEST(PreparedReports, FindWalksThroughThePagesAndWrapsAround) {
    PreparedReport r;
    for (int p = 0; p < 3; ++p) {
        Page page;
        for (const char *t : {"页眉", "张三", "李四"}) {
            Primitive i;
            i.text = QString::fromUtf8(t) + QString::number(p);
            page.items.push_back(i);
        }
        r.pages.push_back(page);
    }
    EXPECT_EQ(r.find("李四"), (FindHit{0, 2}));
    EXPECT_EQ(r.find("李四", {0, 2}), (FindHit{1, 2}));
    EXPECT_EQ(r.find("李四", {2, 2}), (FindHit{0, 2}));  // wraps round
    EXPECT_EQ(r.find("张三2", {0, -1}), (FindHit{2, 1}));
    EXPECT_EQ(r.find("张三2", {2, 1}), (FindHit{2, 1}));  // the only one
    EXPECT_FALSE(r.find("王五").has_value());
    EXPECT_FALSE(r.find("").has_value());
}
