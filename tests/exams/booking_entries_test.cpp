#include <gtest/gtest.h>

#include <QAction>

#include "app/booking_subject.h"
#include "app/ui/main_window.h"
#include "support/test_env.h"

using namespace qv;
using qv::test::BackendTest;

class BookingEntries : public BackendTest {};

// The three hidden entries open one list; each sets the subject the list is made for
// before the list is created.
TEST_P(BookingEntries, EachEntrySetsItsSubjectBeforeTheListIsCreated) {
    WindowRegistry registry;
    QStringList seen;
    for (const char *entry : {"s_yk", "s_ek", "s_sk"})
        registry.add(QLatin1String(entry),
                     {QStringLiteral("TFormykcx"), false, true, [&seen](AppContext &, QWidget *) {
                          seen << currentBookingSubject();
                          return new QWidget;
                      }});
    TFormmainjx window(env->ctx(), registry);
    // The entries are hidden, and a hidden action is never enabled: shown here so that
    // their handlers can run.
    for (const char *entry : {"s_yk", "s_ek", "s_sk"})
        window.action(QLatin1String(entry))->setVisible(true);
    window.applyPermissions(Grants::of({"s_yk", "s_ek", "s_sk", "N27"}));
    for (const char *entry : {"s_ek", "s_sk", "s_yk"}) window.openEntry(QLatin1String(entry));
    EXPECT_EQ(seen, (QStringList{"2", "3", "1"})) << env->ui().texts().join(" / ").toStdString();
    // Another entry leaves the subject as it was.
    window.openEntry(QStringLiteral("N27"));
    EXPECT_EQ(currentBookingSubject(), QStringLiteral("1"));
}

QV_BOTH_BACKENDS(BookingEntries);
