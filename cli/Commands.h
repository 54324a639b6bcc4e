#pragma once

#include "text/BookEncoding.h"

#include <QStringList>

// Each command gets the arguments after its name and gives the exit code (0 done, 1 failed).
namespace Commands {
int info(const QStringList &args);
int text(const QStringList &args);
int layout(const QStringList &args);
int locate(const QStringList &args);
int convert(const QStringList &args);
int exportPages(const QStringList &args);
int chapters(const QStringList &args);
int search(const QStringList &args);
int speak(const QStringList &args);

// Prints "pagelark-cli: message" on standard error and gives 1.
int fail(const QString &message);

// Takes "--encoding NAME" out of args (Auto without it); false, after the message with the list
// of names, for a missing or unknown name.
bool takeEncoding(QStringList &args, BookEncoding &encoding);
// The encoding to read the book at path in: the one asked for, else the one the reader keeps for
// the book in Data/Encoding.dat (Auto when none), as the window opens it.
BookEncoding encodingFor(BookEncoding asked, const QString &path);
} // namespace Commands
