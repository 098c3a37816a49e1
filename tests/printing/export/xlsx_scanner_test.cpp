// The reader of .xlsx workbooks scans the worksheet and the shared strings itself. Each
// workbook here is read by it and by a reader on QXmlStreamReader (xlsx_reference_reader):
// both give the same cells, or both refuse the file for the same part.

#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "printing/export/sheet.h"
#include "xlsx_reference_reader.h"

using namespace qv;
using namespace qv::sheets;

namespace {

using Parts = std::vector<std::pair<QByteArray, QByteArray>>;

// Builds a zip archive at the given path with one deflated entry per part, in the order given and
// at the default compression level. The last argument turns on zip64 for each entry. It returns
// false when the archive cannot be created, and otherwise whether the final close succeeded.
bool writeZip(const QString &path, const Parts &parts) {
    // minizip takes a char path, so the path is converted to the local file-name encoding first. A
    // non-ASCII temporary directory then still names the right file.
    const QByteArray name = QFile::encodeName(path);
    zipFile z = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
    if (!z) return false;
    for (const auto &[entry, data] : parts) {
        // The info is zero-initialised, so the entries carry no timestamps or file attributes.
        zip_fileinfo info{};
        zipOpenNewFileInZip64(z, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1);
        zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(z);
    }
    return zipClose(z, nullptr) == ZIP_OK;
}

// A minimal workbook part that lists one sheet named s and nothing else. Every test writes it
// unchanged, so only the worksheet and shared-strings parts vary between cases.
const QByteArray kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<sheets><sheet name="s"/></sheets></workbook>)";

// Style 1 shows dates, style 2 numbers.
const QByteArray kStyles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>)"
    R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="2"/></cellXfs></styleSheet>)";

// The SpreadsheetML main namespace. It is used as the default namespace by worksheet() and
// sharedStrings(), and bound to the x prefix in prefixed random sheets.
const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A worksheet part around its <sheetData> content.
QByteArray worksheet(const QByteArray &sheetData) {
    // The declaration names UTF-8 explicitly. utf16() rewrites that name, so the encoding the
    // declaration states always matches the bytes that follow.
    return R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns=")" + kMain +
           R"("><sheetData>)" + sheetData + "</sheetData></worksheet>";
}

// Wraps the given si items in an sst root in the main namespace. The declaration states no
// encoding, so readers fall back to UTF-8.
QByteArray sharedStrings(const QByteArray &items) {
    return R"(<?xml version="1.0"?><sst xmlns=")" + kMain + R"(">)" + items + "</sst>";
}

// The part in UTF-16, little-endian with a byte order mark.
QByteArray utf16(const QByteArray &utf8) {
    // Every occurrence of UTF-8 in the text is replaced, not only the one in the declaration.
    // Callers must keep that string out of cell text.
    const QString text =
        QString::fromUtf8(utf8).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
    // Starts with the little-endian byte order mark, so a reader can detect the encoding before it
    // sees the declaration.
    QByteArray out("\xFF\xFE");
    // Writes each UTF-16 code unit low byte first. For example, 甲 (U+7532) becomes 0x32 then 0x75.
    // Characters beyond the BMP are already two surrogate QChars, so each half is written the same
    // way.
    for (const QChar c : text) out += char(c.unicode() & 0xFF), out += char(c.unicode() >> 8);
    return out;
}

// Compares one cell field by field. Each failure is labelled with row and column, so a mismatch
// deep in a large sheet can be located. The kind is cast to int so gtest can print it.
void expectSameCell(const SheetCell &got, const SheetCell &want, int r, int c) {
    EXPECT_EQ(int(got.kind), int(want.kind)) << r << "," << c;
    EXPECT_EQ(got.text, want.text) << r << "," << c;
    // NaN never equals NaN, so the number is skipped only when both readers give NaN. If only one
    // does, EXPECT_EQ still reports it.
    if (!(std::isnan(got.number) && std::isnan(want.number)))
        EXPECT_EQ(got.number, want.number) << r << "," << c;
    EXPECT_EQ(got.date, want.date) << r << "," << c;
}

