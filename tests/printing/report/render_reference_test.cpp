// Printouts against checked-in pictures: each document, prepared from known rows,
// is rendered at a fixed resolution with a fixed font and compared pixel by pixel
// with its reference in reference/ (see reference/README.md to regenerate).

#include <gtest/gtest.h>

#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "printing/report/builtin_reports.h"
#include "printing/report/layout.h"
#include "printing/report/render.h"
#include "printing/report/template_io.h"
#include "report_fixtures.h"

using namespace qv;
using namespace qv::report;
using qv::test::addRow;
using qv::test::localTable;

namespace {

// The family is handed to every renderPage call and checked before each comparison, so a machine
// without it skips the pixel comparisons instead of failing on glyphs from another font.
const QString kFamily = QStringLiteral("Noto Sans CJK SC");
// Changing the resolution changes the size of every rendered page, so every size assertion fails
// until all references are rewritten.
constexpr double kDpi = 72;
// Worked example: a red channel of 200 against 215 differs by 15 and passes, while 200 against 217
// differs by 17 and counts the pixel as different.
constexpr int kChannelTolerance = 16;  // antialiasing may differ by a shade, nothing more
// Given to prepare() on every run, so anything a document prints from the time of printing stays
// the same between runs and against the references.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 30));

// The update mode writes new references into this same directory, so regenerating them overwrites
// the checked-in pictures in place.
QString referenceDir() {
    return QStringLiteral(REPORT_REFERENCE_DIR);
}

// Loads a delivered template by its base name. A load failure is recorded as a non-fatal
// expectation and an empty template is returned, so the case still renders and its comparison
// reports the damage too.
ReportTemplate delivered(const char *name) {
    auto t = loadTemplateFile(QDir(test::deliveredTemplateDir())
                                  .filePath(QString::fromLatin1(name) + kTemplateExtension));
    EXPECT_TRUE(t.ok()) << name << ": " << t.message().toStdString();
    return t.ok() ? *t : ReportTemplate{};
}

// One tb_sqb row per sample student, with columns named as in the local schema.
DataTable formRows() {
    DataTable t = localTable("tb_sqb");
    for (const auto &st : test::threeStudents()) {
        QList<QPair<QString, QVariant>> v{{"xm", st.xm},     {"xb", st.xb},     {"csrq", st.csrq},
                                          {"cx", st.cx},     {"addr", st.addr}, {"lxdh", st.lxdh},
                                          {"gddh", st.gddh}, {"yzbm", st.yzbm}, {"dabh", st.dabh},
                                          {"sfzh", st.sfzh}};
        // Boxes hm1 to hm18 get one ID character each. For the 15-character number, mid() for
        // boxes 16 to 18 starts at or past the end and yields an empty string.
        for (int k = 1; k <= 18; ++k)
            v.append({QStringLiteral("hm%1").arg(k), st.sfzh.mid(k - 1, 1)});
        // Only students with photo set get an xp value, so the pages show both a photo and an
        // empty photo frame. It is encoded as PNG here rather than with the fixture's default
        // format.
        if (st.photo) v.append({"xp", test::samplePhoto("PNG")});
        addRow(t, v);
    }
    return t;
}

// One parameter of the suite. name is both the test name and the reference file name. build makes
// a fresh template and data on each call, so a test may change its copy without touching the
// others.
struct Case {
    const char *name;
    std::function<std::pair<ReportTemplate, ReportData>()> build;
};

// The order is relied on: AChangedLayoutNoLongerMatches takes index 5, which must stay the sttz
// case.
std::vector<Case> cases() {
    return {
        {"stzm",
         [] {
             ReportData d;
             d.set("tb_sqb", formRows());
             return std::pair{delivered("stzm"), d};
         }},
        {"stsq",
         [] {
             ReportData d;
             d.set("tb_sqb", formRows());
             return std::pair{delivered("stsq"), d};
         }},
        {"bzdja4",
         [] {
             DataTable khb = localTable("tb_khb");
             addRow(khb, {{"djh", "HK24030500100001"},
                          {"jkdw", "张伟"},
                          {"drq", "2024年03月05日"},
                          {"zdr", "王会计"},
                          {"zje", "3125.50"},
                          {"zjedx", "叁仟壹佰贰拾伍元伍角"},
                          {"cx", "C1"},
                          {"lxdh", "13800138000"},
                          {"skfs", "现金"}});
             DataTable mxb = localTable("tb_mxb");
             addRow(mxb, {{"djh", "HK24030500100001"},
                          {"gg", "培训费"},
                          {"dw", "项"},
                          {"sl", "1.00"},
                          {"dj", "3000.00"},
                          {"je", "3000.00"},
                          {"sw1", " "},
                          {"w1", " "},
                          {"q1", "3"},
                          {"b1", "0"},
                          {"s1", "0"},
                          {"y1", "0"},
                          {"j1", "0"},
                          {"f1", "0"}});
             // Only this detail row sets bzsm; in the first row addRow leaves that column NULL.
             addRow(mxb, {{"djh", "HK24030500100001"},
                          {"gg", "资料费"},
                          {"dw", "套"},
                          {"sl", "1.00"},
                          {"dj", "125.50"},
                          {"je", "125.50"},
                          {"sw1", " "},
                          {"w1", " "},
                          {"q1", " "},
                          {"b1", "1"},
                          {"s1", "2"},
                          {"y1", "5"},
                          {"j1", "5"},
                          {"f1", "0"},
                          {"bzsm", "含教材"}});
             ReportData d;
             d.set("tb_khb", khb);
             d.set("tb_mxb", mxb);
             return std::pair{delivered("bzdja4"), d};
         }},
        {"stbx",
         [] {
             DataTable t = localTable("tb_hzb");
             addRow(t, {{"dwmc", "总校区"},
                        {"drq", "2024-03-05"},
                        {"djh", "ZC24030500100001"},
                        {"jedx", "捌佰元整"},
                        {"je", "800"},
                        {"bzsm", "教练车加油（京A·12345）"},
                        {"kpr", "admin"},
                        {"bkcx", "C1"}});
             ReportData d;
             d.set("tb_hzb", t);
             return std::pair{delivered("stbx"), d};
         }},
        {"stxs",
         [] {
             DataTable t = localTable("tb_xsb");
             addRow(t, {{"djh", "HK24030500100009"},
                        {"xybh", "DA2024001"},
                        {"xyxm", "张伟"},
                        {"jlxm", "刘教练"},
                        {"bzsm", "补学时"},
                        {"kmmc", "科目二"},
                        {"drq", "2024-03-05"},
                        {"je", "300.00"},
                        {"czy", "王收款"},
                        {"qtsm", "周末班，共6学时"},
                        {"jedx", "叁佰元整"}});
             ReportData d;
             d.set("tb_xsb", t);
             return std::pair{delivered("stxs"), d};
         }},
        {"sttz",
         [] {
             DataTable t = localTable("x_txbdy");
             addRow(t, {{"sfzh", "110105199005120013"},
                        {"xyxm", "张伟"},
                        {"bmrq", "2024-01-02"},
                        {"drq", "2024-03-05"},
                        {"bkcx", "C1"},
                        {"txsm", "工作调动到外地，无法继续学习，申请退学并退还未发生的培训费用。"},
                        {"tkje", "1200"},
                        {"czy", "王经办"},
                        {"jedx", "壹仟贰佰元整"}});
             ReportData d;
             d.set("x_txbdy", t);
             return std::pair{delivered("sttz"), d};
         }},
        {"TFormxxybb",
         [] {
             // The list-report tables are given explicit column lists instead of schema columns.
             // iid is listed but never set, so it is NULL in every row.
             DataTable t(QStringList{"iid", "xh", "xyxm", "xb", "sfzh", "lxdh", "bkcx", "jlcph",
                                     "jlxm", "sfwd", "km1slrq", "km1jnzrq", "km1pbrq", "km3yyksrq",
                                     "km3pxrq", "bzsm"});
             const auto students = test::threeStudents();
             for (int i = 0; i < 3; ++i)
                 addRow(t, {{"xh", i + 1},
                            {"xyxm", students[i].xm},
                            {"xb", students[i].xb},
                            {"sfzh", students[i].sfzh},
                            {"lxdh", students[i].lxdh},
                            {"bkcx", students[i].cx},
                            {"jlcph", "京A1234学"},
                            {"jlxm", "刘教练"},
                            {"sfwd", "否"},
                            {"km1slrq", "2024-01-05"},
                            {"km1jnzrq", "2024-01-20"},
                            {"km1pbrq", "2024-02-01"},
                            {"km3yyksrq", "2024-03-10"},
                            {"km3pxrq", "2024-02-20"},
                            {"bzsm", i == 1 ? "夜班" : ""}});
             ReportData d;
             d.set("xjx_dyb", t);
             // Built-in layouts are built in code, not read from template files; this one takes
             // the school name to print.
             return std::pair{builtin::TFormxxybb("阳光驾校"), d};
         }},
        {"TFormksslbb",
         [] {
             DataTable t(QStringList{"iid", "xh", "xyxm", "xb", "sfzh", "xxcx", "dwmc"});
             const auto students = test::threeStudents();
             for (int i = 0; i < 3; ++i)
                 addRow(t, {{"xh", i + 1},
                            {"xyxm", students[i].xm},
                            {"xb", students[i].xb},
                            {"sfzh", students[i].sfzh},
                            {"xxcx", students[i].cx},
                            {"dwmc", "阳光驾校"}});
             ReportData d;
             d.set("jx_sldyb", t);
             return std::pair{builtin::TFormksslbb(), d};
         }},
        {"TFormykbb",
         [] {
             DataTable t(QStringList{"iid", "xh", "xyxm", "xb", "sfzh", "xxcx", "dwmc"});
             const auto students = test::threeStudents();
             for (int i = 0; i < 3; ++i)
                 addRow(t, {{"xh", i + 1},
                            {"xyxm", students[i].xm},
                            {"xb", students[i].xb},
                            {"sfzh", students[i].sfzh},
                            {"xxcx", students[i].cx},
                            {"dwmc", "阳光驾校"}});
             ReportData d;
             d.set("jx_ykdyb", t);
             return std::pair{builtin::TFormykbb(), d};
         }},
        {"TFormgzsckbbtong1",
         [] {
             DataTable t(QStringList{"sqr", "sfzh", "djrq", "expr1001"});
             const auto students = test::threeStudents();
             // Student i gets i+1 rows on consecutive days, six rows in all. The amounts for days
             // 0, 1 and 2 are 800.5, 900.5 and 1000.5.
             for (int i = 0; i < 3; ++i)
                 for (int day = 0; day <= i; ++day)
                     addRow(t, {{"sqr", students[i].xm},
                                {"sfzh", students[i].sfzh},
                                {"djrq", QDate(2024, 3, 1 + day)},
                                {"expr1001", 800.5 + 100 * day}});
             // The raw rows are not printed directly: paymentSummary turns them into the report's
             // data, and only that data part is kept.
             return std::pair{builtin::TFormgzsckbbtong1(), builtin::paymentSummary(t).data};
         }},
    };
}

// gtest calls this to show a parameter in messages and test listings. Without it, the parameter
// would appear as a dump of the struct's bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// pixels counts only pixels beyond the tolerance. worst is the largest channel difference seen
// anywhere, including differences within the tolerance.
struct Difference {
    int pixels = 0;
    int worst = 0;
};

// Expects two images of the same size, both in Format_RGB32. The caller converts both and asserts
// equal size first, because b is indexed with a's dimensions. A pixel's difference is its largest
// channel difference, and alpha is ignored. Example: (100,100,100) against (110,130,100) gives 30,
// which is counted.
Difference compare(const QImage &a, const QImage &b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        // Reading a scan line as QRgb values is valid only because Format_RGB32 stores one 32-bit
        // value per pixel.
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diff = std::max({std::abs(qRed(ra[x]) - qRed(rb[x])),
                                       std::abs(qGreen(ra[x]) - qGreen(rb[x])),
                                       std::abs(qBlue(ra[x]) - qBlue(rb[x]))});
            d.worst = std::max(d.worst, diff);
            if (diff > kChannelTolerance) ++d.pixels;
        }
    }
    return d;
}

