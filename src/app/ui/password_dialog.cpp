#include "app/ui/password_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_context.h"

namespace qv {

TDialogfm::TDialogfm(AppContext &context, QWidget *parent) : QDialog(parent), ctx_(context) {
    setObjectName(QStringLiteral("TDialogfm"));
    setWindowTitle(QStringLiteral("对话输入框"));

    codeLabel_ = new QLabel(this);
    codeLabel_->setObjectName(QStringLiteral("Label3"));
    codeLabel_->setVisible(false);
    auto *prompt = new QLabel(QStringLiteral("请输入密码"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("Edit1"));
    field_->setEchoMode(QLineEdit::Password);
    field_->setMaxLength(7);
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
    // Digits, backspace and escape only; editing and moving keys carry no text.
    const QString typed = key->text();
    if (typed.isEmpty() || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace)
        return QDialog::eventFilter(watched, event);
    if (typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 128)
        return QDialog::eventFilter(watched, event);
    ctx_.ui.inform(this, QStringLiteral("密码为数字且最大长度为7位"));
    return true;
}

}  // namespace qv
