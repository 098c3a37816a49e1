#pragma once
// quorvel-admin eligibility: the eligibility board from the command line, one line per
// trainee (身份证号, 姓名, 科目, 状态, 原因), on stdout or into a CSV file.

#include <QStringList>
#include <QTextStream>

#include "app/dialect.h"

namespace qv::admin {

// args after "eligibility": --subject 2|3 [--branch NAME] [--days N] [--csv FILE].
// Exit 0 listed, 2 usage, the file or the database unusable.
int runEligibilityCommand(const QStringList &args, const DbConfig &central, QTextStream &out,
                          QTextStream &err);

}  // namespace qv::admin
