#include "Commands.h"

namespace Commands {
int info(const QStringList &)
{
    return fail(QStringLiteral("this command is not available yet"));
}

int text(const QStringList &)
{
    return fail(QStringLiteral("this command is not available yet"));
}

int layout(const QStringList &)
{
    return fail(QStringLiteral("this command is not available yet"));
}

} // namespace Commands
