#include "app/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/audit.h"
#include "app/booking_subject.h"
#include "app/helpers.h"
#include "app/login_session.h"
#include "app/ui/help_window.h"
#include "app/ui/login_window.h"

namespace qv {

namespace {
// Entries whose handler first tests that the entry itself is enabled.
const QStringList kCheckedEntries = {"s_xtbmsz",  "s_fwlxsz", "s_xxcx", "s_jldj",  "s_clxxsz",
                                     "s_dyjz",    "s_xydj",   "s_zlsl", "s_fpjl",  "s_fkgl",
                                     "s_xskjdgl", "s_kssq",   "s_yk",   "s_ek",    "s_sk",
                                     "s_xygl",    "s_xyjdgl", "s_tkgl", "s_fycxtj"};

// Entries only the administrator may open, whatever the grants say.
const QStringList kAdministratorEntries = {"s_czjl", "s_czrz", "s_xsbz"};

const QHash<QString, QString> kButtonGates = {
    {"spSkinSpeedButton1", gate::kCoaches},
    {"spSkinSpeedButton6", gate::kAdministrator},
    {"spSkinSpeedButton11", gate::kExamQuery},
    {"spSkinSpeedButton12", gate::kStudents},
};

struct ButtonDef {
    const char *name;
    const char *caption;
    bool hidden;
};
const ButtonDef kButtons[] = {
    {"spSkinSpeedButton1", "教练信息图", false},
    {"spSkinSpeedButton2", "费用管理", false},
    {"spSkinSpeedButton3", "学员考试情况查询", false},
    {"spSkinSpeedButton4", "学员登记", false},
    {"spSkinSpeedButton8", "导入基础数据", false},
    {"spSkinSpeedButton12", "3年快到期查询", false},
    {"spSkinSpeedButton5", "提成统计", true},
    {"spSkinSpeedButton6", "分校名称设置", false},
    {"spSkinSpeedButton7", "收费项目设置", false},
    {"spSkinSpeedButton9", "欠款管理", true},
    {"spSkinSpeedButton10", "欠款查询", true},
    {"spSkinSpeedButton11", "学员考试次数查询", false},
};
}  // namespace

TFormmainjx::TFormmainjx(AppContext &context, const WindowRegistry &registry, QWidget *parent)
    : QMainWindow(parent), ctx_(context), registry_(registry) {
    setObjectName(QStringLiteral("TFormmainjx"));
    setWindowTitle(QStringLiteral("Quorvel驾校管理系统"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setBackground(QBrush(QColor(0x2d, 0x5f, 0x8a)));
    setCentralWidget(mdi_);

    memo2_ = new QPlainTextEdit(this);
    memo2_->setObjectName(QStringLiteral("Memo2"));
    memo2_->setVisible(false);

    loginTimer_ = new QTimer(this);
    loginTimer_->setObjectName(QStringLiteral("Timer1"));
    loginTimer_->setSingleShot(true);
    loginTimer_->setInterval(1000);
    connect(loginTimer_, &QTimer::timeout, this, [this] { runLogin(); });

    menus_ = mainMenuDefinition();
    buildMenu();
    buildButtons();
    buildStatusBar();
}

void TFormmainjx::buildMenu() {
    auto *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const TopMenu &top : menus_) {
        QMenu *menu = bar->addMenu(top.caption);
        menu->setObjectName(top.name);
        menu->menuAction()->setObjectName(top.name);
        menu->menuAction()->setVisible(!top.hidden);
        topMenus_[top.name] = menu;
        for (const MenuEntry &e : top.entries) {
            QAction *a = e.separator ? menu->addSeparator() : menu->addAction(e.caption);
            a->setObjectName(e.name);
            if (e.hidden) a->setVisible(false);
            if (e.separator) continue;
            if (e.name == QLatin1String("N9")) a->setShortcut(QKeySequence(Qt::Key_F1));
            actions_[e.name] = a;
            const QString name = e.name;
            connect(a, &QAction::triggered, this, [this, name] { openEntry(name); });
        }
        // Another operator takes over without the program ending.
        if (top.name == QLatin1String("m_tcgl")) {
            auto *change = new QAction(QStringLiteral("注销"), menu);
            change->setObjectName(QStringLiteral("s_zx"));
            menu->insertAction(actions_.value(QStringLiteral("s_tc")), change);
            connect(change, &QAction::triggered, this, &TFormmainjx::switchOperator);
        }
    }
}

void TFormmainjx::buildButtons() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("spSkinPanel1"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    for (const ButtonDef &b : kButtons) {
        auto *button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setMinimumSize(150, 44);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setVisible(!b.hidden);
        const QString name = button->objectName();
        connect(button, &QToolButton::clicked, this, [this, name] { buttonClicked(name); });
        layout->addWidget(button);
    }
    layout->addStretch();
    auto *dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("ButtonColumn"));
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setWidget(panel);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
}

void TFormmainjx::buildStatusBar() {
    auto *sb = statusBar();
    sb->setObjectName(QStringLiteral("sb1"));
    const QString texts[4] = {QStringLiteral("当前操作员："), QString(), QStringLiteral("日期："),
                              QString()};
    for (int i = 0; i < 4; ++i) {
        panels_[i] = new QLabel(texts[i], sb);
        panels_[i]->setObjectName(QStringLiteral("sb1_%1").arg(i));
        panels_[i]->setMinimumWidth(i % 2 ? 120 : 0);
        sb->addWidget(panels_[i]);
    }
    dueNotice_ = new QLabel(sb);
    dueNotice_->setObjectName(QStringLiteral("dueNotice"));
    dueNotice_->setVisible(false);
    dueNotice_->setTextFormat(Qt::RichText);
    connect(dueNotice_, &QLabel::linkActivated, this, [this](const QString &entry) {
        if (actions_.contains(entry))
            openEntry(entry);
        else
            buttonClicked(entry);
    });
    sb->addPermanentWidget(dueNotice_);
}

void TFormmainjx::showDueReminder() {
    dueNotice_->setVisible(false);
    const DueReminder &due = ctx_.dueReminder;
    if (!due.counts) return;
    const auto counts = due.counts(ctx_);
    // A reminder that cannot be counted must not stand in the way of the login.
    if (!counts) return;
    QStringList parts;
    const QAction *vehicles = actions_.value(due.vehicleEntry);
    if (vehicles && vehicles->isEnabled() && counts->insurance + counts->inspection > 0)
        parts << QStringLiteral("<a href=\"%1\">保险到期%2条、年检到期%3条</a>")
                     .arg(due.vehicleEntry)
                     .arg(counts->insurance)
                     .arg(counts->inspection);
    if (counts->threeYear > 0 && ctx_.grants.mayOpen(kButtonGates.value(due.studentEntry)))
        parts << QStringLiteral("<a href=\"%1\">报名近3年未领证学员%2名</a>")
                     .arg(due.studentEntry)
                     .arg(counts->threeYear);
    if (parts.isEmpty()) return;
    dueNotice_->setText(QStringLiteral("到期提醒：") + parts.join(QStringLiteral("；")));
    dueNotice_->setVisible(true);
}

void TFormmainjx::syncActions() {
    for (const TopMenu &top : menus_) {
        if (QMenu *m = topMenus_.value(top.name)) m->menuAction()->setEnabled(top.enabled);
        for (const MenuEntry &e : top.entries)
            if (QAction *a = actions_.value(e.name)) a->setEnabled(e.enabled);
    }
}

void TFormmainjx::applyPermissions(const Grants &grants) {
    ctx_.grants = grants;
    applyMenuPermissions(menus_, grants);
    syncActions();
}

void TFormmainjx::enableHelpAndExit() {
    qv::enableHelpAndExit(menus_);
    syncActions();
}

void TFormmainjx::showLoginStatus(const QString &operatorCode, const QDate &day) {
    panels_[1]->setText(operatorCode);
    panels_[3]->setText(day.toString(kDateFormat));
}

void TFormmainjx::setPermissionLines(const PermissionLines &lines) {
    ctx_.lines = lines;
    memo2_->clear();
    memo2_->setPlainText(lines.text());
}

void TFormmainjx::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (firstShown_) return;
    firstShown_ = true;
    // After the window is on screen, as the frame always did.
    QTimer::singleShot(0, this, &TFormmainjx::startUp);
}

