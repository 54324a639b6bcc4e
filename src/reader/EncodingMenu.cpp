#include "reader/EncodingMenu.h"

#include "platform/MessageBoxes.h"
#include "reader/ReaderSession.h"
#include "records/BookRecords.h"
#include "text/PageModel.h"

#include <QActionGroup>
#include <QMenu>
#include <algorithm>
#include <memory>

EncodingMenu::EncodingMenu(ReaderSession &session, const BookRecords &records, QMenu *options, QWidget *parent)
    : QObject(parent), m_session(session), m_records(records), m_parent(parent)
{
    options->addSeparator()->setObjectName(QStringLiteral("N_Encoding"));
    m_menu = options->addMenu(QStringLiteral("编码"));
    m_menu->setObjectName(QStringLiteral("M_Encoding"));
    m_menu->menuAction()->setObjectName(QStringLiteral("M_Encoding"));
    m_group = new QActionGroup(m_menu);
    m_group->setExclusive(true);
    for (const BookEncoding encoding : BookEncodings::all()) {
        QAction *action = m_menu->addAction(BookEncodings::caption(encoding));
        action->setObjectName(QStringLiteral("M_Encoding_") + QLatin1StringView(BookEncodings::name(encoding)));
        action->setCheckable(true);
        action->setData(int(encoding));
        m_group->addAction(action);
        connect(action, &QAction::triggered, this, [this, encoding] { choose(encoding); });
    }
    connect(m_menu, &QMenu::aboutToShow, this, &EncodingMenu::refresh);
    refresh();
}

void EncodingMenu::refresh()
{
    const bool open = m_session.isOpen();
    for (QAction *action : m_group->actions()) {
        action->setEnabled(open);
        action->setChecked(action->data().toInt() == int(m_session.encoding()));
    }
}

QString EncodingMenu::paneCaption() const
{
    return BookEncodings::paneCaption(m_session.encoding(), m_session.encodingCode());
}

int EncodingMenu::pageOfSourceLine(const PageModel &pages, int line)
{
    // Page starts rise with the page index: the page holding (line, offset 0) is the last one
    // starting at or before it.
    int low = 0;
    int high = pages.pageCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const LinePosition start = pages.pageStart(mid);
        if (start.SourceLine < line || (start.SourceLine == line && start.Offset == 0))
            low = mid + 1;
        else
            high = mid;
    }
    return pages.pageCount() == 0 ? -1 : std::max(low - 1, 0);
}

void EncodingMenu::choose(BookEncoding encoding)
{
    if (!m_session.isOpen() || m_session.isOpening()) {
        refresh();
        return;
    }
    const PageModel &pages = m_session.pages();
    const int page = std::clamp(m_session.currentPage() - 1, 0, std::max(pages.pageCount() - 1, 0));
    const int line = pages.pageCount() > 0 ? pages.pageStart(page).SourceLine : 0;

    const QString failure = m_records.rememberEncoding(m_session.digest(), encoding);
    if (!failure.isEmpty())
        MessageBoxes::error(m_parent, failure);

    if (encoding == m_session.encoding()) {
        refresh(); // the book already reads so
        return;
    }
    if (!m_session.reopen(encoding))
        return;
    // The book comes back once it is decoded again: then the page that holds the line is shown.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(&m_session, &ReaderSession::openFinished, this, [this, line, once](ReaderSession::OpenResult r) {
        disconnect(*once);
        refresh();
        const int show = pageOfSourceLine(m_session.pages(), line);
        if (r == ReaderSession::OpenResult::Opened && show >= 0)
            m_session.requestPage(show);
    });
}
