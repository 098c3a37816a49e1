#include "app/ui/form_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

#include "app/interaction.h"
#include "app/ui/date_field.h"

namespace qv {

namespace {

const char *const kAfterPick = "qvFocusAfterPick";
const QString kSaveCaption = QStringLiteral("保存");
const QString kSaveHint = QStringLiteral("保存（Ctrl+S）");
const QString kDiscardQuestion = QStringLiteral("所做的修改还没有保存，确定要放弃吗？");

bool isPushButton(const QWidget *w) {
    return qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w);
}

bool readOnlyBox(const QWidget *w) {
    if (auto *e = qobject_cast<const QLineEdit *>(w)) return e->isReadOnly();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(w)) return m->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(w)) return t->isReadOnly();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w)) return s->isReadOnly();
    return false;
}

// A control that holds a value the operator types or chooses.
bool holdsValue(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QCheckBox *>(w) ||
           qobject_cast<const QRadioButton *>(w);
}

// A stop of the Enter walk: a value the operator may change.
bool isField(const QWidget *w) {
    return holdsValue(w) && !readOnlyBox(w);
}

// Controls that are one stop of the walk however many widgets they are made of.
bool isControl(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractButton *>(w) ||
           qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QTabBar *>(w) ||
           (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

void collectWidget(QWidget *w, QList<QWidget *> &out);

void collectLayout(QLayout *layout, QList<QWidget *> &out) {
    struct Placed {
        int row, column, index;
    };
    QList<Placed> order;
    const auto *grid = qobject_cast<QGridLayout *>(layout);
    const auto *form = qobject_cast<QFormLayout *>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0, column = i;
        if (grid) {
            int rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        } else if (form) {
            QFormLayout::ItemRole role;
            form->getItemPosition(i, &row, &role);
            column = int(role);
        } else if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
            const auto d = box->direction();
            if (d == QBoxLayout::RightToLeft || d == QBoxLayout::BottomToTop)
                column = layout->count() - 1 - i;
        }
        order << Placed{row, column, i};
    }
    std::stable_sort(order.begin(), order.end(), [](const Placed &a, const Placed &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (const Placed &p : order) {
        QLayoutItem *item = layout->itemAt(p.index);
        if (QWidget *w = item->widget())
            collectWidget(w, out);
        else if (QLayout *inner = item->layout())
            collectLayout(inner, out);
    }
}

void collectWidget(QWidget *w, QList<QWidget *> &out) {
    if (w->isWindow()) return;
    if (isControl(w)) {
        if (w->focusPolicy() & Qt::TabFocus) out << w;
        return;
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        for (int i = 0; i < tabs->count(); ++i) collectWidget(tabs->widget(i), out);
        return;
    }
    // A checkable group box is a stop of its own before its contents.
    if (qobject_cast<QGroupBox *>(w) && (w->focusPolicy() & Qt::TabFocus)) out << w;
    if (QLayout *layout = w->layout()) {
        collectLayout(layout, out);
        return;
    }
    const QObjectList children = w->children();
    bool any = false;
    for (QObject *o : children)
        if (auto *child = qobject_cast<QWidget *>(o)) {
            any = true;
            collectWidget(child, out);
        }
    if (!any && (w->focusPolicy() & Qt::TabFocus)) out << w;
}

// A box that cannot be typed in is no stop of Tab; it still takes a click, so its
// text can be selected and copied.
void keepReadOnlyOutOfTab(QWidget *w) {
    if (!qobject_cast<QLineEdit *>(w) && !qobject_cast<QPlainTextEdit *>(w)) return;
    if (readOnlyBox(w)) {
        if (w->focusPolicy() & Qt::TabFocus) {
            w->setProperty("qvTabFocusPolicy", int(w->focusPolicy()));
            w->setFocusPolicy(Qt::ClickFocus);
        }
    } else if (const QVariant before = w->property("qvTabFocusPolicy"); before.isValid()) {
        w->setFocusPolicy(Qt::FocusPolicy(before.toInt()));
        w->setProperty("qvTabFocusPolicy", QVariant());
    }
}

QString valueOf(const QWidget *w) {
    if (auto *e = qobject_cast<const QLineEdit *>(w)) return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w)) return c->currentText();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w)) return s->text();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(w)) return m->toPlainText();
    if (auto *t = qobject_cast<const QTextEdit *>(w)) return t->toPlainText();
    if (auto *b = qobject_cast<const QAbstractButton *>(w); b && b->isCheckable())
        return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

class FormKeys : public QObject {
public:
    FormKeys(QDialog *dialog, Interaction &ui) : QObject(dialog), dialog_(dialog), ui_(&ui) {
        setObjectName(QStringLiteral("qvFormKeys"));
        const QList<QWidget *> controls = controlsInReadingOrder(dialog);
        for (int i = 0; i + 1 < controls.size(); ++i)
            QWidget::setTabOrder(controls.at(i), controls.at(i + 1));
        for (QWidget *w : controls) {
            keepReadOnlyOutOfTab(w);
            w->installEventFilter(this);
            if (auto *c = qobject_cast<QComboBox *>(w); c && c->lineEdit())
                c->lineEdit()->installEventFilter(this);
            if (holdsValue(w)) fields_ << w;
            if (auto *b = qobject_cast<QPushButton *>(w);
                b && !save_ && QString(b->text()).remove(QLatin1Char('&')) == kSaveCaption) {
                save_ = b;
                if (b->toolTip().isEmpty()) b->setToolTip(kSaveHint);
            }
        }
        dialog->installEventFilter(this);
        if (!dialog->focusWidget()) {
            for (QWidget *w : controls)
                if (isField(w) && w->isVisibleTo(dialog) && w->isEnabled()) {
                    w->setFocus(Qt::TabFocusReason);
                    break;
                }
        }
    }

