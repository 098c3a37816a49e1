// quorvel-stress: workstations saving at once, killed at random moments and restarted.
//   quorvel-stress --home DIR --workers N --seconds S --kill-every-ms M
//                  [--backend sqlite|postgres --host H --port P --user U --password P
//                   --database NAME] [--seed S]
// The home folder holds an installation made by quorvel-admin init; the connection comes
// from its settings file, the options override it as they do for quorvel-admin.
//
// N worker processes (this program again, with --worker) run the program's own save
// paths on the same few students. About every M milliseconds one of them, picked at
// random, gets SIGKILL wherever it is (in the middle of a transaction, a commit, a
// draw of a document number) and a new one takes its place. After S seconds the rest
// are killed too and the storm prints:
//   saves committed: N   saves the workers saw succeed (a killed worker's last save,
//                        committed or not, is not counted)
//   workers killed: N    kills during the storm (the stop at the end not counted)
// followed by the refusals and failures by message. Then run quorvel-admin check.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "app/dbhouse.h"
#include "app/home.h"
#include "app/settings.h"
#include "stress_worker.h"

using namespace qv;

namespace {

QString option(const QStringList &args, const QString &name, const QString &fallback = {}) {
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : fallback;
}

int usage() {
    std::fputs(
        "usage: quorvel-stress --home DIR --workers N --seconds S --kill-every-ms M\n"
        "         [--backend sqlite|postgres --host H --port P --user U --password P\n"
        "          --database NAME] [--seed S]\n",
        stderr);
    return 2;
}

// The central database as quorvel-admin finds it: the home's settings, then the options.
DbConfig centralConfig(const QStringList &args, const QString &home) {
    TGlobal settings(clientIniPath(home));
    if (args.contains(QLatin1String("--backend")))
        settings.setValue("db_type", option(args, "--backend"));
    for (const auto &[opt, key] : {std::pair{"--port", "db_port"},
                                   {"--user", "db_user"},
                                   {"--password", "db_password"},
                                   {"--database", "db_name"}})
        if (args.contains(QLatin1String(opt))) settings.setValue(key, option(args, opt));
    Tdbhouse dbhouse(settings, home);
    return dbhouse.centralConfig(option(args, "--host", settings.str("str_server")));
}

struct Child {
    pid_t pid = -1;
    int fd = -1;
    QByteArray pending;  // a line not yet complete
};

class Storm {
public:
    Storm(QStringList workerArgs, std::uint64_t seed) : args_(std::move(workerArgs)), rng_(seed) {}

    bool start(int slot) {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        QList<QByteArray> argv8;
        argv8 << self;
        for (const QString &a : args_) argv8 << a.toUtf8();
        argv8 << "--worker" << QByteArray::number(slot) << "--worker-seed"
              << QByteArray::number(qulonglong(rng_()));
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char *> argv;
            for (QByteArray &a : argv8) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        children_[size_t(slot)] = Child{pid, fds[0], {}};
        return true;
    }

    void kill(int slot, bool counted) {
        Child &c = children_[size_t(slot)];
        if (c.pid < 0) return;
        ::kill(c.pid, SIGKILL);
        ::waitpid(c.pid, nullptr, 0);
        drain(c);  // what it wrote before it died still counts
        ::close(c.fd);
        c = Child{};
        if (counted) ++killed_;
    }

