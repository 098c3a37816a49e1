// .xlsx: a zip of XML parts. We read the workbook for the first sheet and the date
// system, its relationships for the sheet's part, the shared strings, the cell styles
// (to tell date cells from numbers) and then the sheet's cells.

#include <minizip/unzip.h>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "printing/export/sheet.h"
#include "printing/export/xml_scanner.h"

namespace qv::sheets {

namespace {

// Parts larger than this are not a worksheet anybody typed by hand; a full sheet of
// 65,535 rows by 30 columns is some 100 MB of XML.
constexpr quint64 kMaxPartSize = 256ull * 1024 * 1024;

Status damagedPart(const QString &part, const QString &why) {
    return Status::failure(QStringLiteral("文件已损坏：%1\n%2").arg(part, why));
}

struct ZipCloser {
    void operator()(void *z) const { unzClose(z); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

Result<QByteArray> readEntry(unzFile zip, const QString &entry) {
    const QByteArray name = entry.toUtf8();
    if (unzLocateFile(zip, name.constData(), 2 /* case-insensitive */) != UNZ_OK)
        return Status::failure(QStringLiteral("文件中没有%1").arg(entry));
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kMaxPartSize)
        return Status::failure(QStringLiteral("无法读取%1").arg(entry));
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return Status::failure(QStringLiteral("无法读取%1").arg(entry));
    QByteArray data;
    data.resize(qsizetype(info.uncompressed_size));
    qsizetype done = 0;
    int n = 0;
    while (done < data.size() &&
           (n = unzReadCurrentFile(zip, data.data() + done, unsigned(data.size() - done))) > 0)
        done += n;
    const int closed = unzCloseCurrentFile(zip);  // checks the CRC
    if (n < 0 || done != data.size() || closed != UNZ_OK)
        return Status::failure(QStringLiteral("文件已损坏：%1").arg(entry));
    return data;
}

// The size a member says it has once unpacked (at most the part limit); 0 when it is
// missing. Only for telling how far the reading is.
qint64 partSize(unzFile zip, const QString &entry) {
    const QByteArray name = entry.toUtf8();
    unz_file_info64 info{};
    if (unzLocateFile(zip, name.constData(), 2 /* case-insensitive */) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return 0;
    return qint64(std::min<quint64>(info.uncompressed_size, kMaxPartSize));
}

ZipHandle openZip(const QString &path) {
    const QByteArray local = QFile::encodeName(path);
    return ZipHandle(unzOpen64(local.constData()));
}

// Opens a member for reading, refused when it unpacks to more than a whole part may
// hold. Not found is an error naming the part.
Status openMember(unzFile zip, const QString &part) {
    const QByteArray name = part.toUtf8();
    if (unzLocateFile(zip, name.constData(), 2 /* case-insensitive */) != UNZ_OK)
        return Status::failure(QStringLiteral("文件中没有%1").arg(part));
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > kMaxPartSize || unzOpenCurrentFile(zip) != UNZ_OK)
        return Status::failure(QStringLiteral("无法读取%1").arg(part));
    return Status::success();
}

// Reads the rest of the open member after the document's end, so the CRC covers the
// whole member, and closes it; false when the member is damaged or too big. `read`
// counts the bytes unpacked so far.
bool finishMember(unzFile zip, quint64 &read) {
    char rest[4096];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, rest, sizeof rest)) > 0)
        if ((read += quint64(n)) > kMaxPartSize) break;
    bool sound = n >= 0 && read <= kMaxPartSize;
    if (unzCloseCurrentFile(zip) != UNZ_OK) sound = false;
    return sound;
}

// One member of the zip read piece by piece into an XML reader, so a sheet of any size
// is never held whole in memory. The member's size is limited as a whole part's would be.
class PartStream {
public:
    PartStream(unzFile zip, QString part) : zip_(zip), part_(std::move(part)) {}
    PartStream(const PartStream &) = delete;
    PartStream &operator=(const PartStream &) = delete;
    ~PartStream() {
        if (open_) unzCloseCurrentFile(zip_);
    }

