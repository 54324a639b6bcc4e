#pragma once

#include "records/BookmarkStore.h"
#include "records/ChapterVerdictStore.h"
#include "text/BookEncoding.h"
#include "text/LeftPlace.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Everything the reader keeps per book, keyed by the book's identity digest (the hexadecimal text
// the session holds), in the files of one data folder: the bookmark record in Mark.dat, the
// chosen encoding in Encoding.dat, the script the book is shown in in Script.dat and the reader's
// chapter verdicts in Chapters.dat, and in Identity.dat the digest last made of each file (IdentityCache).
// The file formats are those of BookmarkStore,
// EncodingChoiceStore, DigestNameFile and ChapterVerdictStore, which do the reading and writing; the
// next per-book record joins them here.
//
// Holds nothing but the folder: every call reads the file whole (and a write replaces it in one
// step), and there is no cache to go stale, so a reading call is safe from a worker thread while
// the window writes. Two writes at once are not: the window does every write on its own thread.
class BookRecords final
{
public:
    // The records of AppPath's Data/ folder.
    BookRecords();
    // The records of the files in dataFolder (tests give a temporary one).
    explicit BookRecords(const QString &dataFolder);

    // The folder, with its trailing separator, and the files in it.
    QString dataFolder() const
    {
        return m_folder;
    }
    QString markFile() const;
    QString encodingFile() const;
    QString scriptFile() const;
    QString chapterFile() const;
    QString identityFile() const;

    // The bookmark record kept for the book (letter case of the identity ignored); empty when there
    // is none or the file cannot be read.
    QByteArray markRecord(const QString &identity) const;
    // Keeps record as the book's bookmark record, as BookmarkStore::save does: nothing is written
    // when it equals loadedMark (the record read at the open); a failure says why and names the file.
    BookmarkStore::SaveResult saveMarkRecord(const QString &identity, const QByteArray &record,
                                             const QByteArray &loadedMark) const;

    // The encoding chosen for the book; Auto when none is kept (or the name is unknown, or the file
    // cannot be read).
    BookEncoding encodingChoice(const QString &identity) const;
    // The encoding chosen for the book at path; its digest is made only when some choice is kept.
    BookEncoding encodingChoiceForFile(const QString &path) const;
    // Keeps choice for the book (Auto forgets it). Empty when done, else a message for the user
    // naming the file and the system's reason; the old file is then left whole.
    QString rememberEncoding(const QString &identity, BookEncoding choice) const;

    // The name of the script the book was last shown in ("simplified", "traditional"); empty when
    // it is shown as decoded (or the file cannot be read).
    QByteArray scriptChoice(const QString &identity) const;
    // The same for the book at path; its digest is made only when some script is kept.
    QByteArray scriptChoiceForFile(const QString &path) const;
    // Keeps the script's name for the book (an empty name forgets it), as rememberEncoding does.
    QString rememberScript(const QString &identity, QByteArrayView name) const;
    // The reader's own verdicts on the book's chapter headings; none when none are kept (or the file
    // cannot be read).
    ChapterVerdicts chapterVerdicts(const QString &identity) const;
    // Keeps verdicts for the book (empty ones forget them). Empty when done, else a message for the
    // user naming the file and the system's reason; the old file is then left whole.
    QString keepChapterVerdicts(const QString &identity, const ChapterVerdicts &verdicts) const;

    // The digest last made of the file whose IdentityCache key is key; empty when none is kept.
    QString knownDigest(QByteArrayView key) const;
    // Keeps digest for the file's key (IdentityCache::remember).
    QString rememberDigest(QByteArrayView key, const QString &digest) const;
    // Where the book of the file whose key is key was left, kept with its digest; nothing when none is.
    std::optional<LeftPlace> leftPlace(QByteArrayView key) const;
    // Keeps the place the book of digest was left at for the file's key (IdentityCache::rememberPlace).
    QString rememberPlace(QByteArrayView key, const QString &digest, const LeftPlace &place) const;

private:
    QString m_folder;
};
