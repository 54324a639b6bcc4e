/*
 * Builds a two-column table once, in the constructor, from the actions it is handed; the actions
 * are not consulted again after that. Every change of the search text then runs filter, which
 * hides or shows the existing rows and never rebuilds them. It matches the text the rows display,
 * so captions are searched as plainCaption left them.
 */
#include "window/ShortcutsDialog.h"

#include "platform/ModalDialogs.h"
#include "settings/DialogFrame.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

ShortcutsDialog::ShortcutsDialog(const QList<QAction *> &commands, QWidget *parent)
    : QDialog(parent), m_search(new QLineEdit(this)), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("ShortcutsDialog"));
    auto *column = new QVBoxLayout(this);
    m_search->setObjectName(QStringLiteral("ShortcutSearch"));
    m_search->setPlaceholderText(QStringLiteral("搜索命令或按键"));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);

    m_list->setObjectName(QStringLiteral("ShortcutList"));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("命令"), QStringLiteral("快捷键")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->header()->setStretchLastSection(true);
    for (const QAction *command : commands) {
        const QList<QKeySequence> keys = command->shortcuts();
        if (keys.isEmpty())
            continue;
        QStringList shown;
        for (const QKeySequence &key : keys)
            shown << key.toString(QKeySequence::NativeText);
        auto *row = new QTreeWidgetItem(m_list, {plainCaption(command->text()), shown.join(QStringLiteral(", "))});
        row->setData(0, Qt::UserRole, command->objectName());
    }
    // Measures the rows present now, so it has to follow the loop; the extra 24 pixels keep the
    // longest caption clear of the keys.
    m_list->resizeColumnToContents(0);
    m_list->setColumnWidth(0, m_list->columnWidth(0) + 24);
    column->addWidget(m_list, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button box emits rejected for it, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    connect(m_search, &QLineEdit::textChanged, this, &ShortcutsDialog::filter);

    DialogFrame::prepare(*this, QStringLiteral("快捷键"));
    resize(380, 460);
}

void ShortcutsDialog::run(QWidget *parent, const QList<QAction *> &commands)
{
    ShortcutsDialog dialog(commands, parent);
    ModalDialogs::exec(dialog);
}

QString ShortcutsDialog::plainCaption(const QString &caption)
{
    // Matches a bracketed mnemonic such as "(&F)" and must go first: with the "&" dropped earlier,
    // "(F)" would stay in the caption.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&[^&]\\)"));
    QString plain = caption;
    plain.remove(mnemonic);
    // Parks each "&&" as \x01 while single "&" marks are dropped: "A&&B &C" becomes "A\x01B C",
    // then "A&B C".
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove(u'&');
    plain.replace(u'\x01', u'&');
    return plain.trimmed();
}

void ShortcutsDialog::filter(const QString &text)
{
    // Text of spaces alone counts as empty, which shows every row again.
    const QString wanted = text.trimmed();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list->topLevelItem(i);
        const bool shown = wanted.isEmpty() || row->text(0).contains(wanted, Qt::CaseInsensitive) ||
                           row->text(1).contains(wanted, Qt::CaseInsensitive);
        row->setHidden(!shown);
    }
}
