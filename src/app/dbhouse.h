#pragma once
// Tdbhouse: the data module. Owns the two connections (central adoacccon, local
// print bddemocnn) and the operator's login values, for the life of the process.

#include <QString>
#include <QStringList>

#include "app/db.h"
#include "app/result.h"
#include "app/settings.h"

namespace qv {

struct LoginValues {
    QString operatorCode;      // userk.dm
    QString operatorId;        // userk.userid, part of every document number
    QString operatorName;      // userk.loginuser
    QString operatorPassword;  // userk.pd (a salted hash)
    QString permissionList;    // userk.qxmc, words joined by "|"
    QString allOperatorsFlag;  // lbb.lbmc of row 1
};

class Tdbhouse {
public:
    static inline const QString kCentral = QStringLiteral("adoacccon");
    static inline const QString kLocal = QStringLiteral("bddemocnn");

    Tdbhouse(TGlobal &settings, QString homeDir);
    ~Tdbhouse();

    TGlobal &settings() { return settings_; }
    const QString &homeDir() const { return home_; }

    // Backend of the central database as the settings choose it.
    Backend centralBackend() const;
    // Full path of the embedded central database file.
    QString centralFile() const;
    QString localFile() const;
    // Connection settings for the central database; server = the host typed at login.
    DbConfig centralConfig(const QString &server) const;

    // Opens the local print database; failure means "bd_data error".
    Status openLocal();
    // The network edition logs every operator in as a server role of their own (role
    // and password given); a workstation whose settings still name one shared database
    // login (db_user) keeps using it until it is upgraded.
    bool operatorLogins() const;
    Status openCentral(const QString &server, const QString &role = {},
                       const QString &password = {});
    // For tests and the admin tool: use already opened connections.
    void adopt(const Db &central, const Db &local);

    const Db &central() const { return central_; }
    const Db &local() const { return local_; }

    LoginValues login;

private:
    TGlobal &settings_;
    QString home_;
    Db central_;
    Db local_;
};

}  // namespace qv
