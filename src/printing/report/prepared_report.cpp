/*
 * Searches, lists, saves and loads prepared reports. The file is a QDataStream with a fixed stream
 * version. It holds a magic number, a format version and the page count, then for each page its
 * paper setup and its primitives, field by field. load must read the fields in exactly the order
 * save writes them. It checks each enum and count against its range and rejects the file
 * otherwise.
 */
#include "printing/report/prepared_report.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

namespace qv::report {

namespace {

constexpr quint32 kMagic = 0x51565052;  // "QVPR"
constexpr quint16 kVersion = 1;

// writeFont and readFont must keep the same field order.
void writeFont(QDataStream &s, const FontStyle &f) {
    s << f.family << f.sizePt << f.bold << f.italic << f.underline;
}

void readFont(QDataStream &s, FontStyle &f) {
    s >> f.family >> f.sizePt >> f.bold >> f.italic >> f.underline;
}

}  // namespace

// The search starts just after `after`, on its page clamped into range, and wraps through the
// following pages. The extra round returns to the starting page from item 0, so items before the
// start are found last. For example, with three pages and after {1,4}, the order is page 1 from
// item 5, then page 2, page 0, and page 1 from item 0.
std::optional<FindHit> PreparedReport::find(const QString &text, const FindHit &after) const {
    if (text.isEmpty() || pages.empty()) return std::nullopt;
    const int n = pageCount();
    int page = std::clamp(after.page, 0, n - 1);
    int item = after.item + 1;
    // At most one full round, ending on the starting item itself.
    for (int round = 0; round <= n; ++round) {
        const auto &items = pages[std::size_t(page)].items;
        for (int i = item; i < int(items.size()); ++i) {
            if (items[std::size_t(i)].kind == Primitive::Kind::Text &&
                items[std::size_t(i)].text.contains(text, Qt::CaseInsensitive))
                return FindHit{page, i};
        }
        page = (page + 1) % n;
        item = 0;
    }
    return std::nullopt;
}

QStringList PreparedReport::texts(int page) const {
    QStringList t;
    if (page < 0 || page >= pageCount()) return t;
    for (const Primitive &p : pages[std::size_t(page)].items)
        if (p.kind == Primitive::Kind::Text && !p.text.isEmpty()) t << p.text;
    return t;
}

// QSaveFile replaces the target only on commit, so a failed write leaves any existing file as it
// was.
Status PreparedReport::save(const QString &path) const {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Status::failure(QStringLiteral("不能保存报表：") + f.errorString());
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_4);
    s << kMagic << kVersion << quint32(pages.size());
    for (const Page &p : pages) {
        s << quint8(p.setup.size) << p.setup.landscape << p.setup.customMm
          << quint32(p.items.size());
        for (const Primitive &i : p.items) {
            s << quint8(i.kind) << i.rectMm << i.text;
            writeFont(s, i.font);
            s << quint8(i.align) << quint8(i.valign) << i.wrap << i.fit << quint32(i.borders)
              << i.penMm << i.color;
            // A flag goes before each image, so load knows whether to read one.
            s << !i.image.isNull();
            if (!i.image.isNull()) s << i.image;
        }
    }
    if (s.status() != QDataStream::Ok || !f.commit())
        return Status::failure(QStringLiteral("不能保存报表：") + f.errorString());
    return Status::success();
}

Result<PreparedReport> PreparedReport::load(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("不能打开报表：") + f.errorString());
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, count = 0;
    quint16 version = 0;
    s >> magic >> version >> count;
    const Status notOurs = Status::failure(QStringLiteral("不是报表文件：") + path);
    // The page and item limits are checked before resizing, so a damaged count cannot force a huge
    // allocation.
    if (magic != kMagic || version != kVersion || count > 100000) return notOurs;
    PreparedReport r;
    r.pages.resize(count);
    for (Page &p : r.pages) {
        quint8 size = 0;
        quint32 items = 0;
        s >> size >> p.setup.landscape >> p.setup.customMm >> items;
        if (size > quint8(PaperSize::Custom) || items > 1000000 || s.status() != QDataStream::Ok)
            return notOurs;
        p.setup.size = PaperSize(size);
        p.items.resize(items);
        for (Primitive &i : p.items) {
            quint8 kind = 0, align = 0, valign = 0;
            quint32 borders = 0;
            bool hasImage = false;
            s >> kind >> i.rectMm >> i.text;
            readFont(s, i.font);
            s >> align >> valign >> i.wrap >> i.fit >> borders >> i.penMm >> i.color >> hasImage;
            if (hasImage) s >> i.image;
            // The values are range-checked before they are cast to enums. Border bits outside
            // border::All are dropped.
            if (kind > quint8(Primitive::Kind::Image) || align > 2 || valign > 2) return notOurs;
            i.kind = Primitive::Kind(kind);
            i.align = HAlign(align);
            i.valign = VAlign(valign);
            i.borders = borders & border::All;
        }
    }
    if (s.status() != QDataStream::Ok) return notOurs;
    return r;
}

PreparedReport blankReport(const PageSetup &page) {
    PreparedReport r;
    r.pages.push_back(Page{page, {}});
    return r;
}

}  // namespace qv::report
