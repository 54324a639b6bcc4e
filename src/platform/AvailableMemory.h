#pragma once

#include <QtGlobal>

// How much memory the system can still give a process, so that a book too large for it is refused
// with a message instead of the system ending the program half-way through the open.
namespace AvailableMemory {

// MemAvailable of /proc/meminfo in bytes, or -1 when it cannot be read (no limit is applied then).
qint64 bytes();
// Whether the system can still give that many bytes (true when it cannot be told).
bool fits(qint64 bytes);
// Makes bytes() give this value (tests); a negative value goes back to the system's figure.
void overrideForTests(qint64 value);

} // namespace AvailableMemory
