#pragma once
// Where the pick lists get their rows: for each list, the statement of its own search
// (built from the typed text), the statement run when it is shown, and the delete of a
// row. The dialogs themselves (app/ui/pick_list.h) hold no SQL.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "app/statement.h"

namespace qv {

class PickSource {
public:
    enum class Match {
        Prefix,    // typed text + "%"
        Anywhere,  // "%" + typed text + "%"
    };

    // The dialog's own search with the typed text; nullopt when the list has none.
    std::optional<Statement> search(const QString &typed) const;
    // Run each time the dialog is shown; nullopt: the caller's result stays.
    const std::optional<Statement> &shown() const { return shown_; }
    // The delete of the row with this identity; nullopt: the list deletes nothing.
    std::optional<Statement> remove(const QVariant &iid) const;
    bool deletes() const { return !deleteSql_.isEmpty(); }

    // The lists of the program, by the dialog that shows them.
    static PickSource students();        // TFormdcxy: name or pinyin initials
    static PickSource coaches();         // TFormdcjlxx
    static PickSource feeItems();        // TFormdcsp
    static PickSource makeUpReasons();   // TFormdcbkyy
    static PickSource carsByPlate();     // TFormdckhxx
    static PickSource cars();            // TFormdcclxx
    static PickSource summaries();       // TFormdczyxx
    static PickSource studentNumbers();  // Tformdcxyxx: name, telephone or file number

private:
    QString searchSql_;
    QStringList parameters_;
    QStringList lowerCase_;  // pinyin initials are stored in lower case
    Match match_ = Match::Prefix;
    std::optional<Statement> shown_;
    QString deleteSql_;
};

// The students whose name or pinyin initials start with the typed text (the fee
// window's name search), and the catalogue items whose name starts with it.
Statement studentsByNameOrInitials(const QString &typed);
// Every student in registration order: the student pick list opened from a dialog.
Statement allStudents();
Statement feeItemsStartingWith(const QString &typed);

}  // namespace qv
