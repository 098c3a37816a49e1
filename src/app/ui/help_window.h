#pragma once
// The user guide inside the program, for a workstation where no browser opens it:
// Qt's text browser shows the guide's pages, their pictures and the links between them.

#include <QWidget>

class QTextBrowser;

namespace qv {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // index: the guide's first page; the window closes itself when asked to close.
    HelpWindow(const QString &index, QWidget *owner);
    QTextBrowser *browser() const { return browser_; }

private:
    QTextBrowser *browser_;
};

// Shows the guide in the owner's help window, making it when there is none yet.
HelpWindow *showGuide(const QString &index, QWidget *owner);

}  // namespace qv
