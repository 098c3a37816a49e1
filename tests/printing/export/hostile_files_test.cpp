// Spreadsheets somebody else made: damaged, cut short, lying about their records, naming
// cells past the end of any worksheet, or something else entirely under a spreadsheet's
// name. Each file is read in a child process with a bounded address space, so a reader
// that crashes, runs out of memory or hangs fails its case instead of the whole run.

#include <gtest/gtest.h>

#include <minizip/zip.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <utility>
#include <vector>

#include "printing/export/sheet.h"

using namespace qv::sheets;

namespace {

using Parts = std::vector<std::pair<const char *, QByteArray>>;

QByteArray zipOf(const Parts &parts) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("z.zip"));
    zipFile z = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    for (const auto &[name, data] : parts) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(z, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1);
        zipWriteInFileInZip(z, data.constData(), unsigned(data.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    QFile f(QString::fromLocal8Bit(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

const QByteArray kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets><sheet name="s"/></sheets></workbook>)";

// A workbook whose first sheet holds the given <sheetData> content.
QByteArray xlsx(const QByteArray &sheetData, const QByteArray &sharedStrings = {}) {
    Parts parts{
        {"xl/workbook.xml", kWorkbook},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
             sheetData + "</sheetData></worksheet>"}};
    if (!sharedStrings.isEmpty()) parts.push_back({"xl/sharedStrings.xml", sharedStrings});
    return zipOf(parts);
}

QByteArray inlineCell(const QByteArray &ref) {
    return R"(<c r=")" + ref + R"(" t="inlineStr"><is><t>x</t></is></c>)";
}

// Cells at the last column of each of the first rows.
QByteArray lastColumnOnRows(int rows) {
    QByteArray data;
    for (int r = 1; r <= rows; ++r)
        data += "<row r=\"" + QByteArray::number(r) + "\">" +
                inlineCell("XFD" + QByteArray::number(r)) + "</row>";
    return data;
}

const QByteArray kLaughs =
    R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;"><!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;"><!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;"><!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">]>)";

QByteArray record(quint16 type, const QByteArray &body) {
    QByteArray r(4, '\0');
    qToLittleEndian<quint16>(type, r.data());
    qToLittleEndian<quint16>(quint16(body.size()), r.data() + 2);
    return r + body;
}

// A BIFF2 INTEGER cell record.
QByteArray integerCell(quint16 row, quint16 column, quint16 value) {
    QByteArray body(9, '\0');
    qToLittleEndian<quint16>(row, body.data());
    qToLittleEndian<quint16>(column, body.data() + 2);
    qToLittleEndian<quint16>(value, body.data() + 7);
    return record(0x0002, body);
}

QByteArray biff2(const QByteArray &records, bool withEof = true) {
    return record(0x0009, QByteArray::fromHex("02001000")) + records +
           (withEof ? record(0x000A, {}) : QByteArray());
}

QByteArray sampleXls() {
    QFile f(QStringLiteral(QV_EXPORT_TEST_DATA "/vehicles_excel97.xls"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

struct Outcome {
    enum Kind { Read, Refused, Crashed, ReadOrRefused } kind = Crashed;
    QString text;  // Read: the row count and A1; Refused: the message
};

// Reads the file in a child process limited to 1 GB more address space than it starts with
// and to a minute of CPU time.
Outcome readInChild(const QString &path) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        rlimit cpu{60, 60};
        setrlimit(RLIMIT_CPU, &cpu);
        QFile statm(QStringLiteral("/proc/self/statm"));
        statm.open(QIODevice::ReadOnly);
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (1ull << 30);
        rlimit as{limit, limit};
        setrlimit(RLIMIT_AS, &as);
        // Running out of memory is a crash here, not a failure the test framework catches
        // in the child and carries on after.
        try {
            auto sheet = readFirstWorksheet(path);
            const QByteArray out = sheet ? "R" + QByteArray::number(sheet->rowCount()) + " " +
                                               sheet->cell(0, 0).toText().toUtf8()
                                         : "F" + sheet.message().toUtf8();
            (void)!write(fds[1], out.constData(), size_t(out.size()));
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    close(fds[1]);
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.isEmpty()) return {};
    return {got.startsWith('R') ? Outcome::Read : Outcome::Refused, QString::fromUtf8(got.mid(1))};
}

struct HostileCase {
    const char *name;
    const char *fileName;
    std::function<QByteArray()> bytes;
    Outcome::Kind expected;
    const char *text;  // Read: what the outcome text starts with; Refused: part of the message
};

void PrintTo(const HostileCase &c, std::ostream *os) {
    *os << c.name;
}

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, AreReadOrRefusedWithAMessageWithinBoundedMemory) {
    const HostileCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QString::fromUtf8(c.fileName));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes());
    f.close();

    const Outcome got = readInChild(path);
    ASSERT_NE(got.kind, Outcome::Crashed) << "the reader crashed, ran out of memory or hung";
    if (c.expected == Outcome::ReadOrRefused) return;
    EXPECT_EQ(got.kind, c.expected) << got.text.toStdString();
    if (c.expected == Outcome::Read)
        EXPECT_TRUE(got.text.startsWith(QString::fromUtf8(c.text))) << got.text.toStdString();
    else
        EXPECT_TRUE(got.text.contains(QString::fromUtf8(c.text))) << got.text.toStdString();
}

