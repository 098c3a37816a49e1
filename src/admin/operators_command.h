#pragma once
// quorvel-admin operators: the operators and their grants from the command line, kept
// exactly as the operators window keeps them (on a server, with their roles).

#include <QStringList>
#include <QTextStream>

#include "app/dialect.h"

namespace qv::admin {

// args: the command line after "operators":
//   add CODE --name NAME --number NNN [--branch B] [--words 新增保存,修改] [--password P]
//   passwd CODE [--password P]      (without --password: one line read from stdin)
//   disable CODE
//   grant CODE ENTRY|--all          (ENTRY: a menu entry's name, main or sub)
// Exit 0 done, 1 refused (the reason on err), 2 usage or no database.
int runOperatorsCommand(const QStringList &args, const DbConfig &central, QTextStream &out,
                        QTextStream &err);

}  // namespace qv::admin
