#include "reader/EncodingMenu.h"

#include "platform/MessageBoxes.h"
#include "text/BookDecoder.h"
#include "text/DisplayLines.h"
#include "text/EncodingChoiceStore.h"
#include "text/PageModel.h"
#include "reader/TFrmPagelark.h"

#include <QActionGroup>
#include <QMenu>
#include <QScopedValueRollback>
#include <algorithm>

EncodingMenu::EncodingMenu(TFrmPagelark &window, QMenu *options) : QObject(&window), m_window(window)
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
    const bool open = !m_window.BookId.isEmpty();
    for (QAction *action : m_group->actions()) {
        action->setEnabled(open);
        action->setChecked(action->data().toInt() == int(m_current));
    }
}

int EncodingMenu::decodeForOpen(const QString &path, const QString &identity, int code, DecodedText &text,
                                DisplayLines &displayLines)
{
    const BookEncoding choice =
        m_reopenAs ? *m_reopenAs : EncodingChoiceStore(EncodingChoiceStore::defaultPath()).choice(identity.toLatin1());
    if (choice != BookEncoding::Auto) {
        // The lines wrapped during the recognising decode belong to the text it gave.
        displayLines.release();
        code = LoadTextFileAs(path, choice, text);
    }
    if (code >= 0)
        m_current = choice;
    return code;
}

QString EncodingMenu::paneCaption(int code) const
{
    return BookEncodings::paneCaption(m_current, code);
}

int EncodingMenu::pageOfSourceLine(const PageModel &pages, int line)
{
    // Page starts rise with the page index: the page holding (line, offset 0) is the last one
    // starting at or before it.
    int low = 0;
    int high = pages.pageCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const TLinePos start = pages.pageStart(mid);
        if (start.SourceLine < line || (start.SourceLine == line && start.Offset == 0))
            low = mid + 1;
        else
            high = mid;
    }
    return pages.pageCount() == 0 ? -1 : std::max(low - 1, 0);
}

void EncodingMenu::choose(BookEncoding encoding)
{
    if (m_window.BookId.isEmpty() || m_window.isOpening()) {
        refresh();
        return;
    }
    const PageModel &pages = m_window.pages();
    const int page = std::clamp(m_window.CurrentPage - 1, 0, std::max(pages.pageCount() - 1, 0));
    const int line = pages.pageCount() > 0 ? pages.pageStart(page).SourceLine : 0;

    const QString failure =
        EncodingChoiceStore(EncodingChoiceStore::defaultPath()).remember(m_window.BookId.toLatin1(), encoding);
    if (!failure.isEmpty())
        MessageBoxes::error(&m_window, failure);

    if (encoding == m_current) {
        refresh(); // the book already reads so
        return;
    }
    bool reopened = false;
    {
        QScopedValueRollback<std::optional<BookEncoding>> as(m_reopenAs, encoding);
        reopened = m_window.ReopenBook();
    }
    refresh();
    const int show = pageOfSourceLine(m_window.pages(), line);
    if (reopened && show >= 0)
        m_window.selectPageRow(show);
}
