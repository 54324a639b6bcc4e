#include "text/PageModel.h"

#include <algorithm>
#include <limits>
#include <utility>

int PageGeometry::pageHeight() const
{
    return PageModel::LinesPerPage * textHeight + (PageModel::LinesPerPage - 1) * lineSpacing + 189;
}

void PageModel::setUp(PageEntry &page, const PageGeometry &geometry)
{
    page.TopMargin = TopMargin;
    page.BottomMargin = BottomMargin;
    page.LeftMargin = LeftMargin;
    page.Width = geometry.pageWidth();
    page.Height = geometry.pageHeight();
    page.ScriptMark = 0;
    page.replaced.reset();
}

int PageModel::paginate(DecodedText text, const PageGeometry &geometry, DisplayLines *built)
{
    m_text = std::move(text);
    if (built && built->sourceLines() == m_text.lineCount() && built->rules() == geometry.wrap)
        return layOut(*built, geometry);
    return rewrap(geometry);
}

int PageModel::rewrap(const PageGeometry &geometry)
{
    DisplayLines lines(geometry.wrap);
    lines.reserve(m_text.textLength());
    for (int k = 0; k < m_text.lineCount(); ++k)
        lines.addLine(k, m_text.line(k));
    return layOut(lines, geometry);
}

int PageModel::layOut(DisplayLines &lines, const PageGeometry &geometry)
{
    const int before = pageCount();
    m_wrap = lines.rules();
    m_linePos = std::move(lines.positions());
    m_totalChars = lines.totalChars();
    const qsizetype displayLines = qsizetype(m_linePos.size());
    const int after = int((displayLines + LinesPerPage - 1) / LinesPerPage);
    const int kept = std::min(before, after);
    while (pageCount() > after)
        dropLastPage();
    m_pages.resize(size_t(after));
    for (PageEntry &page : m_pages)
        setUp(page, geometry);
    return kept;
}

void PageModel::dropLastPage()
{
    if (m_pages.empty())
        return;
    m_pages.pop_back();
    const qsizetype keep = std::min<qsizetype>(qsizetype(m_linePos.size()), displayIndex(pageCount(), 0));
    m_linePos.resize(size_t(keep));
}

void PageModel::freePages()
{
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_linePos.clear();
    m_linePos.shrink_to_fit();
    m_text.clear();
    m_totalChars = 0;
}

int PageModel::lineCount(int page) const
{
    const PageEntry &p = m_pages[page];
    if (p.replaced)
        return int(p.replaced->size());
    return int(std::min<qsizetype>(LinesPerPage, qsizetype(m_linePos.size()) - displayIndex(page, 0)));
}

QByteArrayView PageModel::line(int page, int n) const
{
    const PageEntry &p = m_pages[page];
    if (p.replaced)
        return QByteArrayView(p.replaced->at(n));
    return decodedLine(page, n);
}

QByteArrayView PageModel::decodedLine(int page, int n) const
{
    const qsizetype idx = displayIndex(page, n);
    const LinePosition pos = m_linePos[size_t(idx)];
    const qsizetype base = m_text.lineStart(pos.SourceLine);
    qsizetype end = base + m_text.lineLength(pos.SourceLine);
    if (size_t(idx + 1) < m_linePos.size() && m_linePos[size_t(idx + 1)].SourceLine == pos.SourceLine)
        end = base + m_linePos[size_t(idx + 1)].Offset;
    return QByteArrayView(m_text.bytes().constData() + base + pos.Offset, end - base - pos.Offset);
}

LinePosition PageModel::linePos(int page, int n) const
{
    return m_linePos[size_t(displayIndex(page, n))];
}

QList<QByteArray> PageModel::lines(int page) const
{
    QList<QByteArray> out;
    const int n = lineCount(page);
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out.append(line(page, i).toByteArray());
    return out;
}

namespace {
bool startsAfter(LinePosition start, LinePosition place)
{
    return std::pair(start.SourceLine, start.Offset) > std::pair(place.SourceLine, place.Offset);
}
} // namespace

int PageModel::pageAt(LinePosition place) const
{
    // Page starts rise with the page index: bisect for the first page starting after the place.
    int lo = 0;
    int hi = pageCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (startsAfter(pageStart(mid), place))
            hi = mid;
        else
            lo = mid + 1;
    }
    return pageCount() == 0 ? -1 : std::max(lo - 1, 0);
}

int PageModel::lineAt(int page, LinePosition place) const
{
    int n = 0;
    const int lines = int(std::min<qsizetype>(LinesPerPage, qsizetype(m_linePos.size()) - displayIndex(page, 0)));
    for (int i = 1; i < lines; ++i) {
        if (startsAfter(linePos(page, i), place))
            break;
        n = i;
    }
    return n;
}

QByteArray PageModel::firstTextLine(int page) const
{
    const int n = int(std::min<qsizetype>(LinesPerPage, qsizetype(m_linePos.size()) - displayIndex(page, 0)));
    for (int i = 0; i < n; ++i) {
        QByteArrayView l = decodedLine(page, i);
        // Only bytes up to 32 count as blank: the ideographic space (A1 A1) is text.
        while (!l.isEmpty() && static_cast<unsigned char>(l.front()) <= 32)
            l = l.sliced(1);
        while (!l.isEmpty() && static_cast<unsigned char>(l.back()) <= 32)
            l.chop(1);
        if (!l.isEmpty())
            return l.toByteArray();
    }
    return {};
}

bool PageModel::replaceLines(int page, const QList<QByteArray> &lines)
{
    if (page < 0 || page >= pageCount() || lines.size() != lineCount(page))
        return false;
    PageEntry &p = m_pages[page];
    if (p.replaced)
        *p.replaced = lines;
    else
        p.replaced = std::make_unique<QList<QByteArray>>(lines);
    return true;
}

void PageModel::showDecodedLines(int page)
{
    if (page >= 0 && page < pageCount())
        m_pages[page].replaced.reset();
}

void PageModel::setPageSize(int width, int height)
{
    for (PageEntry &page : m_pages) {
        page.Width = width;
        page.Height = height;
    }
}

qsizetype PageModel::memoryUse() const
{
    // The display-line table counts the entries written: the rest of its reservation is never
    // touched, so it takes addresses but no memory (shrinking it would copy it whole).
    qsizetype bytes = m_text.memoryUse() + qsizetype(m_linePos.size() * sizeof(LinePosition)) +
                      qsizetype(m_pages.capacity() * sizeof(PageEntry));
    for (const PageEntry &page : m_pages) {
        if (page.replaced) {
            for (const QByteArray &l : *page.replaced)
                bytes += l.capacity() + qsizetype(sizeof(QByteArray));
        }
    }
    return bytes;
}
