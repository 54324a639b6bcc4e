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
    if (built && built->sourceLines() == m_text.lineCount() && built->rules() == geometry.wrap &&
        built->keepEvery() == LinesPerPage)
        return layOut(*built, geometry);
    return rewrap(geometry);
}

int PageModel::rewrap(const PageGeometry &geometry)
{
    DisplayLines lines(geometry.wrap, LinesPerPage);
    lines.reserve(m_text.textLength());
    for (int k = 0; k < m_text.lineCount(); ++k)
        lines.addLine(k, m_text.line(k));
    return layOut(lines, geometry);
}

int PageModel::layOut(DisplayLines &lines, const PageGeometry &geometry)
{
    const int before = pageCount();
    m_growing = false;
    m_wrap = lines.rules();
    m_pageStarts = std::move(lines.positions());
    m_pageStarts.shrink_to_fit();
    m_lineCount = lines.lineCount();
    m_totalChars = lines.totalChars();
    forgetPageLines();
    const int after = int(m_pageStarts.size());
    const int kept = std::min(before, after);
    m_pages.resize(size_t(after));
    m_pages.shrink_to_fit();
    for (PageEntry &page : m_pages)
        setUp(page, geometry);
    return kept;
}

void PageModel::startGrowing(std::shared_ptr<const BookBytes> text, const PageGeometry &geometry)
{
    freePages();
    m_text = DecodedText(std::move(text), {});
    m_wrap = geometry.wrap;
    m_growing = true;
}

int PageModel::grow(LayoutGrowth growth, const PageGeometry &geometry)
{
    const int before = pageCount();
    m_text.appendLines(growth.bounds, growth.endBound);
    m_pageStarts.insert(m_pageStarts.end(), growth.pageStarts.begin(), growth.pageStarts.end());
    m_lineCount = growth.lineCount;
    m_totalChars = growth.totalChars;
    m_growing = !growth.last;
    // The last page known may still gain lines: it waits until the next one starts.
    const auto whole = m_growing ? std::min<std::int64_t>(std::int64_t(m_pageStarts.size()), m_lineCount / LinesPerPage)
                                 : std::int64_t(m_pageStarts.size());
    m_pages.resize(size_t(whole));
    for (size_t i = size_t(before); i < m_pages.size(); ++i)
        setUp(m_pages[i], geometry);
    if (!m_growing) {
        m_text.squeeze();
        m_pageStarts.shrink_to_fit();
        m_pages.shrink_to_fit();
    }
    return before;
}

void PageModel::stopGrowing(const PageGeometry &geometry)
{
    if (!m_growing)
        return;
    LayoutGrowth end;
    end.endBound = m_text.bounds() ? m_text.bounds()->back() : 0;
    end.lineCount = m_lineCount;
    end.totalChars = m_totalChars;
    end.last = true;
    grow(std::move(end), geometry);
}

LinePosition PageModel::laidOutEnd() const
{
    if (size_t(pageCount()) < m_pageStarts.size())
        return m_pageStarts[size_t(pageCount())];
    return {0, std::int32_t(sourceLineCount())};
}

void PageModel::dropLastPage()
{
    if (m_pages.empty())
        return;
    m_pages.pop_back();
    m_pageStarts.resize(m_pages.size());
    m_lineCount = std::min<std::int64_t>(m_lineCount, std::int64_t(pageCount()) * LinesPerPage);
    forgetPageLines();
}

void PageModel::freePages()
{
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_pageStarts.clear();
    m_pageStarts.shrink_to_fit();
    m_lineCount = 0;
    forgetPageLines();
    m_text.clear();
    m_totalChars = 0;
    m_growing = false;
}

void PageModel::forgetPageLines() const
{
    for (PageLines &lines : m_recent)
        lines.page = -1;
}

const PageModel::PageLines &PageModel::pageLines(int page) const
{
    for (const PageLines &lines : m_recent) {
        if (lines.page == page)
            return lines;
    }
    PageLines &lines = m_recent[size_t(m_nextRecent)];
    m_nextRecent = (m_nextRecent + 1) % int(m_recent.size());
    lines.page = page;
    lines.count = 0;
    const int want = decodedLineCount(page);
    // Cutting the rest of a line from one of its cuts gives the cuts the whole line had.
    const LinePosition at = m_pageStarts[size_t(page)];
    for (int k = at.SourceLine; lines.count < want && k < m_text.lineCount(); ++k) {
        const qsizetype from = k == at.SourceLine ? at.Offset : 0;
        wrapLineRanges(m_text.line(k).sliced(from), m_wrap, [&](qsizetype offset, qsizetype) {
            lines.pos[size_t(lines.count++)] = {std::int32_t(from + offset), std::int32_t(k)};
            return lines.count < want;
        });
    }
    return lines;
}

int PageModel::lineCount(int page) const
{
    const PageEntry &p = m_pages[page];
    if (p.replaced)
        return int(p.replaced->size());
    return decodedLineCount(page);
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
    const PageLines &lines = pageLines(page);
    const LinePosition pos = lines.pos[size_t(n)];
    const qsizetype base = m_text.lineStart(pos.SourceLine);
    qsizetype end = base + m_text.lineLength(pos.SourceLine);
    // The line ends where the next display line of its source line starts, on this page or the next.
    if (n + 1 < lines.count) {
        if (lines.pos[size_t(n + 1)].SourceLine == pos.SourceLine)
            end = base + lines.pos[size_t(n + 1)].Offset;
    } else if (size_t(page + 1) < m_pageStarts.size() && m_pageStarts[size_t(page + 1)].SourceLine == pos.SourceLine) {
        end = base + m_pageStarts[size_t(page + 1)].Offset;
    }
    return QByteArrayView(m_text.bytes().constData() + base + pos.Offset, end - base - pos.Offset);
}

LinePosition PageModel::linePos(int page, int n) const
{
    return n == 0 ? m_pageStarts[size_t(page)] : pageLines(page).pos[size_t(n)];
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
    if (m_pages.empty())
        return -1;
    // Page starts rise with the page index: the first page starting after the place follows it.
    const auto end = m_pageStarts.begin() + pageCount();
    const auto after = std::upper_bound(m_pageStarts.begin(), end, place,
                                        [](LinePosition p, LinePosition start) { return startsAfter(start, p); });
    return std::max(int(after - m_pageStarts.begin()) - 1, 0);
}

int PageModel::lineAt(int page, LinePosition place) const
{
    int n = 0;
    const int lines = decodedLineCount(page);
    for (int i = 1; i < lines; ++i) {
        if (startsAfter(linePos(page, i), place))
            break;
        n = i;
    }
    return n;
}

QByteArray PageModel::firstTextLine(int page) const
{
    const int n = decodedLineCount(page);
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
    qsizetype bytes = m_text.memoryUse() + qsizetype(m_pageStarts.capacity() * sizeof(LinePosition)) +
                      qsizetype(m_pages.capacity() * sizeof(PageEntry));
    for (const PageEntry &page : m_pages) {
        if (page.replaced) {
            for (const QByteArray &l : *page.replaced)
                bytes += l.capacity() + qsizetype(sizeof(QByteArray));
        }
    }
    return bytes;
}
