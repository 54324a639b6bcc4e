#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The find bar under the page view: a text box, previous and next, the "n / N" count and a close
// button. Enter finds the next hit, Shift+Enter the previous one, Esc closes the bar.
class FindBar final : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(QWidget *parent = nullptr);

    QString text() const;
    // Shows the bar with the focus in the text box, its text selected.
    void open();
    void setCountText(const QString &text);

    QLineEdit *edit() const
    {
        return m_edit;
    }

signals:
    void textChanged(const QString &text);
    void nextAsked();
    void previousAsked();
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void close();

    QLineEdit *m_edit = nullptr;
    QLabel *m_count = nullptr;
};
