#include "app/workstation.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace qv {

QString workstationId()
{
    // Host name plus process: two clients on one machine are two workstations too.
    static const QString id = QStringLiteral("%1#%2")
                                  .arg(QSysInfo::machineHostName().left(48))
                                  .arg(QCoreApplication::applicationPid());
    return id;
}

}  // namespace qv