class RenderReference : public ::testing::TestWithParam<Case> {
protected:
    // Skipping here skips the test body, so a missing font gives skipped tests rather than
    // failures.
    void SetUp() override {
        if (!QFontDatabase::families().contains(kFamily))
            GTEST_SKIP() << "font \"" << kFamily.toStdString()
                         << "\" is not installed (Debian: fonts-noto-cjk); references not compared";
    }
};

}  // namespace

TEST_P(RenderReference, FirstPageMatchesItsReference) {
    const Case &c = GetParam();
    const auto [tmpl, data] = c.build();
    // Stops before pages[0] is read when the report comes out empty.
    const PreparedReport r = prepare(tmpl, data, {kNow});
    ASSERT_GE(r.pageCount(), 1);
    // Converted because compare reads 32-bit scan lines directly. The reference is converted the
    // same way, since a loaded PNG may come back in another format.
    const QImage actual =
        renderPage(r.pages[0], kDpi, {kFamily}).convertToFormat(QImage::Format_RGB32);
    const QString path = QDir(referenceDir()).filePath(QString::fromLatin1(c.name) + ".png");

    // Update mode saves the current rendering as the reference and returns without comparing, so
    // the test passes whatever it drew.
    if (qEnvironmentVariableIntValue("QUORVEL_UPDATE_REFERENCES") == 1) {
        ASSERT_TRUE(actual.save(path)) << path.toStdString();
        std::cout << "reference written: " << path.toStdString() << "\n";
        return;
    }
    QImage expected(path);
    ASSERT_FALSE(expected.isNull())
        << "no reference " << path.toStdString() << " (QUORVEL_UPDATE_REFERENCES=1 writes it)";
    expected = expected.convertToFormat(QImage::Format_RGB32);
    // Checked before compare, which would otherwise read b's scan lines out of range.
    ASSERT_EQ(actual.size(), expected.size());
    const Difference d = compare(actual, expected);
    // The rendered page is kept in the temporary directory under the case's name, so several
    // failing cases do not overwrite each other's pictures.
    if (d.pixels > 0) {
        const QString out = QDir::temp().filePath(
            QStringLiteral("quorvel-report-%1-actual.png").arg(QString::fromLatin1(c.name)));
        actual.save(out);
        ADD_FAILURE() << d.pixels << " pixels differ by more than " << kChannelTolerance
                      << " (worst " << d.worst << "); rendered page: " << out.toStdString();
    }
}

