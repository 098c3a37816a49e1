#include "app/ui/login_window.h"
#include "app/ui/named_button.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ui/main_window.h"
#include "app/ui/password_dialog.h"
#include "schema/ddl.h"

namespace qv {

Tloginfm::Tloginfm(AppContext &context, TFormmainjx *mainWindow)
    : QDialog(mainWindow), ctx_(context), main_(mainWindow), session_(context.dbhouse) {
    setObjectName(QStringLiteral("Tloginfm"));
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    embedded_ = Dialect(ctx_.dbhouse.centralBackend()).embedded();

    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("Edit1"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("Edit2"));
    password_->setEchoMode(QLineEdit::Password);
    server_ = new QLineEdit(this);
    server_->setObjectName(QStringLiteral("Edit3"));
    server_->setMinimumWidth(260);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户代码："), this), 0, 0);
    grid->addWidget(code_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("口    令:"), this), 1, 0);
    grid->addWidget(password_, 1, 1);
    grid->addWidget(
        new QLabel(embedded_ ? QStringLiteral("数据库文件：") : QStringLiteral("服务器名称/IP："),
                   this),
        2, 0);
    grid->addWidget(server_, 2, 1);

    auto *lts = new QLabel(
        QStringLiteral("默认用户代码：admin  初始口令：%1").arg(schema::kInitialPassword), this);
    lts->setObjectName(QStringLiteral("lts"));

    QStringList hints;
    if (embedded_) {
        hints = {QStringLiteral("提示：本机使用内置数据库，无需开启数据库程序。"),
                 QStringLiteral("数据库文件位于上面所示的位置，"),
                 QStringLiteral("由安装程序(quorvel-admin init)建立。"),
                 QStringLiteral("请直接输入用户代码和口令登录。")};
    } else {
        hints = {QStringLiteral("提示：请先开启数据库程序"),
                 QStringLiteral("电脑桌面上有一个开启数据库的快捷方式,双击它就可以开启"),
                 QStringLiteral("数据库,数据库开启后电脑右下角有一个绿色三角形!"),
                 QStringLiteral("数据库开启后，再登录软件。")};
    }
    auto *hintBox = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(hints.at(i), this);
        l->setObjectName(QStringLiteral("Label%1").arg(4 + i));
        hintBox->addWidget(l);
    }

    auto *loginButton = namedButton(this, "spSkinButton3", QStringLiteral("登录"));
    auto *exitButton = namedButton(this, "spSkinButton1", QStringLiteral("退出"));
    auto *hiddenLogin = namedButton(this, "BitBtn1", QStringLiteral("登陆"));
    auto *hiddenExit = namedButton(this, "BitBtn2", QStringLiteral("退出"));
    hiddenLogin->setVisible(false);
    hiddenExit->setVisible(false);
    connect(loginButton, &QPushButton::clicked, hiddenLogin, &QPushButton::click);
    connect(exitButton, &QPushButton::clicked, hiddenExit, &QPushButton::click);
    connect(hiddenLogin, &QPushButton::clicked, this, &Tloginfm::login);
    connect(hiddenExit, &QPushButton::clicked, this, &Tloginfm::exitProgram);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(loginButton);
    buttons->addWidget(exitButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lts);
    layout->addLayout(hintBox);
    layout->addLayout(buttons);

    code_->installEventFilter(this);
    password_->installEventFilter(this);

    focusTimer_ = new QTimer(this);
    focusTimer_->setObjectName(QStringLiteral("Timer1"));
    focusTimer_->setInterval(500);
    connect(focusTimer_, &QTimer::timeout, this, [this] {
        focusTimer_->stop();
        code_->setFocus();
    });
    focusTimer_->start();
}

void Tloginfm::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (embedded_) {
        // The embedded database is a file in the program's folder, not a server to type.
        server_->setText(ctx_.dbhouse.centralFile());
        server_->setReadOnly(true);
    } else {
        server_->setText(ctx_.settings.str("str_server"));
    }
    code_->setText(ctx_.settings.str("strjczyz"));
    session_.resetAttemptFlag();
    code_->setFocus();
}

bool Tloginfm::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == code_ && !code_->text().isEmpty()) password_->setFocus();
            if (watched == password_ && !code_->text().isEmpty() && !password_->text().isEmpty())
                login();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tloginfm::login() {
    const QString server = embedded_ ? ctx_.settings.str("str_server") : server_->text();
    LoginSession::Step step = session_.attempt(code_->text(), password_->text(), server);
    if (step.outcome == LoginSession::Outcome::ConnectFailed) {
        ctx_.ui.inform(this, step.message, step.title);
        reject();
        ctx_.ui.terminate(1);
        return;
    }
    if (!step.message.isEmpty()) ctx_.ui.inform(this, step.message, step.title);
    if (step.outcome == LoginSession::Outcome::MustChangePassword) step = changeInitialPassword();
    if (!step.focus.isEmpty())
        if (auto *w = findChild<QWidget *>(step.focus)) w->setFocus();
    if (step.applyMenu && main_) main_->applyPermissions(step.grants);
    if (step.closeWindow) accept();
    if (step.outcome != LoginSession::Outcome::Success &&
        step.outcome != LoginSession::Outcome::WrongPassword &&
        step.outcome != LoginSession::Outcome::UnknownOperator)
        return;
    if (main_) {
        main_->enableHelpAndExit();
        main_->showLoginStatus(ctx_.login().operatorCode, QDate::currentDate());
    }
}

LoginSession::Step Tloginfm::changeInitialPassword() {
    // Until a new password is stored the operator stays at the login window.
    for (;;) {
        TFormcsmm dialog(ctx_, this);
        if (ctx_.ui.exec(&dialog) != QDialog::Accepted)
            return {LoginSession::Outcome::MustChangePassword, {}, {}, QStringLiteral("Edit2")};
        LoginSession::Step step = session_.finishWithNewPassword(dialog.password());
        if (step.outcome == LoginSession::Outcome::Success) return step;
        ctx_.ui.inform(this, step.message, step.title);
    }
}

void Tloginfm::exitProgram() {
    reject();
    ctx_.ui.terminate(0);
}

void Tloginfm::done(int result) {
    // Closing the window before any attempt ends the program as well.
    if (!session_.attemptMade() && !session_.succeeded() && main_) main_->close();
    QDialog::done(result);
}

}  // namespace qv
