/*
 * Routes each per-book lookup or write to a store built for that one call on one of five files in
 * the data folder. The session's identity text goes down as Latin-1 bytes, while the calls on
 * Identity.dat take a file key instead. What the stores return, failure messages included, goes
 * back to the caller unchanged, so matching and line limits are decided in the stores.
 */
#include "records/BookRecords.h"

#include "platform/AppPaths.h"
#include "records/DigestNameFile.h"
#include "records/EncodingChoiceStore.h"
#include "records/IdentityCache.h"

BookRecords::BookRecords() : BookRecords(AppPaths::dataFolder()) {}

// The file getters append a bare name to m_folder, so the separator must be there: "Data" without
// it would give "DataMark.dat".
BookRecords::BookRecords(const QString &dataFolder) : m_folder(AppPaths::withTrailingSeparator(dataFolder)) {}

QString BookRecords::markFile() const
{
    return m_folder + QStringLiteral("Mark.dat");
}

QString BookRecords::encodingFile() const
{
    return m_folder + QStringLiteral("Encoding.dat");
}

QString BookRecords::scriptFile() const
{
    return m_folder + QStringLiteral("Script.dat");
}

QString BookRecords::chapterFile() const
{
    return m_folder + QStringLiteral("Chapters.dat");
}

QString BookRecords::identityFile() const
{
    return m_folder + QStringLiteral("Identity.dat");
}

QString BookRecords::knownDigest(QByteArrayView key) const
{
    return IdentityCache(identityFile()).digest(key);
}

QString BookRecords::rememberDigest(QByteArrayView key, const QString &digest) const
{
    return IdentityCache(identityFile()).remember(key, digest);
}

std::optional<LeftPlace> BookRecords::leftPlace(QByteArrayView key) const
{
    return IdentityCache(identityFile()).place(key);
}

QString BookRecords::rememberPlace(QByteArrayView key, const QString &digest, const LeftPlace &place) const
{
    return IdentityCache(identityFile()).rememberPlace(key, digest, place);
}

QByteArray BookRecords::markRecord(const QString &identity) const
{
    return BookmarkStore(markFile()).readRecord(identity.toLatin1());
}

BookmarkStore::SaveResult BookRecords::saveMarkRecord(const QString &identity, const QByteArray &record,
                                                      const QByteArray &loadedMark) const
{
    // loadedMark has to be the record as read at the open. The store compares it with record
    // before it touches the file, so an equal pair writes nothing even if the file has changed
    // since.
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

namespace {

// Both texts end in CR LF because DigestNameFile puts the file's path straight after them.
DigestNameFile scripts(const QString &path)
{
    return DigestNameFile(path, QStringLiteral("无法读取简繁记录文件，简繁选择未保存：\r\n"),
                          QStringLiteral("无法写入简繁记录文件，简繁选择未保存：\r\n"));
}

} // namespace

QByteArray BookRecords::scriptChoice(const QString &identity) const
{
    // The name comes back as kept, without a check against the known scripts, so the caller has to
    // cope with an unknown one.
    return scripts(scriptFile()).name(identity.toLatin1());
}

QByteArray BookRecords::scriptChoiceForFile(const QString &path) const
{
    return scripts(scriptFile()).nameForFile(path);
}

QString BookRecords::rememberScript(const QString &identity, QByteArrayView name) const
{
    return scripts(scriptFile()).remember(identity.toLatin1(), name);
}

ChapterVerdicts BookRecords::chapterVerdicts(const QString &identity) const
{
    return ChapterVerdictStore(chapterFile()).verdicts(identity.toLatin1());
}

QString BookRecords::keepChapterVerdicts(const QString &identity, const ChapterVerdicts &verdicts) const
{
    // The book's whole line is replaced, so verdicts must be the full set and not just the latest
    // change.
    return ChapterVerdictStore(chapterFile()).keep(identity.toLatin1(), verdicts);
}