    // Not found is an error naming the part.
    Status open() {
        if (Status s = openMember(zip_, part_); !s) return s;
        open_ = true;
        chunk_.resize(kChunk);
        return Status::success();
    }

    // The next token, feeding the reader as it runs dry; false at the end of the
    // document, at an XML error or when the member cannot be read. A workbook has no
    // document type declaration; one is refused rather than read, so its entities
    // cannot expand.
    bool next() {
        for (;;) {
            xml.readNext();
            if (xml.isDTD()) xml.raiseError(QStringLiteral("文件含有DTD声明"));
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError || drained_)
                return !xml.atEnd();
            const int n = unzReadCurrentFile(zip_, chunk_.data(), unsigned(chunk_.size()));
            if (n < 0 || (read_ += quint64(std::max(n, 0))) > kMaxPartSize) {
                damaged_ = true;
                return false;
            }
            if (n == 0) {
                drained_ = true;
                continue;  // the reader reports the document cut short
            }
            xml.addData(QByteArray(chunk_.constData(), n));
        }
    }

    // How far into the member the reader is: the characters it has taken, at most the
    // bytes unpacked (the bytes arrive a piece at a time, the characters one by one).
    qint64 position() const { return std::min<qint64>(xml.characterOffset(), qint64(read_)); }

    // What went wrong, after next() returned false: a damaged member (CRC included,
    // checked once the whole member is read) or the XML error; success at its end.
    Status finish() {
        if (!damaged_ && !xml.hasError() && open_) {
            open_ = false;
            if (!finishMember(zip_, read_)) damaged_ = true;
        }
        if (damaged_) return Status::failure(QStringLiteral("文件已损坏：%1").arg(part_));
        if (xml.hasError()) return damagedPart(part_, xml.errorString());
        return Status::success();
    }

    const QString &part() const { return part_; }

    QXmlStreamReader xml;

private:
    static constexpr int kChunk = 256 * 1024;
    unzFile zip_;
    QString part_;
    QByteArray chunk_;
    quint64 read_ = 0;
    bool open_ = false;
    bool drained_ = false;
    bool damaged_ = false;
};

struct CellReference {
    int row = -1;  // -1: the reference has no row ("AB")
    int column = 0;
};

// A reference such as "AB12"; numbers beyond the largest worksheet are clamped just
// past it, so Sheet::set refuses them. nullopt: not a reference at all.
std::optional<CellReference> parseReference(QByteArrayView ref) {
    constexpr qint64 kBeyond = qint64(Sheet::kMaxRows) + Sheet::kMaxColumns;
    CellReference out;
    qint64 col = 0;
    qsizetype i = 0;
    for (; i < ref.size(); ++i) {
        const char c = ref.at(i);
        if (c >= 'a' && c <= 'z')
            col = col * 26 + (c - 'a' + 1);
        else if (c >= 'A' && c <= 'Z')
            col = col * 26 + (c - 'A' + 1);
        else
            break;
        col = std::min(col, kBeyond);
    }
    if (i == 0) return std::nullopt;
    out.column = int(col - 1);
    if (i == ref.size()) return out;
    qint64 row = 0;
    for (; i < ref.size(); ++i) {
        const char c = ref.at(i);
        if (c < '0' || c > '9') return std::nullopt;
        row = std::min(row * 10 + (c - '0'), kBeyond);
    }
    if (row < 1) return std::nullopt;
    out.row = int(row - 1);
    return out;
}

// The worksheet and the shared strings read through the scanner, the member's bytes
// taken a piece at a time, limited as a whole part's would be.
class ScannedPart : private ByteSource {
public:
    ScannedPart(unzFile zip, QString part) : xml(*this), zip_(zip), part_(std::move(part)) {}
    ScannedPart(const ScannedPart &) = delete;
    ScannedPart &operator=(const ScannedPart &) = delete;
    ~ScannedPart() override {
        if (open_) unzCloseCurrentFile(zip_);
    }

