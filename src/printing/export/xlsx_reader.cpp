// .xlsx: a zip of XML parts. We read the workbook for the first sheet and the date
// system, its relationships for the sheet's part, the shared strings, the cell styles
// (to tell date cells from numbers) and then the sheet's cells.

#include <minizip/unzip.h>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <memory>

#include "printing/export/sheet.h"

namespace qv::sheets {

namespace {

// Parts larger than this are not a worksheet anybody typed by hand.
constexpr quint64 kMaxPartSize = 512ull * 1024 * 1024;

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

// Column index of a reference such as "AB12"; -1 when there is none.
int columnOfReference(QStringView ref) {
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref.at(i).isLetter(); ++i)
        col = col * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
    return i == 0 ? -1 : col - 1;
}

int rowOfReference(QStringView ref) {
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter()) ++i;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    return ok ? r - 1 : -1;
}

// Text of an <si> or <is> element: its <t> runs, without phonetic guides (<rPh>).
QString readRichText(QXmlStreamReader &xml, QLatin1StringView end) {
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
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

QStringList readSharedStrings(const QByteArray &data) {
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << readRichText(xml, QLatin1StringView("si"));
    }
    return strings;
}

// Whether each cell style (index = the cell's s attribute) shows dates.
std::vector<bool> readDateStyles(const QByteArray &data) {
    QHash<int, QString> custom;
    std::vector<bool> styles;
    QXmlStreamReader xml(data);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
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
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                info.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && relId.isEmpty()) {
                for (const auto &a : xml.attributes())
                    if (a.name() == QLatin1String("id")) relId = a.value().toString();
            }
        }
    }
    info.sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    if (relId.isEmpty()) return info;
    auto rels = readEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels) return info;
    QXmlStreamReader xml(*rels);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship")) continue;
        if (xml.attributes().value(QLatin1String("Id")) != relId) continue;
        const QString target = xml.attributes().value(QLatin1String("Target")).toString();
        info.sheetPart =
            target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        break;
    }
    return info;
}

}  // namespace

Result<QByteArray> readZipEntry(const QString &zipPath, const QString &entry) {
    ZipHandle zip = openZip(zipPath);
    if (!zip) return Status::failure(QStringLiteral("无法打开文件：%1").arg(zipPath));
    return readEntry(zip.get(), entry);
}

Result<Sheet> readXlsx(const QString &path) {
    ZipHandle zip = openZip(path);
    if (!zip) return Status::failure(QStringLiteral("无法打开文件：%1").arg(path));
    auto info = findFirstSheet(zip.get());
    if (!info) return info.status();
    QStringList shared;
    if (auto s = readEntry(zip.get(), QStringLiteral("xl/sharedStrings.xml")))
        shared = readSharedStrings(*s);
    std::vector<bool> dateStyles;
    if (auto s = readEntry(zip.get(), QStringLiteral("xl/styles.xml")))
        dateStyles = readDateStyles(*s);
    auto data = readEntry(zip.get(), info->sheetPart);
    if (!data) return data.status();

    Sheet sheet;
    QXmlStreamReader xml(*data);
    int row = -1;
    int column = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt() - 1;
            column = -1;
            continue;
        }
        if (xml.name() != QLatin1String("c")) continue;
        const auto attrs = xml.attributes();
        const auto ref = attrs.value(QLatin1String("r"));
        if (!ref.isEmpty()) {
            column = columnOfReference(ref);
            if (const int r = rowOfReference(ref); r >= 0) row = r;
        } else {
            ++column;
        }
        const QStringView type = attrs.value(QLatin1String("t"));
        const int style = attrs.value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        bool hasInline = false;
        while (!xml.atEnd()) {
            xml.readNext();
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
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = value.toInt(&ok);
            if (ok && i >= 0 && i < shared.size()) cell = SheetCell::makeText(shared.at(i));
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
        if (cell.kind != SheetCell::Kind::Empty) sheet.set(row, column, std::move(cell));
    }
    if (xml.hasError())
        return Status::failure(
            QStringLiteral("文件已损坏：%1\n%2").arg(info->sheetPart, xml.errorString()));
    return sheet;
}

}  // namespace qv::sheets
