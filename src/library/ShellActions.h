#pragma once

#include <QString>
#include <functional>

class QObject;

class QWidget;

// Opening files and addresses through the desktop, the program chooser and the properties dialog.

// Opens the file with the program the desktop associates with its type (xdg-open); when no installed
// program is associated, shows the program chooser instead.
void shellOpenFile(QWidget *parent, const QString &path);

// Always shows the program chooser for the file.
void openWithChooser(QWidget *parent, const QString &path);

// Opens a web address or a file path with the desktop; blank text does nothing.
void openDocument(const QString &text);
// The same, and calls failed with the reason, on context's thread, when the desktop's opener could
// not be started or ended with a failure (no browser, none that starts).
void openDocument(const QString &text, QObject *context, const std::function<void(const QString &reason)> &failed);

// Shows our properties dialog of the file.
void showFileProperties(QWidget *parent, const QString &path);
