#pragma once

// `pagelark-cli export ARGS` and `pagelark-cli speak ARGS`: run the program found beside the
// companion that does the command (`pagelark-export ARGS`, `pagelark-speak ARGS`), with the
// arguments' bytes as given and the same settings folder, its output, errors and exit code being the
// command's. Those commands need libraries (Qt Gui and the picture encoders; the voice and the sound
// files) that the text commands start faster without.
namespace HelperProgram {
// program: the path of the helper relative to the companion's folder.
int run(const char *program, int argc, char *argv[]);
} // namespace HelperProgram
