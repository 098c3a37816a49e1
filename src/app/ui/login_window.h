#pragma once
// Tloginfm, "用户登录": connects to the central database and admits an operator.

#include <QDialog>

#include "app/app_context.h"
#include "app/login_session.h"

class QLineEdit;
class QTimer;

namespace qv {

class TFormmainjx;

class Tloginfm : public QDialog {
    Q_OBJECT
public:
    Tloginfm(AppContext &context, TFormmainjx *mainWindow);

    bool succeeded() const { return session_.succeeded(); }
    int failures() const { return session_.failures(); }
    void login();        // BitBtn1 "登陆"
    void exitProgram();  // BitBtn2 "退出"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LoginSession::Step changeInitialPassword();

    AppContext &ctx_;
    TFormmainjx *main_;
    LoginSession session_;
    QLineEdit *code_;
    QLineEdit *password_;
    QLineEdit *server_;
    QTimer *focusTimer_;
    bool embedded_;
};

}  // namespace qv