// Each case's name becomes its test name. The names must be unique and consist only of letters,
// digits and underscores, as all of these do.
INSTANTIATE_TEST_SUITE_P(Documents, RenderReference, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

TEST(RenderReference, AChangedLayoutNoLongerMatches) {
    // The comparison is not blind: moving one field by a millimetre is caught.
    if (!QFontDatabase::families().contains(kFamily)) GTEST_SKIP() << "font missing";
    // Index 5 is sttz only while cases() keeps its order.
    auto [tmpl, data] = cases()[5].build();  // sttz
    const QImage before = renderPage(prepare(tmpl, data, {kNow}).pages[0], kDpi, {kFamily});
    // Only the first band is searched, and the field is found by its text. translate(1, 0) moves
    // it one millimetre to the right, about 2.8 pixels at 72 dpi.
    for (Item &i : tmpl.bands[0].items)
        if (i.kind == ItemKind::Field && i.text == QLatin1String("xyxm")) i.rectMm.translate(1, 0);
    const QImage after = renderPage(prepare(tmpl, data, {kNow}).pages[0], kDpi, {kFamily});
    // Both pictures are rendered in this test, so the check does not depend on the reference
    // files.
    EXPECT_GT(compare(before.convertToFormat(QImage::Format_RGB32),
                      after.convertToFormat(QImage::Format_RGB32))
                  .pixels,
              0);
}

TEST(RenderReference, PdfHasOnePagePerForm) {
    ReportData d;
    d.set("tb_sqb", formRows());
    // One form per tb_sqb row, so the three students should give three pages.
    const PreparedReport r = prepare(delivered("stzm"), d, {kNow});
    QTemporaryDir dir;
    const QString path = dir.filePath("forms.pdf");
    ASSERT_TRUE(writePdf(r, path).ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so binary streams in the PDF cannot break the text
    // search.
    const QString pdf = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The lookahead keeps the /Pages tree node, and any longer name starting with Page, out of the
    // count, leaving three page objects.
    EXPECT_EQ(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))), 3);
    // A4 portrait in points.
    EXPECT_TRUE(pdf.contains(
        QRegularExpression(QStringLiteral("/MediaBox \\[0 0 595(\\.0+)? 842(\\.0+)?\\]"))))
        << "no A4 media box: " << pdf.mid(pdf.indexOf("/MediaBox"), 40).toStdString();
}
