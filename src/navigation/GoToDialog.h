#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;

// The go-to box: one line for a page number or a percentage of the book.
class GoToDialog final : public QDialog
{
    Q_OBJECT
public:
    GoToDialog(QWidget *parent, int currentPage, int pages);

    QLineEdit *edit() const
    {
        return m_edit;
    }

    // Runs the box through the modal-dialog seam; the text typed, or nothing when cancelled.
    static std::optional<QString> ask(QWidget *parent, int currentPage, int pages);

private:
    QLineEdit *m_edit = nullptr;
};
