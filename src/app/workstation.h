#pragma once
// Name of this workstation, stored with the rows it puts into the work tables of
// the central database so one workstation never prints another's selection.

#include <QString>

namespace qv {
QString workstationId();
}
