#pragma once
// Lays a template's bands out over its rows: pages of primitives. Bands have fixed
// heights, so positions never depend on the texts; a band that does not fit below
// the last one moves to the next column or page. The page count is filled in once
// every page is known.

#include <QDateTime>
#include <functional>
#include <optional>

#include "printing/report/prepared_report.h"
#include "printing/report/report_data.h"
#include "printing/report/report_template.h"

namespace qv::report {

struct PrepareOptions {
    QDateTime now = QDateTime::currentDateTime();  // [date] and [time]
};

// Tables the template names but the data lacks are read as empty.
PreparedReport prepare(const ReportTemplate &tmpl, const ReportData &data,
                       const PrepareOptions &options = {});

// The rows a layout goes through: those of the master band's table (0 without one).
int layoutRows(const ReportTemplate &tmpl, const ReportData &data);

// Told how many of the layoutRows() are laid out, at each new page and at the end;
// false stops the layout.
using LayoutProgress = std::function<bool(int rowsDone)>;

// The same layout with its progress; nullopt once the progress has stopped it.
std::optional<PreparedReport> prepare(const ReportTemplate &tmpl, const ReportData &data,
                                      const LayoutProgress &progress,
                                      const PrepareOptions &options = {});

}  // namespace qv::report
