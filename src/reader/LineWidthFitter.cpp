#include "reader/LineWidthFitter.h"

#include "reader/PageLook.h"
#include "reader/PageView.h"

#include <QEvent>

namespace {
// A drag of the window's edge sends many sizes: the pages are laid out once it rests.
constexpr int kSettleMs = 150;
} // namespace

LineWidthFitter::LineWidthFitter(PageView &view, PageLook &look, QObject *parent)
    : QObject(parent), m_view(view), m_look(look)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &LineWidthFitter::settled);
    view.installEventFilter(this);
}

int LineWidthFitter::columnsFor(int viewWidth) const
{
    // The page and a gap on either side; the page is its text and the margins around it.
    const PageGeometry now = m_look.geometry();
    const int margins = now.pageWidth() - now.textWidth;
    return m_look.columnsFitting(viewWidth - 2 * PageView::kGap - margins);
}

bool LineWidthFitter::fit()
{
    const int columns = m_look.fitsWidth() ? columnsFor(m_view.viewport()->width()) : kDisplayLineBytes;
    if (columns == m_look.font().LineBytes)
        return false;
    m_look.setLineColumns(columns);
    return true;
}

bool LineWidthFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_view && event->type() == QEvent::Resize && m_look.fitsWidth())
        m_settle.start();
    return QObject::eventFilter(watched, event);
}

void LineWidthFitter::settled()
{
    if (m_look.fitsWidth() && columnsFor(m_view.viewport()->width()) != m_look.font().LineBytes)
        emit widthChanged();
}
