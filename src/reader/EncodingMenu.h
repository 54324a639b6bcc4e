#pragma once

#include "text/BookEncoding.h"

#include <QList>
#include <QObject>

class BookRecords;
class QAction;
class QMenu;
class QWidget;
class ReaderSession;

// The "编码" submenu at the end of the options menu (the window builds it and its choices): the
// reader picks the encoding of the open book, which is reopened in it at the same source line and kept per book in
// Data/Encoding.dat for every later open, whichever way the book is opened.
class EncodingMenu final : public QObject
{
    Q_OBJECT
public:
    // menu shows choices, one checkable action per encoding holding its BookEncoding as its data;
    // the choices are kept in records; parent receives the messages.
    EncodingMenu(ReaderSession &session, const BookRecords &records, QMenu *menu, const QList<QAction *> &choices,
                 QWidget *parent);

    // The encoding pane's caption for the open book.
    QString paneCaption() const;

    QMenu *menu() const
    {
        return m_menu;
    }
    // Makes encoding the open book's: kept for it, and the book reopened at the same source line.
    void choose(BookEncoding encoding);

private:
    void refresh();

    ReaderSession &m_session;
    const BookRecords &m_records;
    QWidget *m_parent;
    QMenu *m_menu;
    QList<QAction *> m_choices;
};
