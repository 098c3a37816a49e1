/*
 * Checks parseDateText against two tables of typed text. The first maps each accepted form to its
 * QDate: dash, slash, dot, Chinese-character or bare eight-digit forms, with padding, full-width
 * digits or a trailing time. The second holds strings that must parse to nothing.
 */
#include <gtest/gtest.h>

#include "app/dates.h"
#include "support/printers.h"

using namespace qv;

TEST(DateText, TheFormsStaffTypeAreDates) {
    const std::pair<const char *, QDate> good[] = {
        {"2024-03-06", QDate(2024, 3, 6)},
        {"2024-3-6", QDate(2024, 3, 6)},
        {"2024/03/06", QDate(2024, 3, 6)},
        {"2024/3/6", QDate(2024, 3, 6)},
        {"2024.3.6", QDate(2024, 3, 6)},
        {"20240306", QDate(2024, 3, 6)},
        {"2024年3月6日", QDate(2024, 3, 6)},
        {"1990年03月07日", QDate(1990, 3, 7)},  // as the ID-card reader writes it
        {" 2024-03-06 ", QDate(2024, 3, 6)},
        {"２０２４－０３－０６", QDate(2024, 3, 6)},  // typed with a Chinese input method
        {"2024-03-06 0:00:00", QDate(2024, 3, 6)},
        {"2024-03-06T08:30:00", QDate(2024, 3, 6)},
        {"2024/3/6 8:30", QDate(2024, 3, 6)},
        {"2024-02-29", QDate(2024, 2, 29)},
    };
    for (const auto &[text, date] : good)
        EXPECT_EQ(parseDateText(QString::fromUtf8(text)), date) << text;
}

TEST(DateText, WhatIsNoRealDateIsRefused) {
    // Each entry must convert to false. 2024-02-30 and 2023-02-29 fail on the calendar, not on
    // field ranges. 2024-3/6 mixes separators, and 202403061 has one digit too many for the
    // eight-digit form.
    for (const char *bad :
         {"2024-13-45", "2024-02-30", "2023-02-29", "2024-13-01", "2024-00-10", "2024-3/6",
          "06.03.2024", "6/3/2024", "240306", "202403061", "20241306", "2024-03-06 25:00",
          "2024-03-06 abc", "2024年3月", "abc", "今天", "", "  "})
        EXPECT_FALSE(parseDateText(QString::fromUtf8(bad))) << bad;
}
