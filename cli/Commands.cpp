/*
 * Lets a command report its failure and return the exit code in one statement.
 */
#include "Commands.h"

#include <cstdio>

namespace Commands {
int fail(const QString &message)
{
    std::fprintf(stderr, "pagelark-cli: %s\n", message.toLocal8Bit().constData());
    return 1;
}
} // namespace Commands
