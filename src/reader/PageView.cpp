/*
 * Stacks the pages in fixed slots of one scroll area and paints those in view. The scroll range
 * reaches only as far as the lowest page that has a surface, so scrolling first creates surfaces
 * near the new position, and these extend the range. Painting has the page painter fill one image
 * per page; the images stay in m_drawn for a paint that follows a plain scroll and pass through
 * m_spare to be drawn over. Scrolls, resizes and paints all end by reporting the page across the
 * middle line. Lazy creation waits until page 0 has a surface and the guard is not negative.
 */
#include "reader/PageView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ScrollBoxPages"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Moves must arrive with no button held too, since mouseMoveEvent picks the cursor for what
    // lies beneath.
    viewport()->setMouseTracking(true);
    // The viewport paints every pixel itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setViewColor(QColor(0x9D, 0x9D, 0x9D));
}

// The drawn images carry the old colour as their ground, so they are given up before the new one
// is set.
void PageView::setViewColor(const QColor &color)
{
    forgetDrawn();
    m_viewColor = color;
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Base, color);
    viewport()->setPalette(pal);
    viewport()->update();
}

QColor PageView::viewColor() const
{
    return m_viewColor;
}

void PageView::setPagePainter(PagePainter painter)
{
    m_painter = std::move(painter);
}

void PageView::setPageCount(int count)
{
    forgetDrawn();
    count = std::max(0, count);
    // The surfaces about to go are counted off while their flags can still be read; the resize
    // below drops them.
    for (int k = count; k < int(m_surfaces.size()); ++k)
        m_surfaceCount -= m_surfaces[size_t(k)] ? 1 : 0;
    m_surfaces.resize(size_t(count), 0);
    updateRanges();
    viewport()->update();
}

// The new pages start without surfaces, so the scroll range does not reach them until they get
// some. A smaller count is ignored here; setPageCount is the way to shrink.
void PageView::growPageCount(int count)
{
    if (count <= pageCount())
        return;
    m_surfaces.resize(size_t(count), 0);
    updateRanges();
}

int PageView::pageCount() const
{
    return int(m_surfaces.size());
}

void PageView::setPageSize(const QSize &size)
{
    forgetDrawn();
    m_pageSize = size;
    updateRanges();
    viewport()->update();
}

QSize PageView::pageSize() const
{
    return m_pageSize;
}

void PageView::setLineHeight(std::function<int()> lineHeight)
{
    m_lineHeight = std::move(lineHeight);
}

void PageView::setGuard(int tag)
{
    m_guard = tag;
}

int PageView::guard() const
{
    return m_guard;
}

void PageView::suspendRangeUpdates()
{
    ++m_rangeSuspended;
}

void PageView::resumeRangeUpdates()
{
    // Suspensions nest: only the resume that brings the count back to 0 recalculates, and one
    // without a matching suspend does nothing.
    if (m_rangeSuspended > 0 && --m_rangeSuspended == 0)
        updateRanges();
}

// Takes any index, so callers may ask about page - 1 or a page past the end without checking
// first.
bool PageView::hasSurface(int page) const
{
    return page >= 0 && page < pageCount() && m_surfaces[size_t(page)];
}

int PageView::surfaceCount() const
{
    return m_surfaceCount;
}

int PageView::slotTop(int page) const
{
    return kGap + page * (m_pageSize.height() + kGap);
}

// The page must be in range and still without a surface, or m_surfaceCount would count it twice.
// Receivers of surfaceCreated run before the scroll range takes in the new page.
void PageView::createSurface(int page)
{
    m_surfaces[size_t(page)] = 1;
    ++m_surfaceCount;
    emit surfaceCreated(page);
    updateRanges();
    viewport()->update(surfaceRect(page));
}

// The result is the top of the next slot whether or not a surface was made, so a caller can walk
// down the pages by passing it back in.
int PageView::createPageSurface(int page, bool create, int top)
{
    if (create && page >= 0 && page < pageCount() && !hasSurface(page))
        createSurface(page);
    return top + m_pageSize.height() + kGap;
}

