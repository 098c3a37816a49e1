#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "app/interaction.h"
#include "app/ui/date_picker.h"
#include "app/ui/form_keys.h"

namespace qv {

namespace {
// How long the desktop's opener has to say that no program takes the file. Without a
// desktop, xdg-open runs the program itself and only returns when it ends: still
// running after this time means the file is open.
constexpr int kOpenerAnswerMs = 4000;

void suspendProgresses();
}  // namespace

void DesktopInteraction::inform(QWidget *parent, const QString &text, const QString &title) {
    suspendProgresses();
    QMessageBox::information(parent, title, text);
}

void DesktopInteraction::warn(QWidget *parent, const QString &text, const QString &title) {
    suspendProgresses();
    QMessageBox::warning(parent, title, text);
}

bool DesktopInteraction::ask(QWidget *parent, const QString &text, const QString &title) {
    suspendProgresses();
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString DesktopInteraction::openFileName(QWidget *parent, const QString &caption,
                                         const QString &dir, const QString &filter) {
    suspendProgresses();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString DesktopInteraction::saveFileName(QWidget *parent, const QString &caption,
                                         const QString &dir, const QString &filter,
                                         bool confirmOverwrite) {
    suspendProgresses();
    return QFileDialog::getSaveFileName(
        parent, caption, dir, filter, nullptr,
        confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}

std::optional<QDate> DesktopInteraction::pickDate(QWidget *parent, const QDate &start) {
    suspendProgresses();
    TBrDateForm picker(parent);
    if (start.isValid()) picker.setDate(start);
    if (picker.exec() == QDialog::Accepted) return picker.date();
    return std::nullopt;
}

int DesktopInteraction::exec(QDialog *dialog) {
    suspendProgresses();
    useFormKeys(dialog, *this);
    return dialog->exec();
}

bool DesktopInteraction::openWithDesktop(const QString &path) {
    // QDesktopServices only says that the opener started, not that a program took the
    // file; its exit code does.
    if (!QFileInfo::exists(path)) return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({path});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    QEventLoop wait;
    QTimer enough;
    enough.setSingleShot(true);
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    QObject::connect(&enough, &QTimer::timeout, &wait, &QEventLoop::quit);
    enough.start(kOpenerAnswerMs);
    if (process->state() != QProcess::NotRunning) wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() == QProcess::NotRunning) {
        const bool opened =
            process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    // Left to run with the program it opened, and to go when that ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

void DesktopInteraction::terminate(int code) {
    // Leaves every running event loop, the login dialog's included.
    QApplication::exit(code);
}

namespace {
// A progress dialog that, when it offers no cancel, also ignores Esc and the window's
// close button: either would otherwise hide it while the work goes on.
class ProgressDialog : public QProgressDialog {
public:
    ProgressDialog(const QString &label, Cancel cancel, int total, QWidget *parent)
        : QProgressDialog(label, QStringLiteral("取消"), 0, total, parent),
          cancellable_(cancel == Cancel::Allowed) {
        if (!cancellable_) {
            setCancelButton(nullptr);
            setWindowFlag(Qt::WindowCloseButtonHint, false);
        }
    }
    // While held the dialog stays hidden, its own timer's show included.
    void hold(bool held) { held_ = held; }
    void setVisible(bool visible) override {
        if (visible && held_) return;
        QProgressDialog::setVisible(visible);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (!cancellable_ && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QProgressDialog::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override {
        if (!cancellable_) {
            event->ignore();
            return;
        }
        QProgressDialog::closeEvent(event);
    }

private:
    bool cancellable_;
    bool held_ = false;
};

class DialogProgress;
// The progresses alive now, so that whatever the work leads to (a preview, a message)
// opens with no progress box left over it.
std::vector<DialogProgress *> liveProgresses;

class DialogProgress : public Progress {
public:
    DialogProgress(QWidget *parent, const QString &label, int total, Cancel cancel)
        : dialog_(label, cancel, total, parent) {
        dialog_.setWindowTitle(QStringLiteral("请稍候"));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(800);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
        liveProgresses.push_back(this);
    }
    ~DialogProgress() override { std::erase(liveProgresses, this); }
    bool step(int done) override {
        // Work that goes on after a question shows its progress again.
        if (suspended_) {
            suspended_ = false;
            dialog_.hold(false);
            if (wasShown_) dialog_.show();
        }
        // setValue keeps a modal dialog's events flowing, so the window repaints and
        // the cancel button answers while the work goes on.
        dialog_.setValue(done);
        return !dialog_.wasCanceled();
    }
    // Out of the way of the window or message the work has led to.
    void suspend() {
        if (suspended_) return;
        wasShown_ = dialog_.isVisible();
        dialog_.hold(true);
        dialog_.hide();
        suspended_ = true;
    }

private:
    ProgressDialog dialog_;
    bool suspended_ = false;
    bool wasShown_ = false;
};

void suspendProgresses() {
    for (DialogProgress *p : liveProgresses) p->suspend();
}
}  // namespace

std::unique_ptr<Progress> DesktopInteraction::progress(QWidget *parent, const QString &label,
                                                       int total, Cancel cancel) {
    return std::make_unique<DialogProgress>(parent, label, total, cancel);
}

}  // namespace qv
