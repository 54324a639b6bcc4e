#include "Commands.h"

namespace Commands {
int locate(const QStringList &)
{
    return fail(QStringLiteral("this command is not available yet"));
}

} // namespace Commands
