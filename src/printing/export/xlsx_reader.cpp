// .xlsx: a zip of XML parts. We read the workbook for the first sheet and the date
// system, its relationships for the sheet's part, the shared strings, the cell styles
// (to tell date cells from numbers) and then the sheet's cells.

#include <minizip/unzip.h>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <optional>

#include "printing/export/sheet.h"

namespace qv::sheets {

namespace {

// Parts larger than this are not a worksheet anybody typed by hand; a full sheet of
// 65,535 rows by 30 columns is some 100 MB of XML.
constexpr quint64 kMaxPartSize = 256ull * 1024 * 1024;

// Reads the next token. A workbook has no document type declaration; one is refused
// rather than read, so its entities cannot expand.
bool nextToken(QXmlStreamReader &xml) {
    xml.readNext();
    if (xml.isDTD()) xml.raiseError(QStringLiteral("文件含有DTD声明"));
    return !xml.atEnd();
}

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

ZipHandle openZip(const QString &path) {
    const QByteArray local = QFile::encodeName(path);
    return ZipHandle(unzOpen64(local.constData()));
}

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

// Text of an <si> or <is> element: its <t> runs, without phonetic guides (<rPh>).
QString readRichText(QXmlStreamReader &xml, QLatin1StringView end) {
    QString text;
    int phonetic = 0;
    while (nextToken(xml)) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

// steps counts the characters read against total, the size of the parts still to read.
Result<QStringList> readSharedStrings(const QByteArray &data, PercentSteps &steps, qint64 total) {
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    QStringList strings;
    QXmlStreamReader xml(data);
    while (nextToken(xml)) {
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            if (!steps.at(xml.characterOffset(), total)) return Status::failure(kReadCancelled);
            if (strings.size() >= Sheet::kMaxCells)
                return damagedPart(part, QStringLiteral("字符串超过%1个").arg(Sheet::kMaxCells));
            strings << readRichText(xml, QLatin1StringView("si"));
        }
    }
    if (xml.hasError()) return damagedPart(part, xml.errorString());
    return strings;
}

// Whether each cell style (index = the cell's s attribute) shows dates.
Result<std::vector<bool>> readDateStyles(const QByteArray &data) {
    QHash<int, QString> custom;
    std::vector<bool> styles;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (nextToken(xml)) {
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
    if (xml.hasError()) return damagedPart(QStringLiteral("xl/styles.xml"), xml.errorString());
    return styles;
}

struct WorkbookInfo {
    QString sheetPart;
    bool date1904 = false;
};

Result<WorkbookInfo> findFirstSheet(unzFile zip) {
    WorkbookInfo info;
    auto workbook = readEntry(zip, QStringLiteral("xl/workbook.xml"));
    if (!workbook) return workbook.status();
    QString relId;
    {
        QXmlStreamReader xml(*workbook);
        while (nextToken(xml)) {
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                info.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && relId.isEmpty()) {
                for (const auto &a : xml.attributes())
                    if (a.name() == QLatin1String("id")) relId = a.value().toString();
            }
        }
        if (xml.hasError())
            return damagedPart(QStringLiteral("xl/workbook.xml"), xml.errorString());
    }
    info.sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (relId.isEmpty()) return info;
    auto rels = readEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels) return info;
    QXmlStreamReader xml(*rels);
    while (nextToken(xml)) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship")) continue;
        if (xml.attributes().value(QLatin1String("Id")) != relId) continue;
        const QString target = xml.attributes().value(QLatin1String("Target")).toString();
        info.sheetPart =
            target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        break;
    }
    if (xml.hasError())
        return damagedPart(QStringLiteral("xl/_rels/workbook.xml.rels"), xml.errorString());
    return info;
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
    auto data = readEntry(zip.get(), info->sheetPart);
    if (!data) return data.status();
    // How far the reading is: characters of the shared strings and the sheet read.
    PercentSteps steps(progress);
    const auto sharedPart = readEntry(zip.get(), QStringLiteral("xl/sharedStrings.xml"));
    const qint64 sharedSize = sharedPart ? sharedPart->size() : 0;
    const qint64 total = sharedSize + data->size();
    QStringList shared;
    if (sharedPart) {
        auto strings = readSharedStrings(*sharedPart, steps, total);
        if (!strings) return strings.status();
        shared = std::move(*strings);
    }
    std::vector<bool> dateStyles;
    if (auto s = readEntry(zip.get(), QStringLiteral("xl/styles.xml"))) {
        auto styles = readDateStyles(*s);
        if (!styles) return styles.status();
        dateStyles = std::move(*styles);
    }

    const QString &part = info->sheetPart;
    Sheet sheet;
    QXmlStreamReader xml(*data);
    int row = -1;
    int column = -1;
    while (nextToken(xml)) {
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            if (!steps.at(sharedSize + xml.characterOffset(), total))
                return Status::failure(kReadCancelled);
            const auto r = xml.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                const auto ref = parseReference(QString(QStringLiteral("A") + r.toString()));
                if (!ref || ref->row < 0 || ref->column != 0)
                    return damagedPart(part, QStringLiteral("行号“%1”无效").arg(r));
                row = ref->row;
            }
            column = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c")) continue;
        const auto attrs = xml.attributes();
        const auto ref = attrs.value(QLatin1String("r"));
        if (!ref.isEmpty()) {
            const auto at = parseReference(ref);
            if (!at) return damagedPart(part, QStringLiteral("单元格位置“%1”无效").arg(ref));
            column = at->column;
            if (at->row >= 0) row = at->row;
        } else {
            ++column;
        }
        const QString type = attrs.value(QLatin1String("t")).toString();
        const int style = attrs.value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        bool hasInline = false;
        while (nextToken(xml)) {
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = readRichText(xml, QLatin1StringView("is"));
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();  // formulas and extensions
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        if (row < 0 || column < 0) continue;
        SheetCell cell;
        if (type == QLatin1String("s") && !value.isEmpty()) {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                return damagedPart(part, QStringLiteral("共享字符串序号“%1”超出范围").arg(value));
            cell = SheetCell::makeText(shared.at(i));
        } else if (type == QLatin1String("s")) {
            // no value: an empty cell
        } else if (type == QLatin1String("inlineStr") || hasInline) {
            cell = SheetCell::makeText(inlineText);
        } else if (type == QLatin1String("str")) {
            cell = SheetCell::makeText(value);
        } else if (type == QLatin1String("b")) {
            cell = {SheetCell::Kind::Boolean, {}, value.toDouble(), {}};
        } else if (type == QLatin1String("e")) {
            cell = {SheetCell::Kind::Error, value, 0, {}};
        } else if (type == QLatin1String("d")) {
            const QDateTime d = QDateTime::fromString(value, Qt::ISODate);
            cell = d.isValid() ? SheetCell::makeDate(d) : SheetCell::makeText(value);
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double n = value.toDouble(&ok);
            if (!ok)
                cell = SheetCell::makeText(value);
            else if (style >= 0 && size_t(style) < dateStyles.size() && dateStyles[size_t(style)] &&
                     dateFromSerial(n, info->date1904).isValid())
                cell = SheetCell::makeDate(dateFromSerial(n, info->date1904));
            else
                cell = SheetCell::makeNumber(n);
        }
        if (cell.kind != SheetCell::Kind::Empty && !sheet.set(row, column, std::move(cell)))
            return Status::failure(Sheet::refusal(row, column));
    }
    if (xml.hasError()) return damagedPart(part, xml.errorString());
    steps.at(total, total);
    return sheet;
}

}  // namespace qv::sheets
