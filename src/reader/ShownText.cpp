/*
 * Keeps the shown script and marks pages with it, leaving conversion until a page is read. A line
 * request passes through showPage(), which hands the page to the conversion callback, while
 * caption() converts its text directly and touches no page. Until setConversion() supplies
 * callbacks, text is returned unconverted.
 */
#include "reader/ShownText.h"

#include "platform/BookTextCodec.h"
#include "text/PageModel.h"

ShownText::ShownText(PageModel &pages, QObject *parent) : QObject(parent), m_pages(pages) {}

void ShownText::setConversion(PageConversion pages, TextConversion texts)
{
    m_convertPage = std::move(pages);
    m_convertTexts = std::move(texts);
}

void ShownText::setScript(Script script)
{
    // Runs even when the script is unchanged, so every page's mark is set again.
    for (int i = 0; i < m_pages.pageCount(); ++i) {
        m_pages.setScriptMark(i, int(script));
        if (script == Script::AsDecoded)
            m_pages.showDecodedLines(i);
    }
    if (script == m_script)
        return;
    // Stored before the signal, so a directly connected slot calling script() gets the new value.
    m_script = script;
    emit scriptChanged(script);
}

void ShownText::pagesReplaced(Script script)
{
    // Pagination leaves every page unmarked and as decoded: only the book's script is to follow.
    if (script != Script::AsDecoded) {
        for (int i = 0; i < m_pages.pageCount(); ++i)
            m_pages.setScriptMark(i, int(script));
    }
    if (script == m_script)
        return;
    m_script = script;
    emit scriptChanged(m_script);
}

QByteArray ShownText::name(Script script)
{
    switch (script) {
    case Script::Simplified:
        return QByteArrayLiteral("simplified");
    case Script::Traditional:
        return QByteArrayLiteral("traditional");
    case Script::AsDecoded:
        break;
    }
    return {};
}

ShownText::Script ShownText::fromName(QByteArrayView name)
{
    for (const Script script : {Script::Simplified, Script::Traditional}) {
        if (name.compare(ShownText::name(script), Qt::CaseInsensitive) == 0)
            return script;
    }
    return Script::AsDecoded;
}

void ShownText::showPage(int page) const
{
    if (m_script != Script::AsDecoded && m_convertPage && page >= 0 && page < m_pages.pageCount())
        m_convertPage(m_pages, page);
}

QByteArrayView ShownText::line(int page, int n) const
{
    // Must come first: conversion can change the page's lines, and a view taken earlier could
    // dangle.
    showPage(page);
    return m_pages.line(page, n);
}

QString ShownText::caption(const QString &text) const
{
    if (m_script == Script::AsDecoded || !m_convertTexts)
        return text;
    // value(0) gives an empty array if the callback returns no texts, so the caption is then
    // empty.
    return BookText::toUnicode(m_convertTexts({BookText::fromUnicode(text)}, int(m_script)).value(0));
}
