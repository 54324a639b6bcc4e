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
    for (int i = 0; i < m_pages.pageCount(); ++i) {
        m_pages.setScriptMark(i, int(script));
        if (script == Script::AsDecoded)
            m_pages.showDecodedLines(i);
    }
    if (script == m_script)
        return;
    m_script = script;
    emit scriptChanged(script);
}

void ShownText::pagesReplaced()
{
    // Pagination leaves every page unmarked and as decoded: only the script is to follow.
    if (m_script == Script::AsDecoded)
        return;
    m_script = Script::AsDecoded;
    emit scriptChanged(m_script);
}

void ShownText::showPage(int page) const
{
    if (m_script != Script::AsDecoded && m_convertPage && page >= 0 && page < m_pages.pageCount())
        m_convertPage(m_pages, page);
}

QByteArrayView ShownText::line(int page, int n) const
{
    showPage(page);
    return m_pages.line(page, n);
}

QString ShownText::caption(const QString &text) const
{
    if (m_script == Script::AsDecoded || !m_convertTexts)
        return text;
    return BookText::toUnicode(m_convertTexts({BookText::fromUnicode(text)}, int(m_script)).value(0));
}
