// Reading an ID card: the card text's fields, the reader library's calls, and the
// student editor filled from a card, with a fake reader library built beside the tests.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "student_support.h"
#include "students/idcard_reader.h"
#include "students/ui/student_editor.h"

using namespace qv;
using namespace qv::students;

namespace {

// The birth digits 19900307 sit inside this number, and its final letter is upper case; the
// change-mode test also stores it in lower case to show that the comparison ignores that case.
const QString kId = QStringLiteral("11010119900307124X");  // 17th digit 4: female

// leftJustified with truncation on pads with blanks up to width and also cuts longer text down to
// width. For example, padded("王小明", 15) is the three characters followed by 12 blanks, so every
// field after it starts at a fixed position.
QString padded(const QString &s, int width) {
    return s.leftJustified(width, QLatin1Char(' '), true);
}

// The card text as the reader lays it out, followed by the unused rest.
QString cardText(const QString &name, const QString &sex, const QString &birth,
                 const QString &address, const QString &id = kId,
                 const QString &nation = QStringLiteral("01")) {
    // Positions in characters: name 0–14, sex 15, nation 16–17, birth 18–25, address 26–60, ID
    // 61–78. That makes the 79 characters the parser requires (15+1+2+8+35+18). Birth and ID are
    // not padded, so callers must pass exactly 8 and 18 characters or the later fields shift.
    return padded(name, 15) + sex + nation + birth + padded(address, 35) + id +
           padded(QStringLiteral("北京市公安局东城分局"), 15) + QStringLiteral("2010010120300101");
}

// Writes each UTF-16 code unit low byte first. For example, U+738B becomes 0x8B, 0x73. With
// terminate set it appends two zero bytes, the terminator the parser stops at.
QByteArray utf16le(const QString &text, bool terminate = true) {
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xff));
        out.append(char(c.unicode() >> 8));
    }
    if (terminate) out.append(2, '\0');
    return out;
}

// The birth here matches the birth digits inside kId, while the sex code "1" disagrees with kId's
// sex digit; the editor test relies on that disagreement.
const QString kGoodCard =
    cardText(QStringLiteral("王小明"), QStringLiteral("1"), QStringLiteral("19900307"),
             QStringLiteral("北京市东城区东华门大街12号"));

// Truncate makes a shorter write replace a longer earlier one completely. An ASSERT here leaves
// only this helper, but the failure is still recorded for the test.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing log file reads as an empty list, which the tests use to mean no call was made.
// SkipEmptyParts drops the empty piece after the final newline.
QStringList readLines(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Sets the fake library's variables for one test and removes them afterwards.
class FakeReaderEnv {
public:
    // Unsets all four variables, even ones the test never set. This keeps one test's reader
    // behaviour from reaching the next. The fake reads them with getenv on every call, so a change
    // inside a test takes effect at once.
    ~FakeReaderEnv() {
        for (const char *name :
             {"FAKE_TERMB_INIT", "FAKE_TERMB_CARD", "FAKE_TERMB_READ", "FAKE_TERMB_LOG"})
            qunsetenv(name);
    }
    void set(const char *name, const QString &value) { qputenv(name, value.toLocal8Bit()); }
};

}  // namespace

// --- The card text -------------------------------------------------------------------

struct ParseCase {
    const char *what;
    QByteArray bytes;
    bool ok;
    QString name, sex, nation, birth, address, id;
    // Checked only when ok is false; the empty default is contained in any message.
    QString failureContains = {};
};

class CardText : public ::testing::TestWithParam<ParseCase> {};

// A failing case checks only its message and stops, because the fields of a refused card have no
// meaning.
TEST_P(CardText, CutsTheFieldsByCharacterPosition) {
    const ParseCase &c = GetParam();
    const Result<IdCard> card = parseCardText(c.bytes);
    ASSERT_EQ(card.ok(), c.ok) << c.what << ": " << card.message().toStdString();
    if (!c.ok) {
        EXPECT_TRUE(card.message().contains(c.failureContains)) << card.message().toStdString();
        return;
    }
    EXPECT_EQ(card->name, c.name) << c.what;
    EXPECT_EQ(card->sexCode, c.sex) << c.what;
    EXPECT_EQ(card->nation, c.nation) << c.what;
    EXPECT_EQ(card->birth, c.birth) << c.what;
    EXPECT_EQ(card->address, c.address) << c.what;
    EXPECT_EQ(card->idNumber, c.id) << c.what;
}

