#pragma once
// Dates as staff type them, read the same way by every window: the student list and
// its queries, the student editor, the fee windows and the spreadsheet import.

#include <QDate>
#include <QString>
#include <optional>

namespace qv {

// A typed date: "2024-03-06", "2024-3-6", "2024/3/6", "2024.3.6", "20240306" or
// "2024年3月6日" (as the ID-card reader writes the birth date), optionally followed by
// a time as date-time columns show it ("2024-03-06 8:30:00"). Surrounding blanks are
// ignored and full-width digits count as digits. Nothing for text that is not a real
// calendar date (2024-02-30, 2024-13-45, 06.03.2024, words).
std::optional<QDate> parseDateText(const QString &text);

}  // namespace qv
