/*
 * Decides what a key press does to the page view before the focused control sees it, and tells the
 * caller whether that control should still get it. PageUp and PageDown come first and work from
 * anywhere; after them text boxes are let through, and the rest depends on whether the focus is in
 * the view or in one of the lists.
 */
#include "reader/PageKeys.h"

#include "reader/PageLook.h"
#include "reader/PageTurner.h"
#include "reader/PageView.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {
bool takesText(const QObject *widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}
} // namespace

PageKeys::PageKeys(PageView *view, PageTurner &turner, const PageLook &look, QList<const QWidget *> lists,
                   QList<const QWidget *> sliders)
    : m_view(view), m_turner(turner), m_look(look), m_lists(std::move(lists)), m_sliders(std::move(sliders))
{
}

bool PageKeys::handle(const QObject *watched, const QKeyEvent *event)
{
    PageView *view = m_view;
    const int key = event->key();
    const int advance = m_look.lineAdvance();
    // One line less than the viewport's height, so a line of the old screen stays visible after a
    // turn: 800 pixels with an advance of 24 scroll by 776.
    const int screen = view->viewport()->height() - advance;
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
        view->setVerticalPosition(view->verticalPosition() + (key == Qt::Key_PageDown ? screen : -screen));
        // A slider keeps the focus after it was dragged; turning the page must not also change the
        // font size or the spacing of the whole book. Any other control still gets the key.
        return m_sliders.contains(qobject_cast<const QWidget *>(watched));
    }
    // Must stay below the PageUp/PageDown branch, which scrolls the book even while a text box has
    // the focus.
    if (takesText(watched))
        return false;
    const bool inView = watched == view || watched == view->viewport();
    const bool inList = m_lists.contains(qobject_cast<const QWidget *>(watched));
    // Arrows and Home/End on the number pad carry KeypadModifier; left in, it would fail the
    // NoModifier checks below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Space:
        // Shift passes because it reverses the direction; Ctrl+Space or Alt+Space is left to the
        // control.
        if (!(inView || inList) || (mods & ~Qt::ShiftModifier))
            return false;
        view->setVerticalPosition(view->verticalPosition() + (mods & Qt::ShiftModifier ? -screen : screen));
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!inView || mods != Qt::NoModifier)
            return false;
        if (key == Qt::Key_Home)
            m_turner.firstPage();
        else
            m_turner.lastPage();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!inView || mods != Qt::NoModifier)
            return false;
        view->setVerticalPosition(view->verticalPosition() + (key == Qt::Key_Down ? advance : -advance));
        return true;
    default:
        return false;
    }
}