void TFormmainjx::startUp() {
    QDir(ctx_.dbhouse.homeDir()).mkpath(QStringLiteral("jlpic"));
    if (!ctx_.dbhouse.openLocal()) {
        ctx_.ui.inform(this, QStringLiteral("bd_data error"));
        ctx_.ui.terminate(1);
        return;
    }
    setWindowTitle(ctx_.settings.str("strjbt"));
    loginTimer_->start();
}

bool TFormmainjx::runLogin() {
    loginTimer_->stop();
    Tloginfm login(ctx_, this);
    ctx_.ui.exec(&login);
    const bool ok = login.succeeded();
    if (!ok) {
        close();
    } else {
        // The administrator's words are not a setting that could lock them out.
        setPermissionLines(PermissionLines::fromList(
            ctx_.grants.isAdministrator() ? QStringLiteral("所有|") : ctx_.login().permissionList));
        showDueReminder();
    }
    Q_EMIT loginFinished(ok);
    return ok;
}

bool TFormmainjx::isChecked(const QString &entryName) const {
    return kCheckedEntries.contains(entryName);
}

void TFormmainjx::openEntry(const QString &entryName) {
    QAction *a = actions_.value(entryName);
    if (!a) return;
    if (isChecked(entryName) && !a->isEnabled()) {
        ctx_.ui.inform(this, QStringLiteral("您没有此使用权限，请和管理员联系！"));
        return;
    }
    performEntry(entryName);
}

