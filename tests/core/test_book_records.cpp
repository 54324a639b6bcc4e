#include "SmallDisk.h"
#include "TestFiles.h"
#include "platform/AppPaths.h"
#include "platform/FileKey.h"
#include "platform/WholeFile.h"
#include "records/BookRecords.h"
#include "records/DigestNameFile.h"
#include "text/FileDigest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The lines as the records write them: CR LF after every line.
QByteArray joined(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + "\r\n";
    return out;
}

// The lines as another program may leave them: CR LF and lone LF by turns, no break after the last.
QByteArray mixedEnds(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += lines[i] + (i + 1 == lines.size() ? "" : i % 2 ? "\n" : "\r\n");
    return out;
}

// Lines of other books and lines the reader does not understand, as other copies and hands leave them.
const QList<QByteArray> kForeignMarks{
    "garbage without an equals sign",
    "FEDCBA9876543210FEDCBA9876543210=0/40|0/80^0/120",
    QByteArray("bin\0ary=\xff\xfe\x01|0/0", 15),
    "\xd6\xd0\xce\xc4=0/0^12/3",
    "=",
};
const QList<QByteArray> kForeignEncodings{
    "FEDCBA9876543210FEDCBA9876543210=big5", "CCCC=klingon", "no equals sign", "\xd6\xd0\xce\xc4=gbk", "=utf-8",
};

} // namespace

// One book's records written through BookRecords among the lines of other books: every other line
// keeps its bytes and its place (ending in CR LF, as the records write every line); the book's bookmark line is first
// when new and rewritten in place when kept, and its encoding line is always first (newest first), or gone for
// 自动检测.
TEST(BookRecords, WritingOneBookKeepsEveryOtherLineByteForByteAndInOrder)
{
    QTemporaryDir dir;
    const QString book = TestFiles::write(dir, QStringLiteral("book.txt"), "a book\r\n");
    const QByteArray id = fileDigest(book).toLatin1();
    ASSERT_EQ(id.size(), 32);
    const QByteArray oddCase = id.toLower();

    struct Case
    {
        const char *name;
        QList<QByteArray> marksBefore;     // Mark.dat, mixed line ends
        QByteArray record;                 // what is saved for the book
        QList<QByteArray> marksAfter;      // Mark.dat as written: CR LF after every line
        QList<QByteArray> encodingsBefore; // Encoding.dat, likewise
        BookEncoding choice;
        QList<QByteArray> encodingsAfter;
    };
    const QList<QByteArray> &m = kForeignMarks;
    const QList<QByteArray> &e = kForeignEncodings;
    const QList<Case> cases{
        {"a new book goes first", m, "0/40^0/80", QList<QByteArray>{id + "=0/40^0/80"} + m, e, BookEncoding::Big5,
         QList<QByteArray>{id + "=big5"} + e},
        {"a kept book in other letter case is rewritten where it stands",
         {m[0], m[1], oddCase + "=0/0", m[2], m[3], m[4]},
         "0/0|0/40",
         {m[0], m[1], id + "=0/0|0/40", m[2], m[3], m[4]},
         {e[0], e[1], oddCase + "=utf-16le", e[2], e[3], e[4]},
         BookEncoding::Gb18030,
         QList<QByteArray>{id + "=gb18030"} + e},
        {"an empty record and 自动检测 remove the book's lines",
         {m[0], oddCase + "=0/0^0/40", m[1], m[2], m[3], m[4]},
         "",
         m,
         {e[0], e[1], e[2], oddCase + "=big5", e[3], e[4]},
         BookEncoding::Auto,
         e},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const BookRecords records(home.filePath(QStringLiteral("Data")));
        ASSERT_EQ(records.markFile(), home.filePath(QStringLiteral("Data/Mark.dat")));
        ASSERT_EQ(records.encodingFile(), home.filePath(QStringLiteral("Data/Encoding.dat")));
        TestFiles::writeFile(records.markFile(), mixedEnds(c.marksBefore));
        TestFiles::writeFile(records.encodingFile(), mixedEnds(c.encodingsBefore));

        const BookmarkStore::SaveResult saved = records.saveMarkRecord(QString::fromLatin1(id), c.record, "9/9");
        EXPECT_EQ(saved.outcome, BookmarkStore::SaveOutcome::Written);
        EXPECT_EQ(saved.message, QString());
        EXPECT_EQ(records.rememberEncoding(QString::fromLatin1(id), c.choice), QString());

        EXPECT_EQ(TestFiles::read(records.markFile()), joined(c.marksAfter));
        EXPECT_EQ(TestFiles::read(records.encodingFile()), joined(c.encodingsAfter));
        // Read back for the book, in either letter case, and found from the book's file.
        EXPECT_EQ(records.markRecord(QString::fromLatin1(oddCase)), c.record);
        EXPECT_EQ(records.encodingChoice(QString::fromLatin1(oddCase)), c.choice);
        EXPECT_EQ(records.encodingChoiceForFile(book), c.choice);
    }
}

