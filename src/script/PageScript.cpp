#include "script/PageScript.h"

#include "text/PageModel.h"

PageScript::PageScript() : m_converter(&ScriptConverter::convert) {}

void PageScript::setConverter(Converter converter)
{
    m_converter = converter ? std::move(converter) : Converter(&ScriptConverter::convert);
}

QByteArray PageScript::convertText(const QByteArray &cp936, int mark) const
{
    if (mark == 1)
        return m_converter(cp936, ScriptConverter::Target::Simplified);
    if (mark == 2)
        return m_converter(cp936, ScriptConverter::Target::Traditional);
    return cp936;
}

QList<QByteArray> PageScript::convertTexts(const QList<QByteArray> &texts, int mark) const
{
    QList<QByteArray> out;
    if (mark != 1 && mark != 2)
        return texts;
    QByteArray joined;
    bool joinable = true;
    for (const QByteArray &text : texts) {
        if (text.contains('\n')) {
            joinable = false;
            break;
        }
        joined += text;
        joined += '\n';
    }
    if (joinable && !texts.isEmpty()) {
        out = convertText(joined, mark).split('\n');
        out.removeLast(); // after the final line break
        // A converter that failed gives the joined text back, which splits the same way.
        if (out.size() == texts.size())
            return out;
        out.clear();
    }
    out.reserve(texts.size());
    for (const QByteArray &text : texts)
        out.append(convertText(text, mark));
    return out;
}

int PageScript::convertedTo(const PageModel &pages, int page) const
{
    // Pagination gives every page its decoded lines back (no replaced lines), so a page without
    // them is unconverted whatever this memory says from an earlier book.
    if (page < 0 || page >= pages.pageCount() || !pages.page(page).replaced)
        return 0;
    return size_t(page) < m_convertedTo.size() ? m_convertedTo[size_t(page)] : 0;
}

bool PageScript::convertPageScript(PageModel &pages, int page)
{
    if (page < 0 || page >= pages.pageCount())
        return false;
    const int mark = pages.scriptMark(page);
    if (mark != 1 && mark != 2)
        return false;
    if (convertedTo(pages, page) == mark)
        return false;
    QList<QByteArray> lines = pages.lines(page);
    for (QByteArray &line : lines)
        line = convertText(line, mark);
    if (!pages.replaceLines(page, lines))
        return false;
    if (m_convertedTo.size() < size_t(pages.pageCount()))
        m_convertedTo.resize(size_t(pages.pageCount()), 0);
    m_convertedTo[size_t(page)] = std::int8_t(mark);
    ++m_pagesConverted;
    return true;
}
