#pragma once
// The date field of every window: an edit with a small ">>>" button that appears
// while the edit has the focus and opens the date picker. Enter moves on to the
// next field, as does a picked date.

#include <QDate>
#include <QLineEdit>
#include <QWidget>

class QToolButton;

namespace qv {

struct AppContext;

class DateField : public QWidget {
    Q_OBJECT
public:
    // editName is the edit's control name (Edit3, ...); the button gets buttonName,
    // or editName + "Button" when none is given.
    DateField(AppContext &context, const QString &editName, QWidget *parent = nullptr,
              const QString &buttonName = {});

    QLineEdit *edit() const { return edit_; }
    QToolButton *button() const { return button_; }
    QString text() const { return edit_->text(); }
    void setText(const QString &text) { edit_->setText(text); }
    void setDate(const QDate &date);
    // The typed date in any form staff type (parseDateText), invalid when the text is
    // no date.
    QDate date() const;

    // What the button does: asks the picker (starting at the field's date or today);
    // a picked date is written as yyyy-MM-dd and the focus moves on.
    void pick();

Q_SIGNALS:
    void picked(const QDate &date);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Edit;
    void moveFocusOn();

    AppContext &ctx_;
    QLineEdit *edit_;
    QToolButton *button_;
    bool awayInOtherWindow_ = false;
};

}  // namespace qv