// Reads the workbook with both readers and holds them to the same result; how many
// cells were read, -1 when both refused it.
int expectSameReading(const QString &path, const char *what) {
    // Labels every failure below with the workbook name or random seed, because the comparisons
    // themselves print only row and column.
    SCOPED_TRACE(what);
    const auto got = readXlsx(path);
    const auto want = reference::readXlsx(path);
    // When the reference refuses the file, the program's reader must refuse it too. The function
    // returns -2 when the readers disagree. No Workbook expects -2, and the random tests treat it
    // as fatal, so disagreement can never pass unnoticed.
    if (!want.ok()) {
        EXPECT_FALSE(got.ok()) << "the reference refused: " << want.message().toStdString();
        if (got.ok()) return -2;
        // The same part refused for the same reason; a malformed part's XML error may
        // be worded otherwise.
        const QString message = got.message(), expected = want.message();
        // Identical messages pass outright. Otherwise the first line, which names the part and
        // reason, must match exactly, and only the XML error detail after it may differ.
        if (message != expected) {
            EXPECT_EQ(message.section(QLatin1Char('\n'), 0, 0),
                      expected.section(QLatin1Char('\n'), 0, 0))
                << message.toStdString() << " / " << expected.toStdString();
            // section(…, 1) takes everything from the second line on. That tail must begin with
            // the XML error prefix used by the program's reader.
            EXPECT_TRUE(message.section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("XML错误")))
                << message.toStdString() << " / " << expected.toStdString();
        }
        return -1;
    }
    // The reference read the file, so the program's reader must read it too. Otherwise the
    // function returns -2 before touching an empty result.
    EXPECT_TRUE(got.ok()) << got.message().toStdString();
    if (!got.ok()) return -2;
    // a is the program's reading and b is the reference's. The loops below walk the reference's
    // shape.
    const Sheet &a = *got, &b = *want;
    EXPECT_EQ(a.rowCount(), b.rowCount());
    // Stored-cell counts must agree even where rows match, so a cell present in only one reading
    // is caught.
    EXPECT_EQ(a.storedCells(), b.storedCells());
    for (int r = 0; r < b.rowCount(); ++r) {
        EXPECT_EQ(a.columnCount(r), b.columnCount(r)) << r;
        for (int c = 0; c < b.columnCount(r); ++c) expectSameCell(a.cell(r, c), b.cell(r, c), r, c);
    }
    // Returns the reference's count. This can be 0 when both read the file but stored no cells, as
    // the Utf8CutAtTheEnd case expects.
    return b.storedCells();
}

// One parameterised case: the worksheet part, an optional shared-strings part, and the cell count
// both readers must report. The name doubles as the test-name suffix and the trace label.
struct Workbook {
    const char *name;
    QByteArray sheet;         // the whole worksheet part
    QByteArray strings = {};  // the shared strings part, none when empty
    int cells = -1;           // cells both read; -1: both refuse the file
};

// Tells gtest to print a case by its name instead of dumping the raw part bytes, which may be
// binary or invalid UTF-8.
void PrintTo(const Workbook &w, std::ostream *os) {
    *os << w.name;
}

class SameCells : public ::testing::TestWithParam<Workbook> {};

// Writes the fixed workbook and styles plus the case's parts into a fresh temporary archive. It
// then checks that both readers agree and that their count, or -1 for a refusal, is the one the
// case expects.
TEST_P(SameCells, AsTheStreamReaderReadsThem) {
    const Workbook &w = GetParam();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("book.xlsx");
    Parts parts{{"xl/workbook.xml", kWorkbook},
                {"xl/styles.xml", kStyles},
                {"xl/worksheets/sheet1.xml", w.sheet}};
    // An empty strings field means the archive has no sharedStrings part at all, not an empty
    // table.
    if (!w.strings.isEmpty()) parts.push_back({"xl/sharedStrings.xml", w.strings});
    // ASSERT stops the case if the archive could not be written, so neither reader runs on a
    // missing file.
    ASSERT_TRUE(writeZip(path, parts));
    EXPECT_EQ(expectSameReading(path, w.name), w.cells);
}

// Seven shared items, indices 0 to 6: plain text, rich runs, a phonetic guide, entities and
// character references, an empty t, an empty si, and CDATA. RichTextAndPhoneticGuides refers to
// each index once; SharedIndexOutOfRange uses 70, which lies past the end.
const QByteArray kStrings = sharedStrings(
    R"(<si><t>甲</t></si>)"
    R"(<si><r><rPr><b/><sz val="11"/></rPr><t>粗</t></r><r><t xml:space="preserve"> 体 </t></r></si>)"
    R"(<si><t>漢字</t><rPh sb="0" eb="2"><t>かんじ</t></rPh><phoneticPr fontId="1"/></si>)"
    R"(<si><t>&lt;&amp;&gt;&apos;&quot;&#20013;&#x6587;&#x1F600;</t></si>)"
    R"(<si><t/></si><si/>)"
    "<si><t><![CDATA[<b>&amp;</b>]]>\xF0\x9F\x98\x80</t></si>");

