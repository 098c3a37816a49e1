#pragma once
// One worker of quorvel-stress: a workstation that saves as fast as it can through the
// program's own save paths (students, receipts and their changes and deletes, opening
// amounts, debts and repayments, commission settlements, training-hour purchases), on
// a small set of students so that workers meet on the same rows all the time.
//
// After every save the worker writes one line to its output: "S kind" once the save
// returned success (its transaction committed), "F kind message" when it was refused
// or failed. A worker killed between its commit and that line is simply not counted.

#include <QString>
#include <cstdint>

#include "app/db.h"

namespace qv::stress {

// Runs until the process is killed or its output is closed.
[[noreturn]] void runWorker(const Db &db, int worker, std::uint64_t seed, const QString &home);

// The ID-card numbers of the students the workers share (valid check characters).
QString studentId(int n);
inline constexpr int kStudents = 48;

}  // namespace qv::stress