    void setUi(Interaction &ui) { ui_ = &ui; }
    void takeUnchanged() {
        unchanged_.clear();
        for (const QWidget *w : fields_) unchanged_ << valueOf(w);
    }
    bool changed() const {
        // What the window writes into read-only boxes (numbers, totals) is no change of
        // the operator's.
        for (int i = 0; i < fields_.size(); ++i)
            if (fields_.at(i) && !readOnlyBox(fields_.at(i)) &&
                valueOf(fields_.at(i)) != unchanged_.value(i))
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ReadOnlyChange) {
            if (auto *w = qobject_cast<QWidget *>(watched)) keepReadOnlyOutOfTab(w);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched != dialog_) {
            // Where the key was pressed: a window that moves the focus itself on
            // Enter keeps that move.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                pressedIn_ = QApplication::focusWidget();
            return false;
        }
        return dialogKey(key);
    }

private:
    // Keys the focused control left unhandled reach the dialog.
    bool dialogKey(QKeyEvent *key) {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->matches(QKeySequence::Save) && save_) {
            if (save_->isVisible() && save_->isEnabled()) save_->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            // Asked once; the answer Yes lets the dialog go as Esc always did.
            return save_ && save_->isVisible() && changed() &&
                   !ui_->ask(dialog_, kDiscardQuestion, QStringLiteral("询问"));
        }
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (mods & ~Qt::ShiftModifier) return false;
        // A dialog with a default button (the print dialog's "打印") keeps Enter for it.
        for (const QPushButton *b : dialog_->findChildren<QPushButton *>())
            if (b->isDefault() && b->isVisible()) return false;
        QWidget *focus = QApplication::focusWidget();
        const QPointer<QWidget> pressed = pressedIn_;
        pressedIn_ = nullptr;
        if (!focus || focus->window() != dialog_) return false;
        if (pressed && pressed != focus) return false;
        if (auto *b = qobject_cast<QAbstractButton *>(focus); b && isPushButton(b)) {
            b->click();
            return true;
        }
        QWidget *owner = focus;
        if (auto *c = qobject_cast<QComboBox *>(focus->parentWidget()); c && c->lineEdit() == focus)
            owner = c;
        if (!holdsValue(owner)) return false;
        if (QWidget *next = nextField(focus, !(mods & Qt::ShiftModifier)))
            next->setFocus(mods & Qt::ShiftModifier ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }

    QDialog *dialog_;
    Interaction *ui_;
    QPushButton *save_ = nullptr;
    QList<QPointer<QWidget>> fields_;
    QStringList unchanged_;
    QPointer<QWidget> pressedIn_;
};

FormKeys *formKeysOf(QWidget *dialog) {
    return dialog ? dialog->findChild<FormKeys *>(QStringLiteral("qvFormKeys"),
                                                  Qt::FindDirectChildrenOnly)
                  : nullptr;
}

}  // namespace

void useFormKeys(QDialog *dialog, Interaction &ui) {
    FormKeys *keys = formKeysOf(dialog);
    if (!keys)
        keys = new FormKeys(dialog, ui);
    else
        keys->setUi(ui);
    keys->takeUnchanged();
}

void markFormSaved(QWidget *dialog) {
    if (FormKeys *keys = formKeysOf(dialog)) keys->takeUnchanged();
}

QList<QWidget *> controlsInReadingOrder(QWidget *form) {
    QList<QWidget *> out;
    if (QLayout *layout = form->layout()) {
        collectLayout(layout, out);
    } else {
        for (QObject *o : form->children())
            if (auto *child = qobject_cast<QWidget *>(o)) collectWidget(child, out);
    }
    return out;
}

QWidget *nextField(QWidget *from, bool forward) {
    QWidget *window = from->window();
    QWidget *w = from;
    // The focus chain is a ring: once round is enough.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return nullptr;
        QWidget *target = w;
        while (target->focusProxy()) target = target->focusProxy();
        if (target == from || target->isAncestorOf(from) || from->isAncestorOf(target)) continue;
        if (target->window() != window || !target->isVisible() || !target->isEnabled()) continue;
        if (!(target->focusPolicy() & Qt::TabFocus)) continue;
        QWidget *owner = target;
        if (auto *c = qobject_cast<QComboBox *>(target->parentWidget());
            c && c->lineEdit() == target)
            owner = c;
        if (isField(owner)) return target;
    }
    return nullptr;
}

void setFocusAfterPick(QWidget *field, QWidget *next) {
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        if (auto *f = qobject_cast<DateField *>(edit->parentWidget())) field = f;
    field->setProperty(kAfterPick, QVariant::fromValue(static_cast<QObject *>(next)));
}

QWidget *focusAfterPick(const QWidget *field) {
    return qobject_cast<QWidget *>(field->property(kAfterPick).value<QObject *>());
}

}  // namespace qv