// The cases fall into three groups: well-formed forms both must read, malformed XML both must
// refuse, and sound XML the reader itself rejects. Case names become test names, so each must be
// unique and made of letters and digits. EntitiesAndCharacterReferences expects -1 because XML
// allows only a lowercase x in hex character references, so &#X41; makes the part malformed.
INSTANTIATE_TEST_SUITE_P(
    Workbooks, SameCells,
    ::testing::Values(
        // Forms of well-formed XML a program may write.
        Workbook{
            "PrefixedElements",
            R"(<?xml version="1.0"?><x:worksheet xmlns:x=")" + kMain +
                R"("><x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>甲乙</x:t></x:is></x:c>)"
                R"(<x:c r="B1"><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>)",
            {},
            2},
        Workbook{"PrefixDeclaredOnTheElement",
                 worksheet(R"(<row><p:c xmlns:p=")" + kMain +
                           R"(" p:r="C1" t="inlineStr"><p:is><p:t>x</p:t></p:is></p:c></row>)"),
                 {},
                 1},
        Workbook{"QuotesAndSpacesAroundEquals",
                 worksheet(R"(<row r = '2' ><c r = 'B2' t= "inlineStr" ><is><t>a</t></is></c >)"
                           R"(<c r  =  "C2"	s='2'><v>3.5</v></c></row >)"),
                 {},
                 2},
        Workbook{
            "SelfClosingCellsRowsAndValues",
            worksheet(R"(<row r="1"/><row r="2"><c r="A2"/><c r="B2" t="s"/><c r="C2"><v/></c>)"
                      R"(<c r="D2" t="inlineStr"><is><t/></is></c><c><v>7</v></c></row>)"),
            kStrings, 2},
        Workbook{
            "EntitiesAndCharacterReferences",
            worksheet(
                R"(<row><c t="inlineStr"><is><t>&lt;a&gt; &amp; &apos;b&apos; &quot;c&quot;</t></is></c>)"
                R"(<c t="inlineStr"><is><t>&#20013;&#x6587;&#X41;</t></is></c></row>)"),
            {},
            -1},
        Workbook{
            "NumericReferencesOfEveryWidth",
            worksheet(
                R"(<row><c t="inlineStr"><is><t>&#65;&#x42;&#x00e9;&#x4E2D;&#128512;&#x10FFFF;&#9;&#10;&#13;</t></is></c></row>)"),
            {},
            1},
        Workbook{
            "CdataCommentsAndInstructions",
            worksheet(
                R"(<!-- rows --><row><?pi data?><c t="inlineStr"><is><t>a<!-- x -->b<?q?>)"
                R"(<![CDATA[<c>&lt;]]>c</t></is></c><!----><c t="str"><f>A1</f><v>公式</v></c></row>)"),
            {},
            2},
        Workbook{
            "RichTextAndPhoneticGuides",
            worksheet(
                R"(<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c>)"
                R"(<c t="s"><v>3</v></c><c t="s"><v>4</v></c><c t="s"><v>5</v></c><c t="s"><v>6</v></c>)"
                R"(<c t="inlineStr"><is><r><t>一</t></r><rPh><t>いち</t></rPh><r><t>二</t></r></is></c></row>)"),
            kStrings, 8},
        Workbook{
            "EveryCellType",
            worksheet(
                R"(<row><c t="n"><v>1.5</v></c><c t="b"><v>1</v></c><c t="b"><v>0</v></c>)"
                R"(<c t="e"><v>#DIV/0!</v></c><c t="d"><v>2024-05-10T08:30:00</v></c><c t="d"><v>昨天</v></c>)"
                R"(<c t="str"><v>=1</v></c><c t="x"><v>4</v></c><c><v>abc</v></c><c s="1"><v>45422</v></c>)"
                R"(<c s="2"><v>45422</v></c><c s="9"><v>1</v></c><c t="s"><v>0</v></c></row>)"),
            kStrings, 13},
        Workbook{
            "CellsAndRowsWithoutReferences",
            worksheet(
                R"(<row><c><v>1</v></c><c r="D1"><v>2</v></c><c><v>3</v></c></row>)"
                R"(<row><c><v>4</v></c></row><row r="7"><c r="B"><v>5</v></c><c><v>6</v></c></row>)"
                R"(<row><c r="c9"><v>7</v></c></row>)"),
            {},
            7},
        Workbook{"LineEndsAndBlanks",
                 worksheet("<row>\r\n <c t=\"inlineStr\">\r\n<is><t>a\r\nb\rc\nd</t></is></c>\r\n"
                           "<c t=\"inlineStr\"><is><t xml:space=\"preserve\">  \t </t></is></c>"
                           "<c t=\"inlineStr\"><is><t><![CDATA[e\r\nf\rg]]></t></is></c>"
                           "<c><v> 12 </v></c><c><v>\n3\n</v></c><c t=\"s\"><v> 0 </v></c>"
                           "<c s=\" 1\"><v>45422</v></c><c r=\"K1\"\r\ns=\"1\"><v>1</v></c></row>"),
                 kStrings, 8},
        Workbook{
            "ManyValuesInOneCell",
            worksheet(
                R"(<row><c><v>1</v><v>2</v></c><c t="inlineStr"><is><t>a</t></is><is><t>b</t></is></c>)"
                R"(<c><is><t>x</t></is><v>3</v></c><c t="s"><is><t>y</t></is></c></row>)"),
            kStrings, 3},
        Workbook{
            "ByteOrderMarkAndDeclaration",
            "\xEF\xBB\xBF" + worksheet(R"(<row><c t="inlineStr"><is><t>甲</t></is></c></row>)"),
            {},
            1},
        Workbook{
            "UnusualButSoundReferences",
            worksheet(
                R"(<row r="3"><c r="XFD3"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)"
                R"(<row r="3"><c r="B3"><v>3</v></c></row>)"),
            {},
            3},
        Workbook{
            "ReferencesAndDeclarationsInAttributes",
            worksheet(
                R"(<row><c r="&#65;1" t="inline&#83;tr" note="a>b"><is><t>x</t></is></c>)"
                R"(<c xmlns:r="urn:x" r="C1" s="&#32;1"><v>45422</v></c><c r="D1" t="str" s=" 2 ">)"
                R"(<v>y</v></c><名 属性="值"/></row>)"),
            {},
            3},
        Workbook{"EveryWidthOfUtf8",
                 worksheet(
                     "<row><c t=\"inlineStr\"><is><t>\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF"
                     "\xEE\x80\x80\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBD</t></is></c></row>"),
                 {},
                 1},
        Workbook{"InvalidUtf8InText",
                 worksheet("<row><c t=\"inlineStr\"><is><t>a\xFF\xC3(b</t></is></c></row>"),
                 {},
                 -1},
        Workbook{"OverlongUtf8", worksheet("<row><c><v>\xC0\xB1</v></c></row>"), {}, -1},
        Workbook{"Utf8Surrogate", worksheet("<row><c><v>\xED\xA0\x80</v></c></row>"), {}, -1},
        Workbook{
            "Utf8BeyondUnicode", worksheet("<row><c><v>\xF4\x90\x80\x80</v></c></row>"), {}, -1},
        Workbook{"Utf8CutAtTheEnd", worksheet("<row/>") + "\xE4\xB8", {}, 0},
        Workbook{"ControlCharacterInAComment", worksheet("<row/><!-- \x02 -->"), {}, -1},
        Workbook{
            "ControlCharacterInAnAttributeName",
            worksheet("<row><c r=\"A1\" t\x01=\"s\"><v>0</v></c><c r=\"B1\"><v>1</v></c></row>"),
            kStrings, 2},
        Workbook{"ControlCharacterInAnElementName",
                 worksheet("<row><c\x02 r=\"B1\"><v>1</v></c\x02></row>"),
                 {},
                 -1},
        Workbook{"InstructionTargetWithAColon", worksheet("<row/><?a:b x?>"), {}, -1},
        Workbook{"ControlCharacterInAnInstruction", worksheet("<row/><?pi \x02?>"), {}, -1},
        Workbook{"ControlCharacterInAnAttribute", worksheet("<row r=\"1\x1F\"/>"), {}, -1},
        Workbook{
            "RawNonCharacterFFFF", worksheet("<row><c><v>1\xEF\xBF\xBF</v></c></row>"), {}, -1},
        Workbook{"InvalidUtf8InAComment", worksheet("<row/><!-- \xFF -->"), {}, -1},
        Workbook{"RawNonCharacter", worksheet("<row><c><v>\xEF\xBF\xBE</v></c></row>"), {}, -1},
        Workbook{
            "Utf16",
            utf16(worksheet(
                R"(<row><c t="inlineStr"><is><t>甲&#x1F600;ð</t></is></c><c><v>1</v></c></row>)")),
            {},
            2},
        Workbook{
            "Latin1Declared",
            R"(<?xml version="1.0" encoding="ISO-8859-1"?><worksheet><sheetData><row><c t="inlineStr"><is><t>caf)"
            "\xE9</t></is></c></row></sheetData></worksheet>",
            {},
            1},
        Workbook{
            "UnknownEncoding",
            R"(<?xml version="1.0" encoding="x-no-such-thing"?><worksheet><sheetData/></worksheet>)",
            {},
            -1},
        // Not well-formed: both refuse.
        Workbook{"MismatchedTags", worksheet("<row><c><v>1</v></row></c>"), {}, -1},
        Workbook{"CutShort", worksheet("<row><c><v>1</v></c></row>").chopped(20), {}, -1},
        Workbook{
            "CutInsideATag", worksheet("<row><c r=\"A1\"><v>1</v></c></row>").left(60), {}, -1},
        Workbook{"UndeclaredEntity",
                 worksheet(R"(<row><c t="inlineStr"><is><t>&nbsp;</t></is></c></row>)"),
                 {},
                 -1},
        Workbook{"EntityWithoutSemicolon",
                 worksheet(R"(<row><c t="inlineStr"><is><t>&amp x</t></is></c></row>)"),
                 {},
                 -1},
        Workbook{"ReferenceToNul", worksheet(R"(<row><c><v>&#0;</v></c></row>)"), {}, -1},
        Workbook{
            "ReferenceToASurrogate", worksheet(R"(<row><c><v>&#xD800;</v></c></row>)"), {}, -1},
        Workbook{
            "ReferenceBeyondUnicode", worksheet(R"(<row><c><v>&#x110000;</v></c></row>)"), {}, -1},
        Workbook{
            "ReferenceToANonCharacter", worksheet(R"(<row><c><v>&#xFFFE;</v></c></row>)"), {}, -1},
        Workbook{
            "ReferenceToAControlCharacter", worksheet(R"(<row><c><v>&#1;</v></c></row>)"), {}, -1},
        Workbook{"EmptyReferences", worksheet(R"(<row><c><v>&#;&#x;</v></c></row>)"), {}, -1},
        Workbook{
            "DocumentTypeDeclaration",
            R"(<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a "b">]><worksheet><sheetData/></worksheet>)",
            {},
            -1},
        Workbook{"TextAfterTheDocument", worksheet("<row/>") + "junk", {}, -1},
        Workbook{"SecondRootElement", worksheet("<row/>") + "<worksheet/>", {}, -1},
        Workbook{"TextBeforeTheDocument", "junk" + worksheet("<row/>"), {}, -1},
        Workbook{
            "LessThanInAnAttribute", worksheet(R"(<row><c r="A<1"><v>1</v></c></row>)"), {}, -1},
        Workbook{
            "DuplicateAttribute", worksheet(R"(<row><c r="A1" r="B1"><v>1</v></c></row>)"), {}, -1},
        Workbook{"UndeclaredPrefix", worksheet(R"(<row><x:c r="A1"><v>1</v></x:c></row>)"), {}, -1},
        Workbook{"UnquotedAttribute", worksheet(R"(<row><c r=A1><v>1</v></c></row>)"), {}, -1},
        Workbook{"AttributesWithoutASpace",
                 worksheet(R"(<row><c r="A1"t="n"><v>1</v></c></row>)"),
                 {},
                 -1},
        Workbook{"CdataEndInText", worksheet(R"(<row><c><v>1]]>2</v></c></row>)"), {}, -1},
        Workbook{"ControlCharacterInText", worksheet("<row><c><v>1\x01</v></c></row>"), {}, -1},
        Workbook{"ElementInsideAValue", worksheet(R"(<row><c><v><b/>1</v></c></row>)"), {}, -1},
        Workbook{"DeclarationNotAtTheStart", " " + worksheet("<row/>"), {}, -1},
        Workbook{"UnclosedComment", worksheet("<row/><!-- never closed"), {}, -1},
        Workbook{"EmptyPart", "", {}, -1},
        Workbook{"DoubleHyphenInAComment", worksheet("<row/><!-- a -- b -->"), {}, -1},
        Workbook{"DeclarationInsideTheDocument",
                 worksheet("<row><?xml version=\"1.0\"?></row>"),
                 {},
                 -1},
        Workbook{"EndTagWithAnotherPrefix",
                 R"(<x:worksheet xmlns:x="urn:x"><x:sheetData></sheetData></x:worksheet>)",
                 {},
                 -1},
        Workbook{"NameStartingWithADigit", worksheet("<row><1c/></row>"), {}, -1},
        Workbook{"SlashApartFromItsBracket", worksheet(R"(<row><c r="A1"/ ></row>)"), {}, -1},
        Workbook{"CdataOutsideTheDocument", worksheet("<row/>") + "<![CDATA[x]]>", {}, -1},
        Workbook{"OnlyBlanks", "  \n ", {}, -1},
        Workbook{"BrokenSharedStrings", worksheet(R"(<row><c t="s"><v>0</v></c></row>)"),
                 sharedStrings("<si><t>甲</si>"), -1},
        Workbook{"SharedStringsWithAnUndeclaredEntity",
                 worksheet(R"(<row><c t="s"><v>0</v></c></row>)"),
                 sharedStrings("<si><t>&x;</t></si>"), -1},
        // What the reader itself refuses in sound XML.
        Workbook{"SharedIndexOutOfRange", worksheet(R"(<row><c t="s"><v>70</v></c></row>)"),
                 kStrings, -1},
        Workbook{"BadRowNumber", worksheet(R"(<row r="B2"><c><v>1</v></c></row>)"), {}, -1},
        Workbook{"BadCellReference", worksheet(R"(<row><c r="1A"><v>1</v></c></row>)"), {}, -1},
        Workbook{"CellBeyondTheLastColumn",
                 worksheet(R"(<row><c r="XFE1"><v>1</v></c></row>)"),
                 {},
                 -1}),
    [](const auto &info) { return std::string(info.param.name); });