    // Not found is an error naming the part.
    Status open() {
        if (Status s = openMember(zip_, part_); !s) return s;
        open_ = true;
        return Status::success();
    }

    bool next() { return xml.next(); }
    qint64 position() const { return xml.position(); }

    // What went wrong, after next() returned false: a damaged member (CRC included,
    // checked once the whole member is read) or the XML error; success at its end.
    Status finish() {
        bool damaged = xml.sourceFailed();
        if (!damaged && !xml.hasError() && open_) {
            open_ = false;
            if (!finishMember(zip_, read_)) damaged = true;
        }
        if (unsupported_)
            return damagedPart(part_,
                               QStringLiteral("XML错误：不支持的编码“%1”").arg(*unsupported_));
        if (damaged) return Status::failure(QStringLiteral("文件已损坏：%1").arg(part_));
        if (xml.hasError()) return damagedPart(part_, xml.errorString());
        return Status::success();
    }

    const QString &part() const { return part_; }

    XmlScanner xml;

private:
    qint64 readMember(char *to, qint64 max) {
        const int n = unzReadCurrentFile(zip_, to, unsigned(std::min<qint64>(max, 1 << 30)));
        if (n < 0 || (read_ += quint64(n)) > kMaxPartSize) return -1;
        return n;
    }

    // UTF-8 as it stands; a part in another encoding (UTF-16, or one its XML declaration
    // names) is turned into UTF-8 on the way.
    qint64 read(char *to, qint64 max) override {
        if (!sniffed_) {
            sniffed_ = true;
            QByteArray head(qsizetype(std::max<qint64>(max, 64)), Qt::Uninitialized);
            const qint64 n = readMember(head.data(), head.size());
            if (n < 0) return -1;
            head.resize(qsizetype(n));
            if (!chooseDecoder(head)) return -1;
            pending_ = decoder_ ? QString(decoder_->decode(head)).toUtf8() : head;
        }
        while (pendingAt_ == pending_.size()) {
            if (!decoder_) return readMember(to, max);
            QByteArray raw(qsizetype(std::min<qint64>(max, 256 * 1024)), Qt::Uninitialized);
            const qint64 n = readMember(raw.data(), raw.size());
            if (n <= 0) return n;
            pending_ =
                QString(decoder_->decode(QByteArrayView(raw.constData(), qsizetype(n)))).toUtf8();
            pendingAt_ = 0;
        }
        const qint64 n = std::min<qint64>(max, pending_.size() - pendingAt_);
        std::memcpy(to, pending_.constData() + pendingAt_, size_t(n));
        pendingAt_ += qsizetype(n);
        return n;
    }

    // From the first bytes: a byte order mark or the pattern of "<?" in UTF-16, else the
    // encoding the XML declaration names; false for one Qt does not know.
    bool chooseDecoder(QByteArrayView head) {
        std::optional<QStringConverter::Encoding> encoding;
        if (head.startsWith("\xFF\xFE") || head.startsWith(QByteArrayView("<\0?\0", 4)))
            encoding = QStringConverter::Utf16LE;
        else if (head.startsWith("\xFE\xFF") || head.startsWith(QByteArrayView("\0<\0?", 4)))
            encoding = QStringConverter::Utf16BE;
        else if (head.startsWith("<?xml")) {
            const QByteArrayView declaration =
                head.first(std::max<qsizetype>(head.indexOf("?>"), 0));
            const qsizetype at = declaration.indexOf("encoding");
            if (at >= 0) {
                qsizetype i = at + 8;
                while (i < declaration.size() &&
                       (declaration[i] == ' ' || declaration[i] == '=' || declaration[i] == '\t' ||
                        declaration[i] == '\n' || declaration[i] == '\r'))
                    ++i;
                const char quote = i < declaration.size() ? declaration[i] : 0;
                const qsizetype end = declaration.indexOf(quote, i + 1);
                if ((quote == '"' || quote == '\'') && end > i) {
                    const QByteArray name = declaration.sliced(i + 1, end - i - 1).toByteArray();
                    encoding = QStringConverter::encodingForName(name.constData());
                    if (!encoding) {
                        unsupported_ = QString::fromLatin1(name);
                        return false;
                    }
                }
            }
        }
        if (encoding && *encoding != QStringConverter::Utf8) decoder_.emplace(*encoding);
        return true;
    }

