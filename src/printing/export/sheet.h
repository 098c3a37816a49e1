#pragma once
// The first worksheet of a workbook as the imports read it, whatever wrote the file:
// Excel 97-2003 (.xls, through freexl), our own BIFF2 export and old Excel 2.x files,
// and .xlsx (minizip + our own XML scanner). Every cell is text, a number, a date or empty.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "app/result.h"

namespace qv::sheets {

struct SheetCell {
    enum class Kind { Empty, Text, Number, Date, Boolean, Error };
    Kind kind = Kind::Empty;
    QString text;       // Text as stored; Error: the error's text
    double number = 0;  // Number; Boolean 1 or 0
    QDateTime date;     // Date: a date cell or a number in a date-formatted cell

    static SheetCell makeText(const QString &t) { return {Kind::Text, t, 0, {}}; }
    static SheetCell makeNumber(double n) { return {Kind::Number, {}, n, {}}; }
    static SheetCell makeDate(const QDateTime &d) { return {Kind::Date, {}, 0, d}; }

    // Nothing in it, or only blanks.
    bool isBlank() const;
    // The value as the program writes it: whole numbers without decimals, dates as
    // yyyy-MM-dd (with the time when there is one), text trimmed.
    QString toText() const;
};

// Cells are stored sparsely: a cell far out (XFD1048576) costs what any other cell costs.
// A sheet holds at most kMaxCells cells inside kMaxRows x kMaxColumns, the largest
// worksheet any spreadsheet format has; set() refuses anything beyond.
class Sheet {
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxCells = 2000000;

    int rowCount() const { return rows_.empty() ? 0 : rows_.back().first + 1; }
    int columnCount(int row) const;
    // Any cell, empty outside the stored range.
    const SheetCell &cell(int row, int column) const;
    // False (and nothing stored) beyond the limits above.
    bool set(int row, int column, SheetCell cell);
    // A row with nothing but blank cells.
    bool rowIsBlank(int row) const;
    int storedCells() const { return cells_; }

    // What the reader tells the operator when set() refused a cell; a format with a
    // smaller worksheet gives its own limits.
    static QString refusal(int row, int column, int maxRows = kMaxRows,
                           int maxColumns = kMaxColumns);

private:
    using Row = std::vector<std::pair<int, SheetCell>>;  // by column
    const Row *findRow(int row) const;
    std::vector<std::pair<int, Row>> rows_;  // by row
    int cells_ = 0;
};

// How far a reading is, in percent; false stops it, and the reader then fails with
// kReadCancelled.
using ReadProgress = std::function<bool(int percent)>;
extern const QString kReadCancelled;

// A reader's side of ReadProgress: told only when the percent moves on.
class PercentSteps {
public:
    explicit PercentSteps(const ReadProgress &progress) : progress_(progress) {}
    // False once the reading is to stop.
    bool at(qint64 done, qint64 total) {
        if (!progress_ || total <= 0) return true;
        const int percent = int(std::clamp<qint64>(done * 100 / total, 0, 100));
        if (percent == last_) return true;
        last_ = percent;
        return progress_(percent);
    }

private:
    const ReadProgress &progress_;
    int last_ = -1;
};

// Reads the first worksheet, telling the file kind by its first bytes, not its name.
Result<Sheet> readFirstWorksheet(const QString &path, const ReadProgress &progress = {});

// The parts behind readFirstWorksheet, one per file kind.
Result<Sheet> readXlsx(const QString &path, const ReadProgress &progress = {});
Result<Sheet> readXlsWithFreexl(const QString &path, const ReadProgress &progress = {});
Result<Sheet> readBiff2(const QByteArray &bytes, const ReadProgress &progress = {});

// Whether a number format shows a date or a time (quoted text, [colour] and escaped
// characters do not count).
bool isDateFormatCode(const QString &code);
// Built-in number formats that are dates or times (ids 14-22, 27-36, 45-47, 50-58).
bool isBuiltinDateFormat(int id);
// A spreadsheet serial day number as a date-time (1900 system with its 29 Feb 1900).
QDateTime dateFromSerial(double serial, bool date1904 = false);

// One member of a zip file, e.g. "xl/workbook.xml"; not found is an error.
Result<QByteArray> readZipEntry(const QString &zipPath, const QString &entry);

}  // namespace qv::sheets
