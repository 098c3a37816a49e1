// A second reader of .xlsx workbooks, built on QXmlStreamReader, for the tests only: the
// program's reader must give the very cells this one gives and refuse what it refuses.
// It reads the workbook for the first sheet and the date system, its relationships for
// the sheet's part, the shared strings, the cell styles and then the sheet's cells.

#include <minizip/unzip.h>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <optional>

#include "xlsx_reference_reader.h"

namespace qv::sheets::reference {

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
        const QByteArray name = part_.toUtf8();
        if (unzLocateFile(zip_, name.constData(), 2 /* case-insensitive */) != UNZ_OK)
            return Status::failure(QStringLiteral("文件中没有%1").arg(part_));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.uncompressed_size > kMaxPartSize || unzOpenCurrentFile(zip_) != UNZ_OK)
            return Status::failure(QStringLiteral("无法读取%1").arg(part_));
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
            // The rest after the document's end, so the CRC covers the whole member.
            int n = 0;
            while ((n = unzReadCurrentFile(zip_, chunk_.data(), unsigned(chunk_.size()))) > 0)
                if ((read_ += quint64(n)) > kMaxPartSize) break;
            if (n < 0 || read_ > kMaxPartSize) damaged_ = true;
            open_ = false;
            if (unzCloseCurrentFile(zip_) != UNZ_OK) damaged_ = true;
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
std::optional<CellReference> parseReference(QStringView ref) {
    constexpr qint64 kBeyond = qint64(Sheet::kMaxRows) + Sheet::kMaxColumns;
    CellReference out;
    qint64 col = 0;
    qsizetype i = 0;
    for (; i < ref.size(); ++i) {
        const char16_t c = ref.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            col = col * 26 + (c - u'a' + 1);
        else if (c >= u'A' && c <= u'Z')
            col = col * 26 + (c - u'A' + 1);
        else
            break;
        col = std::min(col, kBeyond);
    }
    if (i == 0) return std::nullopt;
    out.column = int(col - 1);
    if (i == ref.size()) return out;
    qint64 row = 0;
    for (; i < ref.size(); ++i) {
        const char16_t c = ref.at(i).unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        row = std::min(row * 10 + (c - u'0'), kBeyond);
    }
    if (row < 1) return std::nullopt;
    out.row = int(row - 1);
    return out;
}

// Appends the text of the element just started (its character data, entities
// resolved) to text, up to its end tag; an element inside it is an error.
void appendElementText(PartStream &in, QString &text) {
    while (in.next()) {
        if (in.xml.isCharacters() || in.xml.isEntityReference()) {
            text += in.xml.text();
        } else if (in.xml.isStartElement()) {
            in.xml.raiseError(QStringLiteral("Expected character data."));
            return;
        } else if (in.xml.isEndElement()) {
            return;
        }
    }
}

// Reads past the element just started, whatever it holds.
void skipElement(PartStream &in) {
    int depth = 1;
    while (depth > 0 && in.next()) {
        if (in.xml.isStartElement())
            ++depth;
        else if (in.xml.isEndElement())
            --depth;
    }
}

