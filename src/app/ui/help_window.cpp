#include "app/ui/help_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/ui/named_button.h"

namespace qv {

HelpWindow::HelpWindow(const QString &index, QWidget *owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("帮助说明"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    // Links out of the guide go to whatever the desktop has; its own pages stay here.
    browser_->setOpenExternalLinks(true);
    browser_->setSearchPaths({QFileInfo(index).absolutePath()});
    browser_->setSource(QUrl::fromLocalFile(index));

    auto *back = namedButton(this, "HelpBack", QStringLiteral("后退"));
    auto *forward = namedButton(this, "HelpForward", QStringLiteral("前进"));
    auto *home = namedButton(this, "HelpHome", QStringLiteral("目录"));
    auto *close = namedButton(this, "HelpClose", QStringLiteral("关闭"));
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, browser_, &QTextBrowser::home);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {back, forward, home}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);
    resize(900, 640);
}

HelpWindow *showGuide(const QString &index, QWidget *owner) {
    auto *w =
        owner->findChild<HelpWindow *>(QStringLiteral("HelpWindow"), Qt::FindDirectChildrenOnly);
    if (!w) w = new HelpWindow(index, owner);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

}  // namespace qv
