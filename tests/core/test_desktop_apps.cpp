/*
 * Checks how desktop entries are found and read, how an Exec line becomes an argument list, and
 * how programs are started with it. Entries are written into a temporary XDG tree, and a
 * LaunchRecorder, made before the call it is to catch, records launches and answers queries with
 * preset results. Tests without a recorder start real programs such as echo, cat and touch.
 * Throughout, a file path has to stay one argument whatever characters it holds.
 */
#include "ShellTestSupport.h"
#include "library/DesktopApps.h"
#include "library/ProgramLauncher.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList ids(const QList<DesktopApp> &apps)
{
    QStringList out;
    for (const DesktopApp &a : apps)
        out << a.id;
    return out;
}
// A shell would split this name, expand $HOME and run what stands in backquotes. An argument that
// arrives unchanged shows that no shell has read it.
const QString Tricky = QStringLiteral("/tmp/my books/a \"quoted\" name; rm -rf ~ $HOME `x`.txt");
} // namespace

TEST(DesktopApps, ExecLinesSplitIntoArguments)
{
    const QString p = QStringLiteral("/books/a b.txt");
    struct Case
    {
        const char *exec;
        QList<const char *> expected; // program first; "@" stands for the path
    };
    // Two layers of escapes are undone in turn, the entry file's own first and the quoting second:
    // \\$HOME inside quotes in the file becomes \$HOME and then a plain $HOME.
    const QList<Case> cases = {
        {"gedit %U", {"gedit", "@"}},
        {"kate -b %u", {"kate", "-b", "@"}},
        {"mousepad %F", {"mousepad", "@"}},
        {"editor --file=%f --new", {"editor", "--file=@", "--new"}},
        {"editor", {"editor", "@"}},                     // no file code: path appended
        {"editor %i %c %k --x", {"editor", "--x", "@"}}, // other codes vanish
        {"\"/opt/My Editor/bin/ed\" %f", {"/opt/My Editor/bin/ed", "@"}},
        {"ed \"a \\\\\"b\\\\\" c\" %f", {"ed", "a \"b\" c", "@"}}, // \\" in the file is \" after unescaping
        {"ed \"a\\\\\\\\b\" %f", {"ed", "a\\b", "@"}},             // four backslashes give one
        {"ed \"\\\\$HOME \\\\`x\\\\`\" %f", {"ed", "$HOME `x`", "@"}},
        {"ed 100%% %f", {"ed", "100%", "@"}},
        {"ed \"\" %f", {"ed", "", "@"}},                   // an empty quoted argument stays
        {"sh -c \"cat %f\"", {"sh", "-c", "cat %f", "@"}}, // never pasted into a re-parsed text
        {"ed\\sx %f", {"ed", "x", "@"}},                   // \s becomes a space, then splits
        {"ed 'a b' %f", {"ed", "a b", "@"}},
        {"  ed   %f  ", {"ed", "@"}},
        {"\"ed\\sx\" %f", {"ed x", "@"}}, // quoted, the space stays in the word
    };
    for (const Case &c : cases) {
        QStringList expected;
        // The mark is replaced inside words too, so "--file=@" becomes "--file=/books/a b.txt" and
        // is still one argument.
        for (const char *e : c.expected)
            expected << QString::fromUtf8(e).replace(QStringLiteral("@"), p);
        const std::optional<QStringList> got = DesktopApps::splitExec(QString::fromUtf8(c.exec), p);
        ASSERT_TRUE(got.has_value()) << c.exec;
        EXPECT_EQ(*got, expected) << c.exec;
    }
    // These give no list at all instead of a partial one: the line is blank, has only a file code,
    // names an empty program or leaves a quote open.
    for (const char *bad : {"", "   ", "%f", "ed \"unterminated %f", "ed 'open", "\"\" %f"})
        EXPECT_FALSE(DesktopApps::splitExec(QString::fromUtf8(bad), p).has_value()) << bad;
}

TEST(DesktopApps, PathWithSpacesQuotesAndSemicolonIsOneArgument)
{
    LaunchRecorder recorder;
    const DesktopApp app{
        QStringLiteral("ed.desktop"), QStringLiteral("Ed"), QStringLiteral("/usr/bin/ed -n %f"), {}, {}};
    ASSERT_TRUE(DesktopApps::launch(app, Tricky));
    ASSERT_EQ(recorder.launches.size(), 1);
    EXPECT_TRUE(recorder.launches[0].detached);
    EXPECT_EQ(recorder.launches[0].program, QStringLiteral("/usr/bin/ed"));
    EXPECT_EQ(recorder.launches[0].args, (QStringList{QStringLiteral("-n"), Tricky}));

    const DesktopApp broken{QStringLiteral("b.desktop"), QStringLiteral("B"), QStringLiteral("ed \"open"), {}, {}};
    EXPECT_FALSE(DesktopApps::launch(broken, Tricky));
    // Still the one launch from above: an Exec line that cannot be split has to fail before any
    // process is started.
    EXPECT_EQ(recorder.launches.size(), 1);
}

