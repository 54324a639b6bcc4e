#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <functional>
#include <vector>

// The page view: the pages of the open book stacked one under another, each at its fixed slot
// 20 + k * (H + 20), centred horizontally. A page is visible only once its surface exists; surfaces
// are light records painted by the viewport, since a widget per page cannot exceed 16,777,215 pixels
// of total height and a long book reaches 30 million.
class PageView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kGap = 20;

    explicit PageView(QWidget *parent = nullptr);

    void setViewColor(const QColor &color);
    QColor viewColor() const;

    // Draws page k (W x H) into an image already filled with the view colour.
    using PagePainter = std::function<void(QImage &image, int page)>;
    void setPagePainter(PagePainter painter);

    // The book's pages: count and the common size W x H. Surfaces of pages >= count are freed.
    void setPageCount(int count);
    // More pages after those there are: what is drawn stays.
    void growPageCount(int count);
    int pageCount() const;
    void setPageSize(const QSize &size);
    QSize pageSize() const;

    // The height of one display line (text height plus spacing) the wheel moves by: a notch moves
    // QApplication::wheelScrollLines() of them. Without one, every wheel message moves 20 pixels.
    void setLineHeight(std::function<int()> lineHeight);

    // Guard: while negative no surface is created lazily (the open sequence sets it).
    void setGuard(int tag);
    int guard() const;

    // Range recalculation can be suspended while many surfaces change; resuming recalculates once.
    void suspendRangeUpdates();
    void resumeRangeUpdates();

    bool hasSurface(int page) const;
    int surfaceCount() const;
    // Creates page k's surface when create is set and it has none; gives top + H + 20.
    int createPageSurface(int page, bool create, int top);
    // Creates the surfaces of page k, k + 1 and k - 1 (in that order), then of every page in view.
    void ensurePageSurfaces(int page);
    void scrollPageIntoView(int page, int dx, int dy);

    // Left edge of every page in content coordinates: max(20, (V - 20 - W) div 2).
    int pageLeft() const;
    // A page's rectangle in the viewport's client coordinates.
    QRect surfaceRect(int page) const;
    // The top of page's slot in the scrolled area: 20 + page * (H + 20).
    int slotTop(int page) const;
    int verticalPosition() const;
    int horizontalPosition() const;
    void setVerticalPosition(int y);
    void setHorizontalPosition(int x);
    int verticalMaximum() const;

    // Repaints one page's surface (bookmark glyph, converted lines) or all of them.
    void redrawPage(int page);
    // Pages [from, to) are drawn again from their lines (those shown before they were known).
    void redrawPages(int from, int to);
    void redrawAll();
    // Repaints now, showing again the pages drawn since their last change instead of drawing them.
    void repaintKeepingDrawn();

    // The page whose surface lies across the middle line of the view, or -1 (gap or none).
    int pageAcrossMiddle() const;
    // The page whose surface holds a point of the viewport, or -1.
    int pageAt(const QPoint &clientPoint) const;
    // Runs the current-page rule now (end of an open, after a layout change).
    void evaluateMiddle();

signals:
    void focusEntered();
    void focusLeft();
    void surfaceCreated(int page);
    // After every scroll and paint: the page across the middle line, when there is one.
    void pageAcrossMiddleChanged(int page);
    // The wheel turned with Ctrl held: steps notches up (positive) or down.
    void zoomRequested(int steps);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateRanges();
    // True when image is a page surface of the present size at the screen's pixel ratio.
    bool fitsPage(const QImage &image) const;
    void afterScroll();
    void createSurface(int page);
    void forgetDrawn();
    QImage pageImage();
    int imagesInView(int pageHeight) const;

    QColor m_viewColor;
    PagePainter m_painter;
    std::vector<char> m_surfaces;
    int m_surfaceCount = 0;
    QSize m_pageSize;
    int m_guard = 0;
    int m_rangeSuspended = 0;
    bool m_dragging = false;
    QPoint m_dragPoint;
    // Pages drawn for the last frames, forgotten whenever the pages change. Only a paint caused by
    // scrolling alone, or asked to keep them, reuses them: any other repaint draws every page anew,
    // so a page never shows stale content.
    QHash<int, QImage> m_drawn;
    bool m_reuseDrawn = false;
    // Images of pages no longer shown, drawn over next instead of new ones: fresh memory costs a
    // paint a fault every 4 KiB.
    std::vector<QImage> m_spare;
    std::function<int()> m_lineHeight;
    int m_wheelRest = 0; // eighths of a degree not yet turned into pixels (fine-grained wheels)
    int m_zoomRest = 0;  // eighths of a degree turned with Ctrl held, not yet a whole notch
};
