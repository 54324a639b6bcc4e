/*
 * Deals a decoded book into pages of LinesPerPage display lines and finds the text for any page or
 * place. Page starts are the only line positions stored for good: layOut takes them whole from
 * finished display lines, startGrowing and repeated grow calls append them batch by batch, and
 * pageLines cuts the rest of a page again on demand. While a book grows, its pages fall into
 * zones: those below m_laidOut have known lines, a window held by m_far answers from its own small
 * model, and others show no lines. Queries choose the zone through m_laidOut and farPage.
 */
#include "text/PageModel.h"

#include "text/FarPages.h"

#include <algorithm>
#include <limits>
#include <utility>

// Spacing lies only between lines, so 40 lines have 39 gaps: with the default textHeight 15 and
// lineSpacing 0 the height is 600 + 0 + 189 = 789.
int PageGeometry::pageHeight() const
{
    return PageModel::LinesPerPage * textHeight + (PageModel::LinesPerPage - 1) * lineSpacing + 189;
}

namespace {
bool precedes(LinePosition a, LinePosition b)
{
    return std::pair(a.SourceLine, a.Offset) < std::pair(b.SourceLine, b.Offset);
}
} // namespace

// These are defaulted here, not in the header, because the unique_ptr to FarPages needs the
// complete type to destroy it.
PageModel::PageModel() = default;
PageModel::~PageModel() = default;
PageModel::PageModel(PageModel &&) noexcept = default;
PageModel &PageModel::operator=(PageModel &&) noexcept = default;

// Dropping the replaced lines matters for a record reused from the previous layout, which would
// otherwise go on showing old text.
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
    // Ready lines serve only if they cover every source line, were cut by the same rules and kept
    // one position per LinesPerPage lines, since layOut uses those positions directly as page
    // starts.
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
    // The old count is read before the resize below, so that 10 old and 7 new pages report 7 kept.
    const int before = pageCount();
    m_growing = false;
    m_far.reset();
    m_promised = 0;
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
    m_laidOut = after;
    for (PageEntry &page : m_pages)
        setUp(page, geometry);
    return kept;
}

void PageModel::startGrowing(std::shared_ptr<const BookBytes> text, const PageGeometry &geometry)
{
    // This comes first because it also clears the text and the growing flag set below.
    freePages();
    m_text = DecodedText(std::move(text), {});
    m_wrap = geometry.wrap;
    m_growing = true;
}

int PageModel::grow(LayoutGrowth growth, const PageGeometry &geometry)
{
    const int before = pageCount();
    const int laidOutBefore = m_laidOut;
    m_text.appendLines(growth.bounds, growth.endBound);
    m_pageStarts.insert(m_pageStarts.end(), growth.pageStarts.begin(), growth.pageStarts.end());
    // Bounds and page starts are appended, but the two counts are running totals and replace the
    // old values.
    m_lineCount = growth.lineCount;
    m_totalChars = growth.totalChars;
    // The flag is set before m_laidOut is worked out from it. With 95 lines and 3 page starts, a
    // growing book has min(3, 95 / 40) = 2 pages laid out; the last growth makes it 3.
    m_growing = !growth.last;
    // The last page known may still gain lines: it waits until the next one starts.
    m_laidOut = int(m_growing ? std::min<std::int64_t>(std::int64_t(m_pageStarts.size()), m_lineCount / LinesPerPage)
                              : std::int64_t(m_pageStarts.size()));
    // A page not known before now shows its own lines, converted again when they are asked for; a
    // far page has the same lines and keeps them.
    const auto wasFar = [this](int page) {
        return m_far && page >= m_far->firstPage && page < m_far->firstPage + m_far->pages.pageCount();
    };
    // An unknown page counts zero lines, so replaceLines may have given it an empty list, which
    // would now hide its real lines. m_far must still be in place for this check and is released
    // only afterwards.
    for (int i = laidOutBefore; i < std::min(m_laidOut, before); ++i) {
        if (!wasFar(i))
            m_pages[size_t(i)].replaced.reset();
    }
    // Far pages 200 to 202 are let go once 203 pages are laid out, or when the book ends.
    if (m_far && (!m_growing || m_laidOut >= m_far->firstPage + m_far->pages.pageCount()))
        m_far.reset();
    if (!m_growing)
        m_promised = 0;
    // The promised count keeps the total steady: 50 pages laid out of 300 promised still make 300
    // records. After the last growth only laid-out pages remain.
    m_pages.resize(size_t(std::max(m_laidOut, m_promised)));
    for (size_t i = size_t(before); i < m_pages.size(); ++i)
        setUp(m_pages[i], geometry);
    if (!m_growing) {
        m_text.squeeze();
        m_pageStarts.shrink_to_fit();
        m_pages.shrink_to_fit();
    }
    return before;
}

