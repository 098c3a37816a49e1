#pragma once
// TDialogfm, "对话输入框": asks for an operator's password (digits, at most 7).
// Both buttons simply close it; the caller reads the field whatever closed it.

#include <QDialog>

class QLabel;
class QLineEdit;

namespace qv {

struct AppContext;

class TDialogfm : public QDialog {
    Q_OBJECT
public:
    explicit TDialogfm(AppContext &context, QWidget *parent = nullptr);

    QString text() const;
    // Shows "用户代号：" followed by the operator's code above the field.
    void setOperatorCode(const QString &code);
    QLineEdit *field() const { return field_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    QLineEdit *field_;
    QLabel *codeLabel_;
};

}  // namespace qv