void TFormmainjx::performEntry(const QString &entryName) {
    if (entryName == QLatin1String("s_tc")) {
        close();
        ctx_.ui.terminate(0);
        return;
    }
    if (entryName == QLatin1String("N9")) {
        // The user guide's first page in the desktop's browser, or in the program's own
        // help window when no browser takes it; a folder without one is shown in the
        // file manager.
        const QString folder = QDir(ctx_.dbhouse.homeDir()).filePath(QStringLiteral("帮助说明"));
        const QString index = QDir(folder).filePath(QStringLiteral("index.html"));
        const bool guide = QFileInfo::exists(index);
        const QString help = guide ? index : folder;
        if (ctx_.ui.openWithDesktop(help)) return;
        if (guide)
            showGuide(index, this);
        else
            ctx_.ui.inform(this,
                           QStringLiteral("无法打开帮助文件夹：") + QDir::toNativeSeparators(help));
        return;
    }
    // The audit trail and the operator log show every operator's work: the
    // administrator's alone. Every other entry asks its grant, whichever way it came.
    if (kAdministratorEntries.contains(entryName)) {
        if (!ctx_.mayOpen(this, gate::kAdministrator)) return;
    } else if (!ctx_.mayOpen(this, entryName)) {
        return;
    }
    // The three booking entries open one list, each on its own subject.
    if (const QString subject = bookingSubjectOfEntry(entryName); !subject.isEmpty())
        setCurrentBookingSubject(subject);
    const WindowEntry *win = registry_.find(entryName);
    if (!win) {
        const QAction *a = actions_.value(entryName);
        const QString caption = a ? a->text() : entryName;
        ctx_.ui.inform(this, QStringLiteral("“%1”功能尚未开通。").arg(caption));
        return;
    }
    showWindow(*win);
}

