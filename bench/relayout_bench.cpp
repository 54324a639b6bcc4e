// Figures of the reader window on a book of about 100 MB built from the corpus:
//   default: a font-size change (slider, measuring, Relayout) including the repaint of the view,
//   and a window resize with the lines fitted to the view (every line cut again, the place kept);
//   --autoscroll-seconds=N: CPU time of auto-scroll at the 500 ms setting over N seconds of the
//   event loop (run it under Xvfb with QT_QPA_PLATFORM=xcb for a real window system; with
//   XSERVER_PID set, the X server's CPU time over the same span is shown too);
//   --corpus=DIR: the folder of the novels.
// The window lives in a temporary program folder (PAGELARK_HOME), so no user file is touched.
#include "BenchCorpus.h"
#include "platform/AppPaths.h"
#include "platform/FontSupport.h"
#include "reader/PageTurner.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "settings/Options.h"
#include "settings/SettingsStore.h"
#include "window/TFrmPagelark.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The three novels back to back until the book holds about 100 MB (UTF-8, as the corpus is).
QString bigBook()
{
    static const QString path = [] {
        const QString p = workDir().filePath(QStringLiteral("book-100mb.txt"));
        QByteArray novels;
        for (const char *name : BenchCorpus::kNovels) {
            QFile f(BenchCorpus::path(name));
            if (f.open(QIODevice::ReadOnly))
                novels += f.readAll();
        }
        QFile out(p);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the book");
        for (qint64 written = 0; written < 100'000'000; written += novels.size())
            out.write(novels);
        return p;
    }();
    return path;
}

// The window must go before the QApplication: main() resets it.
std::unique_ptr<TFrmPagelark> &readerWindow()
{
    static std::unique_ptr<TFrmPagelark> window;
    return window;
}

// One reader window with the big book open, reading the middle of the book.
TFrmPagelark &reader()
{
    std::unique_ptr<TFrmPagelark> &window = readerWindow();
    if (window)
        return *window;
    window = [] {
        QDir(workDir().path()).mkpath(QStringLiteral("home/Data"));
        AppPaths::setAppPath(workDir().filePath(QStringLiteral("home")));
        auto w = std::make_unique<TFrmPagelark>();
        w->resize(1200, 900);
        w->show();
        QElapsedTimer t;
        t.start();
        w->session().open(bigBook(), true);
        if (w->session().waitForOpen() != ReaderSession::OpenResult::Opened)
            qFatal("cannot open the book");
        std::fprintf(stderr, "opened %d pages in %lld ms\n", w->session().pages().pageCount(), t.elapsed());
        w->pageTurner().goToPage(w->session().pages().pageCount() / 2);
        QCoreApplication::processEvents();
        return w;
    }();
    return *window;
}

void BM_FontSizeChangeWithRepaint(benchmark::State &state)
{
    TFrmPagelark &w = reader();
    int position = w.findChild<QSlider *>(QStringLiteral("TrackBarFontSize"))->value();
    for (auto _ : state) {
        position = position == 3 ? 4 : 3; // 11 pt and 12 pt in turn
        w.findChild<QSlider *>(QStringLiteral("TrackBarFontSize"))->setValue(position);
        w.findChild<PageView *>(QStringLiteral("ScrollBoxPages"))->viewport()->repaint();
    }
    state.counters["pages"] = w.session().pages().pageCount();
    state.counters["current"] = w.session().currentPage();
}
BENCHMARK(BM_FontSizeChangeWithRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The window 1200 and 1000 pixels wide in turn with 适应窗口宽度 on: each size cuts the book's lines
// again for the width the view holds, as the window does once a resize has settled.
void BM_WindowResizeFittingTheWidth(benchmark::State &state)
{
    TFrmPagelark &w = reader();
    w.settings().update([](Options &o) { o.FitWidth = true; });
    int width = 1200;
    for (auto _ : state) {
        state.PauseTiming();
        width = width == 1200 ? 1000 : 1200;
        w.resize(width, 900);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w.relayout();
        w.findChild<PageView *>(QStringLiteral("ScrollBoxPages"))->viewport()->repaint();
    }
    state.counters["pages"] = w.session().pages().pageCount();
    state.counters["columns"] = w.session().pages().wrapRules().width;
    w.settings().update([](Options &o) { o.FitWidth = false; });
}
BENCHMARK(BM_WindowResizeFittingTheWidth)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// User + system CPU seconds of another process (the X server), or -1 when it cannot be read.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which ends at the last ')': utime and stime are 14 and 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

int measureAutoScroll(int seconds)
{
    TFrmPagelark &w = reader();
    w.findChild<QSlider *>(QStringLiteral("TrackBarSpeed"))->setValue(0); // 500 ms
    int ticks = 0;
    QObject::connect(w.findChild<QTimer *>(QStringLiteral("TimerScroll")), &QTimer::timeout, [&ticks] { ++ticks; });
    const int startPosition = w.findChild<PageView *>(QStringLiteral("ScrollBoxPages"))->verticalPosition();
    w.findChild<QToolButton *>(QStringLiteral("BtnAutoScroll"))->click();
    const qint64 server = qEnvironmentVariableIntValue("XSERVER_PID");
    const double server0 = processCpuSeconds(server);
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    QApplication::exec();
    const double cpu = cpuSeconds() - cpu0;
    const double elapsed = double(wall.elapsed()) / 1000.0;
    const double serverCpu = processCpuSeconds(server) - server0;
    std::printf("platform %s, %d pages, interval %d ms: %d ticks, moved %d px in %.1f s wall; "
                "CPU %.3f s = %.2f %% of one core\n",
                qPrintable(QGuiApplication::platformName()), w.session().pages().pageCount(),
                w.findChild<QTimer *>(QStringLiteral("TimerScroll"))->interval(), ticks,
                w.findChild<PageView *>(QStringLiteral("ScrollBoxPages"))->verticalPosition() - startPosition, elapsed,
                cpu, 100.0 * cpu / elapsed);
    if (server > 0 && server0 >= 0)
        std::printf("X server (pid %lld): CPU %.3f s = %.2f %% of one core\n", server, serverCpu,
                    100.0 * serverCpu / elapsed);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Arguments and the corpus are checked before the toolkit starts, so a mistake gives one line.
    BenchCorpus::takeArgument(argc, argv);
    int autoscrollSeconds = 0;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: %s [--corpus=DIR] [--autoscroll-seconds=N] [--benchmark_...]\n", argv[0]);
            BenchCorpus::printUsageLine();
            return 0;
        }
        if (std::strncmp(argv[i], "--autoscroll-seconds=", 21) == 0)
            autoscrollSeconds = std::atoi(argv[i] + 21);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    if (!BenchCorpus::present(argv[0]))
        return 1;
    if (autoscrollSeconds <= 0) {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FontSupport::registerSongSubstitutes();
    int code = 0;
    if (autoscrollSeconds > 0) {
        code = measureAutoScroll(autoscrollSeconds);
    } else {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    readerWindow().reset();
    return code;
}