// The failing cases name the character count found: 40 when a terminator follows the first 40
// characters, and 78 when one character is missing. An empty file and a bare terminator both
// produce the message for an empty card.
INSTANTIATE_TEST_SUITE_P(
    Cases, CardText,
    ::testing::Values(
        // Fields come back as they stand, blanks included.
        ParseCase{"a full card", utf16le(kGoodCard), true, padded("王小明", 15), "1", "01",
                  "19900307", padded("北京市东城区东华门大街12号", 35), kId},
        ParseCase{"exactly the used characters, no terminator", utf16le(kGoodCard.left(79), false),
                  true, padded("王小明", 15), "1", "01", "19900307",
                  padded("北京市东城区东华门大街12号", 35), kId},
        ParseCase{"a byte-order mark does not shift the fields", utf16le(QChar(0xFEFF) + kGoodCard),
                  true, padded("王小明", 15), "1", "01", "19900307",
                  padded("北京市东城区东华门大街12号", 35), kId},
        ParseCase{"an odd last byte is ignored", utf16le(kGoodCard, false) + QByteArray(1, 'x'),
                  true, padded("王小明", 15), "1", "01", "19900307",
                  padded("北京市东城区东华门大街12号", 35), kId},
        ParseCase{"a name of 15 characters and an address of 35 fill their fields",
                  utf16le(cardText(QString(15, QChar(0x674e)), "2", "20011231",
                                   QString(35, QChar(0x8def)), "44030120011231002X", "03")),
                  true, QString(15, QChar(0x674e)), "2", "03", "20011231",
                  QString(35, QChar(0x8def)), "44030120011231002X"},
        ParseCase{"text after the terminator does not count",
                  utf16le(kGoodCard.left(40)) + utf16le(kGoodCard),
                  false,
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  "40"},
        ParseCase{"one character short",
                  utf16le(kGoodCard.left(78)),
                  false,
                  {},
                  {},
                  {},
                  {},
                  {},
                  {},
                  "78"},
        ParseCase{"an empty file", QByteArray(), false, {}, {}, {}, {}, {}, {}, "空"},
        ParseCase{"only a terminator", QByteArray(2, '\0'), false, {}, {}, {}, {}, {}, {}, "空"}));

struct TextsCase {
    const char *what;
    IdCard card;
    QString name, sex, birthDate, address, id;
};

class CardTexts : public ::testing::TestWithParam<TextsCase> {};

// Together the cases require that blanks and full-width blanks are trimmed only at the ends, that
// sex code "1" gives male while "2" or a blank gives female, and that birth is rewritten as year,
// month and day.
TEST_P(CardTexts, TheEditorGetsTrimmedTexts) {
    const TextsCase &c = GetParam();
    const IdCardTexts t = idCardTexts(c.card);
    EXPECT_EQ(t.name, c.name) << c.what;
    EXPECT_EQ(t.sex, c.sex) << c.what;
    EXPECT_EQ(t.birthDate, c.birthDate) << c.what;
    EXPECT_EQ(t.address, c.address) << c.what;
    EXPECT_EQ(t.idNumber, c.id) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CardTexts,
    ::testing::Values(TextsCase{"blanks padded",
                                {padded("王小明", 15), "1", "19900307", padded("东城区", 35), kId,
                                 "01"},
                                "王小明",
                                "男",
                                "1990年03月07日",
                                "东城区",
                                kId},
                      TextsCase{"full-width blanks",
                                {"　李娜　", "2", "20011231", "　南山区　", " " + kId + " ", "01"},
                                "李娜",
                                "女",
                                "2001年12月31日",
                                "南山区",
                                kId},
                      TextsCase{"a blank sex code is female",
                                {"赵", " ", "19800101", "x", kId, "01"},
                                "赵",
                                "女",
                                "1980年01月01日",
                                "x",
                                kId},
                      TextsCase{"inner blanks stay",
                                {"阿 布", "1", "19751111", "城东 路 1号  ", kId, "01"},
                                "阿 布",
                                "男",
                                "1975年11月11日",
                                "城东 路 1号",
                                kId}));

