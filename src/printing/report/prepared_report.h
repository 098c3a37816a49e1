#pragma once
// A prepared report: pages of positioned drawing primitives, everything resolved
// (texts, page numbers, sums, pictures). The painter renders it to any device; the
// preview can save it to a file and load it again.

#include <QImage>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "app/result.h"
#include "printing/report/report_template.h"

namespace qv::report {

struct Primitive {
    enum class Kind : quint8 {
        Text,   // text in a rectangle, with its borders (a box is a text without text)
        Line,   // from the rectangle's top left to its bottom right
        Image,  // picture scaled into the rectangle keeping its proportions, with borders
    };
    Kind kind = Kind::Text;
    QRectF rectMm;  // on the page, from its top left corner
    QString text;
    FontStyle font;
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wrap = false;
    bool fit = false;
    unsigned borders = border::None;
    double penMm = 0.2;
    QColor color = Qt::black;
    QImage image;
};

struct Page {
    PageSetup setup;  // paper and orientation (margins are already in the positions)
    std::vector<Primitive> items;

    QSizeF sizeMm() const { return setup.sizeMm(); }
};

struct FindHit {
    int page = 0;
    int item = -1;
    friend bool operator==(const FindHit &, const FindHit &) = default;
};

struct PreparedReport {
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // The next text primitive after `after` that contains `text` (ignoring case),
    // wrapping round to the first page; nullopt when no page has it.
    std::optional<FindHit> find(const QString &text, const FindHit &after = {0, -1}) const;
    // Every text of a page, in drawing order (for tests and find).
    QStringList texts(int page) const;

    // The prepared report file (".qvp"), for keeping a print to look at or print later.
    Status save(const QString &path) const;
    static Result<PreparedReport> load(const QString &path);
};

// A report without template: one blank page.
PreparedReport blankReport(const PageSetup &page = {});

inline const QString kPreparedExtension = QStringLiteral(".qvp");

}  // namespace qv::report
