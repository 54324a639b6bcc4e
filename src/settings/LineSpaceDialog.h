#pragma once

#include <QDialog>

class ClampingSpinBox;

// The line-spacing dialog: one number field 0..20 and OK/Cancel.
class LineSpaceDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit LineSpaceDialog(QWidget *parent = nullptr);

    // Runs the dialog with spacing in the field; on OK gives the field's number back in spacing.
    static bool run(QWidget *parent, int &spacing);

    // The number in the field, a typed value brought into 0..20 first.
    int spacing() const;
    void setSpacing(int spacing);

public slots:
    void accept() override;

private:
    ClampingSpinBox *m_spacingSpin = nullptr;
};
