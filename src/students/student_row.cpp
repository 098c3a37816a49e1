/*
 * Turns a StudentRecord into the values of one student row and writes them with a prepared insert.
 * columnRules() fixes, once, the insertColumns() order and how each column gets its value, and
 * convert() walks those rules so that values_[i] belongs to the i-th insert column.
 * StudentRowInsert prepares the statement for the editor's columns plus any carried ones. insert()
 * then binds values_ by position against insertPlaceholders(), which follows that same order, and
 * binds each carried value by its column name. A row is therefore converted fully, and refused on
 * its first bad box, before anything reaches the database.
 */
#include "students/student_row.h"

#include "app/dates.h"
#include "app/pinyin.h"
#include "students/student_record.h"

namespace qv::students {

namespace {

// How each column of the insert gets its value, worked out once: a row then only looks
// its texts up.
struct ColumnRule {
    enum class Source { Initials, Operator, Box };
    QString key;  // the record's key: the column in lower case
    Source source = Source::Box;
    const EditorField *field = nullptr;  // Box only; null: a column without a rule
};

// Built on the first call and shared afterwards. Each rule keeps the column's position in
// insertColumns(), and both convert() and insert() rely on that position.
const std::vector<ColumnRule> &columnRules() {
    static const std::vector<ColumnRule> rules = [] {
        std::vector<ColumnRule> out;
        for (const QString &column : insertColumns()) {
            ColumnRule r{column.toLower()};
            // Only pyzjh and czy get their value from outside the boxes. Any other column takes
            // its EditorField, and a column that has none keeps a null field, which convert()
            // refuses.
            if (column == QLatin1String("pyzjh"))
                r.source = ColumnRule::Source::Initials;
            else if (column == QLatin1String("czy"))
                r.source = ColumnRule::Source::Operator;
            else
                r.field = fieldOfColumn(column);
            out.push_back(std::move(r));
        }
        return out;
    }();
    return rules;
}

// Named placeholder of a column: "xyxm" becomes ":xyxm".
QString placeholder(const QString &column) {
    return QLatin1Char(':') + column;
}

// Same order as insertColumns(), so mark i names the column of values_[i].
const QStringList &insertPlaceholders() {
    static const QStringList marks = [] {
        QStringList out;
        for (const QString &c : insertColumns()) out << placeholder(c);
        return out;
    }();
    return marks;
}

}  // namespace

QVariant textValue(const QString &text) {
    // Keeps an empty or null QString from being bound as NULL: both become the empty string.
    return text.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(text);
}

Result<StudentRow> StudentRow::convert(const StudentRecord &record, const QString &operatorCode) {
    using Kind = Value::Kind;
    const QMap<QString, QString> &texts = record.values();
    StudentRow row;
    // Every rule, including the failing ones, adds at most one value, so this is the final size.
    row.values_.reserve(columnRules().size());
    for (const ColumnRule &rule : columnRules()) {
        Value v;
        if (rule.source == ColumnRule::Source::Initials) {
            v.text = nameInitials(texts.value(QStringLiteral("xyxm")));
        } else if (rule.source == ColumnRule::Source::Operator) {
            v.text = operatorCode;
        } else if (!rule.field) {
            // An insert column with no editor field stops the whole conversion, naming the column,
            // before anything is written.
            return Status::failure(QStringLiteral("未知的列：") + rule.key);
        } else {
            const EditorField &f = *rule.field;
            // A key the record lacks ("unset") is different from a key holding "". Only the second
            // gets the field's emptyText, and only the first can turn a fee into NULL.
            const auto given = texts.constFind(rule.key);
            const bool unset = given == texts.constEnd();
            const QString text = unset ? QString() : *given;
            switch (f.storage) {
                case Storage::Text:
                case Storage::Shown:
                    // A box that is present but empty gets f.emptyText. An absent column keeps the
                    // null string, which textValue binds as "".
                    v.text = !text.isEmpty() || unset ? text : QString::fromLatin1(f.emptyText);
                    break;
                case Storage::Date: {
                    v.kind = Kind::Date;
                    // A blank or whitespace-only date box is not parsed, so it is never refused;
                    // v.date stays a default QDate.
                    if (text.trimmed().isEmpty()) break;
                    const std::optional<QDate> d = parseDateText(text);
                    if (!d)
                        return Status::failure(QStringLiteral("“%1”不是正确的日期").arg(text),
                                               QString::fromLatin1(f.control));
                    v.date = *d;
                    break;
                }
                case Storage::Amount:
                case Storage::AmountOrNull: {
                    if (text.trimmed().isEmpty()) {
                        // A blank AmountOrNull is always NULL. A blank Amount is NULL only if the
                        // column is absent and nullWhenUnset is set. For example, a fee field with
                        // nullWhenUnset becomes Null when the caller has no box for it, but a
                        // Money of default value when its box is present and "".
                        const bool null =
                            f.storage == Storage::AmountOrNull || (unset && f.nullWhenUnset);
                        v.kind = null ? Kind::Null : Kind::Money;
                        break;
                    }
                    const std::optional<Money> m = Money::parse(text);
                    if (!m)
                        return Status::failure(QStringLiteral("“%1”不是正确的金额").arg(text),
                                               QString::fromLatin1(f.control));
                    v.kind = Kind::Money;
                    v.money = *m;
                    break;
                }
            }
        }
        row.values_.push_back(std::move(v));
    }
    return row;
}

// The columns are insertColumns() followed by the carried ones, so the carried placeholders come
// after the editor's in the statement.
StudentRowInsert::StudentRowInsert(const Transaction &tx, const QStringList &carried)
    : carried_(carried), query_(tx, [&carried] {
          QStringList columns = insertColumns();
          columns << carried;
          QStringList marks;
          for (const QString &c : columns) marks << placeholder(c);
          return QStringLiteral("insert into xjx_xyb(%1) values(%2)")
              .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
      }()) {}

Status StudentRowInsert::insert(const StudentRow &row, const QVariantList &carriedValues) {
    using Kind = StudentRow::Value::Kind;
    const QStringList &marks = insertPlaceholders();
    // values_ and marks share the order of insertColumns(), so index i pairs a value with its
    // placeholder.
    for (size_t i = 0; i < row.values_.size(); ++i) {
        const StudentRow::Value &v = row.values_[i];
        const QString &name = marks.at(qsizetype(i));
        switch (v.kind) {
            case Kind::Text:
                query_.bind(name, textValue(v.text));
                break;
            case Kind::Date:
                query_.bindDate(name, v.date);
                break;
            case Kind::Money:
                query_.bindMoney(name, v.money);
                break;
            case Kind::Null:
                // A null QVariant typed as double gives the column NULL.
                query_.bind(name, QVariant(QMetaType(QMetaType::Double)));
                break;
        }
    }
    // QList::value yields an invalid QVariant past the end, so carried columns without a given
    // value are bound with that.
    for (qsizetype i = 0; i < carried_.size(); ++i)
        query_.bind(placeholder(carried_.at(i)), carriedValues.value(i));
    if (query_.exec()) return Status::success();
    return Status::failure(query_.error());
}

}  // namespace qv::students