// Random worksheets: text with entities, references, CDATA, Chinese and emoji, empty
// cells, gaps between rows and cells, references left out, prefixes and quoting of every
// kind, shared strings; the larger ones are unpacked in several pieces.
class RandomSheet {
public:
    // All randomness comes from rng_, so within one build the same seed always yields the same
    // archive. That is why a failing seed can be rerun.
    explicit RandomSheet(unsigned seed) : rng_(seed) {}

    // Returns the four archive parts in a fixed order: workbook, styles, worksheet at index 2,
    // shared strings at index 3. ForDamagedWorksheets picks parts by those indices.
    Parts parts(int rows, int columns) {
        // One sheet in three uses the x prefix. The choice holds for both the worksheet and the
        // shared strings of this call.
        prefixed_ = chance(3);
        QByteArray strings;
        // Between 1 and 40 shared items, so pick(stringCount) in cell() always yields an index
        // inside the table.
        const int stringCount = 1 + int(pick(40));
        // Shared items are plain t elements around random text, which may be empty and then
        // self-close.
        for (int i = 0; i < stringCount; ++i) strings += tag("si", tag("t", text()));
        QByteArray data;
        int row = 0;
        for (int r = 0; r < rows; ++r) {
            // Row numbers strictly increase. Usually the step is 1, but one time in five it is 1
            // to 4, so rows may run 1, 2, 5.
            row += chance(5) ? 1 + int(pick(4)) : 1;
            QByteArray cells;
            int column = 0;
            for (int c = 0; c < columns; ++c) {
                // The column restarts at 0 for each row and advances like the row number. For
                // example, cells may land in A, B, E.
                column += chance(6) ? 1 + int(pick(3)) : 1;
                // Without a reference a cell follows the one before.
                const bool withReference = !chance(4);
                // A quarter of cells carry no r attribute. Gaps in column numbers are then
                // expressed only by the cells that keep their reference.
                cells += cell(withReference ? reference(row, column) : QByteArray(), stringCount);
            }
            // A quarter of rows omit r, so readers must infer the row number from the previous
            // row.
            const QByteArray rowAttr =
                chance(4) ? QByteArray() : attr("r", QByteArray::number(row));
            // A row is written self-closing when it has no cells, which happens only with zero
            // columns. It is also self-closed one time in twenty, and then the generated cells are
            // dropped.
            data += cells.isEmpty() || chance(20) ? open("row" + rowAttr, true)
                                                  : open("row" + rowAttr) + cells + close("row");
        }
        // Prefixed sheets bind x to the main namespace. Unprefixed ones declare it as the default,
        // so element names resolve to the same namespace either way.
        const QByteArray ns = prefixed_ ? " xmlns:x=\"" + kMain + "\"" : " xmlns=\"" + kMain + "\"";
        const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                                 open("worksheet" + ns) + tag("sheetData", data) +
                                 close("worksheet");
        // The shared strings use the same prefix choice and namespace declaration as the
        // worksheet.
        const QByteArray sst =
            "<?xml version=\"1.0\"?>" + open("sst" + ns) + strings + close("sst");
        return {{"xl/workbook.xml", kWorkbook},
                {"xl/styles.xml", kStyles},
                {"xl/worksheets/sheet1.xml", sheet},
                {"xl/sharedStrings.xml", sst}};
    }

private:
    // Uniform in 0 to n−1. n must be at least 1, since n = 0 wraps n − 1 to the largest quint32.
    // Every caller passes a positive n.
    quint32 pick(quint32 n) { return std::uniform_int_distribution<quint32>(0, n - 1)(rng_); }
    // True with probability 1/oneIn. For example, chance(4) is true about a quarter of the time.
    bool chance(int oneIn) { return pick(quint32(oneIn)) == 0; }

