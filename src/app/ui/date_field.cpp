#include "app/ui/date_field.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include "app/app_context.h"
#include "app/dates.h"
#include "app/helpers.h"
#include "app/ui/form_keys.h"

namespace qv {

// focusNextChild() is protected; the field moves the focus on from its own edit.
class DateField::Edit : public QLineEdit {
public:
    using QLineEdit::focusNextChild;
    using QLineEdit::QLineEdit;
};

DateField::DateField(AppContext &context, const QString &editName, QWidget *parent,
                     const QString &buttonName)
    : QWidget(parent), ctx_(context) {
    setObjectName(editName + QStringLiteral("Field"));
    edit_ = new Edit(this);
    edit_->setObjectName(editName);
    button_ = new QToolButton(this);
    button_->setObjectName(buttonName.isEmpty() ? editName + QStringLiteral("Button") : buttonName);
    button_->setText(QStringLiteral(">>>"));
    // Clicking must not take the focus from the edit, and the button must not sit in
    // the tab chain between the edit and the next field.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setVisible(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    // The field keeps its width whether or not the button shows.
    QSizePolicy keep = button_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    button_->setSizePolicy(keep);
    setFocusProxy(edit_);

    edit_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &DateField::pick);
}

void DateField::setDate(const QDate &date) {
    edit_->setText(date.isValid() ? date.toString(kDateFormat) : QString());
}

QDate DateField::date() const {
    return parseDateText(edit_->text()).value_or(QDate());
}

void DateField::pick() {
    const QDate current = date();
    const std::optional<QDate> chosen =
        ctx_.ui.pickDate(window(), current.isValid() ? current : QDate::currentDate());
    button_->setVisible(false);
    if (!chosen) return;
    edit_->setText(chosen->toString(kDateFormat));
    Q_EMIT picked(*chosen);
    if (QWidget *next = focusAfterPick(this)) {
        next->setFocus(Qt::OtherFocusReason);
        return;
    }
    moveFocusOn();
}

void DateField::moveFocusOn() {
    button_->setVisible(false);
    // On to the next box the operator can type in; buttons and read-only boxes are
    // passed over.
    if (QWidget *next = nextField(edit_))
        next->setFocus(Qt::TabFocusReason);
    else
        static_cast<Edit *>(edit_)->focusNextChild();
}

bool DateField::eventFilter(QObject *watched, QEvent *event) {
    if (watched != edit_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn: {
            // Another window (the picker, a message) coming and going is neither leaving
            // nor entering the field: the button stays as it was.
            const bool returning =
                static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason &&
                awayInOtherWindow_;
            awayInOtherWindow_ = false;
            if (!returning) button_->setVisible(true);
            break;
        }
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
                awayInOtherWindow_ = reason == Qt::ActiveWindowFocusReason;
                break;
            }
            // By the time the edit hears of it the application knows the new focus widget.
            if (QApplication::focusWidget() != button_) button_->setVisible(false);
            break;
        }
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                moveFocusOn();
                return true;  // not the dialog's default button
            }
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv
