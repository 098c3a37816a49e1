#pragma once
// A context for widget tests that need no database: settings in a temporary folder,
// a data module with nothing opened and the scripted interaction.

#include <QTemporaryDir>
#include <memory>

#include "app/app_context.h"
#include "quorvel/windows.h"
#include "support/scripted_interaction.h"

namespace qv::test {

template <typename Interaction = ScriptedInteraction>
struct LocalContext {
    LocalContext()
        : settings(home.filePath("quorvel.ini")),
          dbhouse(settings, home.path()),
          ctx{settings, dbhouse, ui, {}} {
        installServices(ctx);
    }
    QTemporaryDir home;
    TGlobal settings;
    Tdbhouse dbhouse;
    Interaction ui;
    AppContext ctx;
};

}  // namespace qv::test
