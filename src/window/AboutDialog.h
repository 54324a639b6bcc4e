#pragma once

#include <QDialog>

// 帮助 > 关于: the reader's version, the libraries it is built with and their licences, and the
// folder where it keeps its files (AppPath).
class AboutDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent = nullptr);

    // Opens the dialog modally (through the dialog seam).
    static void run(QWidget *parent);
};
