#pragma once
// TDialogfm, "对话输入框": asks for an operator's password (digits, at most 7).
// "确定" (or Enter) accepts it, "取消" and Esc reject it: a rejected dialog gives
// no password, and the caller changes nothing.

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

// TFormcsmm, "修改初始口令": the new password, typed twice, that replaces the initial
// one at the administrator's first login. Digits only, at most 7, as every password.
class TFormcsmm : public QDialog {
    Q_OBJECT
public:
    explicit TFormcsmm(AppContext &context, QWidget *parent = nullptr);
    QString password() const;
    void confirm();  // "确定": both fields filled and equal

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    QLineEdit *fields_[2];
};

}  // namespace qv
