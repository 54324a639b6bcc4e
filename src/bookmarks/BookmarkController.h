#pragma once

#include "text/PagePositions.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class BookRecords;
class BookmarkList;
class ReaderSession;
class SettingsStore;
class QWidget;

// The bookmark commands of the open book and the record kept for it. The marks themselves live in
// the bookmark list, which this controller alone changes; the menus, the page list's icons and the
// pages show them from there. Follows the session: the record is kept before a book is replaced
// and restored when one opens.
class BookmarkController final : public QObject
{
    Q_OBJECT
public:
    // The records are read and written through records; parent receives the questions and messages.
    BookmarkController(ReaderSession &session, const SettingsStore &settings, const BookRecords &records,
                       BookmarkList &marks, QWidget *parent);

    // Stores the record of the open pages under the open book's identity. A failed write is
    // reported once per window; the caller goes on either way.
    void saveMarks();
    // Puts the stored bookmarks of the open book in the list, and asks for the page to show (the
    // first, or the page last read unless noLocate). A book still being split only shows its page:
    // its marks come once it is whole.
    void restoreMarks(bool noLocate);
    // Where the book of a digest is to be shown first: the place of its page last read, nothing
    // for its first page (noLocate, the option off, no such record).
    std::optional<PageStart> placeToShow(const QString &digest, bool noLocate) const;

    // Sets or (after a question) removes the bookmark of the page being read.
    void toggleMark();
    void deleteAllMarks();
    // A bookmark entry was chosen: shows its page (0-based).
    void goToMark(int page);

private:
    // The open book is about to be replaced: its record is kept and its marks leave the list.
    void closeBook();
    // The place of every mark, and the marks put back on the pages holding them, around a new cut
    // of the book's lines.
    QList<PageStart> markPlaces() const;
    void holdPlaces();
    void placeMarksAgain();
    // The book shown while it was split is whole: its stored marks join those set meanwhile, and its
    // page last read is asked for when locate.
    void restoreWhole(bool locate);
    // The confirmation dialog; true on OK while the same book still shows page unmarked.
    bool confirmSetMark(int page) const;

    ReaderSession &m_session;
    const SettingsStore &m_settings;
    const BookRecords &m_records;
    BookmarkList &m_marks;
    QWidget *m_parent;
    bool m_writeFailureReported = false;
    QList<PageStart> m_heldPlaces;
};
