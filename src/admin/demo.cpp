#include "admin/admin_ops.h"

namespace qv::admin {

Status fillDemo(const Db &, const DemoOptions &, QString *)
{
    return Status::failure(QStringLiteral("demo data is not available yet"));
}

}  // namespace qv::admin
