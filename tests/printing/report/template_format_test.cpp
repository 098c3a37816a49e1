// The template file format: what is written is read back unchanged, hand-edited
// mistakes are reported with their line, and the delivered templates read only
// columns their work tables have.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "printing/report/expression.h"
#include "printing/report/template_io.h"
#include "report_fixtures.h"
#include "schema/tables.h"
#include "support/printers.h"

using namespace qv;
using namespace qv::report;

namespace {

// Every band kind, item kind and attribute the format knows, at least once.
ReportTemplate everything() {
    // The empty second comment line and fractional values such as 93.5 and 4.25 check that blank
    // comments and decimals survive a write and a read.
    ReportTemplate t;
    t.comments = {QStringLiteral("收款收据，两联"), QStringLiteral("")};
    t.page.size = PaperSize::Custom;
    t.page.customMm = QSizeF(241, 93.5);
    t.page.landscape = true;
    t.page.marginsMm = QMarginsF(5, 6.5, 7, 8);
    t.page.columns = 2;
    t.page.columnGapMm = 4.25;
    t.font = FontStyle{QStringLiteral("黑体,SimHei"), 9.5, false, false, false};
    const BandKind kinds[] = {BandKind::ReportTitle, BandKind::PageHeader, BandKind::GroupHeader,
                              BandKind::MasterData,  BandKind::DetailData, BandKind::MasterFooter,
                              BandKind::GroupFooter, BandKind::Summary,    BandKind::PageFooter};
    // Every band gets the same 12.5 mm height. Afterwards the master and detail bands are given
    // their tables, and the detail band its keys on both sides.
    for (BandKind k : kinds) {
        Band b;
        b.kind = k;
        b.heightMm = 12.5;
        t.bands.push_back(b);
    }
    // These references are taken only after every band is pushed, since a later push_back on
    // t.bands could reallocate and leave them dangling. t.band is dereferenced unchecked because
    // the loop added each kind.
    Band &master = *t.band(BandKind::MasterData);
    master.table = QStringLiteral("tb_khb");
    master.newPage = true;
    Band &detail = *t.band(BandKind::DetailData);
    detail.table = QStringLiteral("tb_mxb");
    detail.masterKey = QStringLiteral("djh");
    detail.detailKey = QStringLiteral("djh");
    t.band(BandKind::GroupHeader)->groupBy = QStringLiteral("cx");

    Item text;
    text.rectMm = QRectF(1.5, 2, 30.25, 6);
    // The text holds a quote, a backslash, an equals sign, a newline and a '#'. The writer must
    // quote or escape each of them so the reader does not take it as syntax.
    text.text = QStringLiteral("含\"引号\" 反斜杠\\ 等号= 和\n换行 # 不是注释");
    text.name = QStringLiteral("QRLabel1");
    text.font = FontStyle{QStringLiteral("宋体,SimSun,Noto Serif CJK SC"), 18, true, true, true};
    text.align = HAlign::Center;
    text.valign = VAlign::Top;
    text.borders = border::Left | border::Bottom;
    text.penMm = 0.5;
    text.wrap = true;
    text.fit = true;
    text.color = QColor(0xb0, 0, 0);
    master.items.push_back(text);

    Item field;
    field.kind = ItemKind::Field;
    field.rectMm = QRectF(40, 0, 20, 6);
    field.text = QStringLiteral("zje");
    field.format = QStringLiteral("0.00");
    field.align = HAlign::Right;
    field.valign = VAlign::Bottom;
    field.borders = border::All;
    master.items.push_back(field);

    Item expr;
    expr.kind = ItemKind::Expression;
    expr.rectMm = QRectF(0, 0, 60, 5);
    expr.text = QStringLiteral("第[page]页 共[pages]页 [date:yyyy年MM月dd日]");
    expr.font = FontStyle{QStringLiteral("黑体,SimHei"), 9.5, true, false, false};
    t.band(BandKind::PageFooter)->items.push_back(expr);

    Item line;
    line.kind = ItemKind::Line;
    // A line may have a negative height, here running from y 10 up to y 7, with a zero pen. The
    // mistakes test shows that a box with a negative width is refused.
    line.rectMm = QRectF(0, 10, 100, -3);
    line.penMm = 0;
    detail.items.push_back(line);
    Item box;
    box.kind = ItemKind::Box;
    box.rectMm = QRectF(0, 0, 10, 10);
    detail.items.push_back(box);
    Item image;
    image.kind = ItemKind::Image;
    image.rectMm = QRectF(60, 0, 25, 32);
    image.text = QStringLiteral("xp");
    detail.items.push_back(image);
    return t;
}

}  // namespace

