#include "GuiTestSupport.h"
#include "TestFiles.h"
#include "platform/HandOverConnection.h"
#include "platform/NativePath.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationWatcher.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Sets an environment variable (or removes it, for an empty value) until the end of the scope.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// The socket folders in a temporary folder of the test's own, $XDG_RUNTIME_DIR unset.
struct PrivateTemp
{
    QTemporaryDir dir;
    ScopedEnv tmp{"TMPDIR", QFile::encodeName(dir.path())};
    ScopedEnv runtime{"XDG_RUNTIME_DIR", {}};
    QString own() const
    {
        return dir.path() + QStringLiteral("/pagelark-") + QString::number(geteuid());
    }
};

struct stat statOf(const QString &path)
{
    struct stat st
    {
    };
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

const QString kHome = QStringLiteral("/tmp/pagelark-test-home/");

// A reader listening in a temporary folder of the test's own, and what it received.
struct Listening
{
    PrivateTemp temp;
    SingleInstance reader{kHome};
    bool listening = reader.listen();
    QSignalSpy received{&reader, &SingleInstance::pathsReceived};
};

// Runs each work on a thread of its own while this thread's event loop serves the reader, after
// what this thread does first (meanwhile). A sender waits for the reader's answer, so on the
// reader's thread it would wait for itself; each ends within its own time limit.
void whileServing(const std::vector<std::function<void()>> &works, const std::function<void()> &meanwhile = {})
{
    std::vector<std::unique_ptr<QThread>> threads;
    QEventLoop loop;
    size_t running = works.size();
    for (const std::function<void()> &work : works) {
        threads.emplace_back(QThread::create(work));
        QObject::connect(threads.back().get(), &QThread::finished, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        });
    }
    for (const std::unique_ptr<QThread> &thread : threads)
        thread->start();
    if (meanwhile)
        meanwhile();
    // The threads' ends arrive through this loop, so none has been counted yet.
    loop.exec();
    for (const std::unique_ptr<QThread> &thread : threads)
        thread->wait();
}

bool sendServed(const QString &appPath, const QStringList &paths)
{
    bool sent = false;
    whileServing({[&] { sent = SingleInstance(appPath).sendToRunning(paths); }});
    return sent;
}

} // namespace