    unzFile zip_;
    QString part_;
    quint64 read_ = 0;
    bool open_ = false;
    bool sniffed_ = false;
    std::optional<QStringDecoder> decoder_;
    QByteArray pending_;
    qsizetype pendingAt_ = 0;
    std::optional<QString> unsupported_;  // the encoding the part names, when Qt knows none such
};

void append(std::string &to, QByteArrayView bytes) {
    to.append(bytes.data(), size_t(bytes.size()));
}

QString fromUtf8(const std::string &bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Bytes as a QString in a buffer kept from cell to cell, for numbers and indexes read
// as QString reads them (blanks of every kind around them, for one).
class Utf16Scratch {
public:
    const QString &operator()(QByteArrayView bytes) {
        text_.resize(bytes.size());
        const QChar *end = decoder_.appendToBuffer(text_.data(), bytes);
        text_.resize(end - text_.constData());
        return text_;
    }

private:
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QString text_;
};

// Appends the text of the element just started (its character data, entities
// resolved) to text, up to its end tag; an element inside it is an error.
void appendElementText(XmlScanner &xml, std::string &text) {
    while (xml.next()) {
        if (xml.isCharacters()) {
            append(text, xml.text());
        } else if (xml.isStartElement()) {
            xml.raiseError(QStringLiteral("Expected character data."));
            return;
        } else if (xml.isEndElement()) {
            return;
        }
    }
}

// Reads past the element just started, whatever it holds.
void skipElement(XmlScanner &xml) {
    int depth = 1;
    while (depth > 0 && xml.next()) {
        if (xml.isStartElement())
            ++depth;
        else if (xml.isEndElement())
            --depth;
    }
}

// Text of an <si> or <is> element: its <t> runs, without phonetic guides (<rPh>).
void readRichText(XmlScanner &xml, QByteArrayView end, std::string &text) {
    int phonetic = 0;
    while (xml.next()) {
        if (xml.isStartElement()) {
            if (equals(xml.name(), "rPh"))
                ++phonetic;
            else if (equals(xml.name(), "t") && phonetic == 0)
                appendElementText(xml, text);
        } else if (xml.isEndElement()) {
            if (equals(xml.name(), "rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
}

// steps counts the bytes read against total, the size of the parts still to read.
Result<QStringList> readSharedStrings(ScannedPart &in, PercentSteps &steps, qint64 total) {
    QStringList strings;
    std::string text;
    while (in.next()) {
        if (in.xml.isStartElement() && equals(in.xml.name(), "si")) {
            if (!steps.at(in.position(), total)) return Status::failure(kReadCancelled);
            if (strings.size() >= Sheet::kMaxCells)
                return damagedPart(in.part(),
                                   QStringLiteral("字符串超过%1个").arg(Sheet::kMaxCells));
            text.clear();
            readRichText(in.xml, "si", text);
            strings << fromUtf8(text);
        }
    }
    if (auto s = in.finish(); !s) return s;
    return strings;
}

// Whether each cell style (index = the cell's s attribute) shows dates.
Result<std::vector<bool>> readDateStyles(PartStream &in) {
    QHash<int, QString> custom;
    std::vector<bool> styles;
    QXmlStreamReader &xml = in.xml;
    bool inCellXfs = false;
    while (in.next()) {
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("numFmt")) {
                custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                              xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (name == QLatin1String("xf") && inCellXfs) {
                const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
                styles.push_back(custom.contains(id) ? isDateFormatCode(custom.value(id))
                                                     : isBuiltinDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (auto s = in.finish(); !s) return s;
    return styles;
}

struct WorkbookInfo {
    QString sheetPart;
    bool date1904 = false;
};

Result<WorkbookInfo> findFirstSheet(unzFile zip) {
    WorkbookInfo info;
    QString relId;
    {
        PartStream in(zip, QStringLiteral("xl/workbook.xml"));
        if (auto s = in.open(); !s) return s;
        while (in.next()) {
            const QXmlStreamReader &xml = in.xml;
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                info.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && relId.isEmpty()) {
                for (const auto &a : xml.attributes())
                    if (a.name() == QLatin1String("id")) relId = a.value().toString();
            }
        }
        if (auto s = in.finish(); !s) return s;
    }
    info.sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (relId.isEmpty()) return info;
    PartStream in(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!in.open()) return info;
    while (in.next()) {
        const QXmlStreamReader &xml = in.xml;
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship")) continue;
        if (xml.attributes().value(QLatin1String("Id")) != relId) continue;
        const QString target = xml.attributes().value(QLatin1String("Target")).toString();
        info.sheetPart =
            target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        return info;
    }
    if (auto s = in.finish(); !s) return s;
    return info;
}

// The cell types of the t attribute the reader tells apart.
enum class CellType { Number, Shared, Inline, Formula, Boolean, Error, Date };

CellType cellType(QByteArrayView t) {
    if (t.isEmpty() || equals(t, "n")) return CellType::Number;
    if (equals(t, "s")) return CellType::Shared;
    if (equals(t, "inlineStr")) return CellType::Inline;
    if (equals(t, "str")) return CellType::Formula;
    if (equals(t, "b")) return CellType::Boolean;
    if (equals(t, "e")) return CellType::Error;
    if (equals(t, "d")) return CellType::Date;
    return CellType::Number;
}

}  // namespace

Result<QByteArray> readZipEntry(const QString &zipPath, const QString &entry) {
    ZipHandle zip = openZip(zipPath);
    if (!zip) return Status::failure(QStringLiteral("无法打开文件：%1").arg(zipPath));
    return readEntry(zip.get(), entry);
}

Result<Sheet> readXlsx(const QString &path, const ReadProgress &progress) {
    ZipHandle zip = openZip(path);
    if (!zip) return Status::failure(QStringLiteral("无法打开文件：%1").arg(path));
    auto info = findFirstSheet(zip.get());
    if (!info) return info.status();
    // How far the reading is: bytes of the shared strings and the sheet read.
    PercentSteps steps(progress);
    const qint64 sharedSize = partSize(zip.get(), QStringLiteral("xl/sharedStrings.xml"));
    const qint64 total = sharedSize + partSize(zip.get(), info->sheetPart);
    QStringList shared;
    {
        ScannedPart in(zip.get(), QStringLiteral("xl/sharedStrings.xml"));
        if (in.open()) {
            auto strings = readSharedStrings(in, steps, total);
            if (!strings) return strings.status();
            shared = std::move(*strings);
        }
    }
    std::vector<bool> dateStyles;
    {
        PartStream in(zip.get(), QStringLiteral("xl/styles.xml"));
        if (in.open()) {
            auto styles = readDateStyles(in);
            if (!styles) return styles.status();
            dateStyles = std::move(*styles);
        }
    }
    ScannedPart in(zip.get(), info->sheetPart);
    if (auto s = in.open(); !s) return s;

    const QString &part = info->sheetPart;
    XmlScanner &xml = in.xml;
    Sheet sheet;
    int row = -1;
    int column = -1;
    // Kept from cell to cell, so reading a value allocates nothing once they have grown;
    // the one allocation a cell costs is its text's QString.
    std::string value;
    std::string inlineText;
    std::string rowReference;
    Utf16Scratch utf16;
    while (in.next()) {
        if (!xml.isStartElement()) continue;
        if (equals(xml.name(), "row")) {
            if (!steps.at(sharedSize + in.position(), total))
                return Status::failure(kReadCancelled);
            const QByteArrayView r = xml.attribute("r");
            if (r.isEmpty()) {
                ++row;
            } else {
                rowReference = 'A';
                append(rowReference, r);
                const auto ref = parseReference(rowReference);
                if (!ref || ref->row < 0 || ref->column != 0)
                    return damagedPart(part,
                                       QStringLiteral("行号“%1”无效").arg(QString::fromUtf8(r)));
                row = ref->row;
            }
            column = -1;
            continue;
        }
        if (!equals(xml.name(), "c")) continue;
        QByteArrayView ref;
        CellType type = CellType::Number;
        int style = 0;
        xml.forEachAttribute([&](QByteArrayView name, QByteArrayView v) {
            if (equals(name, "r"))
                ref = v;
            else if (equals(name, "t"))
                type = cellType(v);
            else if (equals(name, "s"))
                style = utf16(v).toInt();
        });
        if (!ref.isEmpty()) {
            const auto at = parseReference(ref);
            if (!at)
                return damagedPart(
                    part, QStringLiteral("单元格位置“%1”无效").arg(QString::fromUtf8(ref)));
            column = at->column;
            if (at->row >= 0) row = at->row;
        } else {
            ++column;
        }
        value.clear();
        inlineText.clear();
        bool hasInline = false;
        while (in.next()) {
            if (xml.isStartElement()) {
                if (equals(xml.name(), "v")) {
                    appendElementText(xml, value);
                } else if (equals(xml.name(), "is")) {
                    readRichText(xml, "is", inlineText);
                    hasInline = true;
                } else {
                    skipElement(xml);  // formulas and extensions
                }
            } else if (xml.isEndElement() && equals(xml.name(), "c")) {
                break;
            }
        }
        if (row < 0 || column < 0) continue;
        const QByteArrayView bytes(value.data(), qsizetype(value.size()));
        SheetCell cell;
        if (type == CellType::Shared && !value.empty()) {
            bool ok = false;
            const int i = utf16(bytes).toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                return damagedPart(
                    part, QStringLiteral("共享字符串序号“%1”超出范围").arg(fromUtf8(value)));
            cell = SheetCell::makeText(shared.at(i));
        } else if (type == CellType::Shared) {
            // no value: an empty cell
        } else if (type == CellType::Inline || hasInline) {
            cell.kind = SheetCell::Kind::Text;
            cell.text = fromUtf8(inlineText);
        } else if (type == CellType::Formula) {
            cell = SheetCell::makeText(fromUtf8(value));
        } else if (type == CellType::Boolean) {
            cell = {SheetCell::Kind::Boolean, {}, utf16(bytes).toDouble(), {}};
        } else if (type == CellType::Error) {
            cell = {SheetCell::Kind::Error, fromUtf8(value), 0, {}};
        } else if (type == CellType::Date) {
            const QString text = fromUtf8(value);
            const QDateTime d = QDateTime::fromString(text, Qt::ISODate);
            cell = d.isValid() ? SheetCell::makeDate(d) : SheetCell::makeText(text);
        } else if (!value.empty()) {
            bool ok = false;
            const double n = utf16(bytes).toDouble(&ok);
            QDateTime date;
            if (ok && style >= 0 && size_t(style) < dateStyles.size() && dateStyles[size_t(style)])
                date = dateFromSerial(n, info->date1904);
            if (!ok)
                cell = SheetCell::makeText(fromUtf8(value));
            else if (date.isValid())
                cell = SheetCell::makeDate(date);
            else
                cell = SheetCell::makeNumber(n);
        }
        if (cell.kind != SheetCell::Kind::Empty && !sheet.set(row, column, std::move(cell)))
            return Status::failure(Sheet::refusal(row, column));
    }
    if (auto s = in.finish(); !s) return s;
    steps.at(total, total);
    return sheet;
}

}  // namespace qv::sheets
