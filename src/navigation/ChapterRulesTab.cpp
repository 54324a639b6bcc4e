/*
 * Builds an options page around a plain text editor that holds the rules as one text. The owner
 * passes the text in with setText() and takes it back with text(); nothing here parses it or
 * touches the rules file.
 */
#include "navigation/ChapterRulesTab.h"

#include "navigation/ChapterRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ChapterRulesTab::ChapterRulesTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheetChapters"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(4);
    auto *hint = new QLabel(QStringLiteral("章节标题规则（每行一个正则表达式，# 开头为注释）"), this);
    column->addWidget(hint);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("ChapterRulesEdit"));
    // A rule is one line of text, so a wrapped long rule would look like several.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(m_edit, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *defaults = new QPushButton(QStringLiteral("恢复默认"), this);
    defaults->setObjectName(QStringLiteral("ChapterRulesDefaults"));
    // Keeps Enter in the dialog from pressing this button and replacing the edited rules.
    defaults->setAutoDefault(false);
    row->addWidget(defaults);
    column->addLayout(row);
    // Replaces only the editor's text.
    connect(defaults, &QPushButton::clicked, this, [this] { m_edit->setPlainText(ChapterRules::defaultText()); });
}

QString ChapterRulesTab::text() const
{
    return m_edit->toPlainText();
}

void ChapterRulesTab::setText(const QString &text)
{
    m_edit->setPlainText(text);
}
