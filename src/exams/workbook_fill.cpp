#include "exams/workbook_fill.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>

namespace qv::exams {

namespace {

// A delivered form is a few kilobytes; a part larger than this is no form.
constexpr quint64 kMaxPartSize = 16ull * 1024 * 1024;

const QString kRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kWorksheetType = kRelationships + QStringLiteral("/worksheet");
const QString kWorksheetContent =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");

Status missing(const QString &formPath) {
    return Status::failure(QStringLiteral("表格模板没有找到：%1").arg(formPath));
}
Status damaged(const QString &formPath) {
    return Status::failure(QStringLiteral("表格模板已损坏：%1").arg(formPath));
}
Status notSaved(const QString &path) {
    return Status::failure(QStringLiteral("保存文件失败：%1").arg(path));
}

struct Part {
    QString name;
    QByteArray data;
};

struct UnzipCloser {
    void operator()(void *z) const { unzClose(z); }
};

// Every part of the zip, in the order it holds them; nullopt when it is no zip.
std::optional<QList<Part>> readParts(const QString &path) {
    const QByteArray local = QFile::encodeName(path);
    std::unique_ptr<void, UnzipCloser> zip(unzOpen64(local.constData()));
    if (!zip) return std::nullopt;
    QList<Part> parts;
    for (int at = unzGoToFirstFile(zip.get()); at == UNZ_OK; at = unzGoToNextFile(zip.get())) {
        char name[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.uncompressed_size > kMaxPartSize || unzOpenCurrentFile(zip.get()) != UNZ_OK)
            return std::nullopt;
        Part p{QString::fromUtf8(name), {}};
        p.data.resize(qsizetype(info.uncompressed_size));
        qsizetype done = 0;
        int n = 0;
        while (done < p.data.size() && (n = unzReadCurrentFile(zip.get(), p.data.data() + done,
                                                               unsigned(p.data.size() - done))) > 0)
            done += n;
        if (unzCloseCurrentFile(zip.get()) != UNZ_OK || n < 0 || done != p.data.size())
            return std::nullopt;
        parts << p;
    }
    return parts;
}

bool writeParts(const QString &path, const QList<Part> &parts) {
    const QByteArray local = QFile::encodeName(path);
    zipFile zip = zipOpen64(local.constData(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const Part &p : parts) {
        zip_fileinfo info{};
        const QByteArray name = p.name.toUtf8();
        ok = zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             zipWriteInFileInZip(zip, p.data.constData(), unsigned(p.data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok) break;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The parts are read without namespace processing, so every prefix and namespace
// declaration is written back as it was; elements are matched on their local name.
QString localName(const QDomElement &e) {
    const QString tag = e.tagName();
    return tag.mid(tag.indexOf(QLatin1Char(':')) + 1);
}

QList<QDomElement> children(const QDomElement &parent, const QString &local) {
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (localName(e) == local) out << e;
    return out;
}

QDomElement child(const QDomElement &parent, const QString &local) {
    const auto all = children(parent, local);
    return all.isEmpty() ? QDomElement() : all.first();
}

// A new element with the prefix the document's root element has.
QDomElement element(QDomDocument &doc, const QString &local) {
    const QString root = doc.documentElement().tagName();
    const qsizetype colon = root.indexOf(QLatin1Char(':'));
    return doc.createElement(colon < 0 ? local : root.left(colon + 1) + local);
}

// The attribute name under which the root declares the relationships namespace ("r:").
QString relationshipPrefix(const QDomElement &root) {
    const QDomNamedNodeMap attrs = root.attributes();
    for (int i = 0; i < attrs.count(); ++i) {
        const QDomAttr a = attrs.item(i).toAttr();
        if (a.name().startsWith(QStringLiteral("xmlns:")) && a.value() == kRelationships)
            return a.name().mid(6) + QLatin1Char(':');
    }
    return {};
}

bool parse(QDomDocument &doc, const QByteArray &data) {
    return doc.setContent(data, false);
}

// The column of a reference such as "AB12" (from 1), the row after its letters.
std::pair<int, int> cellAt(const QString &ref) {
    int col = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    return {ref.mid(i).toInt(), col};
}

void setCell(QDomDocument &doc, QDomElement &sheetData, const FilledCell &cell) {
    QDomElement row;
    QDomElement rowAfter;
    for (const QDomElement &r : children(sheetData, QStringLiteral("row"))) {
        const int n = r.attribute(QStringLiteral("r")).toInt();
        if (n == cell.row) row = r;
        if (n > cell.row) {
            rowAfter = r;
            break;
        }
    }
    if (row.isNull()) {
        row = element(doc, QStringLiteral("row"));
        row.setAttribute(QStringLiteral("r"), cell.row);
        if (rowAfter.isNull())
            sheetData.appendChild(row);
        else
            sheetData.insertBefore(row, rowAfter);
    }
    row.removeAttribute(QStringLiteral("spans"));  // a hint that may no longer hold
    QDomElement c;
    QDomElement cellAfter;
    for (const QDomElement &e : children(row, QStringLiteral("c"))) {
        const int col = cellAt(e.attribute(QStringLiteral("r"))).second;
        if (col == cell.col) c = e;
        if (col > cell.col) {
            cellAfter = e;
            break;
        }
    }
    if (c.isNull()) {
        c = element(doc, QStringLiteral("c"));
        c.setAttribute(QStringLiteral("r"), columnLetters(cell.col) + QString::number(cell.row));
        if (cellAfter.isNull())
            row.appendChild(c);
        else
            row.insertBefore(c, cellAfter);
    }
    c.removeAttribute(QStringLiteral("t"));
    while (!c.firstChild().isNull()) c.removeChild(c.firstChild());
    if (cell.text.isEmpty()) return;
    c.setAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
    QDomElement is = element(doc, QStringLiteral("is"));
    QDomElement t = element(doc, QStringLiteral("t"));
    t.appendChild(doc.createTextNode(cell.text));
    is.appendChild(t);
    c.appendChild(is);
}

QByteArray filledSheet(const QByteArray &form, const FilledSheet &sheet, bool first) {
    QDomDocument doc;
    if (!parse(doc, form)) return {};
    QDomElement root = doc.documentElement();
    QDomElement data = child(root, QStringLiteral("sheetData"));
    if (data.isNull()) return {};
    for (const FilledCell &c : sheet.cells) setCell(doc, data, c);
    // Only the first sheet is selected, or the spreadsheet would open them grouped.
    if (!first)
        for (QDomElement views : children(root, QStringLiteral("sheetViews")))
            for (QDomElement v : children(views, QStringLiteral("sheetView")))
                v.removeAttribute(QStringLiteral("tabSelected"));
    return doc.toByteArray(-1);
}

// The index of the named part, -1 when the zip lacks it.
qsizetype findPart(const QList<Part> &parts, const QString &name) {
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (parts[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace

QString columnLetters(int col) {
    QString out;
    for (; col > 0; col = (col - 1) / 26) out.prepend(QChar(u'A' + (col - 1) % 26));
    return out;
}

Status fillWorkbook(const QString &formPath, const QList<FilledSheet> &sheets,
                    const QString &path) {
    if (!QFileInfo::exists(formPath)) return missing(formPath);
    auto read = readParts(formPath);
    if (!read) return damaged(formPath);
    QList<Part> parts = *read;
    const qsizetype book = findPart(parts, QStringLiteral("xl/workbook.xml"));
    const qsizetype rels = findPart(parts, QStringLiteral("xl/_rels/workbook.xml.rels"));
    const qsizetype types = findPart(parts, QStringLiteral("[Content_Types].xml"));
    QDomDocument bookDoc, relsDoc, typesDoc;
    if (book < 0 || rels < 0 || types < 0 || !parse(bookDoc, parts[book].data) ||
        !parse(relsDoc, parts[rels].data) || !parse(typesDoc, parts[types].data))
        return damaged(formPath);

    // The first sheet and the part that holds it.
    QDomElement bookRoot = bookDoc.documentElement();
    QDomElement sheetList = child(bookRoot, QStringLiteral("sheets"));
    const auto listed = children(sheetList, QStringLiteral("sheet"));
    const QString idAttr = relationshipPrefix(bookRoot) + QStringLiteral("id");
    if (listed.isEmpty() || sheets.isEmpty()) return damaged(formPath);
    QDomElement firstSheet = listed.first();
    QDomElement relsRoot = relsDoc.documentElement();
    QString sheetPart;
    QStringList usedIds;
    for (const QDomElement &r : children(relsRoot, QStringLiteral("Relationship"))) {
        usedIds << r.attribute(QStringLiteral("Id"));
        if (r.attribute(QStringLiteral("Id")) == firstSheet.attribute(idAttr)) {
            const QString target = r.attribute(QStringLiteral("Target"));
            sheetPart = target.startsWith(QLatin1Char('/')) ? target.mid(1)
                                                            : QStringLiteral("xl/") + target;
        }
    }
    const qsizetype form = sheetPart.isEmpty() ? -1 : findPart(parts, sheetPart);
    if (form < 0) return damaged(formPath);
    const QByteArray formSheet = parts[form].data;
    const QString sheetRelsName = QStringLiteral("xl/worksheets/_rels/%1.rels")
                                      .arg(sheetPart.mid(sheetPart.lastIndexOf('/') + 1));
    const qsizetype sheetRels = findPart(parts, sheetRelsName);
    const QByteArray sheetRelsData = sheetRels < 0 ? QByteArray() : parts[sheetRels].data;

    // The other sheets of the form are left out.
    for (qsizetype i = 1; i < listed.size(); ++i) sheetList.removeChild(listed[i]);
    int sheetId = 0;
    for (const QDomElement &s : listed)
        sheetId = std::max(sheetId, s.attribute(QStringLiteral("sheetId")).toInt());

    QDomElement typesRoot = typesDoc.documentElement();
    for (qsizetype n = 0; n < sheets.size(); ++n) {
        const QByteArray filled = filledSheet(formSheet, sheets[n], n == 0);
        if (filled.isEmpty()) return damaged(formPath);
        if (n == 0) {
            parts[form].data = filled;
            firstSheet.setAttribute(QStringLiteral("name"), sheets[n].name);
            continue;
        }
        const QString file = QStringLiteral("qvsheet%1.xml").arg(n + 1);
        QString id = QStringLiteral("rIdQv%1").arg(n + 1);
        while (usedIds.contains(id)) id += QLatin1Char('x');
        QDomElement rel = element(relsDoc, QStringLiteral("Relationship"));
        rel.setAttribute(QStringLiteral("Id"), id);
        rel.setAttribute(QStringLiteral("Type"), kWorksheetType);
        rel.setAttribute(QStringLiteral("Target"), QStringLiteral("worksheets/") + file);
        relsRoot.appendChild(rel);
        QDomElement entry = element(bookDoc, QStringLiteral("sheet"));
        entry.setAttribute(QStringLiteral("name"), sheets[n].name);
        entry.setAttribute(QStringLiteral("sheetId"), sheetId + int(n));
        entry.setAttribute(idAttr, id);
        sheetList.appendChild(entry);
        QDomElement type = element(typesDoc, QStringLiteral("Override"));
        type.setAttribute(QStringLiteral("PartName"), QStringLiteral("/xl/worksheets/") + file);
        type.setAttribute(QStringLiteral("ContentType"), kWorksheetContent);
        typesRoot.appendChild(type);
        parts << Part{QStringLiteral("xl/worksheets/") + file, filled};
        if (!sheetRelsData.isEmpty())
            parts << Part{QStringLiteral("xl/worksheets/_rels/%1.rels").arg(file), sheetRelsData};
    }
    parts[book].data = bookDoc.toByteArray(-1);
    parts[rels].data = relsDoc.toByteArray(-1);
    parts[types].data = typesDoc.toByteArray(-1);

    if (QFile::exists(path) && !QFile::remove(path)) return notSaved(path);
    if (!writeParts(path, parts)) {
        QFile::remove(path);
        return notSaved(path);
    }
    return Status::success();
}

}  // namespace qv::exams