// --- The reader library --------------------------------------------------------------

class Reader : public ::testing::Test {
protected:
    // The card file lives in a separate scratch folder, so the only wz.txt in home is the copy the
    // fake makes while running there. FAKE_TERMB_LOG is set before any read, so every call is
    // recorded.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        log = home.filePath("calls.log");
        fake.set("FAKE_TERMB_LOG", log);
        card = QDir(scratch.path()).filePath("card.bin");
        writeFile(card, utf16le(kGoodCard));
        fake.set("FAKE_TERMB_CARD", card);
    }
    QString wz() const { return home.filePath("wz.txt"); }
    // Builds a new reader for each read, with home as its folder; without an argument it uses the
    // fake library's absolute path.
    Result<IdCard> read(const QString &library = QStringLiteral(QV_FAKE_TERMB)) {
        return IdCardReader(library, home.path()).read();
    }

    QTemporaryDir home;
    QTemporaryDir scratch;
    QString log;
    QString card;
    // Declared after the folders, so it is destroyed first and the variables are gone before the
    // folders are removed.
    FakeReaderEnv fake;
};

// The log shows the order: open on port 1001, manufacturer, authenticate, read with argument 1,
// then close. The read line gives the canonical home path because the fake records getcwd, which
// returns the resolved folder.
TEST_F(Reader, MakesTheFiveCallsInTheHomeFolderAndParsesWhatTheLibraryWrote) {
    const QString before = QDir::currentPath();
    const Result<IdCard> card = read();
    ASSERT_TRUE(card.ok()) << card.message().toStdString();
    EXPECT_EQ(card->name.trimmed(), "王小明");
    EXPECT_EQ(card->idNumber, kId);
    // The library wrote into the working folder, which was the home folder.
    EXPECT_TRUE(QFile::exists(wz()));
    EXPECT_EQ(readLines(log),
              (QStringList{"CVR_InitComm 1001", "GetManuID", "CVR_Authenticate",
                           "CVR_Read_Content 1 in " + QDir(home.path()).canonicalPath(),
                           "CVR_CloseComm"}));
    // The reader moves into home only for the call and returns the process to its earlier working
    // folder.
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(Reader, ARelativeLibraryPathMeansTheHomeFolder) {
    EXPECT_EQ(IdCardReader::resolveLibrary("libtermb.so", "/opt/school"),
              "/opt/school/libtermb.so");
    EXPECT_EQ(IdCardReader::resolveLibrary("lib/reader.so", "/opt/school"),
              "/opt/school/lib/reader.so");
    EXPECT_EQ(IdCardReader::resolveLibrary("/usr/lib/x.so", "/opt/school"), "/usr/lib/x.so");
    // A blank setting resolves to an empty path, which reading treats like a missing library.
    EXPECT_EQ(IdCardReader::resolveLibrary("  ", "/opt/school"), "");
    // The default setting finds the library beside the program.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_FAKE_TERMB), home.filePath("libtermb.so")));
    const Result<IdCard> card = read(QStringLiteral("libtermb.so"));
    ASSERT_TRUE(card.ok()) << card.message().toStdString();
    EXPECT_EQ(card->idNumber, kId);
}

// Only 1 counts as opened; 0, 2 and -1 all fail. Close is still called, and no read takes place.
TEST_F(Reader, AReaderThatDoesNotOpenIsClosedAndSaysOpeningFailed) {
    for (const char *value : {"0", "2", "-1"}) {
        // Removing the log each round limits the comparison to this round's calls.
        QFile::remove(log);
        fake.set("FAKE_TERMB_INIT", QString::fromLatin1(value));
        const Result<IdCard> card = read();
        EXPECT_FALSE(card.ok()) << value;
        EXPECT_EQ(card.message(), "打开设备失败") << value;
        EXPECT_EQ(readLines(log), (QStringList{"CVR_InitComm 1001", "CVR_CloseComm"})) << value;
        EXPECT_FALSE(QFile::exists(wz())) << value;
    }
}

// The libraries tried are a file that does not exist, an empty path, and a build lacking
// CVR_Authenticate. The empty log shows that even the partial library's CVR_InitComm was not
// called, so all calls must be found before any is made.
TEST_F(Reader, AMissingLibraryOrCallSaysOpeningFailed) {
    const QString cwd = QDir::currentPath();
    for (const QString &library :
         {home.filePath("libtermb.so"), QString(), QStringLiteral(QV_FAKE_TERMB_PARTIAL)}) {
        const Result<IdCard> card = read(library);
        EXPECT_FALSE(card.ok()) << library.toStdString();
        EXPECT_EQ(card.message(), "打开设备失败") << library.toStdString();
    }
    // Nothing was called, not even the opening.
    EXPECT_EQ(readLines(log), QStringList());
    EXPECT_EQ(QDir::currentPath(), cwd);
}

// The stale wz.txt is gone after the failed read, so the reader removes it before reading rather
// than trusting whatever lies there.
TEST_F(Reader, AnEarlierReadingsFileIsNeverTakenForThisCard) {
    // A complete card left by the previous reading; this time the card is not read.
    writeFile(wz(), utf16le(cardText("旧学员", "1", "19700101", "旧地址", "110101197001010011")));
    fake.set("FAKE_TERMB_READ", "fail");
    const Result<IdCard> card = read();
    EXPECT_FALSE(card.ok());
    EXPECT_EQ(card.message(), "没有读到身份证信息，请把身份证放在读卡器上重新读取！");
    EXPECT_FALSE(QFile::exists(wz()));
    // Opened, read and closed all the same.
    EXPECT_EQ(readLines(log).size(), 5);
}

TEST_F(Reader, ACardFileThatIsMissingEmptyOrShortIsRefused) {
    struct Case {
        const char *what;
        std::optional<QByteArray> written;  // nothing: the library writes no file
        QString message;
    };
    // The short case counts 60 characters against the 79 required. The oversized case reports the
    // full path and the byte count, the card's bytes plus 1 MiB.
    const Case cases[] = {
        {"nothing written", std::nullopt, "没有读到身份证信息，请把身份证放在读卡器上重新读取！"},
        {"empty file", QByteArray(),
         "身份证信息文件wz.txt是空的，未读到身份证，请把身份证放在读卡器上重新读取！"},
        {"short file", utf16le(kGoodCard.left(60)),
         "身份证信息不完整（wz.txt只有60个字符，应至少79个），请重新读取！"},
        // A card followed by a megabyte: no card reader wrote that, and it is not read.
        {"oversized file", utf16le(kGoodCard) + QByteArray(1 << 20, 'A'),
         QStringLiteral("身份证信息文件%1太大（%2字节），不是读卡器写的，请重新读取！")
             .arg(wz())
             .arg(utf16le(kGoodCard).size() + (1 << 20))},
    };
    // Cases share one fixture. A written case replaces the card file. The unwritten case unsets
    // the variable, so the fake returns success without writing, and since the reader clears old
    // files, no wz.txt exists.
    for (const Case &c : cases) {
        if (c.written) {
            writeFile(card, *c.written);
            fake.set("FAKE_TERMB_CARD", card);
        } else {
            qunsetenv("FAKE_TERMB_CARD");
        }
        const Result<IdCard> result = read();
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.message(), c.message) << c.what;
    }
}