// A read-only data folder: each write says which file and the system's reason, and leaves both
// files as they were.
TEST(BookRecords, AReadOnlyDataFolderGivesTheReasonAndLeavesTheFilesWhole)
{
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    const BookRecords records(disk.path() + QStringLiteral("Data"));
    const QByteArray marks = joined(kForeignMarks);
    const QByteArray encodings = joined(kForeignEncodings);
    TestFiles::writeFile(records.markFile(), marks);
    TestFiles::writeFile(records.encodingFile(), encodings);
    ASSERT_TRUE(disk.makeReadOnly());

    const QString id = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const QString reason = QString::fromLocal8Bit(std::strerror(EROFS));
    const BookmarkStore::SaveResult saved = records.saveMarkRecord(id, "0/40", "");
    EXPECT_EQ(saved.outcome, BookmarkStore::SaveOutcome::WriteFailed);
    EXPECT_EQ(saved.message, QStringLiteral("无法写入书签文件，书签未保存：\r\n") +
                                 QDir::toNativeSeparators(records.markFile()) + QStringLiteral("\r\n") + reason);
    EXPECT_EQ(records.rememberEncoding(id, BookEncoding::Big5),
              QStringLiteral("无法写入编码记录文件，编码选择未保存：\r\n") +
                  QDir::toNativeSeparators(records.encodingFile()) + QStringLiteral("\r\n") + reason);

    EXPECT_EQ(TestFiles::read(records.markFile()), marks);
    EXPECT_EQ(TestFiles::read(records.encodingFile()), encodings);
    EXPECT_EQ(QDir(records.dataFolder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Encoding.dat"), QStringLiteral("Mark.dat")}));
    // Reading still works there.
    EXPECT_EQ(records.encodingChoice(QStringLiteral("fedcba9876543210fedcba9876543210")), BookEncoding::Big5);
}

// The default records are those of AppPath's Data/ folder.
TEST(BookRecords, DefaultRecordsAreInTheDataFolderOfAppPath)
{
    TestFiles::TempAppHome home(false);
    const BookRecords records;
    EXPECT_EQ(records.dataFolder(), home.path() + QStringLiteral("Data/"));
    EXPECT_EQ(records.markFile(), home.file(QStringLiteral("Data/Mark.dat")));
    EXPECT_EQ(records.encodingFile(), home.file(QStringLiteral("Data/Encoding.dat")));
}

// The script a book is shown in: one line per book in Script.dat, newest first, at most 1,000;
// shown as decoded, the book has no line.
TEST(BookRecords, ScriptKeptPerBook)
{
    TestFiles::TempAppHome home(false);
    const BookRecords records;
    EXPECT_EQ(records.scriptFile(), home.file(QStringLiteral("Data/Script.dat")));
    EXPECT_EQ(records.scriptFile(), AppPaths::scriptFile());
    const QString a = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    const QString b = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    EXPECT_EQ(records.scriptChoice(a), QByteArray());

    struct Step
    {
        const char *what;
        QString identity;
        QByteArray name;
        QByteArray file;
    };
    const Step steps[] = {
        {"a first book", a, "traditional", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=traditional\r\n"},
        {"a second goes first", b, "simplified",
         "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB=simplified\r\nAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=traditional\r\n"},
        {"a changed one moves up", a.toLower(), "simplified",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa=simplified\r\nBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB=simplified\r\n"},
        {"as decoded forgets it", b, "", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa=simplified\r\n"},
    };
    for (const Step &step : steps) {
        EXPECT_EQ(records.rememberScript(step.identity, step.name), QString()) << step.what;
        EXPECT_EQ(TestFiles::read(records.scriptFile()), step.file) << step.what;
        EXPECT_EQ(records.scriptChoice(step.identity), step.name) << step.what;
    }
    EXPECT_EQ(records.scriptChoice(a), QByteArray("simplified"));
    // The encodings are kept apart.
    EXPECT_FALSE(QFileInfo::exists(records.encodingFile()));

    // At most 1,000 books: the oldest goes.
    QByteArray full;
    for (int i = 0; i < 1000; ++i)
        full += QByteArray::number(i).rightJustified(32, '0') + "=traditional\r\n";
    TestFiles::writeFile(records.scriptFile(), full);
    EXPECT_EQ(records.rememberScript(b, "simplified"), QString());
    const QList<QByteArray> lines = TestFiles::read(records.scriptFile()).split('\n');
    EXPECT_EQ(lines.size(), 1001); // 1,000 lines and the empty text after the last break
    EXPECT_EQ(lines[0], b.toLatin1() + "=simplified\r");
    EXPECT_EQ(lines[999], QByteArray::number(998).rightJustified(32, '0') + "=traditional\r");

    // A file that cannot be written is said, naming it.
    const QString blocked = records.scriptFile();
    QFile::remove(blocked);
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/x")));
    const QString message = records.rememberScript(a, "traditional");
    EXPECT_TRUE(message.startsWith(QStringLiteral("无法读取简繁记录文件，简繁选择未保存：\r\n") +
                                   QDir::toNativeSeparators(blocked)))
        << message.toStdString();
}

// The reader's chapter verdicts are kept per book in Data/Chapters.dat beside the other records, in
// their form: the book's line first, other lines kept byte for byte, none for a book without verdicts.
TEST(BookRecords, ChapterVerdictsAreKeptPerBookInTheFormOfTheOtherRecords)
{
    QTemporaryDir dir;
    const BookRecords records(dir.path());
    EXPECT_EQ(records.chapterFile(), QDir(dir.path()).filePath(QStringLiteral("Chapters.dat")));
    const QString id = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const QList<QByteArray> foreign{"FEDCBA9876543210FEDCBA9876543210=+3,-9", "no equals sign", "=+1"};
    ASSERT_TRUE(WholeFile::write(records.chapterFile(), mixedEnds(foreign)));
    EXPECT_TRUE(records.chapterVerdicts(id).empty());

    ChapterVerdicts verdicts;
    verdicts.set(340, false);
    verdicts.set(12, true);
    verdicts.set(1002, true);
    verdicts.set(7, false);
    verdicts.set(7, true); // a second verdict on a line takes the place of the first
    EXPECT_EQ(verdicts.headings, (std::vector<int>{7, 12, 1002}));
    EXPECT_EQ(verdicts.notHeadings, (std::vector<int>{340}));
    ASSERT_EQ(records.keepChapterVerdicts(id, verdicts), QString());
    EXPECT_EQ(WholeFile::read(records.chapterFile()).bytes,
              joined(QList<QByteArray>{id.toLatin1() + "=+7,+12,-340,+1002"} + foreign));
    // Read back by another records object, the identity in another letter case.
    EXPECT_EQ(BookRecords(dir.path()).chapterVerdicts(id.toLower()), verdicts);
    EXPECT_EQ(records.chapterVerdicts(QStringLiteral("FEDCBA9876543210FEDCBA9876543210")).notHeadings,
              std::vector<int>{9});
    // What is not a verdict is passed over.
    EXPECT_EQ(ChapterVerdicts::fromText("+5,x,-,+-3,-8,+"), (ChapterVerdicts{{5}, {8}}));

    // No verdicts: the book's line goes.
    ASSERT_EQ(records.keepChapterVerdicts(id, {}), QString());
    EXPECT_EQ(WholeFile::read(records.chapterFile()).bytes, joined(foreign));
}

TEST(BookRecords, ChapterVerdictsThatCannotBeKeptSayWhyAndLeaveTheFileWhole)
{
    QTemporaryDir dir;
    // A folder where the file should be: it can be neither read nor replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Chapters.dat")));
    const BookRecords records(dir.path());
    ChapterVerdicts verdicts;
    verdicts.set(3, true);
    const QString message = records.keepChapterVerdicts(QStringLiteral("AB"), verdicts);
    EXPECT_TRUE(message.contains(QStringLiteral("Chapters.dat"))) << message.toStdString();
    const QStringList lines = message.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << message.toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("章节记录文件"))) << message.toStdString();
    EXPECT_FALSE(lines[2].isEmpty()); // the system's reason
    EXPECT_TRUE(QFileInfo(records.chapterFile()).isDir());
    EXPECT_TRUE(records.chapterVerdicts(QStringLiteral("AB")).empty());
}

// Data/Identity.dat finds a file's digest by what the system says of the file: the same file
// finds it, a file whose size or modification time changed does not, and a damaged line is no
// digest at all.
TEST(BookRecords, IdentityFileFindsADigestOnlyWhileTheFileIsUnchanged)
{
    QTemporaryDir dir;
    const BookRecords records(dir.filePath(QStringLiteral("Data")));
    ASSERT_TRUE(QDir().mkpath(records.dataFolder()));
    ASSERT_EQ(records.identityFile(), dir.filePath(QStringLiteral("Data/Identity.dat")));
    const QString book = TestFiles::write(dir, QStringLiteral("b.txt"), "first words\r\n");
    const QString digest = fileDigest(book);
    // A time the file can be given back exactly (the system keeps nanoseconds, QDateTime milliseconds).
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000);
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    const QByteArray key = FileKey::of(book);
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(records.knownDigest(key), QString()); // no file yet
    EXPECT_EQ(records.rememberDigest(key, digest.toLower()), QString());
    EXPECT_EQ(TestFiles::read(records.identityFile()), key + '=' + digest.toLower().toLatin1() + "\r\n");
    EXPECT_EQ(records.knownDigest(FileKey::of(book)), digest);
    EXPECT_EQ(FileKey::of(dir.filePath(QStringLiteral("missing.txt"))), QByteArray());
    EXPECT_EQ(FileKey::of(dir.path()), QByteArray()); // a folder is no book

    // Another modification time, or another size with the same time: another file.
    ASSERT_TRUE(file.setFileTime(modified.addSecs(-60), QFileDevice::FileModificationTime));
    EXPECT_EQ(records.knownDigest(FileKey::of(book)), QString());
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    EXPECT_EQ(records.knownDigest(FileKey::of(book)), digest);
    ASSERT_TRUE(file.seek(file.size()));
    ASSERT_EQ(file.write("more\r\n"), 6);
    file.flush();
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();
    EXPECT_NE(FileKey::of(book), key);
    EXPECT_EQ(records.knownDigest(FileKey::of(book)), QString());

    // Damaged lines: no digest, and nothing that is not a digest is kept.
    const QList<QByteArray> damaged{"k1=0123456789ABCDEF0123456789ABCDE",  "k2=0123456789ABCDEF0123456789ABCDEFF",
                                    "k3=0123456789ABCDEF0123456789ABCDEG", "k4",
                                    "=0123456789ABCDEF0123456789ABCDEF",   QByteArray("k5=\0\xff", 5)};
    TestFiles::writeFile(records.identityFile(), joined(damaged) + key + "=0123456789abcdef0123456789abcdef\r\n");
    for (const char *bad : {"k1", "k2", "k3", "k4", "k5", ""})
        EXPECT_EQ(records.knownDigest(bad), QString()) << bad;
    EXPECT_EQ(records.knownDigest(key), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    const QByteArray before = TestFiles::read(records.identityFile());
    EXPECT_EQ(records.rememberDigest("k6", QStringLiteral("not a digest")), QString());
    EXPECT_EQ(TestFiles::read(records.identityFile()), before);
}

// Beside a file's digest, where its book was left: kept whole, kept when the same digest is made again,
// gone with another digest; a damaged place is no place, and its digest still stands.
TEST(BookRecords, IdentityFileKeepsWhereTheBookWasLeftBesideItsDigest)
{
    QTemporaryDir dir;
    const BookRecords records(dir.path());
    const QString digest = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const LeftPlace place{364'589, LinePosition{80, 14'600'123}, 912'345'678'901, 405'098, WrapRules{80, true}};
    EXPECT_EQ(records.leftPlace("k"), std::nullopt);
    ASSERT_EQ(records.rememberPlace("k", digest, place), QString());
    EXPECT_EQ(TestFiles::read(records.identityFile()),
              "k=0123456789ABCDEF0123456789ABCDEF,364589,14600123,80,912345678901,405098,80,1\r\n");
    EXPECT_EQ(records.knownDigest("k"), digest);
    EXPECT_EQ(records.leftPlace("k"), place);
    // The digest made again keeps the place; another drops it.
    ASSERT_EQ(records.rememberDigest("k", digest.toLower()), QString());
    EXPECT_EQ(records.leftPlace("k"), place);
    ASSERT_EQ(records.rememberDigest("k", QStringLiteral("FEDCBA9876543210FEDCBA9876543210")), QString());
    EXPECT_EQ(records.leftPlace("k"), std::nullopt);
    EXPECT_EQ(records.knownDigest("k"), QStringLiteral("FEDCBA9876543210FEDCBA9876543210"));

    const QList<QByteArray> damaged{"a=0123456789ABCDEF0123456789ABCDEF,1,2,3,4,5,80",
                                    "b=0123456789ABCDEF0123456789ABCDEF,1,2,3,4,5,80,2",
                                    "c=0123456789ABCDEF0123456789ABCDEF,1,-2,3,4,5,80,0",
                                    "d=0123456789ABCDEF0123456789ABCDEF,1,2,x,4,5,80,0",
                                    "e=0123456789ABCDEF0123456789ABCDEF,1,2,3,4,9999999999,80,0",
                                    "f=0123456789ABCDEF0123456789ABCDEF,"};
    TestFiles::writeFile(records.identityFile(),
                         joined(damaged) + "g=0123456789ABCDEF0123456789ABCDEFX,1,2,3,4,5,80,0\r\n");
    for (const char *key : {"a", "b", "c", "d", "e", "f"}) {
        EXPECT_EQ(records.leftPlace(key), std::nullopt) << key;
        EXPECT_EQ(records.knownDigest(key), digest) << key;
    }
    EXPECT_EQ(records.knownDigest("g"), QString());
    EXPECT_EQ(records.leftPlace("g"), std::nullopt);
}

// The file keeps the newest lines: a full file drops its oldest line for a new one.
TEST(BookRecords, IdentityFileKeepsItsNewestLines)
{
    QTemporaryDir dir;
    const BookRecords records(dir.path());
    QList<QByteArray> lines;
    for (int i = 0; i < DigestNameFile::MaxLines; ++i)
        lines.append("key" + QByteArray::number(i) + '=' + QByteArray::number(i).rightJustified(32, '0'));
    TestFiles::writeFile(records.identityFile(), joined(lines));
    EXPECT_EQ(records.knownDigest("key999"), QString::fromLatin1(QByteArray::number(999).rightJustified(32, '0')));
    EXPECT_EQ(records.rememberDigest("new", QStringLiteral("ABCDEF0123456789ABCDEF0123456789")), QString());
    lines.prepend("new=ABCDEF0123456789ABCDEF0123456789");
    lines.removeLast();
    EXPECT_EQ(TestFiles::read(records.identityFile()), joined(lines));
    EXPECT_EQ(records.knownDigest("key999"), QString());
    EXPECT_EQ(records.knownDigest("key998"), QString::fromLatin1(QByteArray::number(998).rightJustified(32, '0')));
}
