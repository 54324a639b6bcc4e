// Whole-reader figures on offscreen: the open of a book up to its first page drawn, the drawing
// of one page, wheel scrolling through many pages, and the resident memory after the open.
// usage: pagelark_reader_bench BOOK [--open-only]
#include "platform/AppPaths.h"
#include "platform/FontSupport.h"
#include "platform/MessageBoxes.h"
#include "reader/PagePainter.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "window/TFrmPagelark.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// A figure of /proc/self/status in KiB: VmRSS (all resident memory) or RssAnon (the private part,
// which the system cannot take back the way it drops the pages of a mapped file).
long statusKib(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long residentKib()
{
    return statusKib("VmRSS:");
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[])
{
    // Arguments and the book are checked before the toolkit starts, so a mistake gives one line.
    QString book;
    bool openOnly = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: %s BOOK [--open-only]\n", argv[0]);
            return 0;
        }
        if (arg == "--open-only") {
            openOnly = true;
        } else if (arg.startsWith('-') || !book.isEmpty()) {
            std::fprintf(stderr, "%s: unknown argument %s (see --help)\n", argv[0], argv[i]);
            return 1;
        } else {
            book = QString::fromLocal8Bit(arg);
        }
    }
    if (book.isEmpty()) {
        std::fprintf(stderr, "usage: %s BOOK [--open-only]\n", argv[0]);
        return 1;
    }
    QFile probe(book);
    if (!probe.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(book), qPrintable(probe.errorString()));
        return 1;
    }
    probe.close();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nobody is there to close a box on offscreen: the open's own message becomes the one line.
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

    // From the call to the first page drawn: the open runs beside the event loop, which then
    // paints the new book's first page.
    QElapsedTimer timer;
    timer.start();
    ReaderSession::OpenResult result = ReaderSession::OpenResult::Cancelled;
    {
        QEventLoop loop;
        QObject::connect(&window.session(), &ReaderSession::openFinished, &loop, [&](ReaderSession::OpenResult r) {
            result = r;
            loop.quit();
        });
        window.session().open(book);
        loop.exec();
    }
    window.findChild<PageView *>(QStringLiteral("ScrollBoxPages"))->viewport()->repaint();
    if (result != ReaderSession::OpenResult::Opened) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(book), qPrintable(failure.section(u'\r', 0, 0)));
        return 1;
    }
    const double openMs = timer.nsecsElapsed() / 1e6;
    const long rss = residentKib();
    const long anon = statusKib("RssAnon:");
    std::printf("open to first page: %.1f ms; pages %d; resident after open %.1f MiB\n", openMs,
                window.session().pages().pageCount(), rss / 1024.0);
    std::printf("private after open: %.1f MiB\n", anon / 1024.0);
    if (openOnly)
        return 0;

    // One page drawn on its surface (glyph and shadow), as the view paints it.
    PageView *view = window.findChild<PageView *>(QStringLiteral("ScrollBoxPages"));
    QImage canvas(view->pageSize(), QImage::Format_RGB32);
    std::vector<double> draws;
    for (int i = 0; i < 200; ++i) {
        canvas.fill(view->viewColor());
        const PageDrawInput in = pageDrawInput(window.session().pages(), i);
        timer.restart();
        paintPage(canvas, in, window.pageLook().sheet(), window.pageLook().font(), true, true, true, true);
        draws.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("DrawPage: median %.2f ms, max %.2f ms over %zu pages\n", median(draws),
                *std::max_element(draws.begin(), draws.end()), draws.size());

    // Wheel scrolling through 1,000 pages: each message moves 20 pixels; time every repaint.
    const int pitch = view->pageSize().height() + PageView::kGap;
    const int target = std::min(window.session().pages().pageCount() - 1, 1000) * pitch;
    std::vector<double> frames;
    const QPoint at = view->viewport()->rect().center();
    int steps = 0;
    while (view->verticalPosition() < target && steps < 1000000) {
        // A few notches a frame, as a fast wheel delivers them.
        for (int k = 0; k < 3; ++k) {
            QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view->viewport(), &e);
        }
        timer.restart();
        view->viewport()->repaint();
        frames.push_back(timer.nsecsElapsed() / 1e6);
        ++steps;
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted.empty() ? 0 : sorted[sorted.size() * 99 / 100];
    const long over16 = std::count_if(frames.begin(), frames.end(), [](double ms) { return ms >= 16.0; });
    std::printf("wheel through %d pages: %zu frames, paint median %.2f ms, 99th percentile %.2f ms, max %.2f ms, "
                "%ld frames of 16 ms or more; surfaces %d\n",
                target / pitch, frames.size(), median(frames), p99, sorted.empty() ? 0 : sorted.back(), over16,
                view->surfaceCount());
    std::printf("resident at the end %.1f MiB\n", residentKib() / 1024.0);
    return 0;
}
