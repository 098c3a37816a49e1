#pragma once
// Which work window each main-menu entry or button opens. Each subsystem adds its
// windows at start-up; an entry without a window says so instead of doing nothing.

#include <QString>
#include <functional>
#include <map>

class QWidget;

namespace qv {

struct AppContext;

struct WindowEntry {
    QString className;  // one instance per class, e.g. "TFormxyzlx"
    bool modal = false;
    bool wantsLines = false;  // receives the permission lines
    // Creates the window; parent is the main window (modal dialogs) or null.
    std::function<QWidget *(AppContext &, QWidget *parent)> create;
};

class WindowRegistry {
public:
    void add(const QString &entryName, WindowEntry win) { entries_[entryName] = std::move(win); }
    const WindowEntry *find(const QString &entryName) const {
        auto it = entries_.find(entryName);
        return it == entries_.end() ? nullptr : &it->second;
    }

private:
    std::map<QString, WindowEntry> entries_;
};

}  // namespace qv
