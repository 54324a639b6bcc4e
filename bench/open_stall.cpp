// How long the reader's window goes without a turn of its event loop while a book opens: a 5 ms
// timer runs from the call to the first page drawn, and the longest gap between its turns is
// printed with the open's time. The same source builds against older trees of the reader (it
// uses only what they share), so bench/open_stall_compare.sh can set two builds side by side.
// usage: pagelark_open_stall_bench BOOK
#if __has_include("window/TFrmPagelark.h")
#include "window/TFrmPagelark.h"
#else
#include "reader/TFrmPagelark.h"
#endif
#include "platform/AppPaths.h"
#include "platform/FontSupport.h"
#include "platform/MessageBoxes.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s BOOK\n", argv[0]);
        return argc == 2 && QByteArray(argv[1]) == "--help" ? 0 : 1;
    }
    const QString book = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(book).isFile()) {
        std::fprintf(stderr, "no such book: %s\n", argv[1]);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString failure;
    MessageBoxes::setHandler([&failure](const MessageBoxes::Request &request) {
        failure = request.text;
        return MessageBoxes::Answer::Ok;
    });
    QTemporaryDir home;
    AppPaths::setAppPath(home.path());
    FontSupport::registerSongSubstitutes();

    TFrmPagelark window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    PageView *view = window.findChild<PageView *>(QStringLiteral("ScrollBoxPages"));
    ReaderSession &session = window.session();

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int turns = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++turns;
    });

    bool over = false;
    QEventLoop loop;
    QObject::connect(&session, &ReaderSession::bookShown, &loop, [&] {
        over = true;
        loop.quit();
    });
    QObject::connect(&session, &ReaderSession::openFailed, &loop, [&] {
        over = true;
        loop.quit();
    });
    clock.start();
    timer.start();
    session.open(book);
    // A reader whose open blocks is done here; one that opens beside its event loop is not.
    if (!over)
        loop.exec();
    view->viewport()->repaint();
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, end - last);
    timer.stop();
    if (!failure.isEmpty() || session.path() != book) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], qPrintable(failure.section(u'\r', 0, 0)));
        return 1;
    }
    std::printf("open to first page: %.1f ms; longest gap between turns: %.1f ms; turns: %d; pages %d\n",
                end / 1e6, longest / 1e6, turns, session.pages().pageCount());
    return 0;
}
