#pragma once
// The rules of the organisation settings: branch names, expense kinds, the values
// remembered for the student editor's free-text fields, the software title and the
// all-operators flag. Returns a message for the operator when a value is refused.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "app/db.h"
#include "app/result.h"

namespace qv {

class TGlobal;
struct LoginValues;

class OrgSettingsStore {
public:
    // A row of a one-column list (jx_dwmcb, jx_fylxb).
    struct Named {
        QVariant iid;
        QString text;
    };
    // A row of xjx_bzb: the kind (bz) and the remembered value (nr).
    struct KindValue {
        QVariant iid;
        QString kind;
        QString value;
    };

    static inline const QString kAllBranches = QStringLiteral("所有分校");
    static inline const QString kAllKinds = QStringLiteral("所有");
    // The kinds offered for remembered values; "所有" only filters.
    static const QStringList &kinds();

    explicit OrgSettingsStore(const Db &db) : db_(db) {}

    Result<std::vector<Named>> branches() const;
    // An empty name is refused; a name already present is stored again.
    Status addBranch(const QString &name) const;
    // "所有分校" stands for every branch and can never be deleted.
    static Status checkBranchDeletable(const QString &name);
    Status deleteBranch(const Named &row) const;

    Result<std::vector<Named>> expenseKinds() const;
    Status addExpenseKind(const QString &kind) const;
    Status deleteExpenseKind(const QVariant &iid) const;

    // "所有" lists every kind, any other text only its own rows.
    Result<std::vector<KindValue>> values(const QString &kind) const;
    static Status checkKind(const QString &kind);
    // Each kind and value pair is stored once.
    Status saveValue(const QString &kind, const QString &value) const;
    Status deleteValue(const QVariant &iid) const;

    // lbb row 1, then the login value, so the running program follows at once.
    Status saveAllOperatorsFlag(const QString &flag, LoginValues &login) const;

    // Settings file values; written to the file at once.
    static Status saveTitle(TGlobal &settings, const QString &title);
    static Status saveDomain(TGlobal &settings, const QString &domain);

private:
    Result<std::vector<Named>> named(const QString &sql, const QString &column) const;
    Status run(const QString &sql, const QString &name, const QVariant &value) const;

    Db db_;
};

}  // namespace qv
