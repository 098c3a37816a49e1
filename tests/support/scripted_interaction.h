#pragma once
// Interaction seam for tests: records every message and answers from a script.

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "app/interaction.h"
#include "app/ui/form_keys.h"

namespace qv::test {

class ScriptedInteraction : public Interaction {
public:
    struct Message {
        QString kind;  // "inform", "warn", "ask"
        QString text;
        QString title;
    };

    void inform(QWidget *, const QString &text, const QString &title) override {
        messages.push_back({QStringLiteral("inform"), text, title});
    }
    void warn(QWidget *, const QString &text, const QString &title) override {
        messages.push_back({QStringLiteral("warn"), text, title});
    }
    bool ask(QWidget *, const QString &text, const QString &title) override {
        messages.push_back({QStringLiteral("ask"), text, title});
        if (answers.empty()) return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override {
        return popFile();
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &,
                         bool) override {
        return popFile();
    }
    std::optional<QDate> pickDate(QWidget *, const QDate &) override {
        ++datePicks;
        if (dates.empty()) return std::nullopt;
        auto d = dates.front();
        dates.pop_front();
        return d;
    }
    int exec(QDialog *dialog) override {
        execed << dialog->objectName();
        // The keyboard rules every dialog gets, as production puts them on.
        useFormKeys(dialog, *this);
        // Shown as a modal dialog would be, so its "when shown" steps run.
        dialog->setResult(0);
        dialog->show();
        const int result = onExec ? onExec(dialog) : int(QDialog::Rejected);
        dialog->hide();
        return result;
    }
    bool openWithDesktop(const QString &path) override {
        opened << path;
        return desktopWorks;
    }
    void terminate(int code) override { terminated = code; }
    // Records each step; cancels once `cancelAt` steps are done (never when negative), in
    // every progress or only in those whose label starts with `cancelIn`. A progress that
    // offers no cancel is never cancelled.
    std::unique_ptr<Progress> progress(QWidget *, const QString &label, int total,
                                       Cancel cancel = Cancel::Allowed) override {
        progressLabels << label;
        progressTotals << total;
        progressCancels.push_back(cancel);
        struct Recorder : Progress {
            ScriptedInteraction &owner;
            bool cancels;
            Recorder(ScriptedInteraction &o, bool c) : owner(o), cancels(c) {}
            bool step(int done) override {
                owner.progressSteps.push_back(done);
                return !cancels || owner.cancelAt < 0 || done < owner.cancelAt;
            }
        };
        return std::make_unique<Recorder>(*this,
                                          cancel == Cancel::Allowed && label.startsWith(cancelIn));
    }

    QStringList texts() const {
        QStringList t;
        for (const auto &m : messages) t << m.text;
        return t;
    }
    QString lastText() const { return messages.empty() ? QString() : messages.back().text; }

    std::vector<Message> messages;
    std::deque<bool> answers;
    std::deque<std::optional<QDate>> dates;
    std::deque<QString> files;
    std::function<int(QDialog *)> onExec;
    QStringList execed;
    QStringList opened;
    bool desktopWorks = true;
    QStringList progressLabels;
    QList<int> progressTotals;
    std::vector<Cancel> progressCancels;
    std::vector<int> progressSteps;
    int cancelAt = -1;
    QString cancelIn;
    int datePicks = 0;
    int terminated = -1;

private:
    QString popFile() {
        if (files.empty()) return {};
        QString f = files.front();
        files.pop_front();
        return f;
    }
};

}  // namespace qv::test
