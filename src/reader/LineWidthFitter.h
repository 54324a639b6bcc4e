#pragma once

#include <QObject>
#include <QTimer>

class PageLook;
class PageView;

// Keeps the display line as wide as the page view holds while the look fits the width: a resize of
// the view (the window, the side panel) asks for a new layout once it has settled, and fit() sets
// the width before any layout.
class LineWidthFitter final : public QObject
{
    Q_OBJECT
public:
    LineWidthFitter(PageView &view, PageLook &look, QObject *parent = nullptr);

    // Sets the look's line width for the view as it is now (80 columns unless it fits the width);
    // true when it changed.
    bool fit();
    // The columns a page in a view of viewWidth pixels holds without a horizontal scroll bar.
    int columnsFor(int viewWidth) const;

signals:
    // The view settled at a size that holds another line width: the pages need a new layout.
    void widthChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void settled();

    PageView &m_view;
    PageLook &m_look;
    QTimer m_settle;
};
