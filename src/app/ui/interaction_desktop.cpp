#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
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

}  // namespace qv
