#pragma once
// TFormmainjx: the frame of the program. Opens the login after start-up, gates the
// menu by the operator's permissions and opens one work window at a time.

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <vector>

#include "app/app_context.h"
#include "app/menu_permissions.h"
#include "app/ui/window_registry.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace qv {

class TFormmainjx : public QMainWindow {
    Q_OBJECT
public:
    TFormmainjx(AppContext &context, const WindowRegistry &registry, QWidget *parent = nullptr);

    // What the login admitted: the menu shows it and every other path asks it.
    void applyPermissions(const Grants &grants);
    void enableHelpAndExit();
    void showLoginStatus(const QString &operatorCode, const QDate &day);
    // Fills Memo2 with the permission lines of the logged-in operator.
    void setPermissionLines(const PermissionLines &lines);

    // Performs a menu entry as its handler would ("check" entries test their state); the
    // operator's grant is asked whichever way the entry was reached.
    void openEntry(const QString &entryName);
    void closeOthers();
    QAction *action(const QString &entryName) const { return actions_.value(entryName); }
    QMdiArea *mdiArea() const { return mdi_; }
    // The open instance of a window class, or null.
    QWidget *openWindow(const QString &className) const;

    // Runs the start-up steps of the first show (local database, caption, login timer).
    void startUp();
    // Runs the login (what the login timer does); true when an operator got in.
    bool runLogin();
    // "注销": the work windows close, the operator is logged out and nothing is granted
    // until the next login; a login given up ends the program as at start-up.
    bool switchOperator();
    // The status-bar line saying what is due (nothing when nothing is); its links open
    // the reminder windows.
    void showDueReminder();
    QLabel *dueNotice() const { return dueNotice_; }

Q_SIGNALS:
    void loginFinished(bool succeeded);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildButtons();
    void buildStatusBar();
    void syncActions();
    void buttonClicked(const QString &button);
    void performEntry(const QString &entryName);  // the click of an enabled entry
    bool isChecked(const QString &entryName) const;
    // Opening a window closes the other work windows first, unless told to keep them.
    void showWindow(const WindowEntry &win, bool keepOthers = false);
    void logLogout();

    AppContext &ctx_;
    const WindowRegistry &registry_;
    std::vector<TopMenu> menus_;
    QMap<QString, QAction *> actions_;
    QMap<QString, QMenu *> topMenus_;
    QMap<QString, QPointer<QWidget>> open_;
    QMdiArea *mdi_ = nullptr;
    QPlainTextEdit *memo2_ = nullptr;
    QTimer *loginTimer_ = nullptr;
    QLabel *panels_[4] = {};
    QLabel *dueNotice_ = nullptr;
    bool firstShown_ = false;
};

}  // namespace qv
