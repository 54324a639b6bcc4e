#pragma once

#include <QWidget>

class QPlainTextEdit;

// The options dialog's page of chapter heading rules: the rules file's text, editable, and a
// button that puts the default rules back.
class ChapterRulesTab final : public QWidget
{
    Q_OBJECT
public:
    explicit ChapterRulesTab(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    QPlainTextEdit *edit() const
    {
        return m_edit;
    }

private:
    QPlainTextEdit *m_edit = nullptr;
};
