#pragma once

// `pagelark-cli export ARGS`: runs the export program found beside the companion as
// `pagelark-export ARGS`, with the arguments' bytes as given and the same settings folder, its
// output, errors and exit code being the command's.
namespace ExportProgram {
int run(int argc, char *argv[]);
}