// Does nothing until page 0 has its surface, so the first one must come from createPageSurface.
void PageView::ensurePageSurfaces(int page)
{
    if (pageCount() == 0 || !hasSurface(0))
        return;
    for (int j : {page, page + 1, page - 1}) {
        if (j >= 0 && j < pageCount() && !hasSurface(j))
            createSurface(j);
    }
    // Three pages do not fill a tall view of small pages: every page in view gets its surface too.
    const int pitch = m_pageSize.height() + kGap;
    if (pitch <= 0)
        return;
    const int top = verticalPosition();
    // With H = 500 a slot takes 520 pixels: at position 1100 in a view 900 high, first is 1080 /
    // 520 = 2 and last is 2000 / 520 = 3.
    const int first = std::max(0, (top - kGap) / pitch);
    const int last = std::min(pageCount() - 1, (top + viewport()->height()) / pitch);
    for (int j = first; j <= last; ++j) {
        // The divisions can also name a page of which only the neighbouring gap is in view. At
        // position 535 first is 0, yet page 0 ends at 520, so it is passed over.
        if (!hasSurface(j) && slotTop(j) < top + viewport()->height() && slotTop(j) + m_pageSize.height() > top)
            createSurface(j);
    }
}

// The rectangle is in viewport coordinates, so a negative edge is cut off and the scroll needed is
// relative to the present position. A page without a surface is ignored, as the range need not
// reach it.
void PageView::scrollPageIntoView(int page, int dx, int dy)
{
    if (!hasSurface(page))
        return;
    const QRect r = surfaceRect(page);
    int left = r.left(), right = r.left() + r.width();
    int top = r.top(), bottom = r.top() + r.height();
    const int cw = viewport()->width();
    const int ch = viewport()->height();
    if (left < 0) {
        setHorizontalPosition(horizontalPosition() + left - dx);
    } else if (right > cw) {
        if (right - left > cw)
            right = left + cw;
        setHorizontalPosition(horizontalPosition() + right - cw - dx);
    }
    if (top < 0) {
        setVerticalPosition(verticalPosition() + top - dy);
    } else if (bottom > ch) {
        // A page taller than the view is shown from its top. With ch = 600, top = 900, H = 800 and
        // dy = 20, bottom becomes 1500, the view moves by 880 and the page's top lands at 20.
        if (bottom - top > ch)
            bottom = top + ch;
        setVerticalPosition(verticalPosition() + bottom - ch - dy);
    }
}

int PageView::pageLeft() const
{
    // V is the outer width of the view, its vertical scroll bar included.
    return std::max(kGap, (width() - kGap - m_pageSize.width()) / 2);
}

QRect PageView::surfaceRect(int page) const
{
    return QRect(pageLeft() - horizontalPosition(), slotTop(page) - verticalPosition(), m_pageSize.width(),
                 m_pageSize.height());
}

int PageView::verticalPosition() const
{
    return verticalScrollBar()->value();
}

int PageView::horizontalPosition() const
{
    return horizontalScrollBar()->value();
}

// The scroll bar clamps y to its range, and a changed value runs scrollContentsBy before this
// returns.
void PageView::setVerticalPosition(int y)
{
    verticalScrollBar()->setValue(y);
}

void PageView::setHorizontalPosition(int x)
{
    horizontalScrollBar()->setValue(x);
}

int PageView::verticalMaximum() const
{
    return verticalScrollBar()->maximum();
}

// The image must go even when a scroll has already let the next paint reuse images; that paint
// then draws this page anew and keeps the others.
void PageView::redrawPage(int page)
{
    if (const QImage image = m_drawn.take(page); !image.isNull())
        m_spare.push_back(image);
    if (hasSurface(page))
        viewport()->update(surfaceRect(page));
}

void PageView::redrawPages(int from, int to)
{
    for (auto it = m_drawn.begin(); it != m_drawn.end();) {
        if (it.key() >= from && it.key() < to) {
            m_spare.push_back(it.value());
            it = m_drawn.erase(it);
        } else {
            ++it;
        }
    }
    viewport()->update();
}

void PageView::redrawAll()
{
    forgetDrawn();
    viewport()->update();
}

// The images keep their memory but lose their meaning: whoever takes one from m_spare must fill it
// first.
void PageView::forgetDrawn()
{
    for (const QImage &image : std::as_const(m_drawn))
        m_spare.push_back(image);
    m_drawn.clear();
}

int PageView::imagesInView(int pageHeight) const
{
    // One more than fit whole: the view mostly cuts a page at each edge.
    return viewport()->height() / std::max(1, pageHeight + kGap) + 2;
}

bool PageView::fitsPage(const QImage &image) const
{
    return image.devicePixelRatio() == viewport()->devicePixelRatioF() &&
           image.size() == (QSizeF(m_pageSize) * image.devicePixelRatio()).toSize();
}