// --- The student editor --------------------------------------------------------------

class EditorCard : public qv::test::BackendTest {
protected:
    // With no environment the backend was skipped, and nothing else may run. The setting points
    // the editor at the fake library by absolute path.
    void SetUp() override {
        BackendTest::SetUp();
        if (!env) return;
        env->loginAs("admin");
        env->settings().setValue("idcard_library", QStringLiteral(QV_FAKE_TERMB));
        card = QDir(env->home()).filePath("card.bin");
        writeFile(card, utf16le(kGoodCard));
        fake.set("FAKE_TERMB_CARD", card);
    }
    // Opens an editor for a new student, reset and with its pick lists loaded, as a user would see
    // it.
    std::unique_ptr<TFormxzxyqk> openEditor() {
        auto e = std::make_unique<TFormxzxyqk>(env->ctx(), nullptr, EditMode::Add);
        e->reset();
        e->loadPickLists();
        return e;
    }
    static QLineEdit *line(QWidget &w, const char *name) { return w.findChild<QLineEdit *>(name); }
    static QComboBox *box(QWidget &w, const char *name) { return w.findChild<QComboBox *>(name); }
    static void click(QWidget &w, const char *name) { w.findChild<QPushButton *>(name)->click(); }

    QString card;
    FakeReaderEnv fake;
};