bool PageModel::setFarPages(std::unique_ptr<FarPages> far, const PageGeometry &geometry)
{
    // Pages ahead are taken once at a time, must start at or after the laid-out ones, and must fit
    // in the book: pages 200 to 202 need a bookPageCount of at least 203.
    if (!far || !m_growing || m_promised > 0 || far->firstPage < m_laidOut || far->pages.pageCount() == 0 ||
        far->firstPage + far->pages.pageCount() > far->bookPageCount)
        return false;
    // The count is read before far is moved from on the next line.
    m_promised = far->bookPageCount;
    m_far = std::move(far);
    const size_t before = m_pages.size();
    m_pages.resize(size_t(std::max(m_laidOut, m_promised)));
    for (size_t i = before; i < m_pages.size(); ++i)
        setUp(m_pages[i], geometry);
    return true;
}

// Ask this before grow takes the same growth, because the new starts are numbered from the current
// size of m_pageStarts.
bool PageModel::keepsPagesAhead(const LayoutGrowth &growth) const
{
    if (m_promised == 0)
        return true;
    // Every page start known is a page: a book with more starts than it was said to have is longer.
    const std::int64_t first = std::int64_t(m_pageStarts.size());
    const std::int64_t known = first + std::int64_t(growth.pageStarts.size());
    // With 300 pages promised, 301 known starts fail at once, while 280 fail only if no more are
    // to come.
    if (growth.last ? known != m_promised : known > m_promised)
        return false;
    if (!m_far)
        return true;
    // Just the far pages whose start arrives in this growth are compared, after toBook turns their
    // own positions into positions of the book.
    for (int i = 0; i < m_far->pages.pageCount(); ++i) {
        const std::int64_t page = m_far->firstPage + i;
        if (page >= first && page < known &&
            growth.pageStarts[size_t(page - first)] != m_far->toBook(m_far->pages.pageStart(i)))
            return false;
    }
    return true;
}

void PageModel::dropPagesAhead()
{
    m_far.reset();
    m_promised = 0;
    m_pages.resize(size_t(m_laidOut));
}

// Both ranges include their start and exclude their end.
bool PageModel::knows(LinePosition place) const
{
    if (precedes(place, laidOutEnd()))
        return true;
    return m_far && !precedes(place, m_far->start) && precedes(place, m_far->end());
}

// A page the split has reached is answered from the model's own tables, even while m_far still
// covers it.
int PageModel::farPage(int page) const
{
    if (!m_far || page < m_laidOut)
        return -1;
    const int k = page - m_far->firstPage;
    return k >= 0 && k < m_far->pages.pageCount() ? k : -1;
}

int PageModel::decodedLineCount(int page) const
{
    // With 95 lines, page 2 holds min(40, 95 - 80) = 15. The product is taken in 64 bits so that a
    // large page number cannot overflow it.
    if (page < m_laidOut)
        return int(std::min<std::int64_t>(LinesPerPage, m_lineCount - std::int64_t(page) * LinesPerPage));
    const int far = farPage(page);
    return far >= 0 ? m_far->pages.decodedLineCount(far) : 0;
}

int PageModel::lastSourceLine() const
{
    int last = sourceLineCount() - 1;
    if (m_far)
        last = std::max(last, m_far->start.SourceLine + m_far->pages.sourceLineCount() - 1);
    return last;
}

LinePosition PageModel::pageStart(int page) const
{
    if (const int far = farPage(page); far >= 0)
        return m_far->toBook(m_far->pages.pageStart(far));
    // This also covers a page whose start is known but which is still gaining lines.
    if (size_t(page) < m_pageStarts.size())
        return m_pageStarts[size_t(page)];
    // A page not laid out yet starts no sooner than the pages before it.
    if (m_far)
        return page < m_far->firstPage ? m_far->start : m_far->end();
    return laidOutEnd();
}

void PageModel::stopGrowing(const PageGeometry &geometry)
{
    if (!m_growing)
        return;
    // An empty last growth sends grow down its finishing path. The counts and the end bound repeat
    // the current values, because grow overwrites the old ones with them.
    LayoutGrowth end;
    end.endBound = m_text.bounds() ? m_text.bounds()->back() : 0;
    end.lineCount = m_lineCount;
    end.totalChars = m_totalChars;
    end.last = true;
    grow(std::move(end), geometry);
}

LinePosition PageModel::laidOutEnd() const
{
    if (size_t(m_laidOut) < m_pageStarts.size())
        return m_pageStarts[size_t(m_laidOut)];
    // No further start is known, so the end is offset 0 of the line after the last source line.
    return {0, std::int32_t(sourceLineCount())};
}

void PageModel::dropLastPage()
{
    if (m_pages.empty())
        return;
    m_pages.pop_back();
    m_laidOut = std::min(m_laidOut, int(m_pages.size()));
    // The page starts and the line count are cut to match the remaining pages: 95 lines on 3 pages
    // become 80 on 2.
    m_pageStarts.resize(size_t(m_laidOut));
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
    m_laidOut = 0;
    m_promised = 0;
    m_far.reset();
}

// Page -1 matches no real page, so the next request cuts its lines afresh. This is needed whenever
// page starts or wrap rules are replaced.
void PageModel::forgetPageLines() const
{
    for (PageLines &lines : m_recent)
        lines.page = -1;
}

