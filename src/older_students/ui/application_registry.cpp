/*
 * Registers the exam application, booking and result windows with the window registry; each entry
 * carries a class name, two flags and a factory that creates the window. The menu keys s_kssq and
 * s_yk, s_ek, s_sk open list windows and ignore the parent passed in. The other windows are keyed
 * by their class name, take the parent, and carry the opposite flag pair.
 */
#include "older_students/ui/application_registry.h"

#include "app/booking_subject.h"
#include "older_students/ui/application_windows.h"
#include "older_students/ui/booking_windows.h"
#include "older_students/ui/result_windows.h"

namespace qv::applications {

void registerApplicationWindows(WindowRegistry &registry) {
    registry.add(QStringLiteral("s_kssq"), {QStringLiteral("TFormkssqcx"), false, true,
                                            [](AppContext &context, QWidget *) -> QWidget * {
                                                return new TFormkssqcx(context);
                                            }});
    // All three menu keys create the same TFormykcx; the entry key is not passed to the window.
    for (const char *entry : {"s_yk", "s_ek", "s_sk"})
        registry.add(QLatin1String(entry), {QStringLiteral("TFormykcx"), false, true,
                                            [](AppContext &context, QWidget *) -> QWidget * {
                                                return new TFormykcx(context);
                                            }});
    // Opened from other windows, never from the menu.
    registry.add(QStringLiteral("TFormkssqtj"),
                 {QStringLiteral("TFormkssqtj"), true, false,
                  [](AppContext &context, QWidget *parent) -> QWidget * {
                      return new TFormkssqtj(context, parent);
                  }});
    registry.add(QStringLiteral("TFormyktj"),
                 {QStringLiteral("TFormyktj"), true, false,
                  [](AppContext &context, QWidget *parent) -> QWidget * {
                      // The subject is read from currentBookingSubject() each time the window is
                      // created, not when it is registered.
                      return new TFormyktj(context, currentBookingSubject(), parent);
                  }});
    registry.add(QStringLiteral("TFormxykscj"),
                 {QStringLiteral("TFormxykscj"), true, false,
                  [](AppContext &context, QWidget *parent) -> QWidget * {
                      // Created with an empty student number when opened through the registry.
                      return new TFormxykscj(context, QString(), parent);
                  }});
    registry.add(QStringLiteral("TFormdgxycj"),
                 {QStringLiteral("TFormdgxycj"), true, false,
                  [](AppContext &context, QWidget *parent) -> QWidget * {
                      return new TFormdgxycj(context, QString(), parent);
                  }});
    registry.add(QStringLiteral("TFormbkcx"),
                 {QStringLiteral("TFormbkcx"), true, false,
                  [](AppContext &context, QWidget *parent) -> QWidget * {
                      return new TFormbkcx(context, parent);
                  }});
}

}  // namespace qv::applications
