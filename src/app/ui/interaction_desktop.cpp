#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QUrl>

#include "app/interaction.h"
#include "app/ui/date_picker.h"

namespace qv {

void DesktopInteraction::inform(QWidget *parent, const QString &text, const QString &title) {
    QMessageBox::information(parent, title, text);
}

void DesktopInteraction::warn(QWidget *parent, const QString &text, const QString &title) {
    QMessageBox::warning(parent, title, text);
}

bool DesktopInteraction::ask(QWidget *parent, const QString &text, const QString &title) {
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString DesktopInteraction::openFileName(QWidget *parent, const QString &caption,
                                         const QString &dir, const QString &filter) {
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString DesktopInteraction::saveFileName(QWidget *parent, const QString &caption,
                                         const QString &dir, const QString &filter,
                                         bool confirmOverwrite) {
    return QFileDialog::getSaveFileName(
        parent, caption, dir, filter, nullptr,
        confirmOverwrite ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}

std::optional<QDate> DesktopInteraction::pickDate(QWidget *parent, const QDate &start) {
    TBrDateForm picker(parent);
    if (start.isValid()) picker.setDate(start);
    if (picker.exec() == QDialog::Accepted) return picker.date();
    return std::nullopt;
}

int DesktopInteraction::exec(QDialog *dialog) {
    return dialog->exec();
}

bool DesktopInteraction::openWithDesktop(const QString &path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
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
};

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
    }
    bool step(int done) override {
        // setValue keeps a modal dialog's events flowing, so the window repaints and
        // the cancel button answers while the work goes on.
        dialog_.setValue(done);
        return !dialog_.wasCanceled();
    }

private:
    ProgressDialog dialog_;
};
}  // namespace

std::unique_ptr<Progress> DesktopInteraction::progress(QWidget *parent, const QString &label,
                                                       int total, Cancel cancel) {
    return std::make_unique<DialogProgress>(parent, label, total, cancel);
}

}  // namespace qv