// BitBtn28 is the button that reads the card.
TEST_P(EditorCard, ACardFillsNameAddressAndIdWhoseRuleSetsSexAndBirthDate) {
    auto e = openEditor();
    click(*e, "BitBtn28");
    EXPECT_EQ(env->ui().messages.size(), 0u) << env->ui().lastText().toStdString();
    EXPECT_EQ(line(*e, "Edit1")->text(), "王小明");
    EXPECT_EQ(line(*e, "Edit2")->text(), "北京市东城区东华门大街12号");
    EXPECT_EQ(line(*e, "Edit4")->text(), kId);
    // The card says "1" (male) and "1990年03月07日"; the ID number, written last, has
    // the final word: its 17th digit 4 is female.
    EXPECT_EQ(box(*e, "ComboBox1")->currentText(), "女");
    EXPECT_EQ(line(*e, "Edit16")->text(), "1990-03-07");
    // Nothing is saved.
    EXPECT_EQ(qv::test::countWhere(env->db(), "select count(*) from xjx_xyb"), 0);
}

// The 17th digit here is 3, which is odd, matching the card's male code, so card and number agree.
// The address's outer blanks are trimmed.
TEST_P(EditorCard, AMaleHoldersCardSaysMale) {
    writeFile(card, utf16le(cardText("李强", "1", "19850615", "  海淀区  ", "110108198506150031")));
    auto e = openEditor();
    click(*e, "BitBtn28");
    EXPECT_EQ(line(*e, "Edit1")->text(), "李强");
    EXPECT_EQ(line(*e, "Edit2")->text(), "海淀区");
    EXPECT_EQ(box(*e, "ComboBox1")->currentText(), "男");
    EXPECT_EQ(line(*e, "Edit16")->text(), "1985-06-15");
}

