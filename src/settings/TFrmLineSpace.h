#pragma once

#include <QDialog>

class ClampingSpinBox;
class QPushButton;

// The line-spacing dialog: one number field 0..20 and OK/Cancel.
class TFrmLineSpace final : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmLineSpace(QWidget *parent = nullptr);

    // The number in the field, a typed value brought into 0..20 first.
    int spacing() const;
    void setSpacing(int spacing);

    ClampingSpinBox *RzSpinEdit1 = nullptr;
    QPushButton *RzButton1 = nullptr;
    QPushButton *RzButton2 = nullptr;

public slots:
    void accept() override;
};

// Runs the dialog with spacing in the field; on OK gives the field's number back in spacing.
bool ShowLineSpaceDialog(QWidget *parent, int &spacing);