const QByteArray kOneString =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>甲</t></si></sst>)";

INSTANTIATE_TEST_SUITE_P(
    Spreadsheets, HostileFiles,
    ::testing::Values(
        // Cell addresses at and beyond the largest worksheet.
        HostileCase{
            "XlsxLastCellIsStoredAlone", "a.xlsx",
            [] { return xlsx(R"(<row r="1048576">)" + inlineCell("XFD1048576") + "</row>"); },
            Outcome::Read, "1048576 "},
        HostileCase{"XlsxLastColumnOnManyRows", "a.xlsx",
                    [] { return xlsx(lastColumnOnRows(3000)); }, Outcome::Read, "3000 "},
        HostileCase{"XlsxRowBeyondTheLast", "a.xlsx",
                    [] { return xlsx("<row>" + inlineCell("A900000000") + "</row>"); },
                    Outcome::Refused, "超出工作表范围"},
        HostileCase{"XlsxRowAttributeBeyondTheLast", "a.xlsx",
                    [] {
                        return xlsx(
                            R"(<row r="900000000"><c t="inlineStr"><is><t>x</t></is></c></row>)");
                    },
                    Outcome::Refused, "超出工作表范围"},
        HostileCase{"XlsxColumnBeyondXfd", "a.xlsx",
                    [] { return xlsx("<row>" + inlineCell("XFE1") + "</row>"); }, Outcome::Refused,
                    "超出工作表范围"},
        HostileCase{"XlsxColumnLettersOverflow", "a.xlsx",
                    [] { return xlsx("<row>" + inlineCell("ZZZZZZZZZZZZZZ1") + "</row>"); },
                    Outcome::Refused, "超出工作表范围"},
        HostileCase{"XlsxReferenceThatIsNone", "a.xlsx",
                    [] { return xlsx("<row>" + inlineCell("A1B2") + "</row>"); }, Outcome::Refused,
                    "单元格位置"},
        // Shared strings.
        HostileCase{"XlsxSharedStringInRange", "a.xlsx",
                    [] { return xlsx(R"(<row><c r="A1" t="s"><v>0</v></c></row>)", kOneString); },
                    Outcome::Read, "1 甲"},
        HostileCase{"XlsxSharedStringIndexOutOfRange", "a.xlsx",
                    [] { return xlsx(R"(<row><c r="A1" t="s"><v>7</v></c></row>)", kOneString); },
                    Outcome::Refused, "共享字符串序号“7”"},
        HostileCase{"XlsxSharedStringIndexNegative", "a.xlsx",
                    [] { return xlsx(R"(<row><c r="A1" t="s"><v>-1</v></c></row>)", kOneString); },
                    Outcome::Refused, "共享字符串序号"},
        // Entity expansion, in the sheet and in the shared strings.
        HostileCase{"XlsxEntityExpansionInSheet", "a.xlsx",
                    [] {
                        return zipOf({{"xl/workbook.xml", kWorkbook},
                                      {"xl/worksheets/sheet1.xml",
                                       kLaughs + "<worksheet><sheetData><row><c "
                                                 "t=\"inlineStr\"><is><t>&g;</t></is></c></row></"
                                                 "sheetData></worksheet>"}});
                    },
                    Outcome::Refused, "DTD"},
        HostileCase{"XlsxEntityExpansionInSharedStrings", "a.xlsx",
                    [] {
                        return xlsx(R"(<row><c r="A1" t="s"><v>0</v></c></row>)",
                                    kLaughs + "<sst><si><t>&g;</t></si></sst>");
                    },
                    Outcome::Refused, "DTD"},
        HostileCase{"XlsxBrokenSharedStrings", "a.xlsx",
                    [] {
                        return xlsx(R"(<row><c r="A1" t="s"><v>0</v></c></row>)",
                                    "<sst><si><t>甲</si>");
                    },
                    Outcome::Refused, "sharedStrings"},
        // Cut short, and other things under a spreadsheet's name.
        HostileCase{"XlsxCutInHalf", "a.xlsx",
                    [] {
                        const QByteArray b = xlsx(lastColumnOnRows(50));
                        return b.left(b.size() / 2);
                    },
                    Outcome::Refused, ""},
        HostileCase{"ZipThatIsNoWorkbook", "a.xlsx",
                    [] {
                        return zipOf({{"readme.txt", "hello"}});
                    },
                    Outcome::Refused, "xl/workbook.xml"},
        HostileCase{"TextUnderASpreadsheetName", "a.xls",
                    [] { return QByteArray("姓名,性别\n张三,男\n"); }, Outcome::Refused,
                    "不是Excel文件"},
        HostileCase{"EmptyFile", "a.xlsx", [] { return QByteArray(); }, Outcome::Refused,
                    "不是Excel文件"},
        HostileCase{
            "CompoundDocumentHeaderOnly", "a.xls",
            [] { return QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\xff'); },
            Outcome::Refused, ""},
        HostileCase{"Excel97CutInHalf", "a.xls",
                    [] {
                        const QByteArray b = sampleXls();
                        return b.left(b.size() / 2);
                    },
                    Outcome::Refused, ""},
        // An Excel 97 file the fuzzer made, on which freexl writes past its own stack
        // buffer while converting a string.
        HostileCase{"Excel97ThatOverrunsFreexl", "a.xls",
                    [] {
                        QFile f(QStringLiteral(QV_EXPORT_TEST_DATA "/freexl_overrun.xls"));
                        f.open(QIODevice::ReadOnly);
                        return f.readAll();
                    },
                    Outcome::ReadOrRefused, ""},
        // BIFF2: 256 columns, and records whose lengths lie.
        HostileCase{"Biff2LastColumn", "a.xls", [] { return biff2(integerCell(0, 255, 7)); },
                    Outcome::Read, "1 "},
        HostileCase{"Biff2Column256", "a.xls", [] { return biff2(integerCell(0, 256, 7)); },
                    Outcome::Refused, "第257列"},
        HostileCase{"Biff2Column65535OnEveryRow", "a.xls",
                    [] {
                        QByteArray cells;
                        for (int r = 0; r < 65535; ++r) cells += integerCell(quint16(r), 65535, 1);
                        return biff2(cells);
                    },
                    Outcome::Refused, "第65536列"},
        HostileCase{"Biff2RecordLongerThanTheFile", "a.xls",
                    [] { return biff2(QByteArray::fromHex("0400ffff") + integerCell(0, 0, 1)); },
                    Outcome::Refused, "文件已损坏"},
        HostileCase{
            "Biff2LabelTextLongerThanItsRecord", "a.xls",
            [] { return biff2(record(0x0004, QByteArray::fromHex("0000000000000050") + "abc")); },
            Outcome::Refused, "文件已损坏"},
        HostileCase{"Biff2WithoutEof", "a.xls", [] { return biff2(integerCell(0, 0, 1), false); },
                    Outcome::Refused, "文件已损坏"},
        HostileCase{"Biff2MoreCellsThanASheetHolds", "a.xls",
                    [] {
                        QByteArray cells;
                        constexpr int kMaxCells = 2000000;
                        cells.reserve(13 * (kMaxCells + 1));
                        for (int i = 0; i <= kMaxCells; ++i)
                            cells += integerCell(quint16(i / 200), quint16(i % 200), 1);
                        return biff2(cells);
                    },
                    Outcome::Refused, "单元格超过2000000个"}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