// Each case first restores the working setup, because the fake's variables and the library setting
// would otherwise carry over from the previous case. Each failure must produce exactly one message
// and change no box.
TEST_P(EditorCard, EveryFailureSaysWhyAndLeavesTheBoxesAsTheyWere) {
    struct Case {
        const char *what;
        std::function<void()> arrange;
        QString message;
    };
    const QString wz = QDir(env->home()).filePath("wz.txt");
    const Case cases[] = {
        {"reader not ready", [this] { fake.set("FAKE_TERMB_INIT", "0"); }, "打开设备失败"},
        {"no library", [this] { env->settings().setValue("idcard_library", "libtermb.so"); },
         "打开设备失败"},
        {"library without a call",
         [this] {
             env->settings().setValue("idcard_library", QStringLiteral(QV_FAKE_TERMB_PARTIAL));
         },
         "打开设备失败"},
        {"reading fails and an old file lies there",
         [this, &wz] {
             // A complete card from an earlier reading lies where the fake would write, and it
             // must not be filled in.
             writeFile(wz, utf16le(kGoodCard));
             fake.set("FAKE_TERMB_READ", "fail");
         },
         "没有读到身份证信息，请把身份证放在读卡器上重新读取！"},
        {"nothing written", [] { qunsetenv("FAKE_TERMB_CARD"); },
         "没有读到身份证信息，请把身份证放在读卡器上重新读取！"},
        {"empty file", [this] { writeFile(card, {}); },
         "身份证信息文件wz.txt是空的，未读到身份证，请把身份证放在读卡器上重新读取！"},
        {"short file", [this] { writeFile(card, utf16le(kGoodCard.left(70))); },
         "身份证信息不完整（wz.txt只有70个字符，应至少79个），请重新读取！"},
    };
    for (const Case &c : cases) {
        env->settings().setValue("idcard_library", QStringLiteral(QV_FAKE_TERMB));
        writeFile(card, utf16le(kGoodCard));
        fake.set("FAKE_TERMB_CARD", card);
        qunsetenv("FAKE_TERMB_INIT");
        qunsetenv("FAKE_TERMB_READ");
        c.arrange();

        auto e = openEditor();
        line(*e, "Edit1")->setText("原名");
        box(*e, "ComboBox1")->setCurrentText("男");
        line(*e, "Edit16")->setText("1970-01-01");
        line(*e, "Edit2")->setText("原地址");
        line(*e, "Edit4")->setText("110101197001010011");
        // Cleared after the editor opens, so only the click's message is compared.
        env->ui().messages.clear();
        click(*e, "BitBtn28");
        EXPECT_EQ(env->ui().texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(line(*e, "Edit1")->text(), "原名") << c.what;
        EXPECT_EQ(box(*e, "ComboBox1")->currentText(), "男") << c.what;
        EXPECT_EQ(line(*e, "Edit16")->text(), "1970-01-01") << c.what;
        EXPECT_EQ(line(*e, "Edit2")->text(), "原地址") << c.what;
        EXPECT_EQ(line(*e, "Edit4")->text(), "110101197001010011") << c.what;
    }
}

// While a student is changed only his own card is read in: someone else's card says so
// and gives him nothing.
TEST_P(EditorCard, InChangeModeOnlyTheStudentsOwnCardIsReadIn) {
    qv::test::installPlaceholder(env->home());
    const struct {
        const char *what;
        QString stored;
        bool readIn;
    } cases[] = {
        {"his own card", kId, true},
        {"his own card, the final x stored small", kId.toLower(), true},
        {"another person's card", QStringLiteral("110108198506150031"), false},
    };
    for (const auto &c : cases) {
        // Each case saves a student with the stored number, then opens him in change mode. The
        // card always carries kId, so only the third case reads someone else's card.
        StudentRecord r = qv::test::validStudent(c.stored, QStringLiteral("李强"));
        r.set("xb", "男");
        r.set("csrq", "1985-06-15");
        r.set("jtaddr", "海淀区");
        ASSERT_TRUE(r.save(env->db(), qv::test::saveRequest(*env)).ok) << c.what;
        TFormxzxyqk e(env->ctx(), nullptr, EditMode::Change);
        e.reset();
        e.loadPickLists();
        ASSERT_TRUE(e.showStudent(c.stored)) << c.what;
        env->ui().messages.clear();
        click(e, "BitBtn28");
        if (c.readIn) {
            EXPECT_TRUE(env->ui().messages.empty()) << c.what;
            EXPECT_EQ(line(e, "Edit1")->text(), "王小明") << c.what;
            EXPECT_EQ(line(e, "Edit2")->text(), "北京市东城区东华门大街12号") << c.what;
        } else {
            EXPECT_EQ(env->ui().texts(), QStringList{"读到的身份证号码与该学员的不一致，未读入。"})
                << c.what;
            EXPECT_EQ(line(e, "Edit1")->text(), "李强") << c.what;
            EXPECT_EQ(box(e, "ComboBox1")->currentText(), "男") << c.what;
            EXPECT_EQ(line(e, "Edit16")->text(), "1985-06-15") << c.what;
            EXPECT_EQ(line(e, "Edit2")->text(), "海淀区") << c.what;
        }
        // A student being changed keeps his ID number whatever card is read.
        EXPECT_EQ(line(e, "Edit4")->text(), c.stored) << c.what;
    }
}

// Runs the editor tests on both backends.
QV_BOTH_BACKENDS(EditorCard);
