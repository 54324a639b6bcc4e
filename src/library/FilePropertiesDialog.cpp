#include "library/FilePropertiesDialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

FilePropertiesDialog::FilePropertiesDialog(const QString &path, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FilePropertiesDialog"));
    setWindowTitle(QStringLiteral("属性"));

    const QFileInfo info(path);
    const bool exists = info.exists();
    auto *form = new QFormLayout;
    addRow(form, QStringLiteral("名称:"), QStringLiteral("nameValue"), info.fileName());
    addRow(form, QStringLiteral("位置:"), QStringLiteral("folderValue"), QDir::toNativeSeparators(info.absolutePath()));
    addRow(form, QStringLiteral("大小:"), QStringLiteral("sizeValue"),
           exists && info.isFile() ? sizeText(info.size()) : QString());
    addRow(form, QStringLiteral("修改时间:"), QStringLiteral("modifiedValue"),
           exists ? info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString());
    addRow(form, QStringLiteral("权限:"), QStringLiteral("permissionsValue"),
           exists ? permissionText(info) : QString());
    addRow(form, QStringLiteral("所有者:"), QStringLiteral("ownerValue"),
           exists ? info.owner() + u':' + info.group() : QString());

    // The owner's write bit, not the access of the current user: root can write everything.
    auto *readOnly = new QCheckBox(QStringLiteral("只读"), this);
    readOnly->setObjectName(QStringLiteral("readOnly"));
    readOnly->setChecked(exists && !(info.permissions() & QFileDevice::WriteOwner));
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
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    field->setWordWrap(true);
    form->addRow(label, field);
}

QString FilePropertiesDialog::permissionText(const QFileInfo &info)
{
    const QFileDevice::Permissions p = info.permissions();
    const struct
    {
        QFileDevice::Permission bit;
        char16_t letter;
    } bits[] = {{QFileDevice::ReadOwner, u'r'}, {QFileDevice::WriteOwner, u'w'}, {QFileDevice::ExeOwner, u'x'},
                {QFileDevice::ReadGroup, u'r'}, {QFileDevice::WriteGroup, u'w'}, {QFileDevice::ExeGroup, u'x'},
                {QFileDevice::ReadOther, u'r'}, {QFileDevice::WriteOther, u'w'}, {QFileDevice::ExeOther, u'x'}};
    QString text(info.isDir() ? u'd' : u'-');
    for (const auto &b : bits)
        text += (p & b.bit) ? QChar(b.letter) : QChar(u'-');
    return text;
}

QString FilePropertiesDialog::sizeText(qint64 bytes)
{
    const QLocale locale;
    return QStringLiteral("%1 字节 (%2)")
        .arg(locale.toString(bytes), locale.formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat));
}