// Besides equality after parsing, writing the parsed template again must give the same text, so
// the writer's output is stable. The written text is printed on failure to show where the two
// differ.
TEST(TemplateFormat, WhatIsWrittenIsReadBackUnchanged) {
    const ReportTemplate t = everything();
    const QString text = writeTemplate(t);
    auto back = parseTemplate(text);
    ASSERT_TRUE(back.ok()) << back.message().toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(*back == t) << text.toStdString();
    EXPECT_EQ(writeTemplate(*back), text);
}

TEST(TemplateFormat, FilesRoundTripThroughTheFolder) {
    QTemporaryDir home;
    // templatePath puts the name under the report folder and adds the .qvr extension unless the
    // name already ends with it.
    const QString path = templatePath(home.path(), QStringLiteral("stzm"));
    EXPECT_EQ(path, home.path() + QStringLiteral("/report/stzm.qvr"));
    EXPECT_EQ(templatePath(home.path(), QStringLiteral("own.qvr")),
              home.path() + QStringLiteral("/report/own.qvr"));
    ASSERT_TRUE(saveTemplateFile(everything(), path).ok);
    auto back = loadTemplateFile(path);
    ASSERT_TRUE(back.ok()) << back.message().toStdString();
    EXPECT_TRUE(*back == everything());
    // A missing file gives the not-found message rather than a parse error.
    EXPECT_EQ(loadTemplateFile(home.path() + QStringLiteral("/report/none.qvr")).message(),
              QStringLiteral("报表模板没有找到！"));
}