class AppProcessTest : public QObject
{
    Q_OBJECT
private slots:
    void secondStartHandsItsPathsToTheFirst()
    {
        SingleInstance first(QStringLiteral("/tmp/pagelark-test-home-") +
                             QString::number(QCoreApplication::applicationPid()));
        SingleInstance second(QStringLiteral("/tmp/pagelark-test-home-") +
                              QString::number(QCoreApplication::applicationPid()));
        QVERIFY(!second.sendToRunning({QStringLiteral("/x.txt")}));
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::pathsReceived);
        const QStringList paths = {QStringLiteral("/books/红楼梦.txt"), QStringLiteral("/books/a b;c\".txt")};
        bool sent = false;
        whileServing({[&] { sent = second.sendToRunning(paths); }});
        QVERIFY(sent);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), paths);
    }

    void theSocketLivesInAFolderOnlyTheUserCanEnter()
    {
        PrivateTemp temp;
        SingleInstance own(kHome);
        QCOMPARE(own.problem(), QString());
        QCOMPARE(QFileInfo(own.serverName()).path(), temp.own());
        QCOMPARE(statOf(temp.own()).st_mode & 07777, 0700u);
        QCOMPARE(statOf(temp.own()).st_uid, geteuid());
        QVERIFY(own.listen());
        QVERIFY(S_ISSOCK(statOf(own.serverName()).st_mode));

        // A private $XDG_RUNTIME_DIR is used as it is; one that others can enter is not.
        QTemporaryDir runtimeDir;
        ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
        QVERIFY(QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(QFileInfo(SingleInstance(kHome).serverName()).path(), runtimeDir.path());
        QVERIFY(QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                             QFile::ReadOther | QFile::ExeOther));
        QCOMPARE(QFileInfo(SingleInstance(kHome).serverName()).path(), temp.own());
    }

    // A folder of the wrong mode or owner turns the hand-over off: the reader starts on its own.
    void anUnsafeFolderTurnsTheHandOverOffAndSaysWhy()
    {
        PrivateTemp temp;
        const QByteArray own = QFile::encodeName(temp.own());
        QCOMPARE(::mkdir(own.constData(), 0755), 0);
        SingleInstance open(kHome);
        QVERIFY(open.problem().contains(QStringLiteral("can be entered by other users (mode 755)")));
        QCOMPARE(open.serverName(), QString());
        QVERIFY(!open.sendToRunning({QStringLiteral("/secret diary.txt")}));
        QVERIFY(!open.listen());

        if (geteuid() != 0)
            QSKIP("giving the folder to another user needs root");
        QCOMPARE(::chmod(own.constData(), 0700), 0);
        QCOMPARE(::chown(own.constData(), 65534, 65534), 0);
        SingleInstance foreign(kHome);
        QVERIFY(foreign.problem().contains(QStringLiteral("belongs to another user")));
        QVERIFY(!foreign.listen());
    }

    // Something else at the socket's name is left alone; no path goes to it.
    void aSquattedNameIsLeftAloneAndSaysWhy()
    {
        PrivateTemp temp;
        SingleInstance reader(kHome);
        const QByteArray name = NativePath::encode(reader.serverName());
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
        QVERIFY(!reader.listen());
        QVERIFY(reader.problem().contains(QStringLiteral("is taken by something that is not this user's socket")));
        QVERIFY(S_ISDIR(statOf(reader.serverName()).st_mode));
        SingleInstance second(kHome);
        QVERIFY(!second.sendToRunning({QStringLiteral("/secret diary.txt")}));
        QVERIFY(second.problem().contains(QStringLiteral("is not a socket of this user")));

        QCOMPARE(::rmdir(name.constData()), 0);
        QFile file(reader.serverName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SingleInstance third(kHome);
        QVERIFY(!third.listen());
        QVERIFY(!third.sendToRunning({QStringLiteral("/secret diary.txt")}));
        QVERIFY(QFileInfo(reader.serverName()).isFile());
    }

    // An oversized message is dropped whole; the listener keeps serving; every path keeps its bytes.
    void oversizedMessagesAreDroppedAndPathsKeepTheirBytes()
    {
        Listening first;
        QVERIFY(first.listening);
        QSignalSpy &received = first.received;

        QLocalSocket flood;
        flood.connectToServer(first.reader.serverName());
        QVERIFY(flood.waitForConnected(1000));
        flood.write(QByteArray(SingleInstance::MaxMessageBytes + 4096, 'a'));
        QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);

        // GBK bytes, and bytes no code page reads, cross unchanged.
        const QStringList paths = {NativePath::decode("/books/\xb5\xda\xd2\xbb.txt"),
                                   NativePath::decode("/books/\xff\xfe.txt"), QStringLiteral("/books/two\nlines.txt")};
        SingleInstance second(kHome);
        bool sent = false;
        whileServing({[&] { sent = second.sendToRunning(paths); }});
        QVERIFY(sent);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), paths);
        QCOMPARE(NativePath::encode(received.at(0).at(0).toStringList().at(1)), QByteArray("/books/\xff\xfe.txt"));
    }

    // Starts pile up while the reader is busy: each waits its turn, none becomes a second reader.
    void aBurstOfStartsWhileTheReaderIsBusyHandsEveryPathOverOnce()
    {
        Listening listening;
        QVERIFY(listening.listening);

        constexpr int starts = 200;
        std::vector<SingleInstance::Role> roles(starts, SingleInstance::Role::Reader);
        std::vector<std::function<void()>> works;
        QStringList sent;
        for (int i = 0; i < starts; ++i) {
            const QString path = QStringLiteral("/books/第%1本.txt").arg(i);
            sent << path;
            works.emplace_back([&roles, i, path] { roles[size_t(i)] = SingleInstance(kHome).start({path}); });
        }
        // Busy for a second: the queue of connections fills and the later starts wait for room.
        whileServing(works, [] { QThread::msleep(1000); });
        QCOMPARE(std::count(roles.cbegin(), roles.cend(), SingleInstance::Role::Handed), starts);
        QVERIFY(S_ISSOCK(statOf(listening.reader.serverName()).st_mode));
        QStringList received;
        for (const QList<QVariant> &signal : std::as_const(listening.received))
            received += signal.at(0).toStringList();
        received.sort();
        sent.sort();
        QCOMPARE(received, sent);
    }

    // Connections that send nothing take every place; a sender still gets in and is answered.
    void idleConnectionsDoNotKeepASenderOut()
    {
        Listening listening;
        QVERIFY(listening.listening);
        QSignalSpy &received = listening.received;
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < SingleInstance::MaxConnections; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(listening.reader.serverName());
            QVERIFY(idle.back()->waitForConnected(1000));
        }
        const QStringList paths = {QStringLiteral("/books/挤进来.txt")};
        QVERIFY(sendServed(kHome, paths));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), paths);
        // The oldest idle connection made room; the others are still held.
        const auto closed = [&idle] {
            return std::count_if(idle.cbegin(), idle.cend(), [](const std::unique_ptr<QLocalSocket> &socket) {
                return socket->state() == QLocalSocket::UnconnectedState;
            });
        };
        QTRY_COMPARE(closed(), 1);
        QCOMPARE(idle.front()->state(), QLocalSocket::UnconnectedState);
    }

    // Paths beyond one part go in several, and arrive whole and in order; beyond what a reader
    // takes from one start they are refused, and the start does not become a second reader.
    void manyPathsGoInPartsAndTooManyAreRefused()
    {
        Listening listening;
        QVERIFY(listening.listening);
        QSignalSpy &received = listening.received;
        QStringList paths;
        for (int i = 0; i < 20000; ++i)
            paths << QStringLiteral("/books/long/volume-%1/").arg(i) + QString(100, u'x') + QStringLiteral(".txt");
        QVERIFY(HandOverConnection::encodePaths(paths).size() > 2 * SingleInstance::MaxMessageBytes);
        QVERIFY(sendServed(kHome, paths));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), paths);

        const QStringList tooMany(SingleInstance::MaxStartBytes / 1000 + 1, QStringLiteral("/") + QString(999, u'x'));
        SingleInstance start(kHome);
        QCOMPARE(start.start(tooMany), SingleInstance::Role::NotHanded);
        QVERIFY(start.problem().startsWith(
            QStringLiteral("pagelark: the running reader did not take the books: the paths are too long")));
        QVERIFY(S_ISSOCK(statOf(listening.reader.serverName()).st_mode));
        QCOMPARE(received.size(), 1);
    }

    // A reader that takes the connection but never answers: the start ends with a failure and says
    // why in one line. What it gave up on is not taken later; the next start's paths are.
    void aStartTheReaderNeverAnswersFailsWithAMessage()
    {
        // A private runtime folder of the test's own: the reader started has nothing else to say.
        QTemporaryDir runtime;
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QTemporaryDir home;
        const QString appPath = home.path() + u'/';
        ScopedEnv pagelarkHome("PAGELARK_HOME", QFile::encodeName(appPath));
        SingleInstance reader(appPath);
        QVERIFY(reader.listen());
        QSignalSpy received(&reader, &SingleInstance::pathsReceived);

        // A book that is there: the start has nothing to say of the path itself.
        const QString book = TestFiles::write(home, QStringLiteral("没人收.txt"), "x\r\n");
        QProcess start;
        start.start(QFile::decodeName(PAGELARK_PROGRAM), {book});
        // This thread runs no event loop meanwhile, so the reader never answers.
        QVERIFY(start.waitForFinished(30000));
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 1);
        QCOMPARE(start.readAllStandardError(),
                 QByteArray("pagelark: the running reader did not take the books: it did not answer within 5 s\n"));

        const QStringList next = {QStringLiteral("/books/next.txt")};
        QVERIFY(sendServed(appPath, next));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), next);
    }

    // A closing reader stops listening at once but lives on for a while: a start meanwhile neither
    // hands its books to it nor becomes a second reader. Once it has ended, the next start is the
    // reader, replacing a socket a reader that died left behind.
    void aClosingReaderTakesNoBooksAndIsReplacedOnceEnded()
    {
        PrivateTemp temp;
        auto reader = std::make_unique<SingleInstance>(kHome);
        QVERIFY(reader->listen());
        reader->stopListening();
        SingleInstance late(kHome);
        QCOMPARE(late.start({QStringLiteral("/books/晚到.txt")}), SingleInstance::Role::NotHanded);
        QVERIFY(late.problem().startsWith(
            QStringLiteral("pagelark: the running reader did not take the books: it is not listening")));
        const QString serverName = reader->serverName();
        QVERIFY(!QFileInfo::exists(serverName));

        reader.reset();
        // A socket file with nobody behind it, as a reader that was killed leaves it.
        const QByteArray name = NativePath::encode(serverName);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(S_ISSOCK(statOf(serverName).st_mode));

        SingleInstance next(kHome);
        QCOMPARE(next.start({QStringLiteral("/books/next.txt")}), SingleInstance::Role::Reader);
        QCOMPARE(next.problem(), QString());
        QSignalSpy received(&next, &SingleInstance::pathsReceived);
        QVERIFY(sendServed(kHome, {QStringLiteral("/books/third.txt")}));
        QCOMPARE(received.size(), 1);
    }

    void readersOfOtherFoldersDoNotMeet()
    {
        SingleInstance a(QStringLiteral("/tmp/one/"));
        SingleInstance b(QStringLiteral("/tmp/two/"));
        QVERIFY(a.serverName() != b.serverName());
    }

    void sigtermBecomesASignalOnTheEventLoop()
    {
        TerminationWatcher watcher;
        QSignalSpy spy(&watcher, &TerminationWatcher::terminationRequested);
        ::raise(SIGTERM);
        QTRY_COMPARE(spy.size(), 1);
    }
};

QTEST_MAIN(AppProcessTest)
#include "test_app_process.moc"
