#pragma once

#include <QDialog>
#include <QList>

class QAction;
class QLineEdit;
class QTreeWidget;

// 帮助 > 快捷键: every command of the window that has keys, with its keys, made from the window's
// own commands when it opens, so it lists what the window does now; a search box keeps the rows
// whose command or keys hold its text.
class ShortcutsDialog final : public QDialog
{
    Q_OBJECT
public:
    ShortcutsDialog(const QList<QAction *> &commands, QWidget *parent = nullptr);

    // Opens the dialog modally (through the dialog seam) over the commands.
    static void run(QWidget *parent, const QList<QAction *> &commands);
    // A menu caption as read: "查找(&F)..." -> "查找..."; "&&" stays one "&".
    static QString plainCaption(const QString &caption);

private:
    void filter(const QString &text);

    QLineEdit *m_search;
    QTreeWidget *m_list;
};