    // Used only by close(), which needs the bare element name without attributes.
    QByteArray name(const QByteArray &local) const { return prefixed_ ? "x:" + local : local; }
    // The prefix goes in front of the whole string, so it reaches only the element name.
    // Attributes stay unprefixed. One time in eight a blank precedes > or />, which XML allows.
    QByteArray open(const QByteArray &nameAndAttrs, bool selfClosing = false) {
        return "<" + (prefixed_ ? "x:" + nameAndAttrs : nameAndAttrs) + (chance(8) ? " " : "") +
               (selfClosing ? "/>" : ">");
    }
    QByteArray close(const QByteArray &local) {
        // One time in eight the end tag gets a newline before >, which is legal whitespace inside
        // an end tag.
        return "</" + name(local) + (chance(8) ? "\n>" : ">");
    }
    QByteArray tag(const QByteArray &local, const QByteArray &content) {
        // Empty content is written self-closing half the time and as an open–close pair otherwise,
        // so readers meet both forms of an empty element.
        return content.isEmpty() && chance(2) ? open(local, true)
                                              : open(local) + content + close(local);
    }
    QByteArray attr(const QByteArray &n, const QByteArray &v) {
        // One attribute in three uses single quotes. One in five puts spaces around =, and one in
        // six is preceded by a newline instead of a space.
        const char q = chance(3) ? '\'' : '"';
        const QByteArray eq = chance(5) ? " = " : "=";
        return (chance(6) ? "\n " : " ") + n + eq + q + v + q;
    }

