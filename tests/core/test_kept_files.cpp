#include "TestFiles.h"
#include "history/HistoryList.h"
#include "navigation/ChapterRules.h"
#include "platform/AtomicFile.h"
#include "records/BookmarkStore.h"
#include "records/EncodingChoiceStore.h"
#include "settings/IniFile.h"
#include "settings/PageSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Another user of the machine, for files that must not count as ours (giving a file away needs root).
uid_t otherUser()
{
    const passwd *nobody = getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

bool giveAway(const QString &path)
{
    return ::lchown(native(path).constData(), otherUser(), gid_t(-1)) == 0;
}

bool isFifo(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool isPlainFile(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Runs work and gives its result. Should it still be waiting on the FIFO long after it could have
// finished (the fault), the FIFO is opened for writing until the work returns, so the test fails
// instead of hanging.
QString withoutWaitingOn(const QString &fifo, const std::function<QString()> &work)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return done.get();
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        const int fd = ::open(native(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    done.get();
    return QStringLiteral("waited on the FIFO");
}

QString saveHistory(HistoryList::Kind kind, const QString &path, const QString &entry)
{
    HistoryList history(kind, 10);
    history.add(entry);
    return history.save(path) ? QString() : history.errorString();
}

QString loadHistory(HistoryList::Kind kind, const QString &path)
{
    HistoryList history(kind, 10);
    return history.load(path) ? QStringLiteral("read %1").arg(history.size()) : history.errorString();
}

} // namespace

// A FIFO at the name of each kept file: reading it neither waits for a writer nor takes it for a
// file, and the write that follows either puts a regular file in its place or says why it did not.
TEST(KeptFiles, AFifoAtTheNameNeverHoldsTheReader)
{
    const QString notAFile = QStringLiteral("is not a regular file");
    struct KeptFifo
    {
        const char *name;
        std::function<QString(const QString &path)> read;
        QString readGives;
        std::function<QString(const QString &path)> write; // empty: the reader never writes it
        QByteArray written;                                // what the write leaves; empty: it fails
    };
    const QList<KeptFifo> cases{
        {"Options.ini",
         [](const QString &path) {
             return QString::fromLatin1(IniFile(path).readValue("VIEWER", "hisfilecount").value_or("none"));
         },
         QStringLiteral("none"),
         [](const QString &path) {
             IniFile ini(path);
             return ini.writeValue("VIEWER", "hisfilecount", "3") ? QString() : ini.errorString();
         },
         {}},
        {"Files.his", [](const QString &path) { return loadHistory(HistoryList::Kind::Files, path); }, notAFile,
         [](const QString &path) { return saveHistory(HistoryList::Kind::Files, path, QStringLiteral("/b/a.txt")); },
         "/b/a.txt\r\n"},
        {"Folders.his", [](const QString &path) { return loadHistory(HistoryList::Kind::Folders, path); }, notAFile,
         [](const QString &path) { return saveHistory(HistoryList::Kind::Folders, path, QStringLiteral("/b")); },
         "/b/\r\n"},
        {"Data/Mark.dat",
         [](const QString &path) { return QString::fromLatin1(BookmarkStore(path).readRecord("AAAA").append("none")); },
         QStringLiteral("none"),
         [](const QString &path) { return BookmarkStore(path).save("AAAA", "1/0/0", {}).message; },
         {}},
        {"Data/Encoding.dat",
         [](const QString &path) { return QString::number(int(EncodingChoiceStore(path).choice("AAAA"))); },
         QString::number(int(BookEncoding::Auto)),
         [](const QString &path) { return EncodingChoiceStore(path).remember("AAAA", BookEncoding::Big5); },
         {}},
        {"ChapterRules.txt",
         [](const QString &path) {
             const ChapterRules::Loaded loaded = ChapterRules::load(path);
             return loaded.text == ChapterRules::defaultText() ? loaded.error : QStringLiteral("other rules");
         },
         notAFile,
         [](const QString &path) {
             QString error;
             return ChapterRules::save(path, QStringLiteral("^第"), &error) ? QString() : error;
         },
         "^第"},
        {"Mark.bmp",
         [](const QString &) {
             return PageResources::loadMarkBitmap().isNull() ? QStringLiteral("null") : QStringLiteral("mark");
         },
         QStringLiteral("null"),
         {},
         {}},
        {"PagePic/a.bmp",
         [](const QString &) {
             QImage picture;
             return loadPagePicture(QStringLiteral("a.bmp"), picture) ? QStringLiteral("loaded")
                                                                      : QStringLiteral("none");
         },
         QStringLiteral("none"),
         {},
         {}},
    };
    for (const KeptFifo &kept : cases) {
        SCOPED_TRACE(kept.name);
        TestFiles::TempAppHome home(false);
        const QString path = home.file(QString::fromLatin1(kept.name));
        ASSERT_EQ(::mkfifo(native(path).constData(), 0600), 0);

        EXPECT_EQ(withoutWaitingOn(path, [&] { return kept.read(path); }), kept.readGives);
        if (!kept.write)
            continue;
        const QString error = withoutWaitingOn(path, [&] { return kept.write(path); });
        if (kept.written.isEmpty()) {
            EXPECT_TRUE(error.contains(notAFile)) << error.toStdString();
            EXPECT_TRUE(isFifo(path));
        } else {
            EXPECT_EQ(error, QString());
            EXPECT_TRUE(isPlainFile(path));
            EXPECT_EQ(TestFiles::read(path), kept.written);
        }
    }
}

// Links at a kept file's name: the user's own links are read and written through to their file;
// a link of another user (planted in a shared folder), or one of ours to another user's file, is
// neither read nor written through. The kept file is then read as missing and the write puts a file
// of ours in place of the link, so the file behind it stays as it was and none of it is copied.
TEST(KeptFiles, OnlyTheUsersOwnLinksAreFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    struct LinkCase
    {
        const char *name;
        bool linkIsOurs;
        bool middleLink; // the link points to a second link, which is another user's
        bool targetIsOurs;
        bool through; // reads and writes reach the target
    };
    const QList<LinkCase> cases{
        {"our link to our file", true, false, true, true},
        {"another user's link to our file", false, false, true, false},
        {"our link to another user's file", true, false, false, false},
        {"our link through another user's link", true, true, true, false},
    };
    const QByteArray secret = "0123456789ABCDEF0123456789ABCDEF=7/0/0|secret\r\n";
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir shared;
        QTemporaryDir mine;
        const QString target = TestFiles::write(mine, QStringLiteral("private.txt"), secret);
        ASSERT_TRUE(c.targetIsOurs || giveAway(target));
        QString pointed = target;
        if (c.middleLink) {
            pointed = shared.filePath(QStringLiteral("middle"));
            ASSERT_TRUE(QFile::link(target, pointed));
            ASSERT_TRUE(giveAway(pointed));
        }
        const QString markFile = shared.filePath(QStringLiteral("Mark.dat"));
        ASSERT_TRUE(QFile::link(pointed, markFile));
        ASSERT_TRUE(c.linkIsOurs || giveAway(markFile));

        const BookmarkStore store(markFile);
        EXPECT_EQ(store.readRecord("0123456789ABCDEF0123456789ABCDEF"), c.through ? "7/0/0|secret" : "");
        EXPECT_EQ(store.save("FEDCBA9876543210FEDCBA9876543210", "1/0/0", {}).outcome,
                  BookmarkStore::SaveOutcome::Written);
        const QByteArray entry = "FEDCBA9876543210FEDCBA9876543210=1/0/0\r\n";
        if (c.through) {
            EXPECT_TRUE(QFileInfo(markFile).isSymLink());
            EXPECT_EQ(TestFiles::read(target), entry + secret);
        } else {
            EXPECT_TRUE(isPlainFile(markFile));
            EXPECT_EQ(TestFiles::read(markFile), entry);
            EXPECT_EQ(TestFiles::read(target), secret);
        }
    }
}

// A write killed before its rename leaves its temporary file beside the kept file; the next write of
// that file removes it, and only such files: not another file's, not a link, not a folder, not
// another user's, not one a write still going on holds.
TEST(AtomicFile, TemporariesOfAKilledWriteGoAtTheNextWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Mark.dat"));
    ASSERT_TRUE(AtomicFile::write(path, "old"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFile::setBeforeReplaceHook([](const QString &) { ::kill(::getpid(), SIGKILL); });
        AtomicFile::write(path, "killed");
        _exit(3); // reached only when the hook never ran
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList afterKill =
        QDir(dir.path()).entryList({QStringLiteral(".Mark.dat.*.tmp")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(afterKill.size(), 1);
    EXPECT_EQ(TestFiles::read(dir.filePath(afterKill.front())), "killed");

    TestFiles::write(dir, QStringLiteral(".Mark.dat.zz9.tmp"), "stale too");
    QStringList expected{
        QStringLiteral(".Mark.dat.held.tmp"), QStringLiteral(".Mark.dat.link.tmp"),
        QStringLiteral(".Mark.dat.dir.tmp"),  QStringLiteral(".Encoding.dat.abc.tmp"),
        QStringLiteral(".Mark.dat.ABC.tmp"),  QStringLiteral(".Mark.dat.theirs.tmp"),
        QStringLiteral("Mark.dat"),           QStringLiteral("linked.txt"),
    };
    const QString linked = TestFiles::write(dir, QStringLiteral("linked.txt"), "linked");
    ASSERT_TRUE(QFile::link(linked, dir.filePath(QStringLiteral(".Mark.dat.link.tmp"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".Mark.dat.dir.tmp")));
    TestFiles::write(dir, QStringLiteral(".Encoding.dat.abc.tmp"), "another file's");
    TestFiles::write(dir, QStringLiteral(".Mark.dat.ABC.tmp"), "not a name the write makes");
    // Giving a file away needs root; without it that case is left out.
    if (geteuid() == 0) {
        ASSERT_TRUE(giveAway(TestFiles::write(dir, QStringLiteral(".Mark.dat.theirs.tmp"), "another user's")));
    } else {
        expected.removeOne(QStringLiteral(".Mark.dat.theirs.tmp"));
    }
    // A write of the same file going on in another process holds its temporary file locked.
    const QString held = TestFiles::write(dir, QStringLiteral(".Mark.dat.held.tmp"), "being written");
    const int holder = ::open(native(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    EXPECT_TRUE(AtomicFile::write(path, "new"));
    ::close(holder);
    EXPECT_EQ(TestFiles::read(path), "new");
    EXPECT_EQ(TestFiles::read(linked), "linked");
    QStringList left =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}
