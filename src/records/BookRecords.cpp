#include "records/BookRecords.h"

#include "platform/AppPaths.h"
#include "records/EncodingChoiceStore.h"

BookRecords::BookRecords() : BookRecords(AppPaths::dataFolder()) {}

BookRecords::BookRecords(const QString &dataFolder) : m_folder(AppPaths::withTrailingSeparator(dataFolder)) {}

QString BookRecords::markFile() const
{
    return m_folder + QStringLiteral("Mark.dat");
}

QString BookRecords::encodingFile() const
{
    return m_folder + QStringLiteral("Encoding.dat");
}

QString BookRecords::chapterFile() const
{
    return m_folder + QStringLiteral("Chapters.dat");
}

QByteArray BookRecords::markRecord(const QString &identity) const
{
    return BookmarkStore(markFile()).readRecord(identity.toLatin1());
}

BookmarkStore::SaveResult BookRecords::saveMarkRecord(const QString &identity, const QByteArray &record,
                                                      const QByteArray &loadedMark) const
{
    return BookmarkStore(markFile()).save(identity.toLatin1(), record, loadedMark);
}

BookEncoding BookRecords::encodingChoice(const QString &identity) const
{
    return EncodingChoiceStore(encodingFile()).choice(identity.toLatin1());
}

BookEncoding BookRecords::encodingChoiceForFile(const QString &path) const
{
    return EncodingChoiceStore(encodingFile()).choiceForFile(path);
}

QString BookRecords::rememberEncoding(const QString &identity, BookEncoding choice) const
{
    return EncodingChoiceStore(encodingFile()).remember(identity.toLatin1(), choice);
}

ChapterVerdicts BookRecords::chapterVerdicts(const QString &identity) const
{
    return ChapterVerdictStore(chapterFile()).verdicts(identity.toLatin1());
}

QString BookRecords::keepChapterVerdicts(const QString &identity, const ChapterVerdicts &verdicts) const
{
    return ChapterVerdictStore(chapterFile()).keep(identity.toLatin1(), verdicts);
}