// The page must be laid out, since its start is read without a check. The reference holds until
// its slot is reused, which takes four more pages that are not remembered.
const PageModel::PageLines &PageModel::pageLines(int page) const
{
    for (const PageLines &lines : m_recent) {
        if (lines.page == page)
            return lines;
    }
    // Slots are refilled in turn, whichever was used last.
    PageLines &lines = m_recent[size_t(m_nextRecent)];
    m_nextRecent = (m_nextRecent + 1) % int(m_recent.size());
    lines.page = page;
    lines.count = 0;
    const int want = decodedLineCount(page);
    // Cutting the rest of a line from one of its cuts gives the cuts the whole line had.
    const LinePosition at = m_pageStarts[size_t(page)];
    for (int k = at.SourceLine; lines.count < want && k < m_text.lineCount(); ++k) {
        // Only the first source line is entered midway: if the page starts at byte 160 of it, a
        // cut at 80 in the remainder is stored as 240.
        const qsizetype from = k == at.SourceLine ? at.Offset : 0;
        wrapLineRanges(m_text.line(k).sliced(from), m_wrap, [&](qsizetype offset, qsizetype) {
            lines.pos[size_t(lines.count++)] = {std::int32_t(from + offset), std::int32_t(k)};
            // Returning false stops the wrapping, so a very long line is cut no further than the
            // page needs and pos is never overrun.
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
    if (const int far = farPage(page); far >= 0)
        return m_far->pages.decodedLine(far, n);
    const PageLines &lines = pageLines(page);
    const LinePosition pos = lines.pos[size_t(n)];
    const qsizetype base = m_text.lineStart(pos.SourceLine);
    qsizetype end = base + m_text.lineLength(pos.SourceLine);
    // The line ends where the next display line of its source line starts, on this page or the next.
    if (n + 1 < lines.count) {
        // If the next display line belongs to another source line, end stays at the end of this
        // one.
        if (lines.pos[size_t(n + 1)].SourceLine == pos.SourceLine)
            end = base + lines.pos[size_t(n + 1)].Offset;
    } else if (size_t(page + 1) < m_pageStarts.size() && m_pageStarts[size_t(page + 1)].SourceLine == pos.SourceLine) {
        // The last line of a page has no successor in pos, so the next page's start bounds it.
        end = base + m_pageStarts[size_t(page + 1)].Offset;
    }
    // Offsets count from the source line's start: a line at 80 followed by one at 160 is 80 bytes
    // long.
    return QByteArrayView(m_text.bytes().constData() + base + pos.Offset, end - base - pos.Offset);
}

LinePosition PageModel::linePos(int page, int n) const
{
    if (const int far = farPage(page); far >= 0)
        return m_far->toBook(m_far->pages.linePos(far, n));
    // The first line needs no cutting, and a page not laid out has no lines to cut, so both are
    // answered by the page start.
    return n == 0 || page >= m_laidOut ? pageStart(page) : pageLines(page).pos[size_t(n)];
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
    return precedes(place, start);
}
} // namespace

int PageModel::pageAt(LinePosition place) const
{
    if (m_pages.empty())
        return -1;
    // A place on or after the far pages is on them; one in the pages not yet known is taken for the
    // last page laid out.
    if (m_far && !precedes(place, m_far->start))
        return m_far->firstPage + std::max(0, m_far->pages.pageAt(m_far->toLocal(place)));
    // Pages exist but none is laid out, and the place lies before any far page.
    if (m_laidOut == 0)
        return 0;
    // Page starts rise with the page index: the first page starting after the place follows it.
    const auto end = m_pageStarts.begin() + m_laidOut;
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
        // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
        // blank. No multi-byte GB18030 character ends in a byte up to 32, so trimming the back
        // cannot split one.
        while (!l.isEmpty() && static_cast<unsigned char>(l.back()) <= 32)
            l.chop(1);
        if (!l.isEmpty())
            return l.toByteArray();
    }
    return {};
}

bool PageModel::replaceLines(int page, const QList<QByteArray> &lines)
{
    // Equal counts keep line n of the shown text at the position linePos gives for n.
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
    // Margins and lines stay. Pages added later take their size from the geometry given to grow,
    // so that must match.
    for (PageEntry &page : m_pages) {
        page.Width = width;
        page.Height = height;
    }
}

qsizetype PageModel::memoryUse() const
{
    // Capacities are counted, not sizes, because a growing book holds spare room.
    qsizetype bytes = m_text.memoryUse() + qsizetype(m_pageStarts.capacity() * sizeof(LinePosition)) +
                      qsizetype(m_pages.capacity() * sizeof(PageEntry)) + (m_far ? m_far->pages.memoryUse() : 0);
    for (const PageEntry &page : m_pages) {
        if (page.replaced) {
            for (const QByteArray &l : *page.replaced)
                bytes += l.capacity() + qsizetype(sizeof(QByteArray));
        }
    }
    return bytes;
}