// Text of an <si> or <is> element: its <t> runs, without phonetic guides (<rPh>).
void readRichText(PartStream &in, QLatin1StringView end, QString &text) {
    int phonetic = 0;
    while (in.next()) {
        if (in.xml.isStartElement()) {
            if (in.xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (in.xml.name() == QLatin1String("t") && phonetic == 0)
                appendElementText(in, text);
        } else if (in.xml.isEndElement()) {
            if (in.xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (in.xml.name() == end)
                break;
        }
    }
}

// steps counts the bytes read against total, the size of the parts still to read.
Result<QStringList> readSharedStrings(PartStream &in, PercentSteps &steps, qint64 total) {
    QStringList strings;
    while (in.next()) {
        if (in.xml.isStartElement() && in.xml.name() == QLatin1String("si")) {
            if (!steps.at(in.position(), total)) return Status::failure(kReadCancelled);
            if (strings.size() >= Sheet::kMaxCells)
                return damagedPart(in.part(),
                                   QStringLiteral("字符串超过%1个").arg(Sheet::kMaxCells));
            QString text;
            readRichText(in, QLatin1StringView("si"), text);
            strings << text;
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

CellType cellType(QStringView t) {
    if (t.isEmpty() || t == u"n") return CellType::Number;
    if (t == u"s") return CellType::Shared;
    if (t == u"inlineStr") return CellType::Inline;
    if (t == u"str") return CellType::Formula;
    if (t == u"b") return CellType::Boolean;
    if (t == u"e") return CellType::Error;
    if (t == u"d") return CellType::Date;
    return CellType::Number;
}

}  // namespace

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
        PartStream in(zip.get(), QStringLiteral("xl/sharedStrings.xml"));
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
    PartStream in(zip.get(), info->sheetPart);
    if (auto s = in.open(); !s) return s;

    const QString &part = info->sheetPart;
    QXmlStreamReader &xml = in.xml;
    Sheet sheet;
    int row = -1;
    int column = -1;
    // Kept from cell to cell, so reading a value allocates nothing once they have grown.
    QString value;
    QString rowReference;
    while (in.next()) {
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            if (!steps.at(sharedSize + in.position(), total))
                return Status::failure(kReadCancelled);
            const auto r = xml.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                rowReference = QLatin1Char('A');
                rowReference += r;
                const auto ref = parseReference(rowReference);
                if (!ref || ref->row < 0 || ref->column != 0)
                    return damagedPart(part, QStringLiteral("行号“%1”无效").arg(r));
                row = ref->row;
            }
            column = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c")) continue;
        QStringView ref;
        CellType type = CellType::Number;
        int style = 0;
        const QXmlStreamAttributes attrs = xml.attributes();
        for (const QXmlStreamAttribute &a : attrs) {
            const QStringView name = a.name();
            if (name == u"r")
                ref = a.value();
            else if (name == u"t")
                type = cellType(a.value());
            else if (name == u"s")
                style = a.value().toInt();
        }
        if (!ref.isEmpty()) {
            const auto at = parseReference(ref);
            if (!at) return damagedPart(part, QStringLiteral("单元格位置“%1”无效").arg(ref));
            column = at->column;
            if (at->row >= 0) row = at->row;
        } else {
            ++column;
        }
        value.resize(0);
        QString inlineText;
        bool hasInline = false;
        while (in.next()) {
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    appendElementText(in, value);
                } else if (xml.name() == QLatin1String("is")) {
                    readRichText(in, QLatin1StringView("is"), inlineText);
                    hasInline = true;
                } else {
                    skipElement(in);  // formulas and extensions
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        if (row < 0 || column < 0) continue;
        SheetCell cell;
        if (type == CellType::Shared && !value.isEmpty()) {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                return damagedPart(part, QStringLiteral("共享字符串序号“%1”超出范围").arg(value));
            cell = SheetCell::makeText(shared.at(i));
        } else if (type == CellType::Shared) {
            // no value: an empty cell
        } else if (type == CellType::Inline || hasInline) {
            cell = SheetCell::makeText(inlineText);
        } else if (type == CellType::Formula) {
            cell = SheetCell::makeText(value);
        } else if (type == CellType::Boolean) {
            cell = {SheetCell::Kind::Boolean, {}, value.toDouble(), {}};
        } else if (type == CellType::Error) {
            cell = {SheetCell::Kind::Error, value, 0, {}};
        } else if (type == CellType::Date) {
            const QDateTime d = QDateTime::fromString(value, Qt::ISODate);
            cell = d.isValid() ? SheetCell::makeDate(d) : SheetCell::makeText(value);
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double n = value.toDouble(&ok);
            QDateTime date;
            if (ok && style >= 0 && size_t(style) < dateStyles.size() && dateStyles[size_t(style)])
                date = dateFromSerial(n, info->date1904);
            if (!ok)
                cell = SheetCell::makeText(value);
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

}  // namespace qv::sheets::reference
