#include "app/ui/password_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_context.h"

namespace qv {

namespace {
// Digits, backspace and escape only; editing and moving keys carry no text. A refused
// key is answered with the rule and swallowed.
bool refuseNonDigit(AppContext &ctx, QWidget *owner, const QKeyEvent *key) {
    const QString typed = key->text();
    if (typed.isEmpty() || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace)
        return false;
    if (typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 128) return false;
    ctx.ui.inform(owner, QStringLiteral("密码为数字且最大长度为7位"));
    return true;
}

QLineEdit *passwordField(QWidget *parent, const QString &name) {
    auto *f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setEchoMode(QLineEdit::Password);
    f->setMaxLength(7);
    return f;
}
}  // namespace

TDialogfm::TDialogfm(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TDialogfm"));
    setWindowTitle(QStringLiteral("对话输入框"));

    codeLabel_ = new QLabel(this);
    codeLabel_->setObjectName(QStringLiteral("Label3"));
    codeLabel_->setVisible(false);
    auto *prompt = new QLabel(QStringLiteral("请输入密码"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    field_ = passwordField(this, QStringLiteral("Edit1"));
    auto *hint = new QLabel(QStringLiteral("提示：密码为数字,且最长不超过7位！"), this);
    hint->setObjectName(QStringLiteral("Label2"));

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    for (auto *b : {ok, cancel}) b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(codeLabel_);
    layout->addWidget(prompt);
    layout->addWidget(field_);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    field_->installEventFilter(this);
}

QString TDialogfm::text() const {
    return field_->text();
}

void TDialogfm::setOperatorCode(const QString &code) {
    codeLabel_->setText(QStringLiteral("用户代号：") + code);
    codeLabel_->setVisible(true);
}

bool TDialogfm::eventFilter(QObject *watched, QEvent *event) {
    if (watched != field_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (!field_->text().isEmpty()) accept();
        return true;
    }
    return refuseNonDigit(ctx_, this, key) || QDialog::eventFilter(watched, event);
}

TFormcsmm::TFormcsmm(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TFormcsmm"));
    setWindowTitle(QStringLiteral("修改初始口令"));
    auto *layout = new QGridLayout(this);
    auto *note = new QLabel(
        QStringLiteral("admin还在使用初始口令，任何人都能用它登录。请设置新的口令："), this);
    note->setWordWrap(true);
    layout->addWidget(note, 0, 0, 1, 2);
    const QString captions[2] = {QStringLiteral("新口令："), QStringLiteral("再输一次：")};
    for (int i = 0; i < 2; ++i) {
        fields_[i] = passwordField(this, QStringLiteral("Edit%1").arg(i + 1));
        fields_[i]->installEventFilter(this);
        layout->addWidget(new QLabel(captions[i], this), i + 1, 0);
        layout->addWidget(fields_[i], i + 1, 1);
    }
    layout->addWidget(new QLabel(QStringLiteral("提示：密码为数字,且最长不超过7位！"), this), 3, 0,
                      1, 2);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    for (auto *b : {ok, cancel}) b->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TFormcsmm::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 4, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TFormcsmm::password() const {
    return fields_[0]->text();
}

void TFormcsmm::confirm() {
    if (fields_[0]->text().isEmpty()) {
        ctx_.ui.inform(this, QStringLiteral("请输入新口令！"));
        fields_[0]->setFocus();
        return;
    }
    if (fields_[0]->text() != fields_[1]->text()) {
        ctx_.ui.inform(this, QStringLiteral("新密码与确认密码不相符,请重输！"));
        fields_[1]->setFocus();
        return;
    }
    accept();
}

bool TFormcsmm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (watched == fields_[0] && !fields_[0]->text().isEmpty()) fields_[1]->setFocus();
        if (watched == fields_[1]) confirm();
        return true;
    }
    return refuseNonDigit(ctx_, this, key) || QDialog::eventFilter(watched, event);
}

}  // namespace qv