TEST(TemplateFormat, AFileFarLargerThanATemplateIsRefusedUnread) {
    QTemporaryDir home;
    const QString path = templatePath(home.path(), QStringLiteral("big"));
    ASSERT_TRUE(saveTemplateFile(everything(), path).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Each comment line is "# ", 1022 x's and a newline, 1025 bytes in all. 5120 of them add about
    // 5.2 million bytes behind a valid template. The message names the problem first and the file
    // last.
    const QByteArray comment = "# " + QByteArray(1022, 'x') + "\n";
    for (int i = 0; i < 5 * 1024; ++i) f.write(comment);  // 5 MB of comments
    f.close();
    auto back = loadTemplateFile(path);
    ASSERT_FALSE(back.ok());
    EXPECT_TRUE(back.message().startsWith(QStringLiteral("报表模板文件太大")))
        << back.message().toStdString();
    EXPECT_TRUE(back.message().endsWith(QStringLiteral("big.qvr"))) << back.message().toStdString();
}

TEST(TemplateFormat, CommentsBlankLinesAndAttributeOrderDoNotMatter) {
    // The header may be indented and preceded by comments and blank lines. Attributes come in any
    // order, and a bare word such as bold sets a flag.
    auto t = parseTemplate(
        QStringLiteral("# a comment\n\n  qvreport 1\npage orientation=landscape size=a5\n"
                       "band master table=tb_xsb height=20\n"
                       "  # inside a band\n"
                       "  field field=xyxm h=7 w=40 y=2 x=3 bold size=12\n"));
    ASSERT_TRUE(t.ok()) << t.message().toStdString();
    EXPECT_EQ(t->page.size, PaperSize::A5);
    EXPECT_TRUE(t->page.landscape);
    // A5 is 148 × 210 mm, so landscape gives 210 mm wide and 148 mm high.
    EXPECT_EQ(t->page.sizeMm(), QSizeF(210, 148));
    const Item &i = t->bands.at(0).items.at(0);
    EXPECT_EQ(i.kind, ItemKind::Field);
    EXPECT_EQ(i.text, QStringLiteral("xyxm"));
    EXPECT_EQ(i.rectMm, QRectF(3, 2, 40, 7));
    ASSERT_TRUE(i.font.has_value());
    EXPECT_TRUE(i.font->bold);
    EXPECT_EQ(i.font->sizePt, 12);
    // Naming a size or style for an item starts its font from the template font, keeping the
    // family and replacing only what is named.
    EXPECT_EQ(i.font->family, t->font.family);  // the template's family, own size
}

TEST(TemplateFormat, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char *text;
        int line;  // 0: a whole-file problem
        const char *says;
    };
    const Case cases[] = {
        {"page size=A4\n", 1, "qvreport"},
        {"qvreport 2\n", 1, "版本"},
        {"qvreport 1\npage size=A6\n", 2, "size"},
        {"qvreport 1\npage size=custom\n", 2, "width"},
        {"qvreport 1\ntext x=1 y=1 w=1 h=1 text=a\n", 2, "band"},
        {"qvreport 1\nband master table=t height=5\n  text x=1 y=1 w=1 h=1 colour=red\n", 3,
         "colour"},
        {"qvreport 1\nband master table=t height=5\n  text x=1 y=one w=1 h=1\n", 3, "y"},
        {"qvreport 1\nband master table=t height=5\n  text x=1 text=\"open\n", 3, "引号"},
        {"qvreport 1\nband master table=t\nband master table=u\n", 3, "重复"},
        {"qvreport 1\nband sideways height=5\n", 2, "sideways"},
        {"qvreport 1\nband master table=t\n  field x=1 y=1 w=5 h=5\n", 3, "field"},
        {"qvreport 1\nband master table=t\n  box x=1 y=1 w=-5 h=5\n", 3, "负"},
        {"qvreport 1\nbanner\n", 2, "banner"},
        {"qvreport 1\nband master height=5\n", 0, "table"},
        {"qvreport 1\nband master table=a\nband detail table=b masterkey=djh\n", 0, "detailkey"},
        {"qvreport 1\nband groupfooter height=5\n", 0, "分组头"},
    };
    for (const Case &c : cases) {
        auto t = parseTemplate(QString::fromUtf8(c.text));
        ASSERT_FALSE(t.ok()) << c.text;
        const QString m = t.message();
        if (c.line > 0) {
            EXPECT_TRUE(m.contains(QStringLiteral("第%1行").arg(c.line))) << m.toStdString();
        }
        EXPECT_TRUE(m.contains(QString::fromUtf8(c.says))) << c.text << " -> " << m.toStdString();
    }
}