TEST(DesktopApps, ListsOnlyVisibleTextApplicationsWithPrecedence)
{
    TempXdgData xdg;
    using X = TempXdgData;
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("zed.desktop"), X::entry("Zed", "zed %f"));
    // A subfolder becomes part of the id, with "-" for the slash: kde/kate.desktop is listed below
    // as kde-kate.desktop.
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("kde/kate.desktop"),
                 X::entry("Kate", "kate %U", "Name[zh_CN]=凯特\nName[zh]=Kate zh\nIcon=kate\n"));
    // This entry and the next ones, down to action.desktop, each miss one condition for the list:
    // a text MIME type, being visible, being an application, an existing TryExec program, or an
    // Exec line that can be split.
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("image.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Img\nExec=img %f\nMimeType=image/png;\n");
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("hidden.desktop"), X::entry("Hid", "hid %f", "Hidden=true\n"));
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("nodisplay.desktop"), X::entry("Nod", "nod %f", "NoDisplay=true\n"));
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("link.desktop"),
                 "[Desktop Entry]\nType=Link\nName=L\nURL=http://x\nMimeType=text/plain;\n");
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("missing.desktop"),
                 X::entry("Missing", "missing %f", "TryExec=/nonexistent/prog\n"));
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("badexec.desktop"), X::entry("Bad", "bad \"%f"));
    // Keys outside [Desktop Entry] do not count.
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("action.desktop"),
                 "[Desktop Entry]\nType=Application\nName=Act\nExec=act\n[Desktop Action x]\nMimeType=text/plain;\n");
    // The same id higher up wins: data0 renames vim, home hides gedit.
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("vim.desktop"), X::entry("Vim old", "vim-old %f"));
    // TryExec is a bare name here and the entry is still listed, so the program need not be given
    // by its full path.
    xdg.addEntry(xdg.dataDir(0), QStringLiteral("vim.desktop"), X::entry("Vim", "vim %f", "TryExec=sh\n"));
    xdg.addEntry(xdg.dataDir(1), QStringLiteral("gedit.desktop"), X::entry("Gedit", "gedit %U"));
    // A hidden entry still claims its id. If it were merely skipped, the visible gedit in
    // dataDir(1) would show up again and a user could not hide a system entry from the home
    // folder.
    xdg.addEntry(xdg.home(), QStringLiteral("gedit.desktop"), X::entry("Gedit", "gedit %U", "Hidden=true\n"));
    // An Exec line without a file code is still offered, because splitExec appends the path to it.
    xdg.addEntry(xdg.home(), QStringLiteral("mine.desktop"), X::entry("Mine", "mine"));

    EXPECT_EQ(DesktopApps::applicationDirs().first(), xdg.home() + QStringLiteral("/applications"));
    const QList<DesktopApp> apps = DesktopApps::textApps();
    // Sorted by the shown name: the Chinese name of kate comes after the Latin ones.
    EXPECT_EQ(ids(apps), (QStringList{QStringLiteral("mine.desktop"), QStringLiteral("vim.desktop"),
                                      QStringLiteral("zed.desktop"), QStringLiteral("kde-kate.desktop")}));
    // Stops here when the list is short, because the checks below index into it.
    ASSERT_EQ(apps.size(), 4);
    // Both Chinese names are present, and zh_CN is preferred to the more general zh.
    EXPECT_EQ(apps[3].name, QStringLiteral("凯特"));
    EXPECT_EQ(apps[3].icon, QStringLiteral("kate"));
    // The Exec line keeps its codes in the list; they are filled in only when a file is opened
    // with the program.
    EXPECT_EQ(apps[3].exec, QStringLiteral("kate %U"));
    EXPECT_EQ(apps[3].filePath, xdg.dataDir(1) + QStringLiteral("/applications/kde/kate.desktop"));
    EXPECT_EQ(apps[1].name, QStringLiteral("Vim"));
    EXPECT_EQ(apps[1].exec, QStringLiteral("vim %f"));

    EXPECT_EQ(DesktopApps::entryPath(QStringLiteral("vim.desktop")),
              xdg.dataDir(0) + QStringLiteral("/applications/vim.desktop"));
    // entryPath goes by precedence alone and ignores Hidden, so it returns the very file that
    // keeps gedit out of textApps.
    EXPECT_EQ(DesktopApps::entryPath(QStringLiteral("gedit.desktop")),
              xdg.home() + QStringLiteral("/applications/gedit.desktop"));
    EXPECT_TRUE(DesktopApps::entryPath(QStringLiteral("none.desktop")).isEmpty());
}

