#pragma once

#include <QString>
#include <QtGlobal>

// How much memory the system can still give a process, so that a book too large for it is refused
// with a message instead of the system ending the program half-way through the open.
namespace AvailableMemory {

// The lower of MemAvailable of /proc/meminfo and the room left under the memory limits of the
// process's control group (bytes()); -1 when neither can be read (no limit is applied then).
qint64 bytes();
// The same read under root ("/" for the system's own; a test gives a folder holding proc/ and sys/).
qint64 bytesUnder(const QString &root);
// Whether the system can still give that many bytes (true when it cannot be told).
bool fits(qint64 bytes);
// Makes bytes() give this value (tests); a negative value goes back to the system's figure.
void overrideForTests(qint64 value);

} // namespace AvailableMemory
