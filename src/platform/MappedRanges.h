#pragma once

#include <cstddef>

// Keeps a file mapping readable after its file shrinks. Reading a mapped page that lies past the
// file's end raises SIGBUS, which would end the program; for a registered range the handler maps
// zero-filled memory over the rest of the range instead, so the reader sees NUL bytes where the
// file was cut. Addresses outside every registered range go to the handler that was there before.
namespace MappedRanges {

// Registers [begin, begin + length); installs the handler on first use. False when the range
// cannot be guarded (the table is full or the handler cannot be installed): the caller must not
// rely on the mapping then.
bool add(const void *begin, std::size_t length);
// Unregisters the range that starts at begin; call before unmapping it.
void remove(const void *begin);

} // namespace MappedRanges