TEST(DesktopApps, ChineseNameFallsBackToZhThenName)
{
    TempXdgData xdg;
    // There is no zh_CN name here, so zh comes next, ahead of the plain Name; the German one is
    // not considered.
    const QString a = xdg.addEntry(xdg.home(), QStringLiteral("a.desktop"),
                                   TempXdgData::entry("Plain", "a", "Name[zh]=中文\nName[de]=Deutsch\n"));
    // Packs several variations into one entry: CRLF line ends, a comment before the group, spaces
    // around "=", the \s escape and a MimeType without its closing semicolon.
    const QString b = xdg.addEntry(xdg.home(), QStringLiteral("b.desktop"),
                                   "# comment\r\n[Desktop Entry]\r\nType = Application\r\nName=Only\\sName\r\n"
                                   "Exec=b\r\nMimeType=text/plain\r\n");
    EXPECT_EQ(DesktopApps::readEntry(a, QStringLiteral("a.desktop"))->name, QStringLiteral("中文"));
    const std::optional<DesktopApp> entryB = DesktopApps::readEntry(b, QStringLiteral("b.desktop"));
    ASSERT_TRUE(entryB.has_value());
    EXPECT_EQ(entryB->name, QStringLiteral("Only Name"));
    EXPECT_FALSE(DesktopApps::readEntry(xdg.home() + QStringLiteral("/none.desktop"), {}).has_value());
}

TEST(DesktopApps, DefaultAppIsAskedFromXdgMime)
{
    TempXdgData xdg;
    // The entry has to exist, because an id that xdg-mime names is returned only when such a
    // program is installed.
    xdg.addEntry(xdg.dataDir(0), QStringLiteral("org.gnome.gedit.desktop"), TempXdgData::entry("Gedit", "gedit %U"));
    const QString path = QStringLiteral("/books/-a;b.txt");
    const QString xdgMime = QStringLiteral("xdg-mime");
    // Two queries run one after the other: the type of the file, then the default program for that
    // type. The recorder matches an answer by the program followed by its arguments, so these
    // lists serve as keys and as expected launches.
    const QStringList filetype{xdgMime, QStringLiteral("query"), QStringLiteral("filetype"), path};
    const QStringList defaultOf{xdgMime, QStringLiteral("query"), QStringLiteral("default"),
                                QStringLiteral("text/plain")};
    {
        LaunchRecorder recorder; // xdg-mime missing
        EXPECT_TRUE(DesktopApps::defaultAppFor(path).isEmpty());
        // Without a type there is nothing to ask the second question about, so only one launch is
        // recorded.
        ASSERT_EQ(recorder.launches.size(), 1);
        EXPECT_FALSE(recorder.launches[0].detached);
        EXPECT_EQ(QStringList{recorder.launches[0].program} + recorder.launches[0].args, filetype);
    }
    {
        LaunchRecorder recorder;
        recorder.answer(filetype, 0, "text/plain\n");
        recorder.answer(defaultOf, 0, "org.gnome.gedit.desktop\n");
        EXPECT_EQ(DesktopApps::defaultAppFor(path), QStringLiteral("org.gnome.gedit.desktop"));
        EXPECT_EQ(recorder.launches.size(), 2);
    }
    {
        LaunchRecorder recorder; // several ids: the first is the default
        recorder.answer(filetype, 0, "text/plain\n");
        recorder.answer(defaultOf, 0, "org.gnome.gedit.desktop;vim.desktop\n");
        EXPECT_EQ(DesktopApps::defaultAppFor(path), QStringLiteral("org.gnome.gedit.desktop"));
    }
    {
        LaunchRecorder recorder; // no association
        recorder.answer(filetype, 0, "text/plain\n");
        recorder.answer(defaultOf, 0, "\n");
        EXPECT_TRUE(DesktopApps::defaultAppFor(path).isEmpty());
    }
    {
        LaunchRecorder recorder; // associated program no longer installed
        recorder.answer(filetype, 0, "text/plain\n");
        recorder.answer(defaultOf, 0, "removed.desktop\n");
        EXPECT_TRUE(DesktopApps::defaultAppFor(path).isEmpty());
    }
    {
        LaunchRecorder recorder; // filetype query fails
        // The output looks usable, but the exit code 2 outweighs it. The second answer is set all
        // the same, so that going on to the second query would produce an id and fail the test.
        recorder.answer(filetype, 2, "text/plain\n");
        recorder.answer(defaultOf, 0, "org.gnome.gedit.desktop\n");
        EXPECT_TRUE(DesktopApps::defaultAppFor(path).isEmpty());
        EXPECT_EQ(recorder.launches.size(), 1);
    }
}

