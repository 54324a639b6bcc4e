/*
 * Lets the reader choose the open book's encoding. A choice is first recorded under the book's
 * digest; if it differs from the current encoding, the book is reopened and, once openFinished
 * arrives, the page holding the former source line is requested. The check marks are set from the
 * session, not from the click.
 */
#include "reader/EncodingMenu.h"

#include "platform/MessageBoxes.h"
#include "reader/ReaderSession.h"
#include "records/BookRecords.h"
#include "text/PageModel.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <memory>

EncodingMenu::EncodingMenu(ReaderSession &session, const BookRecords &records, QMenu *menu,
                           const QList<QAction *> &choices, QWidget *parent)
    : QObject(parent), m_session(session), m_records(records), m_parent(parent), m_menu(menu), m_choices(choices)
{
    for (QAction *action : m_choices) {
        const auto encoding = BookEncoding(action->data().toInt());
        connect(action, &QAction::triggered, this, [this, encoding] { choose(encoding); });
    }
    connect(m_menu, &QMenu::aboutToShow, this, &EncodingMenu::refresh);
    refresh();
}

void EncodingMenu::refresh()
{
    const bool open = m_session.isOpen();
    for (QAction *action : m_choices) {
        action->setEnabled(open);
        action->setChecked(action->data().toInt() == int(m_session.encoding()));
    }
}

QString EncodingMenu::paneCaption() const
{
    return BookEncodings::paneCaption(m_session.encoding(), m_session.encodingCode());
}

void EncodingMenu::choose(BookEncoding encoding)
{
    if (!m_session.isOpen() || m_session.isOpening()) {
        // A click has already toggled the checkable action, so the marks are set back to the
        // session's encoding.
        refresh();
        return;
    }
    const PageModel &pages = m_session.pages();
    // The session counts the current page from 1, the page model from 0; the clamp also covers a
    // book without pages.
    const int page = std::clamp(m_session.currentPage() - 1, 0, std::max(pages.pageCount() - 1, 0));
    const int line = pages.pageCount() > 0 ? pages.pageStart(page).SourceLine : 0;

    // A failed save is reported, but the book is still reopened in the chosen encoding.
    const QString failure = m_records.rememberEncoding(m_session.digest(), encoding);
    if (!failure.isEmpty())
        MessageBoxes::error(m_parent, failure);

    if (encoding == m_session.encoding()) {
        refresh(); // the book already reads so
        return;
    }
    // A refused reopen returns before connecting, so no handler is left to act on some later open.
    if (!m_session.reopen(encoding))
        return;
    // The book comes back once it is decoded again: then the page that holds the line is shown.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(&m_session, &ReaderSession::openFinished, this, [this, line, once](ReaderSession::OpenResult r) {
        // Serves one open only; otherwise the next book opened would jump to this line too.
        disconnect(*once);
        refresh();
        // The page holding the start of the line (the last page for a line past the end).
        const int show = m_session.pages().pageAt(LinePosition{0, line});
        if (r == ReaderSession::OpenResult::Opened && show >= 0)
            m_session.requestPage(show);
    });
}
