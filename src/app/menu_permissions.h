#pragma once
// The main menu as data, and the permission algorithm that gates it by the
// operator's rows of yhqxb. Kept apart from the widgets so it can be tested alone.

#include <QString>
#include <QStringList>
#include <vector>

#include "app/grants.h"

namespace qv {

struct MenuEntry {
    QString name;     // component name, e.g. "s_xydj"
    QString caption;  // e.g. "学员登记"; empty for separators
    bool separator = false;
    bool hidden = false;  // present but never shown
    bool enabled = true;
};

struct TopMenu {
    QString name;  // e.g. "m_rccl"
    QString caption;
    bool hidden = false;
    bool enabled = true;
    std::vector<MenuEntry> entries;
};

// The seven top-level menus with every entry of the main window, in menu order.
std::vector<TopMenu> mainMenuDefinition();

// Enables exactly the entries the operator may open: all of them for the administrator,
// the granted ones for anyone else, none for an operator without grant rows. Top menus
// are never disabled; the last menu (exit) is left alone.
void applyMenuPermissions(std::vector<TopMenu> &menus, const Grants &grants);

// Help and exit stay usable whatever the permissions say.
void enableHelpAndExit(std::vector<TopMenu> &menus);

const MenuEntry *findEntry(const std::vector<TopMenu> &menus, const QString &name);

}  // namespace qv