TEST(ProgramLauncher, RunPassesArgumentsWithoutAShell)
{
    QByteArray out;
    // echo joins its arguments with single spaces and expands nothing, so $HOME, the quotes and
    // the backquotes have to come out just as they went in.
    EXPECT_EQ(ProgramLauncher::run(QStringLiteral("/bin/echo"), {Tricky, QStringLiteral("b")}, &out), 0);
    EXPECT_EQ(out, Tricky.toUtf8() + " b\n");
    EXPECT_EQ(ProgramLauncher::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, &out),
              3);
    // The text from echo is gone: run replaces the buffer instead of adding to it, and also clears
    // it when the program cannot start, as the next case shows.
    EXPECT_TRUE(out.isEmpty());
    out = "stale";
    // -1 means that there was no normal exit, which keeps it apart from a program's own exit codes
    // such as the 3 above.
    EXPECT_EQ(ProgramLauncher::run(QStringLiteral("/nonexistent/program"), {}, &out), -1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(ProgramLauncher::run(QString(), {}, nullptr), -1);
    EXPECT_FALSE(ProgramLauncher::startDetached(QStringLiteral("/nonexistent/program"), {}));
    EXPECT_FALSE(ProgramLauncher::startDetached(QString(), {}));
}

TEST(ProgramLauncher, DetachedStartReallyRuns)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("a b;c.txt"));
    // Success here only says that the process was started; the file shows that it ran with the
    // name in one piece. The wait ends after 500 * 10 ms, about 5 seconds.
    ASSERT_TRUE(ProgramLauncher::startDetached(QStringLiteral("/usr/bin/touch"), {marker}));
    // Detached: poll for the file instead of waiting on the process.
    for (int i = 0; i < 500 && !QFileInfo::exists(marker); ++i)
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

TEST(ProgramLauncher, HookSeesEveryLaunch)
{
    LaunchRecorder recorder;
    recorder.answer({QStringLiteral("q"), QStringLiteral("x")}, 7, "answer");
    QByteArray out;
    EXPECT_EQ(ProgramLauncher::run(QStringLiteral("q"), {QStringLiteral("x")}, &out), 7);
    EXPECT_EQ(out, QByteArray("answer"));
    EXPECT_TRUE(ProgramLauncher::startDetached(QStringLiteral("/usr/bin/touch"), {QStringLiteral("/nonexistent/x")}));
    // started() holds the detached launch alone; the query made through run above is not in it.
    EXPECT_EQ(recorder.started(),
              (QList<QStringList>{{QStringLiteral("/usr/bin/touch"), QStringLiteral("/nonexistent/x")}}));
}

// A book named in GBK or with bytes that are not UTF-8 reaches the program under its own bytes.
TEST(ProgramLauncher, PathsGoAsTheSystemsBytes)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    // The first name is 第一章 in GBK. The second holds FF and FE, bytes that never occur in UTF-8.
    for (const QByteArray &name : {QByteArray("\xb5\xda\xd2\xbb\xd5\xc2.txt"), QByteArray("\xff\xfe raw.txt")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray native = folder + name;
        // Created with POSIX calls, so that the name on disk has exactly these bytes and does not
        // pass through Qt's name encoding.
        const int fd = ::open(native.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "book\n", 5), 5);
        ::close(fd);
        // The program handles the name as a QString. run has to turn it back into the same bytes,
        // otherwise cat finds no file.
        const QString path = NativePath::decode(native);
        QByteArray out;
        EXPECT_EQ(ProgramLauncher::run(QStringLiteral("/bin/cat"), {path}, &out), 0);
        EXPECT_EQ(out, "book\n");

        // A name that does not exist yet is written in UTF-8: the copy gets a plain one.
        const QByteArray copy = folder + QByteArray::number(name.size()) + ".copy";
        ASSERT_TRUE(ProgramLauncher::startDetached(QStringLiteral("/bin/cp"), {path, NativePath::decode(copy)}));
        struct stat st;
        for (int i = 0; i < 500 && ::stat(copy.constData(), &st) != 0; ++i)
            QThread::msleep(10);
        EXPECT_EQ(::stat(copy.constData(), &st), 0);
    }
}

TEST(ProgramLauncher, AQueryThatHangsIsStopped)
{
    QByteArray out;
    // The shell prints a line and is then replaced by sleep through exec, so the process to stop
    // is the sleeping one itself. Output that has already arrived does not turn the result into a
    // success.
    EXPECT_EQ(ProgramLauncher::run(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("echo a; exec sleep 60")}, &out),
              -1);
}
