/*
 * Offers programs for one file and starts the chosen one. Each row stores a complete command,
 * program first and the file among its arguments, so an installed application and a browsed
 * executable are started alike. OK follows whether a row is current. Starting is a separate step:
 * startChosen runs the command of the current row and reports whether that worked.
 */
#include "library/ProgramChooserDialog.h"

#include "library/ProgramLauncher.h"
#include "platform/ModalDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int CommandRole = Qt::UserRole;

QIcon iconFor(const DesktopApp &app)
{
    const QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (app.icon.isEmpty())
        return fallback;
    // An icon given as an absolute path is loaded from that file; any other name is looked up in
    // the theme, with the generic program icon as the fallback.
    if (QFileInfo(app.icon).isAbsolute())
        return QIcon(app.icon);
    return QIcon::fromTheme(app.icon, fallback);
}
} // namespace

ProgramChooserDialog::ProgramChooserDialog(const QString &path, QWidget *parent)
    : ProgramChooserDialog(path, DesktopApps::textApps(), parent)
{
}

ProgramChooserDialog::ProgramChooserDialog(const QString &path, const QList<DesktopApp> &apps, QWidget *parent)
    : QDialog(parent), m_path(path)
{
    setObjectName(QStringLiteral("ProgramChooserDialog"));
    setWindowTitle(QStringLiteral("打开方式"));

    auto *caption = new QLabel(QStringLiteral("选择打开“%1”的程序:").arg(QFileInfo(path).fileName()), this);
    caption->setObjectName(QStringLiteral("fileCaption"));
    caption->setWordWrap(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("programList"));
    m_list->setIconSize(QSize(24, 24));
    // The field codes are filled in with this file now: an Exec of "gedit %U" is stored as the
    // program gedit and the file's path.
    for (const DesktopApp &app : apps) {
        // Entries whose Exec cannot be parsed never reach the list (DesktopApps drops them).
        if (std::optional<QStringList> command = DesktopApps::splitExec(app.exec, path))
            addRow(app.name, iconFor(app), *command);
    }

    auto *browse = new QPushButton(QStringLiteral("选择程序..."), this);
    browse->setObjectName(QStringLiteral("chooseProgram"));
    // Push buttons in a dialog are auto-default, so without this Enter could open the file browser
    // instead of confirming.
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, &ProgramChooserDialog::chooseProgramFile);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // updateOk reads m_buttons, which therefore has to exist before this connection is made.
    connect(m_list, &QListWidget::currentRowChanged, this, &ProgramChooserDialog::updateOk);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_list);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(browse);
    bottom->addStretch();
    bottom->addWidget(m_buttons);
    layout->addLayout(bottom);
    resize(380, 360);
    // Sets the first state of OK, since no row change has been signalled to updateOk yet.
    updateOk();
}

void ProgramChooserDialog::addRow(const QString &name, const QIcon &icon, const QStringList &command)
{
    // Naming the list as parent appends the item and gives the list ownership of it.
    auto *item = new QListWidgetItem(icon, name, m_list);
    item->setData(CommandRole, command);
    // The command must not be empty here. The tip shows the program, which tells rows with the
    // same name apart.
    item->setToolTip(command.first());
}

void ProgramChooserDialog::updateOk()
{
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(m_list->currentItem() != nullptr);
}

QStringList ProgramChooserDialog::chosenCommand() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(CommandRole).toStringList() : QStringList();
}

bool ProgramChooserDialog::startChosen() const
{
    QStringList command = chosenCommand();
    // Without a current row chosenCommand gives an empty list, and takeFirst below needs at least
    // one element.
    if (command.isEmpty())
        return false;
    // Taking the program off the front leaves exactly its arguments in command.
    const QString program = command.takeFirst();
    return ProgramLauncher::startDetached(program, command);
}

void ProgramChooserDialog::chooseProgramFile()
{
    QFileDialog dialog(this, QStringLiteral("选择程序"), QStringLiteral("/usr/bin"));
    dialog.setObjectName(QStringLiteral("ChooseProgramFile"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (ModalDialogs::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QFileInfo program(dialog.selectedFiles().first());
    // A folder or a plain document cannot be started; the dialog stays as it was.
    if (!program.isFile() || !program.isExecutable())
        return;
    // A browsed program has no Exec line to follow, so it gets the file's path as its one
    // argument.
    addRow(program.fileName(), QIcon::fromTheme(QStringLiteral("application-x-executable")),
           {program.absoluteFilePath(), m_path});
    // The new row was appended, so it is the last one. Making it current also enables OK through
    // updateOk.
    m_list->setCurrentRow(m_list->count() - 1);
}
