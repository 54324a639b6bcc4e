#include "GuiTestSupport.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationWatcher.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class AppProcessTest : public QObject
{
    Q_OBJECT
private slots:
    void secondStartHandsItsPathsToTheFirst()
    {
        SingleInstance first(QStringLiteral("/tmp/pagelark-test-home-") + QString::number(QCoreApplication::applicationPid()));
        SingleInstance second(QStringLiteral("/tmp/pagelark-test-home-") + QString::number(QCoreApplication::applicationPid()));
        QVERIFY(!second.sendToRunning({QStringLiteral("/x.txt")}));
        QVERIFY(first.listen());
        QSignalSpy received(&first, &SingleInstance::pathsReceived);
        const QStringList paths = {QStringLiteral("/books/红楼梦.txt"), QStringLiteral("/books/a b;c\".txt")};
        QVERIFY(second.sendToRunning(paths));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), paths);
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
