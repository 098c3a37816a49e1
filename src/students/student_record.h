#pragma once
// A student row as the student editor edits it: the text of every box, keyed by the
// column it belongs to. The editor's rules live here, free of widgets: the reset, the
// checks before a save, the conversion of the boxes into column values, the save in
// one transaction, the pass dates and the remembered pick-list values.

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QMap>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "app/db.h"
#include "app/result.h"

namespace qv::students {

enum class EditMode { Add, Change };

// How a box reaches its column.
enum class Storage {
    Text,          // the text as it stands ("" for an empty box, never NULL)
    Date,          // empty -> NULL, otherwise the text must be a date
    Amount,        // empty -> 0, otherwise the text must be a number
    AmountOrNull,  // empty -> NULL
    Shown,         // shown only; the editor does not write it
};

// What the editor's reset puts into a box.
enum class OnReset { Clear, Keep, Today, Zero, No };

struct EditorField {
    const char *control;  // objectName of the box
    const char *column;   // column of xjx_xyb
    Storage storage = Storage::Text;
    OnReset reset = OnReset::Clear;
    const char *emptyText = "";  // written for an empty text box
    // An amount a row registered without the editor leaves NULL rather than 0 (the fee
    // of an attempt not made yet); see student_row.h.
    bool nullWhenUnset = false;
};

// Every box of the editor, registration, hidden and progress fields.
const std::vector<EditorField> &editorFields();
const EditorField *fieldOfControl(const QString &control);
const EditorField *fieldOfColumn(const QString &column);
// Columns of the editor's insert, in statement order (without the carried-over ones).
const QStringList &insertColumns();
// Columns other windows own that a rewrite of the row keeps (drop-out, settled
// commissions, make-up fees, head count).
const QStringList &carriedColumns();

// One examination attempt: the columns of its date and its result box.
struct Attempt {
    QString dateColumn;
    QString resultColumn;
};
// The attempts of subject 1..4 in the order in which a later pass wins.
const std::vector<Attempt> &attemptsOf(int subject);
// Reason boxes whose texts are remembered for the make-up reason picker.
const QStringList &rememberedReasonColumns();

// The five categories of remembered values and the columns they come from.
struct CodeCategory {
    QString name;    // xjx_bzb.bz
    QString column;  // column of xjx_xyb
    QString control;
};
const std::vector<CodeCategory> &codeCategories();

// What an 18-character ID number says about its holder: the 17th digit gives the sex
// (odd "男", even "女"), digits 7 to 14 the birth date "YYYY-MM-DD".
struct IdDerived {
    QString sex;
    QString birthDate;
};
std::optional<IdDerived> deriveFromId(const QString &id);

// The fields an ID-card reader hands over and the box texts they become.
struct IdCard {
    QString name;
    QString sexCode;  // "1" male, anything else female
    QString birth;    // eight digits yyyyMMdd
    QString address;
    QString idNumber;
    QString nation;  // two-digit code, not used by the windows
};
struct IdCardTexts {
    QString name, sex, birthDate, address, idNumber;
};
IdCardTexts idCardTexts(const IdCard &card);

class StudentRecord {
public:
    QString value(const QString &column) const { return values_.value(column.toLower()); }
    void set(const QString &column, const QString &text) { values_.insert(column.toLower(), text); }
    const QMap<QString, QString> &values() const { return values_; }

    // Empties every box except those kept; the enrolment date becomes today.
    void reset(const QDate &today);

    // The stored row as the boxes show it; failure when no student has this ID number.
    static Result<StudentRecord> load(const Db &db, const QString &sfzh);

    // The checks before a save, in the order the operator meets them; the last one
    // refuses a filled date box that holds no date.
    Status check() const;
    // Pass date per subject: the date text of the last attempt marked "是", nothing
    // when no attempt is.
    std::array<std::optional<QString>, 4> passDates() const;

    struct SaveRequest {
        EditMode mode = EditMode::Add;
        QString operatorCode;  // czy
        QString homeDir;       // where zhaop.bmp lives
        QByteArray photo;      // picture data; empty: zhaop.bmp, or no photo without it
        QString changing;      // change mode: the ID number of the student shown
    };
    // Checks, converts every box, then in one transaction replaces the row (keeping
    // the carried-over columns), remembers the code values, writes the pass dates,
    // remembers the make-up reasons and stores the photo. A failure anywhere leaves
    // the database as it was.
    Status save(const Db &db, const SaveRequest &request) const;

private:
    QMap<QString, QString> values_;  // column (lower case) -> box text
};

// The name of the student registered under this ID number; nothing when the number
// is not registered.
Result<std::optional<QString>> registeredStudent(const Db &db, const QString &sfzh);

// Pick lists of the editor come from the lookups (app/lookups.h); a remembered code
// value can be forgotten.
Status forgetCodeValue(const Db &db, const QString &category, const QString &value);

// Photos (x_xpb).
Result<QByteArray> loadPhoto(const Db &db, const QString &sfzh);  // empty: none readable
QByteArray toJpeg(const QImage &image);
// The placeholder picture "zhaop.bmp" of the home folder as JPEG data; empty when the
// home folder has none.
Result<QByteArray> placeholderPhoto(const QString &homeDir);

}  // namespace qv::students
