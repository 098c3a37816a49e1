// Start-up of the client up to the login dialog, without the program's one-second
// login timer: settings, data module, window registry and main window are built, the
// window is shown, the start-up step runs (local print database, caption) and the
// login runs at once. The clock stops when the login dialog Tloginfm is handed to the
// modal seam; the scripted seam then answers Rejected, as a closed login window would.
//
//   QT_QPA_PLATFORM=offscreen build/bench/quorvel_startup_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <cstdio>

#include "app/app_context.h"
#include "app/home.h"
#include "app/ui/main_window.h"
#include "bench_home.h"
#include "quorvel/windows.h"
#include "support/scripted_interaction.h"

using namespace qv;

namespace {

bench::BenchHome &home() {
    static bench::BenchHome h(Backend::Sqlite);
    return h;
}

// The first start-up of the process pays for loading fonts, styles and plugins.
double coldMs = -1;

void runStartup(benchmark::State &state, bool paint) {
    if (!home().ok()) return state.SkipWithError(home().error().toUtf8().constData());
    const QString dir = home().home();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            TGlobal settings(clientIniPath(dir));
            Tdbhouse dbhouse(settings, dir);
            // The modal seam of the tests: answers at once, here noting when the login
            // dialog is handed over.
            test::ScriptedInteraction ui;
            qint64 loginShownNs = -1;
            ui.onExec = [&](QDialog *dialog) {
                if (dialog->objectName() == QLatin1String("Tloginfm") && loginShownNs < 0)
                    loginShownNs = clock.nsecsElapsed();
                return int(QDialog::Rejected);
            };
            AppContext context{settings, dbhouse, ui, {}};
            installServices(context);
            WindowRegistry registry;
            registerWindows(registry);
            TFormmainjx window(context, registry);
            window.resize(1280, 800);
            window.show();
            if (paint) {
                // Lets the frame lay itself out and paint, as the event loop would;
                // the start-up step queued by the first show runs here too.
                QCoreApplication::processEvents();
            }
            if (!dbhouse.local().isValid()) window.startUp();
            window.runLogin();
            if (loginShownNs < 0) return state.SkipWithError("the login dialog was not shown");
            if (!ui.messages.empty())
                return state.SkipWithError(ui.messages.front().text.toUtf8().constData());
            const double seconds = double(loginShownNs) / 1e9;
            state.SetIterationTime(seconds);
            if (coldMs < 0) coldMs = seconds * 1000.0;
        }
        // Deferred deletions of the closed windows, outside the measured time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_StartupToLogin(benchmark::State &state) {
    runStartup(state, false);
}
void BM_StartupToLoginPainted(benchmark::State &state) {
    runStartup(state, true);
}

BENCHMARK(BM_StartupToLogin)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToLoginPainted)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QElapsedTimer appClock;
    appClock.start();
    QApplication app(argc, argv);
    std::fprintf(stderr, "QApplication constructed in %.1f ms (%s)\n",
                 appClock.nsecsElapsed() / 1e6, qgetenv("QT_QPA_PLATFORM").constData());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fprintf(stderr, "first start-up of the process (cold): %.1f ms\n", coldMs);
    return 0;
}