    int run(int workers, int seconds, int killEveryMs) {
        children_.resize(size_t(workers));
        for (int i = 0; i < workers; ++i)
            if (!start(i)) {
                std::perror("quorvel-stress: cannot start a worker");
                return 1;
            }
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        std::uniform_int_distribution<int> gap(std::max(1, killEveryMs / 2),
                                               std::max(1, killEveryMs * 3 / 2));
        auto nextKill = Clock::now() + std::chrono::milliseconds(gap(rng_));
        while (Clock::now() < end) {
            const auto wake = std::min(end, nextKill);
            const auto waitMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
            poll(std::max<long long>(0, waitMs));
            if (Clock::now() >= nextKill && Clock::now() < end) {
                const int slot = std::uniform_int_distribution<int>(0, workers - 1)(rng_);
                kill(slot, true);
                if (!start(slot)) {
                    std::perror("quorvel-stress: cannot restart a worker");
                    return 1;
                }
                nextKill = Clock::now() + std::chrono::milliseconds(gap(rng_));
            }
        }
        for (int i = 0; i < workers; ++i) kill(i, false);
        report(workers);
        return 0;
    }

private:
    void poll(long long ms) {
        std::vector<pollfd> fds;
        for (const Child &c : children_)
            if (c.fd >= 0) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), int(std::min<long long>(ms, 1000))) <= 0) return;
        for (size_t slot = 0; slot < children_.size(); ++slot) {
            Child &c = children_[slot];
            for (const pollfd &p : fds)
                if (p.fd == c.fd && (p.revents & (POLLIN | POLLHUP)) && !readSome(c))
                    ended(int(slot));
        }
    }

    // A worker that stopped without being killed: a crash or a failed start. Told at
    // the end with its exit status, and replaced.
    void ended(int slot) {
        Child &c = children_[size_t(slot)];
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        ::close(c.fd);
        c = Child{};
        ++ended_;
        lastEnd_ = WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                       : QStringLiteral("exit %1").arg(WEXITSTATUS(status));
        start(slot);
    }

    // Reads what is there without waiting; false at the end of the pipe.
    bool readSome(Child &c) {
        char buf[4096];
        const ssize_t n = ::read(c.fd, buf, sizeof buf);
        if (n <= 0) return false;
        c.pending.append(buf, n);
        qsizetype at;
        while ((at = c.pending.indexOf('\n')) >= 0) {
            line(c.pending.left(at));
            c.pending.remove(0, at + 1);
        }
        return true;
    }

    void drain(Child &c) {
        while (readSome(c)) {
        }
        c.pending.clear();  // an unfinished line was never fully told
    }

    void line(const QByteArray &l) {
        if (l.startsWith("S ")) {
            ++saves_;
            ++savesByKind_[l.mid(2)];
        } else if (l.startsWith("F ")) {
            ++failed_;
            ++failures_[l.mid(2)];
        }
    }

    void report(int workers) {
        QTextStream out(stdout);
        out << "saves committed: " << saves_ << "\n";
        out << "workers killed: " << killed_ << "\n";
        out << "workers stopped at the end: " << workers << "\n";
        out << "workers that ended by themselves: " << ended_;
        if (ended_ > 0) out << " (last: " << lastEnd_ << ")";
        out << "\n";
        out << "saves refused or failed: " << failed_ << "\n";
        for (const auto &[kind, n] : savesByKind_)
            out << "  saved\t" << n << "\t" << QString::fromUtf8(kind) << "\n";
        std::vector<std::pair<qint64, QByteArray>> byCount;
        for (const auto &[what, n] : failures_) byCount.emplace_back(n, what);
        std::sort(byCount.rbegin(), byCount.rend());
        for (size_t i = 0; i < byCount.size() && i < 20; ++i)
            out << "  not saved\t" << byCount[i].first << "\t"
                << QString::fromUtf8(byCount[i].second) << "\n";
    }

    QStringList args_;
    std::mt19937_64 rng_;
    std::vector<Child> children_;
    qint64 saves_ = 0, failed_ = 0, killed_ = 0, ended_ = 0;
    QString lastEnd_;
    std::map<QByteArray, qint64> savesByKind_, failures_;
};

}  // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const QString home = option(args, "--home");
    if (home.isEmpty()) return usage();
    const DbConfig config = centralConfig(args, home);

    if (args.contains(QLatin1String("--worker"))) {
        const int worker = option(args, "--worker").toInt();
        auto db = Db::open(config, QStringLiteral("stress_worker"));
        if (!db) {
            std::fprintf(stderr, "worker %d: %s\n", worker, qPrintable(db.message()));
            return 1;
        }
        stress::runWorker(*db, worker, option(args, "--worker-seed").toULongLong(), home);
    }

    bool ok1 = false, ok2 = false, ok3 = false;
    const int workers = option(args, "--workers").toInt(&ok1);
    const int seconds = option(args, "--seconds").toInt(&ok2);
    const int killEveryMs = option(args, "--kill-every-ms").toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || workers < 1 || workers > 64 || seconds < 1 || killEveryMs < 1)
        return usage();
    {
        // A home without its databases fails here, once, not in every worker.
        auto db = Db::open(config, QStringLiteral("stress_probe"));
        if (!db) {
            std::fprintf(stderr, "quorvel-stress: %s\n", qPrintable(db.message()));
            return 1;
        }
    }
    Db::close(QStringLiteral("stress_probe"));
    ::signal(SIGPIPE, SIG_IGN);
    const std::uint64_t seed = option(args, "--seed").isEmpty()
                                   ? std::random_device{}()
                                   : option(args, "--seed").toULongLong();
    return Storm(args, seed).run(workers, seconds, killEveryMs);
}
