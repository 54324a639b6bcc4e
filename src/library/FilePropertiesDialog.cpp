/*
 * Shows the facts of one file in a form that cannot be edited, taken from a single stat call in
 * the constructor, so later changes to the file do not appear. If that call fails, the name and
 * folder still come from the path text and the other values stay empty.
 */
#include "library/FilePropertiesDialog.h"

#include "platform/NativePath.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

FilePropertiesDialog::FilePropertiesDialog(const QString &path, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FilePropertiesDialog"));
    setWindowTitle(QStringLiteral("属性"));

    // The system's bytes of the name: a book named in GBK is not the file Qt would look at.
    struct stat st;
    // st is filled only when this is true, so each later use of it has to be guarded by exists.
    const bool exists = !path.isEmpty() && ::stat(NativePath::encode(path).constData(), &st) == 0;
    const QFileInfo names(path); // only the name and its folder, as text
    auto *form = new QFormLayout;
    addRow(form, QStringLiteral("名称:"), QStringLiteral("nameValue"), names.fileName());
    addRow(form, QStringLiteral("位置:"), QStringLiteral("folderValue"),
           QDir::toNativeSeparators(names.absolutePath()));
    // Only a regular file shows a size; for a folder the field stays empty.
    addRow(form, QStringLiteral("大小:"), QStringLiteral("sizeValue"),
           exists && S_ISREG(st.st_mode) ? sizeText(st.st_size) : QString());
    addRow(form, QStringLiteral("修改时间:"), QStringLiteral("modifiedValue"),
           exists ? QDateTime::fromSecsSinceEpoch(st.st_mtime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                  : QString());
    addRow(form, QStringLiteral("权限:"), QStringLiteral("permissionsValue"),
           exists ? permissionText(st.st_mode) : QString());
    addRow(form, QStringLiteral("所有者:"), QStringLiteral("ownerValue"),
           exists ? userName(st.st_uid) + u':' + groupName(st.st_gid) : QString());

    // The owner's write bit, not the access of the current user: root can write everything.
    auto *readOnly = new QCheckBox(QStringLiteral("只读"), this);
    readOnly->setObjectName(QStringLiteral("readOnly"));
    // Mode 0444 ticks the box and 0644 does not; a missing file leaves it clear.
    readOnly->setChecked(exists && !(st.st_mode & S_IWUSR));
    readOnly->setEnabled(false);
    form->addRow(QString(), readOnly);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void FilePropertiesDialog::addRow(QFormLayout *form, const QString &label, const QString &objectName,
                                  const QString &value)
{
    auto *field = new QLabel(value, this);
    field->setObjectName(objectName);
    // Lets the reader select and copy a value, such as the folder path.
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    field->setWordWrap(true);
    form->addRow(label, field);
}

QString FilePropertiesDialog::permissionText(unsigned mode)
{
    // The order of this table is the order of the letters: 0640 gives "-rw-r-----", and a folder
    // with 0755 gives "drwxr-xr-x".
    const struct
    {
        unsigned bit;
        char16_t letter;
    } bits[] = {{S_IRUSR, u'r'}, {S_IWUSR, u'w'}, {S_IXUSR, u'x'}, {S_IRGRP, u'r'}, {S_IWGRP, u'w'},
                {S_IXGRP, u'x'}, {S_IROTH, u'r'}, {S_IWOTH, u'w'}, {S_IXOTH, u'x'}};
    QString text(S_ISDIR(mode) ? u'd' : u'-');
    for (const auto &b : bits)
        text += (mode & b.bit) ? QChar(b.letter) : QChar(u'-');
    return text;
}

QString FilePropertiesDialog::userName(unsigned uid)
{
    // The result points to storage that the next lookup may overwrite, so the name is copied into
    // a QString right away. An id without an account is shown as its number.
    const passwd *user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

QString FilePropertiesDialog::groupName(unsigned gid)
{
    const group *g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

QString FilePropertiesDialog::sizeText(qint64 bytes)
{
    const QLocale locale;
    // The traditional format counts in steps of 1024 but writes MB: 5,000,000 / 1,048,576 is
    // 4.768, shown as 4.77 MB beside the exact byte count.
    return QStringLiteral("%1 字节 (%2)")
        .arg(locale.toString(bytes), locale.formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat));
}