    // Converts a 1-based column to bijective base-26 letters. For column 28, (27 % 26) gives B and
    // c becomes 1; then (0 % 26) gives A; the result is AB, and row 4 makes AB4.
    static QByteArray reference(int row, int column) {
        QByteArray letters;
        for (int c = column; c > 0; c = (c - 1) / 26) letters.prepend(char('A' + (c - 1) % 26));
        return letters + QByteArray::number(row);
    }

    QByteArray cell(const QByteArray &ref, int stringCount) {
        const QByteArray r = ref.isEmpty() ? QByteArray() : attr("r", ref);
        // pick(7) gives 0 to 6. Cases 5 and 6 both fall to default, so inline strings are twice as
        // likely as each other kind.
        switch (pick(7)) {
            case 0:
                // An empty cell. The random tests only require that at least one stored cell
                // exists across the sheet.
                return open("c" + r, true);  // empty
            case 1:
                // The shared index is drawn below stringCount, so it always refers to an existing
                // item.
                return open("c" + r + attr("t", "s")) +
                       tag("v", QByteArray::number(pick(quint32(stringCount)))) + close("c");
            case 2:
                // Half of numeric cells use style 1, which kStyles formats as a date.
                return open("c" + r + (chance(2) ? attr("s", "1") : QByteArray())) +
                       tag("v", QByteArray::number(int(pick(100000)) - 5000) +
                                    (chance(2) ? "." + QByteArray::number(pick(1000)) : "")) +
                       close("c");
            case 3:
                // The formula holds an entity, and the cached value is random text, so formula
                // cells exercise text handling inside v.
                return open("c" + r + attr("t", "str")) + tag("f", "A1&amp;B1") + tag("v", text()) +
                       close("c");
            case 4:
                return open("c" + r + attr("t", "b")) + tag("v", chance(2) ? "1" : "0") +
                       close("c");
            default:
                return open("c" + r + attr("t", "inlineStr")) + tag("is", runs()) + close("c");
        }
    }