// Square brackets mark parts: page, pages, date and time with a format after the first colon, a
// sum of a column with a number format, and a bare name as a field with its surrounding spaces
// trimmed. "[[" stands for a literal "[" while "]]" stays as written, and an unclosed bracket
// stays literal text.
TEST(Expressions, PartsAreRecognised) {
    using K = ExprPart::Kind;
    struct Case {
        QString text;
        std::vector<std::tuple<K, QString, QString>> parts;
    };
    const Case cases[] = {
        {"第[page]页 共[pages]页",
         {{K::Literal, "第", ""},
          {K::Page, "", ""},
          {K::Literal, "页 共", ""},
          {K::Pages, "", ""},
          {K::Literal, "页", ""}}},
        {"¥[sum(je):0.00]", {{K::Literal, "¥", ""}, {K::Sum, "je", "0.00"}}},
        {"[date:yyyy年MM月dd日][time:HH:mm]",
         {{K::Date, "", "yyyy年MM月dd日"}, {K::Time, "", "HH:mm"}}},
        {"姓名:[ sqr ]", {{K::Literal, "姓名:", ""}, {K::Field, "sqr", ""}}},
        {"[[page]] 与 [未闭合", {{K::Literal, "[page]] 与 [未闭合", ""}}},
    };
    for (const Case &c : cases) {
        const auto parts = parseExpression(c.text);
        ASSERT_EQ(parts.size(), c.parts.size()) << c.text.toStdString();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].kind, std::get<0>(c.parts[i])) << c.text.toStdString() << " #" << i;
            EXPECT_EQ(parts[i].text, std::get<1>(c.parts[i])) << c.text.toStdString();
            EXPECT_EQ(parts[i].format, std::get<2>(c.parts[i])) << c.text.toStdString();
        }
    }
}

// Number formats apply to numbers and to numeric strings, so "1234.5" becomes "1234.50". Text that
// is neither a number nor a date passes through unchanged. A date string takes a date format, a
// QDate without a format prints as ISO, and null or byte data prints as empty.
TEST(Expressions, ValuesFollowTheirFormat) {
    const std::tuple<QVariant, QString, QString> cases[] = {
        {QVariant(QStringLiteral("1234.5")), "0.00", "1234.50"},
        {QVariant(12.0), "0.00", "12.00"},
        {QVariant(12.5), "", "12.5"},
        {QVariant(QStringLiteral("壹佰元整")), "0.00", "壹佰元整"},
        {QVariant(QStringLiteral("2024-03-05")), "yyyy年MM月dd日", "2024年03月05日"},
        {QVariant(QDate(2024, 3, 5)), "", "2024-03-05"},
        {QVariant(QDate(2024, 3, 5)), "yyyy/M/d", "2024/3/5"},
        {QVariant(QStringLiteral("不是日期")), "yyyy年MM月dd日", "不是日期"},
        {QVariant(), "0.00", ""},
        {QVariant(QByteArray("\xff\xd8")), "", ""},
    };
    for (const auto &[value, format, expected] : cases)
        EXPECT_EQ(formatValue(value, format), expected) << format.toStdString();
}

// Columns an item reads: fields, pictures and the columns named in expressions.
QSet<QString> columnsRead(const Band &b) {
    QSet<QString> used;
    for (const Item &i : b.items) {
        if (i.kind == ItemKind::Field || i.kind == ItemKind::Image) used << i.text.toLower();
        if (i.kind == ItemKind::Expression)
            for (const ExprPart &p : parseExpression(i.text))
                if (p.kind == ExprPart::Kind::Field || p.kind == ExprPart::Kind::Sum)
                    used << p.text.toLower();
    }
    return used;
}

// Returns the column names of the local schema table whose name equals table, or an empty set when
// none does.
QSet<QString> schemaColumns(const QString &table) {
    QSet<QString> c;
    for (const auto &t : schema::localTables())
        if (table == QLatin1String(t.name))
            for (const auto &col : t.columns) c << QString::fromLatin1(col.name);
    return c;
}

