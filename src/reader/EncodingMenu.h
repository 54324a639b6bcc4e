#pragma once

#include "text/BookEncoding.h"

#include <QObject>
#include <optional>

class DecodedText;
class PageModel;
class QAction;
class QActionGroup;
class QMenu;
class TFrmPagelark;

// The "编码" submenu at the end of the options menu: the reader picks the encoding of the open
// book, which is reopened in it at the same source line and kept per book in Data/Encoding.dat
// for every later open, whichever way the book is opened.
class DisplayLines;

class EncodingMenu final : public QObject
{
    Q_OBJECT
public:
    // Appends a separator and the submenu to options.
    EncodingMenu(TFrmPagelark &window, QMenu *options);

    // Called by the open sequence once the book is decoded by recognition and its identity is
    // known: decodes it again in the encoding kept for it (or being chosen), and gives the code.
    int decodeForOpen(const QString &path, const QString &identity, int code, DecodedText &text,
                      DisplayLines &displayLines);
    // The encoding pane's caption for the book decoded last.
    QString paneCaption(int code) const;
    // The encoding the open book was decoded with.
    BookEncoding current() const
    {
        return m_current;
    }

    QMenu *menu() const
    {
        return m_menu;
    }
    // Makes encoding the open book's: kept for it, and the book reopened at the same source line.
    void choose(BookEncoding encoding);

    // The page that holds the start of a source line (the last page for a line past the end).
    static int pageOfSourceLine(const PageModel &pages, int line);

private:
    void refresh();

    TFrmPagelark &m_window;
    QMenu *m_menu = nullptr;
    QActionGroup *m_group = nullptr;
    BookEncoding m_current = BookEncoding::Auto;
    std::optional<BookEncoding> m_reopenAs; // while the open book is reopened in a new choice
};
