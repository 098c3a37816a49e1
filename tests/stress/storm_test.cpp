// A short storm, as the long one run by hand: workers saving through the program's own
// save paths, killed with SIGKILL at random moments and restarted; afterwards
// quorvel-admin check finds nothing wrong with the books.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "finance/fee_support.h"
#include "support/test_env.h"

using namespace qv;
using qv::test::BackendTest;

namespace {

struct Ran {
    int exitCode = -1;
    QString output;
};

Ran run(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

// The number after "label: " in the output; -1 when the line is missing.
qint64 figure(const QString &output, const QString &label) {
    const auto m = QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(label) +
                                          QStringLiteral(": (\\d+)"),
                                      QRegularExpression::MultilineOption)
                       .match(output);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

}  // namespace

class Storm : public BackendTest {};

TEST_P(Storm, KilledWorkersLeaveBooksThatCheckClean) {
    // The storm writes through every kind of document the check looks at. A few seconds
    // on a busy machine may not reach them all (a repayment needs a debt first): the
    // storm then goes on over the same books, a few more times at most.
    const QStringList tables = {"xjx_xyb", "jx_fyb", "jx_fymxb", "x_khqkmxb", "x_hkb", "x_gmsjb"};
    QStringList unwritten = tables;
    std::string reports;
    for (int round = 0; round < 5 && !unwritten.isEmpty(); ++round) {
        const Ran storm = run(QStringLiteral(QV_STRESS_BIN),
                              {"--home", env->home(), "--workers", "4", "--seconds", "4",
                               "--kill-every-ms", "150", "--seed", QString::number(7 + round)});
        reports += "quorvel-stress:\n" + storm.output.toStdString();
        SCOPED_TRACE(reports);
        ASSERT_EQ(storm.exitCode, 0);
        EXPECT_GT(figure(storm.output, "saves committed"), 0);
        EXPECT_GT(figure(storm.output, "workers killed"), 0);
        EXPECT_EQ(figure(storm.output, "workers that ended by themselves"), 0);
        unwritten.clear();
        for (const QString &table : tables)
            if (test::count(env->db(), QStringLiteral("select count(*) from ") + table) == 0)
                unwritten << table;
    }
    // Every failure below shows the check's findings beside the storms' reports (what the
    // workers could not save, and anything they wrote to their error output).
    SCOPED_TRACE(reports);
    EXPECT_EQ(unwritten, QStringList());

    const Ran check = run(QStringLiteral(QV_ADMIN_BIN), {"check", "--home", env->home()});
    SCOPED_TRACE("quorvel-admin check:\n" + check.output.toStdString());
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(figure(check.output, "inconsistencies found"), 0);
}

QV_BOTH_BACKENDS(Storm);