TEST(DeliveredTemplates, ReadOnlyColumnsOfTheirWorkTables) {
    const std::tuple<const char *, const char *, const char *, PaperSize, bool> cases[] = {
        {"bzdja4", "tb_khb", "tb_mxb", PaperSize::A4, false},
        {"stbx", "tb_hzb", "", PaperSize::A5, true},
        {"stsq", "tb_sqb", "", PaperSize::A4, false},
        {"stzm", "tb_sqb", "", PaperSize::A4, false},
        {"stsqfm", "tb_sqb", "", PaperSize::A4, false},
        {"stzmfm", "tb_sqb", "", PaperSize::A4, false},
        {"stxs", "tb_xsb", "", PaperSize::A5, true},
        {"sttz", "x_txbdy", "", PaperSize::A5, true},
    };
    for (const auto &[name, master, detail, paper, landscape] : cases) {
        SCOPED_TRACE(name);
        auto t = loadTemplateFile(QDir(test::deliveredTemplateDir())
                                      .filePath(QString::fromLatin1(name) + kTemplateExtension));
        ASSERT_TRUE(t.ok()) << t.message().toStdString();
        EXPECT_EQ(t->page.size, paper);
        EXPECT_EQ(t->page.landscape, landscape);
        // Each template must list its master table, followed by its detail table when it has one,
        // in that order.
        const QStringList expected =
            QString::fromLatin1(detail).isEmpty()
                ? QStringList{QString::fromLatin1(master)}
                : QStringList{QString::fromLatin1(master), QString::fromLatin1(detail)};
        EXPECT_EQ(t->tables(), expected);
        const QSet<QString> masterColumns = schemaColumns(QString::fromLatin1(master));
        // An empty set means the master table is missing from the schema. Stopping here keeps
        // every column below from failing for that one reason.
        ASSERT_FALSE(masterColumns.isEmpty());
        for (const Band &b : t->bands) {
            QSet<QString> allowed = masterColumns;
            // Only the detail band may also read its own table's columns; every other band reads
            // only the master's.
            if (b.kind == BandKind::DetailData) allowed += schemaColumns(b.table);
            for (const QString &c : columnsRead(b))
                EXPECT_TRUE(allowed.contains(c)) << "column " << c.toStdString();
            // Every item sits inside the page's printable width.
            for (const Item &i : b.items)
                EXPECT_LE(i.rectMm.normalized().right(), t->page.contentWidthMm() + 0.01)
                    << i.text.toStdString();
        }
        // Nothing lies below the page: the bands fit the printable height.
        double height = 0;
        // Bands are summed as if each printed once, and the total is compared with the paper
        // height less the top and bottom margins.
        for (const Band &b : t->bands) height += b.heightMm;
        EXPECT_LE(height,
                  t->page.sizeMm().height() - t->page.marginsMm.top() - t->page.marginsMm.bottom());
    }
}

TEST(DeliveredTemplates, FormsPrintTheIdNumberInEighteenBoxesAndThePhoto) {
    for (const char *name : {"stzm", "stsq"}) {
        SCOPED_TRACE(name);
        auto t = loadTemplateFile(QDir(test::deliveredTemplateDir())
                                      .filePath(QString::fromLatin1(name) + kTemplateExtension));
        ASSERT_TRUE(t.ok());
        const Band *master = t->band(BandKind::MasterData);
        ASSERT_NE(master, nullptr);
        EXPECT_TRUE(master->newPage);
        // The list starts with eighteen null rectangles, and the box found for hmN fills slot N -
        // 1. A slot that is still null therefore names a missing box.
        QList<QRectF> boxes(18);
        int photos = 0;
        for (const Item &i : master->items) {
            static const QRegularExpression hm(QStringLiteral("^hm(\\d+)$"));
            const auto m = hm.match(i.text);
            if (i.kind == ItemKind::Field && m.hasMatch()) {
                boxes[m.captured(1).toInt() - 1] = i.rectMm;
                EXPECT_EQ(i.borders, border::All);
            }
            if (i.kind == ItemKind::Image && i.text == QLatin1String("xp")) ++photos;
        }
        EXPECT_EQ(photos, 1);
        for (int k = 0; k < 18; ++k) {
            ASSERT_FALSE(boxes[k].isNull()) << "hm" << k + 1;
            // Each box must start where the one before it ends, within 0.01 mm, and share the top
            // of the first box.
            if (k > 0) {  // one row, left to right, side by side
                EXPECT_NEAR(boxes[k].left(), boxes[k - 1].right(), 0.01);
                EXPECT_EQ(boxes[k].top(), boxes[0].top());
            }
        }
    }
}
