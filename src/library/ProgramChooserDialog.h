#pragma once

#include "library/DesktopApps.h"

#include <QDialog>

class QDialogButtonBox;
class QListWidget;

// "打开方式": the installed applications that open plain text, plus a program file of the user's choice.
// The chosen program is started with the file's path as its one file argument, never through a shell.
class ProgramChooserDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit ProgramChooserDialog(const QString &path, QWidget *parent = nullptr);
    ProgramChooserDialog(const QString &path, const QList<DesktopApp> &apps, QWidget *parent = nullptr);

    // Program and arguments for the selected row; empty when nothing is selected.
    QStringList chosenCommand() const;
    // Starts the chosen program through ProgramLauncher; false when none is chosen or it cannot start.
    bool startChosen() const;
    // Asks for a program file (through ModalDialogs), adds it to the list and selects it.
    void chooseProgramFile();

private:
    void addRow(const QString &name, const QIcon &icon, const QStringList &command);
    void updateOk();

    QString m_path;
    QListWidget *m_list = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
