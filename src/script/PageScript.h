#pragma once

#include "script/ScriptConverter.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <functional>
#include <vector>

class PageModel;

// Lazy script conversion of the pages' display lines. Each page's lines are converted to its
// script mark once: the mark they were last converted to is remembered, and a page is converted
// again only when its mark changes, since OpenCC's phrase conversion is not guaranteed to give
// the same text when run over its own output.
class PageScript
{
public:
    using Converter = std::function<QByteArray(const QByteArray &, ScriptConverter::Target)>;

    PageScript();

    // Converts page's lines to its ScriptMark (1 Simplified, 2 Traditional) unless they already
    // show it; mark 0 leaves them as they are. True when the lines were converted now.
    bool convertPageScript(PageModel &pages, int page);

    // The mark the page's lines were last converted to; 0 while they show the text as decoded.
    int convertedTo(const PageModel &pages, int page) const;

    // Pages converted so far (each counted once per conversion of its lines).
    int pagesConverted() const
    {
        return m_pagesConverted;
    }

    // Test seam: the conversion of one text (ScriptConverter::convert by default).
    void setConverter(Converter converter);

    // Converts one text, the text unchanged for mark 0.
    QByteArray convertText(const QByteArray &cp936, int mark) const;
    // Converts many short texts (the page list's first lines) in one call of the converter:
    // joined by line breaks, which no phrase spans. Texts that hold a line break themselves are
    // converted one by one.
    QList<QByteArray> convertTexts(const QList<QByteArray> &texts, int mark) const;

private:
    Converter m_converter;
    std::vector<std::int8_t> m_convertedTo;
    int m_pagesConverted = 0;
};
