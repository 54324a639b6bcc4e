#pragma once

#include <QString>

class QWidget;

// Opening files and addresses through the desktop, the program chooser and the properties dialog.
// None of them reports a failure to the user.

// Opens the file with the program the desktop associates with its type (xdg-open); when no installed
// program is associated, shows the program chooser instead.
void shellOpenFile(QWidget *parent, const QString &path);

// Always shows the program chooser for the file.
void openWithChooser(QWidget *parent, const QString &path);

// Opens a web address or a file path with the desktop; blank text does nothing.
void openDocument(const QString &text);

// Shows our properties dialog of the file.
void showFileProperties(QWidget *parent, const QString &path);
