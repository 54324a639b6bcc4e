#pragma once

#include <QString>
#include <QStringList>

// The editable heading rules: a text file beside the settings, one regular expression a line,
// lines starting with "#" and blank lines ignored. Each rule is matched against a whole short
// source line with its ASCII and ideographic spaces trimmed.
namespace ChapterRules {

// Name of the rules file in the program folder.
QString fileName();
// The rules of a new installation.
QStringList defaults();
// The file text of the defaults: a comment that explains the format, then the rules.
QString defaultText();
// The rules in a file text: every line that is neither blank nor a comment, trimmed.
QStringList parse(const QString &text);

struct Loaded
{
    QString text;  // the file text (the defaults when the file was missing or unreadable)
    QString error; // why the file could not be read or the defaults not written; empty when fine
};

// Reads the rules file at path; a missing file is written with the defaults first (whole, through
// a temporary file and a rename).
Loaded load(const QString &path);
// Reads the file at path when it exists, the defaults otherwise; never writes.
QString read(const QString &path);
// Writes text as the rules file. False with the system's reason in error.
bool save(const QString &path, const QString &text, QString *error);

} // namespace ChapterRules
