#pragma once

#include <cstddef>

// Large tables written once from start to end (a converted book, its line and display-line
// tables) take a page fault per 4 KiB page on first touch, which on a 100 MB book costs more than
// filling them. Where the kernel gives huge pages on request, ask for them.
namespace HugePages {

// Asks for huge pages over the whole 2 MiB pages inside bytes at data; nothing for smaller blocks.
void prefer(void *data, std::size_t bytes);

} // namespace HugePages
