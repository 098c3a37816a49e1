#include <gtest/gtest.h>

#include <xlsxwriter.h>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "grid_models.h"
#include "printing/export/sheet.h"
#include "printing/export/xlsx_writer.h"

using namespace qv;
using namespace qv::sheets;

namespace {

class XlsxFiles : public ::testing::Test {
protected:
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

Sheet readBack(const QString &file) {
    auto sheet = readFirstWorksheet(file);
    EXPECT_TRUE(sheet.ok()) << sheet.message().toStdString();
    return sheet ? *sheet : Sheet();
}

QStringList rowTexts(const Sheet &s, int row) {
    QStringList out;
    for (int c = 0; c < s.columnCount(row); ++c) out << s.cell(row, c).text;
    return out;
}

}  // namespace

TEST_F(XlsxFiles, AutomationExportWritesCaptionsThenCellsWithoutGaps) {
    auto *m = test::gridModel(
        {"序号", "身份证号", "隐藏", "金额", "报名日期", "备注"},
        {{1, QStringLiteral("0440106199001011234"), "x", 12.5, QDate(2024, 3, 6),
          QStringLiteral("科目二：补考")},
         {2, QStringLiteral("44010619920303567X"), "y", 3, QVariant(), QVariant()}});
    const QString file = path("学员.xlsx");
    ASSERT_TRUE(writeXlsx(*m, {false, {2}, {}}, file).ok);
    delete m;

    const Sheet s = readBack(file);
    ASSERT_EQ(s.rowCount(), 3);
    EXPECT_EQ(rowTexts(s, 0), QStringList({"序号", "身份证号", "金额", "报名日期", "备注"}));
    QStringList first;
    for (int c = 0; c < s.columnCount(1); ++c) first << s.cell(1, c).toText();
    EXPECT_EQ(first,
              QStringList({"1", "0440106199001011234", "12.5", "2024-03-06", "科目二：补考"}));
    // NULL fields leave their cells empty; numbers are number cells, so a spreadsheet sums
    // them; everything else is text, an ID number with its leading zero included.
    EXPECT_EQ(s.cell(2, 3).kind, SheetCell::Kind::Empty);
    EXPECT_EQ(s.cell(2, 4).kind, SheetCell::Kind::Empty);
    for (int c = 0; c < s.columnCount(0); ++c)
        EXPECT_EQ(s.cell(0, c).kind, SheetCell::Kind::Text) << "caption " << c;
    for (int r = 1; r < 3; ++r) {
        EXPECT_EQ(s.cell(r, 0).kind, SheetCell::Kind::Number) << r;
        EXPECT_EQ(s.cell(r, 1).kind, SheetCell::Kind::Text) << r;
        EXPECT_EQ(s.cell(r, 2).kind, SheetCell::Kind::Number) << r;
    }
    EXPECT_EQ(s.cell(1, 2).number, 12.5);
    EXPECT_EQ(s.cell(2, 2).number, 3.0);
    EXPECT_EQ(s.cell(1, 3).kind, SheetCell::Kind::Text);
}

TEST_F(XlsxFiles, TextAndEmptyCellsCarryTheTextFormatNumbersNone) {
    auto *m = test::gridModel({"a", "b"}, {{1, QVariant()}, {QStringLiteral("x"), 2.25}});
    const QString file = path("fmt.xlsx");
    ASSERT_TRUE(writeXlsx(*m, {}, file).ok);
    delete m;

    const auto styles = readZipEntry(file, "xl/styles.xml");
    const auto sheet = readZipEntry(file, "xl/worksheets/sheet1.xml");
    ASSERT_TRUE(styles.ok() && sheet.ok());
    // "@" is built-in number format 49, or a custom format whose code is "@".
    const QString xml = QString::fromUtf8(*styles);
    QList<int> textFormats{49};
    QRegularExpression custom(R"re(<numFmt numFmtId="(\d+)" formatCode="@")re");
    for (auto it = custom.globalMatch(xml); it.hasNext();)
        textFormats << it.next().captured(1).toInt();
    const auto xfs = xml.mid(xml.indexOf("<cellXfs"));
    QRegularExpression xf(R"re(<xf [^>]*numFmtId="(\d+)")re");
    int textStyle = -1;
    int index = 0;
    for (auto it = xf.globalMatch(xfs); it.hasNext(); ++index)
        if (textFormats.contains(it.next().captured(1).toInt()) && textStyle < 0) textStyle = index;
    ASSERT_GE(textStyle, 1) << xml.toStdString();

    const QString cells = QString::fromUtf8(*sheet);
    QRegularExpression cell(R"re(<c r="([A-Z]+\d+)"([^>]*)/?>)re");
    int seen = 0;
    const QStringList numbers{"A2", "B3"};  // 1 and 2.25
    for (auto it = cell.globalMatch(cells); it.hasNext();) {
        const auto c = it.next();
        ++seen;
        EXPECT_EQ(c.captured(2).contains(QStringLiteral("s=\"%1\"").arg(textStyle)),
                  !numbers.contains(c.captured(1)))
            << c.captured(1).toStdString();
    }
    EXPECT_EQ(seen, 6);  // 2 captions + 2 x 2 cells, the NULL one included
}

TEST_F(XlsxFiles, StopsAfterRow65536) {
    test::CountingModel m(65540, 2);
    const QString file = path("big.xlsx");
    ASSERT_TRUE(writeXlsx(m, {}, file).ok);
    const Sheet s = readBack(file);
    EXPECT_EQ(s.rowCount(), 65536);
    EXPECT_EQ(s.cell(65535, 0).text, QStringLiteral("65534:0"));
    EXPECT_EQ(s.cell(65535, 1).toText(), QStringLiteral("65534"));
}

TEST_F(XlsxFiles, UnwritableFileGivesTheReason) {
    auto *m = test::gridModel({"a"}, {{1}});
    const Status s = writeXlsx(*m, {}, "/nonexistent-folder/x.xlsx");
    delete m;
    EXPECT_FALSE(s.ok);
    EXPECT_TRUE(s.message.contains("/nonexistent-folder/x.xlsx"));
}

// Workbooks as other programs write them: shared strings, numbers, date-formatted cells.
TEST_F(XlsxFiles, ReaderTakesSharedStringsNumbersAndDateCells) {
    const QString file = path("other.xlsx");
    const QByteArray name = file.toUtf8();
    lxw_workbook *wb = workbook_new(name.constData());  // shared strings, not inline
    lxw_worksheet *ws = workbook_add_worksheet(wb, "成绩");
    workbook_add_worksheet(wb, "second");  // only the first worksheet is read
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *builtinDate = workbook_add_format(wb);
    format_set_num_format_index(builtinDate, 14);
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "[Red]#,##0.00");
    worksheet_write_string(ws, 0, 0, "身份证号", nullptr);
    worksheet_write_string(ws, 0, 3, "考试日期", nullptr);
    worksheet_write_string(ws, 1, 0, "440106199001011234", nullptr);
    worksheet_write_number(ws, 1, 1, 42, nullptr);
    worksheet_write_number(ws, 1, 2, 1234.5, money);
    lxw_datetime when = {2024, 5, 10, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 3, &when, date);
    lxw_datetime earlier = {1900, 1, 1, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 3, &earlier, builtinDate);
    worksheet_write_boolean(ws, 2, 0, 1, nullptr);
    worksheet_write_string(ws, 4, 1, "跳过一行", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    const Sheet s = readBack(file);
    EXPECT_EQ(s.cell(0, 0).text, QStringLiteral("身份证号"));
    EXPECT_EQ(s.cell(0, 1).kind, SheetCell::Kind::Empty);
    EXPECT_EQ(s.cell(1, 0).toText(), QStringLiteral("440106199001011234"));
    EXPECT_EQ(s.cell(1, 1).kind, SheetCell::Kind::Number);
    EXPECT_EQ(s.cell(1, 1).toText(), QStringLiteral("42"));
    EXPECT_EQ(s.cell(1, 2).kind, SheetCell::Kind::Number);  // [Red] is no date
    EXPECT_EQ(s.cell(1, 2).number, 1234.5);
    EXPECT_EQ(s.cell(1, 3).kind, SheetCell::Kind::Date);
    EXPECT_EQ(s.cell(1, 3).toText(), QStringLiteral("2024-05-10"));
    EXPECT_EQ(s.cell(2, 3).toText(), QStringLiteral("1900-01-01"));
    EXPECT_EQ(s.cell(2, 0).kind, SheetCell::Kind::Boolean);
    EXPECT_EQ(s.rowCount(), 5);
    EXPECT_TRUE(s.rowIsBlank(3));
    EXPECT_EQ(s.cell(4, 1).text, QStringLiteral("跳过一行"));
}

TEST(SheetFormats, DateFormatsAreToldFromNumberFormats) {
    struct Case {
        const char *code;
        bool date;
    };
    const Case cases[] = {
        {"General", false},
        {"0.00", false},
        {"#,##0.00_);[Red](#,##0.00)", false},
        {"0.00E+00", false},
        {"\"days\" 0", false},
        {"\\d0", false},
        {"@", false},
        {"yyyy-mm-dd", true},
        {"m/d/yy", true},
        {"yyyy\"年\"m\"月\"d\"日\"", true},
        {"h:mm AM/PM", true},
        {"[h]:mm:ss", true},
        {"[$-804]yyyy/m/d", true},
        {"[Red]0", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isDateFormatCode(QString::fromUtf8(c.code)), c.date) << c.code;
    for (int id : {14, 15, 22, 31, 57}) EXPECT_TRUE(isBuiltinDateFormat(id)) << id;
    for (int id : {0, 1, 4, 10, 49}) EXPECT_FALSE(isBuiltinDateFormat(id)) << id;
}

TEST(SheetFormats, SerialDayNumbersBecomeDates) {
    struct Case {
        double serial;
        bool date1904;
        QDateTime expected;
    };
    const Case cases[] = {
        {1, false, QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
        {59, false, QDateTime(QDate(1900, 2, 28), QTime(0, 0))},
        {61, false, QDateTime(QDate(1900, 3, 1), QTime(0, 0))},
        {45422, false, QDateTime(QDate(2024, 5, 10), QTime(0, 0))},
        {45422.5, false, QDateTime(QDate(2024, 5, 10), QTime(12, 0))},
        {0, true, QDateTime(QDate(1904, 1, 1), QTime(0, 0))},
        {43960, true, QDateTime(QDate(2024, 5, 10), QTime(0, 0))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dateFromSerial(c.serial, c.date1904), c.expected) << c.serial;
    EXPECT_FALSE(dateFromSerial(-1).isValid());
}

TEST(SheetReading, NonSpreadsheetFilesAreRefused) {
    QTemporaryDir dir;
    const QString text = QDir(dir.path()).filePath("a.xls");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("name,plate\n");
    f.close();
    EXPECT_FALSE(readFirstWorksheet(text).ok());
    EXPECT_FALSE(readFirstWorksheet(QDir(dir.path()).filePath("missing.xlsx")).ok());
    // A BIFF2 stream cut before its EOF record.
    QFile cut(QDir(dir.path()).filePath("cut.xls"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(QByteArray::fromHex("0900040005001000"));
    cut.close();
    EXPECT_FALSE(readFirstWorksheet(cut.fileName()).ok());
}