QImage PageView::pageImage()
{
    while (!m_spare.empty()) {
        QImage image = std::move(m_spare.back());
        m_spare.pop_back();
        // An image still shared with a copy elsewhere would be duplicated at the first stroke,
        // saving nothing. Images that fail the test are released as the loop pops them.
        if (fitsPage(image) && image.isDetached())
            return image;
    }
    // Drawn in the screen's pixels, so text stays sharp on a scaled screen rather than enlarged.
    const qreal ratio = viewport()->devicePixelRatioF();
    // A page of 600 x 800 at a ratio of 1.5 gets 900 x 1200 pixels. Their content is undefined
    // until the caller fills them.
    QImage image((QSizeF(m_pageSize) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

void PageView::repaintKeepingDrawn()
{
    m_reuseDrawn = true;
    viewport()->repaint();
}

void PageView::updateRanges()
{
    if (m_rangeSuspended > 0)
        return;
    // The range follows the surfaces: it reaches the lowest surface's bottom and the widest's right.
    int lowest = -1;
    // Surfaces need not be contiguous, so the search runs from the end to the last page that has
    // one.
    for (int k = pageCount() - 1; k >= 0; --k) {
        if (m_surfaces[size_t(k)]) {
            lowest = k;
            break;
        }
    }
    // No gap is added below the last page: with H = 500 and lowest = 2 the height is 1060 + 500 =
    // 1560, which gives a view 900 high a maximum of 660.
    const int contentHeight = lowest < 0 ? 0 : slotTop(lowest) + m_pageSize.height();
    const int contentWidth = lowest < 0 ? 0 : pageLeft() + m_pageSize.width();
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    horizontalScrollBar()->setSingleStep(20);
}

int PageView::pageAcrossMiddle() const
{
    const int pitch = m_pageSize.height() + kGap;
    if (pageCount() == 0 || pitch <= 0)
        return -1;
    const int middle = viewport()->height() / 2;
    const int y = verticalPosition() + middle;
    if (y < kGap)
        return -1;
    const int k = (y - kGap) / pitch;
    if (k >= pageCount() || !hasSurface(k))
        return -1;
    // The division counts the gap below a page as part of its slot, so the middle is checked
    // against the page itself. With H = 500, a view 900 high and position 600, y = 1050 gives page
    // 1, which ends at 1040: the middle is in the gap and the result is -1.
    const int top = slotTop(k) - verticalPosition();
    return (top < middle && middle < top + m_pageSize.height()) ? k : -1;
}

// Over a gap nothing is emitted, so the last page reported stands. The same page is reported again
// on each scroll and paint, which receivers must tolerate.
void PageView::evaluateMiddle()
{
    const int k = pageAcrossMiddle();
    if (k >= 0)
        emit pageAcrossMiddleChanged(k);
}

int PageView::pageAt(const QPoint &clientPoint) const
{
    const int pitch = m_pageSize.height() + kGap;
    if (pitch <= 0)
        return -1;
    const int y = clientPoint.y() + verticalPosition() - kGap;
    // Without this test a point just above page 0 would divide to 0, as integer division rounds
    // towards zero.
    if (y < 0)
        return -1;
    const int k = y / pitch;
    if (!hasSurface(k))
        return -1;
    return surfaceRect(k).contains(clientPoint) ? k : -1;
}

// The page asked for is one past the slot at the top edge: at position 1100 with slots of 520 it
// is 2 + 1 = 3, so pages 3, 4 and 2 get surfaces. The range thus grows ahead of the reader.
void PageView::afterScroll()
{
    // Qt blits on scroll, so what a repaint of every surface would do happens here: lazy surfaces
    // first, then the current-page rule.
    if (m_guard >= 0 && pageCount() > 0 && m_pageSize.height() > 0)
        ensurePageSurfaces(verticalPosition() / (m_pageSize.height() + kGap) + 1);
    evaluateMiddle();
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const QRect exposed = event->rect();
    p.fillRect(exposed, m_viewColor);
    // Read and cleared at the start, so the permission to reuse covers a single paint.
    const bool reuse = m_reuseDrawn;
    m_reuseDrawn = false;
    QHash<int, QImage> drawn;
    const int pitch = m_pageSize.height() + kGap;
    if (pageCount() > 0 && pitch > 0 && m_painter) {
        const int top = verticalPosition();
        const int first = std::max(0, (top + exposed.top() - kGap) / pitch);
        const int last = std::min(pageCount() - 1, (top + exposed.bottom()) / pitch);
        for (int k = first; k <= last; ++k) {
            if (!hasSurface(k))
                continue;
            const QRect r = surfaceRect(k);
            if (!r.intersects(exposed))
                continue;
            // Taking the image out leaves in m_drawn only what this paint did not use, which
            // forgetDrawn then hands to m_spare.
            QImage image = reuse ? m_drawn.take(k) : QImage();
            if (image.isNull() || !fitsPage(image)) {
                image = pageImage();
                image.fill(m_viewColor);
                m_painter(image, k);
            }
            p.drawImage(r.topLeft(), image);
            drawn.insert(k, image);
        }
    }
    p.end();
    // What is no longer in view is drawn over next; more than a view's worth is let go.
    forgetDrawn();
    m_drawn = std::move(drawn);
    const size_t keep = size_t(imagesInView(m_pageSize.height()));
    // The oldest images are at the front and go first; pageImage takes from the back.
    if (m_spare.size() > keep)
        m_spare.erase(m_spare.begin(), m_spare.end() - qsizetype(keep));
    // m_drawn already holds this frame, so a receiver that calls redrawPage drops the right image.
    evaluateMiddle();
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range comes first: it may clamp the position that afterScroll reads to choose surfaces.
    updateRanges();
    viewport()->update();
    afterScroll();
}

// The distances are not needed, since page positions are worked out from the scroll bars.
void PageView::scrollContentsBy(int, int)
{
    // Scrolling moves pages without changing them: the next paint may reuse what it drew.
    m_reuseDrawn = true;
    viewport()->update();
    afterScroll();
}

void PageView::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Ctrl and the wheel size the text, a notch a step, as browsers and readers do.
        m_zoomRest += angle.y();
        // Three turns of 50 add up to 150: one step, with 30 kept. Division towards zero makes
        // turns the other way work alike, -150 giving -1 and -30.
        const int steps = m_zoomRest / 120;
        m_zoomRest -= steps * 120;
        if (steps != 0)
            emit zoomRequested(steps);
        event->accept();
        return;
    }
    if (!pixels.isNull() && pixels.y() != 0) {
        // A touchpad's pixel deltas move the view by their pixels.
        setVerticalPosition(verticalPosition() - pixels.y());
    } else if (angle.y() != 0 && m_lineHeight) {
        // A notch (120 eighths of a degree) moves the desktop's number of display lines; the rest
        // of a fine-grained wheel's small steps is kept for the next message.
        const int linePixels = std::max(1, m_lineHeight()) * std::max(1, QApplication::wheelScrollLines());
        // The sum is kept multiplied by linePixels so no fraction is lost. With lines of 24
        // pixels, three to a notch, a turn of 15 gives 15 * 72 / 120 = 9 pixels.
        m_wheelRest += angle.y() * linePixels;
        const int pixels = m_wheelRest / 120;
        m_wheelRest -= pixels * 120;
        setVerticalPosition(verticalPosition() - pixels);
    } else if (angle.y() != 0) {
        setVerticalPosition(verticalPosition() + (angle.y() < 0 ? 20 : -20));
    } else {
        // A purely sideways turn is left to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    // The window moves the view for the page keys; scrolling here as well would move it twice.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Only a left press on a page starts a drag, but a press anywhere in the view takes the focus.
    if (pageAt(pos) >= 0 && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragPoint = pos;
    }
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void PageView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        // The content follows the mouse: dragging down scrolls towards the start of the book.
        setHorizontalPosition(horizontalPosition() + m_dragPoint.x() - pos.x());
        setVerticalPosition(verticalPosition() + m_dragPoint.y() - pos.y());
        // Each move is measured from the last one, so the point must advance or the distance would
        // be applied again.
        m_dragPoint = pos;
    }
    viewport()->setCursor(m_dragging ? Qt::ClosedHandCursor
                                     : (pageAt(pos) >= 0 ? Qt::OpenHandCursor : Qt::ArrowCursor));
    event->accept();
}

void PageView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    // The closed hand is replaced here, as no mouse move need follow the release.
    viewport()->setCursor(pageAt(event->position().toPoint()) >= 0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
    event->accept();
}

void PageView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    emit focusEntered();
}

void PageView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    emit focusLeft();
}
