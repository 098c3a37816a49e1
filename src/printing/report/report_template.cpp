#include "printing/report/report_template.h"

#include <algorithm>

namespace qv::report {

QPageSize PageSetup::pageSize() const {
    switch (size) {
        case PaperSize::A4:
            return QPageSize(QPageSize::A4);
        case PaperSize::A5:
            return QPageSize(QPageSize::A5);
        case PaperSize::B5:
            return QPageSize(QPageSize::B5);
        case PaperSize::A3:
            return QPageSize(QPageSize::A3);
        case PaperSize::Custom:
            break;
    }
    return QPageSize(customMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QSizeF PageSetup::sizeMm() const {
    const QSizeF portrait =
        size == PaperSize::Custom ? customMm : pageSize().size(QPageSize::Millimeter);
    return landscape ? portrait.transposed() : portrait;
}

double PageSetup::contentWidthMm() const {
    return sizeMm().width() - marginsMm.left() - marginsMm.right();
}

double PageSetup::columnWidthMm() const {
    const int n = std::max(1, columns);
    return (contentWidthMm() - columnGapMm * (n - 1)) / n;
}

const Band *ReportTemplate::band(BandKind kind) const {
    for (const Band &b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

Band *ReportTemplate::band(BandKind kind) {
    for (Band &b : bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

QStringList ReportTemplate::tables() const {
    QStringList t;
    if (const Band *m = band(BandKind::MasterData); m && !m->table.isEmpty()) t << m->table;
    if (const Band *d = band(BandKind::DetailData); d && !d->table.isEmpty()) t << d->table;
    return t;
}

Item *ReportTemplate::item(const QString &name) {
    for (Band &b : bands)
        for (Item &i : b.items)
            if (i.name == name) return &i;
    return nullptr;
}

bool ReportTemplate::setText(const QString &itemName, const QString &text) {
    Item *i = item(itemName);
    if (!i) return false;
    i->text = text;
    return true;
}

QString bandCaption(BandKind kind) {
    switch (kind) {
        case BandKind::ReportTitle:
            return QStringLiteral("报表标题");
        case BandKind::PageHeader:
            return QStringLiteral("页眉");
        case BandKind::GroupHeader:
            return QStringLiteral("分组头");
        case BandKind::MasterData:
            return QStringLiteral("主数据");
        case BandKind::DetailData:
            return QStringLiteral("明细数据");
        case BandKind::MasterFooter:
            return QStringLiteral("主数据脚");
        case BandKind::GroupFooter:
            return QStringLiteral("分组脚");
        case BandKind::Summary:
            return QStringLiteral("报表合计");
        case BandKind::PageFooter:
            return QStringLiteral("页脚");
    }
    return {};
}

int bandOrder(BandKind kind) {
    return int(kind);
}

}  // namespace qv::report
