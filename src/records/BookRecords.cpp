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