void TFormmainjx::showWindow(const WindowEntry &win, bool keepOthers) {
    if (!keepOthers) closeOthers();
    if (win.modal) {
        QWidget *w = win.create(ctx_, this);
        if (auto *dialog = qobject_cast<QDialog *>(w)) ctx_.ui.exec(dialog);
        delete w;
        return;
    }
    if (QWidget *existing = open_.value(win.className)) {
        existing->show();
        return;
    }
    QWidget *w = win.create(ctx_, nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = mdi_->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    open_[win.className] = w;
    // Work windows fill the frame, as they always opened maximized.
    sub->showMaximized();
}

QWidget *TFormmainjx::openWindow(const QString &className) const {
    return open_.value(className).data();
}

void TFormmainjx::closeOthers() {
    for (QMdiSubWindow *sub : mdi_->subWindowList()) sub->close();
    // Closed windows free themselves; their slots are empty from now on.
    open_.clear();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->isModal() && w->isWindow() &&
            !qobject_cast<QMenu *>(w))
            w->close();
}

void TFormmainjx::buttonClicked(const QString &button) {
    // Buttons that perform a menu entry do nothing while that entry is disabled;
    // those that act "as" an entry run its handler, which tests and says so.
    auto perform = [this](const QString &entry) {
        if (QAction *a = actions_.value(entry); a && a->isEnabled()) performEntry(entry);
    };
    if (button == QLatin1String("spSkinSpeedButton2")) return perform(QStringLiteral("s_fycxtj"));
    if (button == QLatin1String("spSkinSpeedButton4")) return perform(QStringLiteral("s_xydj"));
    if (button == QLatin1String("spSkinSpeedButton3") ||
        button == QLatin1String("spSkinSpeedButton5"))
        return openEntry(QStringLiteral("s_fpjl"));
    if (button == QLatin1String("spSkinSpeedButton8")) return openEntry(QStringLiteral("s_dyjz"));
    if (button == QLatin1String("spSkinSpeedButton7")) {
        QAction *a = actions_.value(QStringLiteral("N90"));
        if (a && !a->isEnabled()) {
            ctx_.ui.inform(this, QStringLiteral("您没有此使用权限，请和管理员联系！"));
            return;
        }
        return performEntry(QStringLiteral("N90"));
    }
    if (button == QLatin1String("spSkinSpeedButton9")) return openEntry(QStringLiteral("N11"));
    if (button == QLatin1String("spSkinSpeedButton10")) return openEntry(QStringLiteral("N12"));
    // The buttons without an entry of their own open under the grant of the entry whose
    // records their window shows (or the administrator's, for the organisation).
    if (const QString entry = kButtonGates.value(button); !entry.isEmpty())
        if (!ctx_.mayOpen(this, entry)) return;
    // The remaining buttons open their own windows without a menu entry.
    if (const WindowEntry *win = registry_.find(button)) {
        if (button == QLatin1String("spSkinSpeedButton12")) {
            // The reminder opens beside whatever is open, and never stops the program.
            if (!open_.value(win->className)) showWindow(*win, true);
            return;
        }
        showWindow(*win);
        return;
    }
    const QToolButton *b = findChild<QToolButton *>(button);
    ctx_.ui.inform(this, QStringLiteral("“%1”功能尚未开通。").arg(b ? b->text() : button));
}

void TFormmainjx::logLogout() {
    if (ctx_.login().operatorCode.isEmpty() || !ctx_.central().isValid()) return;
    if (auto s = audit::logLogout(ctx_.central(), ctx_.login().operatorCode,
                                  QDateTime::currentDateTime());
        !s)
        qWarning("operator log: %s", qPrintable(s.message));
}

bool TFormmainjx::switchOperator() {
    closeOthers();
    logLogout();
    ctx_.dbhouse.login = LoginValues();
    applyPermissions(Grants());
    setPermissionLines(PermissionLines());
    showLoginStatus(QString(), QDate());
    return runLogin();
}

void TFormmainjx::closeEvent(QCloseEvent *event) {
    closeOthers();
    logLogout();
    QMainWindow::closeEvent(event);
}

}  // namespace qv