    // Half the time a single t element. Otherwise one to three r runs, each optionally bold,
    // followed one time in three by a phonetic rPh whose text both readers must treat alike.
    QByteArray runs() {
        if (chance(2)) return tag("t", text());
        QByteArray out;
        for (int i = 1 + int(pick(3)); i > 0; --i)
            out += tag("r",
                       (chance(2) ? tag("rPr", open("b", true)) : QByteArray()) + tag("t", text()));
        if (chance(3)) out += tag("rPh", tag("t", text()));
        return out;
    }

    QByteArray text() {
        // Each piece is well-formed content on its own, covering entities, character references,
        // CDATA, comments and instructions. No piece begins with >, so the ] and ]] pieces never
        // join their neighbour into a ]]> sequence outside CDATA.
        static const char *const pieces[] = {"a",
                                             "Z",
                                             "0",
                                             "9",
                                             " ",
                                             "  ",
                                             "\n",
                                             "\t",
                                             "-",
                                             ".",
                                             "&lt;",
                                             "&gt;",
                                             "&amp;",
                                             "&apos;",
                                             "&quot;",
                                             "'",
                                             "\"",
                                             "&#20013;",
                                             "&#x6587;",
                                             "&#x1F600;",
                                             "&#10;",
                                             "&#x9;",
                                             "张",
                                             "三",
                                             "科目二",
                                             "驾校",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9F\x9A\x97",
                                             "\xF0\x9F\x98\x80",
                                             "<![CDATA[<&>]]>",
                                             "<!-- note -->",
                                             "<?pi x?>",
                                             "]]",
                                             "]"};
        QByteArray out;
        // Zero to seven pieces, so the text may be empty, in which case tag() may self-close the
        // element.
        for (int n = int(pick(8)); n > 0; --n) out += pieces[pick(std::size(pieces))];
        return out;
    }

