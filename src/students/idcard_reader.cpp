/*
 * Drives a card-reader library loaded at run time and turns the UTF-16LE text it leaves in wz.txt
 * into an IdCard. read() resolves five C entry points and deletes any earlier card file. It then
 * makes the home folder the working folder for the port session, unloads the library and hands the
 * file to readCardFile. readCardFile checks the file's size and passes the bytes to parseCardText,
 * which cuts the text at the fixed Span positions; the spans and kNeeded must change together.
 */
#include "students/idcard_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QStringList>

namespace qv::students {

namespace {

Q_LOGGING_CATEGORY(lcCard, "quorvel.idcard")

// Field positions of the card text, counted in UTF-16 characters from 0.
struct Span {
    int from;
    int length;
};
// The spans follow one another without gaps: each from equals the previous from plus its length,
// ending with the 18 characters of the ID number.
constexpr Span kName{0, 15};
constexpr Span kSex{15, 1};
constexpr Span kNation{16, 2};
constexpr Span kBirth{18, 8};
constexpr Span kAddress{26, 35};
constexpr Span kIdNumber{61, 18};
// The text must reach the end of the last field, so a shorter text is refused rather than giving a
// truncated ID number.
constexpr int kNeeded = kIdNumber.from + kIdNumber.length;  // 79

// mid clips at the end of the text, but this is only called after the length check, so each field
// has its full length.
QString field(const QString &text, Span s) {
    return text.mid(s.from, s.length);
}

// The reader library's five calls, all with C linkage and int results.
using InitComm = int (*)(int port);
using CloseComm = int (*)();
using GetManuId = int (*)(char *buffer);
using Authenticate = int (*)();
using ReadContent = int (*)(int active);

// The library writes into the working folder; the home folder is made the working
// folder for the reading and the previous one restored afterwards.
class WorkingFolder {
public:
    // The current folder is recorded before the change so the destructor can return to it. If the
    // change fails, ok_ stays false and nothing is restored.
    explicit WorkingFolder(const QString &dir) : previous_(QDir::currentPath()) {
        ok_ = QDir::setCurrent(dir);
    }
    ~WorkingFolder() {
        if (ok_) QDir::setCurrent(previous_);
    }
    bool ok() const { return ok_; }

private:
    QString previous_;
    bool ok_ = false;
};

}  // namespace

// Byte pairs are decoded low byte first: bytes 0x2D 0x4E form the unit 0x4E2D. A trailing odd byte
// is ignored, and the first zero unit ends the text.
Result<IdCard> parseCardText(const QByteArray &utf16le) {
    QString text;
    text.reserve(utf16le.size() / 2);
    for (qsizetype i = 0; i + 1 < utf16le.size(); i += 2) {
        const char16_t unit = char16_t(uchar(utf16le.at(i)) | (uchar(utf16le.at(i + 1)) << 8));
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    // A byte-order mark would shift every field by one.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    if (text.isEmpty())
        return Status::failure(
            QStringLiteral("身份证信息文件wz.txt是空的，未读到身份证，"
                           "请把身份证放在读卡器上重新读取！"));
    // The length is counted in UTF-16 units after the mark is removed, so a text of 78 units fails
    // and one of 79 passes.
    if (text.size() < kNeeded)
        return Status::failure(QStringLiteral("身份证信息不完整（wz.txt只有%1个字符，应至少%2个），"
                                              "请重新读取！")
                                   .arg(text.size())
                                   .arg(kNeeded));
    IdCard card;
    card.name = field(text, kName);
    card.sexCode = field(text, kSex);
    card.nation = field(text, kNation);
    card.birth = field(text, kBirth);
    card.address = field(text, kAddress);
    card.idNumber = field(text, kIdNumber);
    return card;
}

Result<IdCard> readCardFile(const QString &path) {
    // The card text with its photo file name is under 1 KB; 64 KB leaves room for any
    // library's padding.
    constexpr qint64 kMaxCardFile = 64 * 1024;
    QFile file(path);
    if (!file.exists())
        return Status::failure(
            QStringLiteral("没有读到身份证信息，请把身份证放在读卡器上重新读取！"));
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("无法打开身份证信息文件%1：%2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
    // The size is checked before reading, and the read is also capped at kMaxCardFile, so at most
    // 64 KB is taken into memory.
    if (file.size() > kMaxCardFile)
        return Status::failure(QStringLiteral("身份证信息文件%1太大（%2字节），不是读卡器写的，"
                                              "请重新读取！")
                                   .arg(QDir::toNativeSeparators(path))
                                   .arg(file.size()));
    return parseCardText(file.read(kMaxCardFile));
}

const QString &IdCardReader::cardFileName() {
    static const QString name = QStringLiteral("wz.txt");
    return name;
}

const QString &IdCardReader::openFailedText() {
    static const QString text = QStringLiteral("打开设备失败");
    return text;
}

IdCardReader::IdCardReader(const QString &librarySetting, QString homeDir)
    : library_(resolveLibrary(librarySetting, homeDir)), home_(std::move(homeDir)) {}

// A blank setting gives an empty path, which read() treats as no library. A relative path is
// resolved against the home folder and an absolute one is kept, with . and .. parts removed by
// cleanPath.
QString IdCardReader::resolveLibrary(const QString &librarySetting, const QString &homeDir) {
    const QString setting = librarySetting.trimmed();
    if (setting.isEmpty()) return {};
    return QDir::cleanPath(QDir(homeDir).absoluteFilePath(setting));
}

Result<IdCard> IdCardReader::read() const {
    // One status serves every failure to reach the device, so the operator sees the same text
    // while the log line records which step failed.
    const Status openFailed = Status::failure(openFailedText());
    if (library_.isEmpty()) {
        qCWarning(lcCard) << "no reader library configured (idcard_library)";
        return openFailed;
    }
    QLibrary library(library_);
    if (!library.load()) {
        qCWarning(lcCard) << "reader library not loaded:" << library.errorString();
        return openFailed;
    }
    QStringList missing;
    // Each failed lookup records its name, so all missing entry points are reported together
    // rather than only the first.
    const auto call = [&](const char *name) {
        QFunctionPointer f = library.resolve(name);
        if (!f) missing << QString::fromLatin1(name);
        return f;
    };
    const auto initComm = reinterpret_cast<InitComm>(call("CVR_InitComm"));
    const auto closeComm = reinterpret_cast<CloseComm>(call("CVR_CloseComm"));
    const auto getManuId = reinterpret_cast<GetManuId>(call("GetManuID"));
    const auto authenticate = reinterpret_cast<Authenticate>(call("CVR_Authenticate"));
    const auto readContent = reinterpret_cast<ReadContent>(call("CVR_Read_Content"));
    if (!missing.isEmpty()) {
        qCWarning(lcCard) << "reader library" << library_ << "lacks" << missing;
        library.unload();
        return openFailed;
    }

    const QString cardFile = QDir(home_).filePath(cardFileName());
    // Removing the old file before the reading means a file left by the previous card cannot be
    // parsed as this one's when the library writes nothing.
    if (QFileInfo::exists(cardFile) && !QFile::remove(cardFile)) {
        library.unload();
        return Status::failure(QStringLiteral("上次读卡留下的文件%1无法删除，不能读取身份证！")
                                   .arg(QDir::toNativeSeparators(cardFile)));
    }
    {
        // The block limits the folder change to the library calls: the destructor restores the
        // previous folder before the unload and before the file is read.
        WorkingFolder folder(home_);
        if (!folder.ok()) {
            library.unload();
            return Status::failure(QStringLiteral("无法进入程序目录%1读取身份证！")
                                       .arg(QDir::toNativeSeparators(home_)));
        }
        // Only a result of 1 counts as opened, and the port is closed even on failure before the
        // library is unloaded.
        const int opened = initComm(kPort);
        if (opened != 1) {
            qCWarning(lcCard) << "CVR_InitComm returned" << opened;
            closeComm();
            library.unload();
            return openFailed;
        }
        // The maker's id is not used; the buffer is generous because its size is the
        // library's business.
        char manufacturer[256] = {};
        getManuId(manufacturer);
        // Neither result is examined: what the card file holds afterwards counts.
        authenticate();
        readContent(1);
        closeComm();
    }
    library.unload();

    // The file is read by the path built from home_, not relative to the working folder, which has
    // already been restored.
    return readCardFile(cardFile);
}

}  // namespace qv::students
