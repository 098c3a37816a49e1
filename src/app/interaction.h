#pragma once
// The one seam for everything modal: message boxes, questions, file dialogs, the
// date picker, modal dialogs, the desktop's file manager and ending the program.
// Windows never call QMessageBox or QDialog::exec themselves; tests script answers.

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

class QWidget;
class QDialog;

namespace qv {

// A piece of work that may take a while: shows how far it is and lets the operator
// cancel it where that loses nothing.
class Progress {
public:
    virtual ~Progress() = default;
    // How many of the steps are done; false once the operator has cancelled.
    virtual bool step(int done) = 0;
};

// Whether a progress offers a cancel: work that cannot stop half way without leaving
// something half done (a print job handed to the printer) shows its progress only.
enum class Cancel { Allowed, NotOffered };

class Interaction {
public:
    virtual ~Interaction() = default;
    // Message with an OK button; title "提示" unless a window uses another.
    virtual void inform(QWidget *parent, const QString &text,
                        const QString &title = QStringLiteral("提示")) = 0;
    virtual void warn(QWidget *parent, const QString &text,
                      const QString &title = QStringLiteral("提示")) = 0;
    // Yes/No question with a question icon; true for Yes.
    virtual bool ask(QWidget *parent, const QString &text,
                     const QString &title = QStringLiteral("询问")) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter) = 0;
    // confirmOverwrite false: the caller asks its own question about an existing file.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                 const QString &filter, bool confirmOverwrite = true) = 0;
    // The date picker TBrDateForm; nullopt when cancelled.
    virtual std::optional<QDate> pickDate(QWidget *parent, const QDate &start) = 0;
    // Shows a modal dialog and returns its result code.
    virtual int exec(QDialog *dialog) = 0;
    // Opens a folder or file with the desktop's default application; false if none.
    virtual bool openWithDesktop(const QString &path) = 0;
    // Ends the program at once (after a fatal start-up or login failure).
    virtual void terminate(int code) = 0;
    // Progress of work of `total` steps; the window stays responsive and the work can
    // be cancelled unless `cancel` says otherwise (then step() never returns false).
    // Shown only when the work lasts more than a moment.
    virtual std::unique_ptr<Progress> progress(QWidget *parent, const QString &label, int total,
                                               Cancel cancel = Cancel::Allowed);
};

// What production uses: real dialogs.
class DesktopInteraction : public Interaction {
public:
    void inform(QWidget *parent, const QString &text, const QString &title) override;
    void warn(QWidget *parent, const QString &text, const QString &title) override;
    bool ask(QWidget *parent, const QString &text, const QString &title) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &dir,
                         const QString &filter, bool confirmOverwrite = true) override;
    std::optional<QDate> pickDate(QWidget *parent, const QDate &start) override;
    int exec(QDialog *dialog) override;
    bool openWithDesktop(const QString &path) override;
    void terminate(int code) override;
    std::unique_ptr<Progress> progress(QWidget *parent, const QString &label, int total,
                                       Cancel cancel = Cancel::Allowed) override;
};

// Without a window to show it in, work just runs to its end.
inline std::unique_ptr<Progress> Interaction::progress(QWidget *, const QString &, int, Cancel) {
    struct Silent : Progress {
        bool step(int) override { return true; }
    };
    return std::make_unique<Silent>();
}

}  // namespace qv
