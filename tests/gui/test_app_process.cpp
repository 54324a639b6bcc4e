#include "GuiTestSupport.h"
#include "platform/NativePath.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationWatcher.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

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
        QVERIFY(second.sendToRunning(paths));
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
        PrivateTemp temp;
        SingleInstance first(kHome);
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::pathsReceived);

        QLocalSocket flood;
        flood.connectToServer(first.serverName());
        QVERIFY(flood.waitForConnected(1000));
        flood.write(QByteArray(SingleInstance::MaxMessageBytes + 4096, 'a'));
        QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);

        // GBK bytes, and bytes no code page reads, cross unchanged.
        const QStringList paths = {NativePath::decode("/books/\xb5\xda\xd2\xbb.txt"),
                                   NativePath::decode("/books/\xff\xfe.txt"), QStringLiteral("/books/two\nlines.txt")};
        SingleInstance second(kHome);
        QVERIFY(second.sendToRunning(paths));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), paths);
        QCOMPARE(NativePath::encode(received.at(0).at(0).toStringList().at(1)), QByteArray("/books/\xff\xfe.txt"));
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