    std::mt19937 rng_;
    // Set at the start of each parts() call and read by open() and name() while that sheet is
    // built.
    bool prefixed_ = false;
};

// Generates sheets of three sizes from consecutive seeds, 83 in all. Every sheet must be read
// identically by both readers and yield at least one cell.
TEST(SameCells, ForRandomWorksheets) {
    QTemporaryDir dir;
    struct Size {
        int sheets, rows, columns;
    };
    int seed = 1;
    // Small sheets in numbers, then a few of several pieces of 256 KB each.
    for (const Size size : {Size{60, 6, 5}, Size{20, 60, 12}, Size{3, 3000, 20}}) {
        for (int i = 0; i < size.sheets; ++i, ++seed) {
            // Each seed gets its own file, so a failing archive is left with a name that
            // identifies it.
            const QString path = QDir(dir.path()).filePath(QStringLiteral("r%1.xlsx").arg(seed));
            ASSERT_TRUE(writeZip(path, RandomSheet(unsigned(seed)).parts(size.rows, size.columns)));
            const std::string what = "seed " + std::to_string(seed);
            // A result of 0 or less means a refusal, disagreement or empty reading. Generated
            // sheets are always well-formed and should yield cells.
            EXPECT_GT(expectSameReading(path, what.c_str()), 0) << what;
            // Stops at the first failing seed instead of repeating a similar failure for every
            // later sheet.
            if (HasFailure()) return;
        }
    }
}

// The same sheets with a few bytes changed, put in or taken out where the XML is most
// easily broken: both readers read them alike or both refuse them.
TEST(SameCells, ForDamagedWorksheets) {
    QTemporaryDir dir;
    // The replacement bytes: markup characters, quotes, blanks, line ends, a control character and
    // high bytes. Each is chosen to break XML syntax or UTF-8 where it lands.
    static const char marks[] = {'<', '>',  '&',  ';',    '"',    '\'',   '/',   '!',
                                 '-', '?',  ']',  '[',    '=',    '#',    'x',   ':',
                                 ' ', '\n', '\r', '\x01', '\xFF', '\xE4', '\xBF'};
    // Counts how many damaged files both readers read and how many both refused, to show that both
    // outcomes occur.
    int read = 0, refused = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        // The damage uses its own generator seeded like the sheet, so each seed reproduces both
        // the sheet and its damage.
        std::mt19937 rng(seed);
        Parts parts = RandomSheet(seed).parts(4, 4);
        // The worksheet or the shared strings.
        QByteArray &xml = parts[seed % 3 == 0 ? 3 : 2].second;
        // One to three edits per file.
        for (int n = 1 + int(rng() % 3); n > 0; --n) {
            // The position is drawn below the current size. The XML declaration alone keeps each
            // part long enough to index after earlier edits.
            const qsizetype at = qsizetype(rng() % quint32(xml.size()));
            const char mark = marks[rng() % std::size(marks)];
            // An edit replaces one byte, inserts one byte, or removes one to four bytes.
            switch (rng() % 3) {
                case 0:
                    xml[at] = mark;
                    break;
                case 1:
                    xml.insert(at, mark);
                    break;
                default:
                    xml.remove(at, 1 + qsizetype(rng() % 4));
            }
        }
        const QString path = QDir(dir.path()).filePath(QStringLiteral("d%1.xlsx").arg(seed));
        ASSERT_TRUE(writeZip(path, parts));
        // The trace carries the whole damaged part, so a failure shows the exact bytes that split
        // the readers.
        const std::string what = "seed " + std::to_string(seed) + ": " + xml.toStdString();
        const int cells = expectSameReading(path, what.c_str());
        // Disagreement ends the test at once; both refusing or both reading counts as agreement.
        ASSERT_NE(cells, -2) << what;
        ++(cells < 0 ? refused : read);
    }
    // Both outcomes are exercised.
    EXPECT_GT(read, 20);
    EXPECT_GT(refused, 20);
}

}  // namespace
