#pragma once

#include <QDialog>

class QFormLayout;

// "属性": name, folder, size, modified time, permissions, owner and read-only state of one file.
class FilePropertiesDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit FilePropertiesDialog(const QString &path, QWidget *parent = nullptr);

    // "-rw-r--r--" for a file's mode, with "d" first for a folder.
    static QString permissionText(unsigned mode);
    // "5,000,000 字节 (4.77 MB)" with the separators of the current locale.
    static QString sizeText(qint64 bytes);

private:
    static QString userName(unsigned uid);
    static QString groupName(unsigned gid);
    void addRow(QFormLayout *form, const QString &label, const QString &objectName, const QString &value);
};
