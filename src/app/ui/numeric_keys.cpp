#include "app/ui/numeric_keys.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>

namespace qv {

namespace {

class NumericKeyFilter : public QObject {
public:
    NumericKeyFilter(NumberSign sign, QObject *parent) : QObject(parent), sign_(sign) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const QString typed = key->text();
            // Keys without printable text (arrows, Backspace) and shortcuts (Ctrl+S to
            // save, whatever text the platform gives them) pass.
            const bool shortcut =
                key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (typed.isEmpty() || !typed.at(0).isPrint() || shortcut)
                return QObject::eventFilter(watched, event);
            const QString kept = filtered(typed);
            if (kept == typed) return QObject::eventFilter(watched, event);
            if (!kept.isEmpty()) {
                // The same key as its ASCII form, so the edit inserts it as usual.
                QKeyEvent ascii(QEvent::KeyPress, kept.size() == 1 ? keyOf(kept.at(0)) : 0,
                                key->modifiers(), kept, key->isAutoRepeat());
                QCoreApplication::sendEvent(watched, &ascii);
            }
            return true;
        }
        if (event->type() == QEvent::InputMethod) {
            // A Chinese input method commits its text without key presses.
            auto *im = static_cast<QInputMethodEvent *>(event);
            const QString committed = im->commitString();
            if (!committed.isEmpty()) {
                const QString kept = filtered(committed);
                if (kept != committed)
                    im->setCommitString(kept, im->replacementStart(), im->replacementLength());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString filtered(const QString &typed) const {
        QString kept;
        for (QChar c : typed)
            if (const QChar k = numericKey(c, sign_); !k.isNull()) kept += k;
        return kept;
    }
    static int keyOf(QChar c) {
        if (c.isDigit()) return Qt::Key_0 + c.digitValue();
        if (c == QLatin1Char('.')) return Qt::Key_Period;
        if (c == QLatin1Char('-')) return Qt::Key_Minus;
        return 0;
    }

    NumberSign sign_;
};

// Text that reaches the edit without keys (pasted, dropped) follows the same rule: it is
// taken with its full-width forms made ASCII, or not at all.
class NumericText : public QValidator {
public:
    NumericText(NumberSign sign, QObject *parent) : QValidator(parent), sign_(sign) {}
    State validate(QString &input, int &) const override {
        for (QChar &c : input) {
            const QChar k = numericKey(c, sign_);
            if (k.isNull() || !k.isPrint()) return Invalid;
            c = k;
        }
        return Acceptable;
    }

private:
    NumberSign sign_;
};

}  // namespace

void acceptNumericKeysOnly(QWidget *edit, NumberSign sign) {
    edit->installEventFilter(new NumericKeyFilter(sign, edit));
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->setValidator(new NumericText(sign, line));
}

}  // namespace qv
