#pragma once
// A report template: the page, its bands and the items on each band, positioned in
// millimetres. Templates are the school's documents: they live as text files in the
// folder "report" (see template_io.h), and the built-in list reports build the same
// structure in code.

#include <QColor>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace qv::report {

enum class PaperSize { A4, A5, B5, A3, Custom };

struct PageSetup {
    PaperSize size = PaperSize::A4;
    bool landscape = false;
    QSizeF customMm;                      // portrait width x height, Custom only
    QMarginsF marginsMm{10, 10, 10, 10};  // left, top, right, bottom
    int columns = 1;                      // data bands flow down column 1, then column 2 ...
    double columnGapMm = 0;

    // Oriented paper size in millimetres.
    QSizeF sizeMm() const;
    QPageSize pageSize() const;
    QPageLayout::Orientation orientation() const {
        return landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    }
    // Width of the printable area between the margins, and of one column of it.
    double contentWidthMm() const;
    double columnWidthMm() const;
    friend bool operator==(const PageSetup &, const PageSetup &) = default;
};

struct FontStyle {
    // One family or several separated by commas, the first installed one wins
    // ("宋体,SimSun,Noto Serif CJK SC").
    QString family;
    double sizePt = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontStyle &, const FontStyle &) = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

namespace border {
enum : unsigned { None = 0, Left = 1, Top = 2, Right = 4, Bottom = 8, All = 15 };
}

enum class ItemKind {
    Text,        // fixed text
    Field,       // one column of the band's row
    Expression,  // text with [page], [pages], [date], [sum(col)], [col] ...
    Line,        // from (x, y) to (x + w, y + h)
    Box,         // rectangle outline
    Image,       // picture held in a column (the photo xp)
};

struct Item {
    ItemKind kind = ItemKind::Text;
    QRectF rectMm;   // relative to the band's top left corner
    QString text;    // Text: the text; Field and Image: the column; Expression: the expression
    QString name;    // optional, lets code find an item (the built-in reports' headings)
    QString format;  // "0.00" for amounts, a date pattern such as "yyyy年MM月dd日"
    std::optional<FontStyle> font;  // the template's font when unset
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    unsigned borders = border::None;
    double penMm = 0.2;  // borders, lines and boxes
    bool wrap = false;   // break long text into lines
    bool fit = false;    // shrink the font (down to half) until the text fits
    QColor color = Qt::black;
    friend bool operator==(const Item &, const Item &) = default;
};

enum class BandKind {
    ReportTitle,   // once, at the top of the first page
    PageHeader,    // at the top of every page
    GroupHeader,   // when the value of the group column changes
    MasterData,    // once per row of the master table
    DetailData,    // once per row of the detail table that belongs to the master row
    MasterFooter,  // after the detail rows of each master row
    GroupFooter,   // at the end of each group
    Summary,       // once, after the last row
    PageFooter,    // at the bottom of every page
};

struct Band {
    BandKind kind = BandKind::MasterData;
    double heightMm = 10;
    QString table;         // MasterData and DetailData: the work table it reads
    QString masterKey;     // DetailData: column of the master row ...
    QString detailKey;     // ... that equals this column of the detail row
    QString groupBy;       // GroupHeader: the column whose change starts a group
    bool newPage = false;  // MasterData and GroupHeader: each row or group starts a page
    std::vector<Item> items;
    friend bool operator==(const Band &, const Band &) = default;
};

struct ReportTemplate {
    QStringList comments;  // the "#" lines above the header, kept when the designer saves
    PageSetup page;
    FontStyle font{QStringLiteral("宋体,SimSun,Noto Serif CJK SC"), 10};
    std::vector<Band> bands;

    const Band *band(BandKind kind) const;
    Band *band(BandKind kind);
    // The tables the bands read (master first).
    QStringList tables() const;
    // The item with this name, wherever it is; nullptr if none.
    Item *item(const QString &name);
    // Sets the text of a named item; false when there is none.
    bool setText(const QString &itemName, const QString &text);
    friend bool operator==(const ReportTemplate &, const ReportTemplate &) = default;
};

// Chinese captions the designer shows for the band kinds.
QString bandCaption(BandKind kind);
// The order bands take on the page and in the designer.
int bandOrder(BandKind kind);

}  // namespace qv::report
