#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

// Every modal dialog runs through here, so tests can fill and close it without a modal loop.
namespace ModalDialogs {

// Runs the dialog modally and gives its result code; a hook, when set, runs instead.
int exec(QDialog &dialog);

// Test seam: receives the fully prepared dialog, may change it and gives the result code.
using Hook = std::function<int(QDialog &)>;
void setHook(Hook hook);

// The toolkit's open dialog for several files, starting at start; empty when cancelled.
QStringList openFiles(QWidget *parent, const QString &title, const QString &filter, const QString &start);
// The toolkit's folder browser starting at start; empty when cancelled.
QString chooseFolder(QWidget *parent, const QString &title, const QString &start);

} // namespace ModalDialogs
