// The reader timed from outside, as a user sees it: starts a program on the X display (an Xvfb
// the caller runs), grabs the screen until the page shows text and prints the wall time from the
// start, with the program's memory then and, with --settle, once it has gone quiet. With --exit it
// times a plain command (md5sum) to its end the same way, so the two figures share one clock.
// usage: pagelark_first_page_watch [--lines N] [--area L,T,W,H] [--timeout S] [--settle] PROGRAM [ARG]...
//        pagelark_first_page_watch --exit PROGRAM [ARG]...
// Prints one line of "name value" pairs; exit 1 when the program ends or times out first.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void sleepMs(int ms)
{
    const timespec t{ms / 1000, long(ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

// The program with its output thrown away: only the watcher's line goes to stdout.
pid_t spawn(char **argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
        return -1;
    }
    return pid;
}

// The smallest rectangle holding every pixel that is not the black of the bare screen: the
// program's window (there is no window manager to decorate or move it).
QRect windowRect(const QImage &screen)
{
    int left = screen.width(), top = screen.height(), right = -1, bottom = -1;
    for (int y = 0; y < screen.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            if ((row[x] & 0xffffff) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The page area in hundredths of the window: by default its right part below the tool bar and
// above the status bar (left, top, width, height); --area changes it for another layout.
int g_area[4] = {34, 18, 62, 70};

QRect pageArea(const QRect &window)
{
    return {window.left() + window.width() * g_area[0] / 100, window.top() + window.height() * g_area[1] / 100,
            window.width() * g_area[2] / 100, window.height() * g_area[3] / 100};
}

// Lines of text in area of image: a row is text when it crosses at least four dark strokes, so
// frame lines and rules do not count, and a line is at least four such rows one under the other.
// A message of one or two lines (an open's progress) stays below the default of five.
int textLines(const QImage &image, const QRect &area)
{
    int lines = 0, run = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int strokes = 0;
        bool dark = false;
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool isDark = qGray(row[x]) < 110;
            strokes += isDark && !dark;
            dark = isDark;
        }
        if (strokes >= 4) {
            ++run;
        } else {
            lines += run >= 4;
            run = 0;
        }
    }
    return lines + (run >= 4);
}

struct Memory
{
    double privateDirty = 0, privateClean = 0, anonymous = 0, rss = 0; // MiB
};

// From /proc/PID/smaps_rollup: the private part that only paging out could take back (dirty), the
// private part the system may drop (clean pages of files only this program maps), anonymous, all.
Memory memoryOf(pid_t pid)
{
    Memory m;
    const std::string path = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return m;
    char name[64];
    double kib = 0;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        if (std::sscanf(line, "%63[^:]: %lf", name, &kib) != 2)
            continue;
        const std::string key(name);
        if (key == "Private_Dirty")
            m.privateDirty = kib / 1024;
        else if (key == "Private_Clean")
            m.privateClean = kib / 1024;
        else if (key == "Anonymous")
            m.anonymous = kib / 1024;
        else if (key == "Rss")
            m.rss = kib / 1024;
    }
    std::fclose(file);
    return m;
}

// User and system time of the process so far, in clock ticks; -1 once it is gone.
long cpuTicks(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file)
        return -1;
    char buffer[1024];
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[n] = 0;
    // The fields after the name, which may hold spaces, start past its closing parenthesis.
    const char *p = std::strrchr(buffer, ')');
    long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) != 2)
        return -1;
    return utime + stime;
}

bool exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// A normal close first, so the program keeps what it keeps as on a logout; then a kill.
void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (exited(pid))
            return;
        sleepMs(50);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

void printMemory(const char *when, const Memory &m)
{
    std::printf(" %s_private_dirty_mib %.1f %s_private_clean_mib %.1f %s_anonymous_mib %.1f %s_rss_mib %.1f", when,
                m.privateDirty, when, m.privateClean, when, m.anonymous, when, m.rss);
}

int usage(const char *self, int rc)
{
    std::fprintf(rc ? stderr : stdout,
                 "usage: %s [--lines N] [--area L,T,W,H] [--timeout S] [--settle] PROGRAM [ARG]...\n"
                 "       %s --exit PROGRAM [ARG]...\n",
                 self, self);
    return rc;
}
} // namespace

int main(int argc, char *argv[])
{
    int lines = 5;
    double timeoutMs = 120000;
    bool settle = false, untilExit = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--help")
            return usage(argv[0], 0);
        if (option == "--settle")
            settle = true;
        else if (option == "--exit")
            untilExit = true;
        else if (option == "--area" && first + 1 < argc &&
                 std::sscanf(argv[first + 1], "%d,%d,%d,%d", &g_area[0], &g_area[1], &g_area[2], &g_area[3]) == 4)
            ++first;
        else if (option == "--lines" && first + 1 < argc)
            lines = std::atoi(argv[++first]);
        else if (option == "--timeout" && first + 1 < argc)
            timeoutMs = std::atof(argv[++first]) * 1000;
        else
            return usage(argv[0], 1);
    }
    if (first >= argc || lines < 1)
        return usage(argv[0], 1);

    if (untilExit) {
        const double start = nowMs();
        const pid_t pid = spawn(argv + first);
        if (pid < 0)
            return 1;
        int status = 0;
        waitpid(pid, &status, 0);
        std::printf("exit_ms %.1f\n", nowMs() - start);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
    }

    // The watcher and the program it starts both show on the caller's X display.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "no screen\n");
        return 1;
    }

    const double start = nowMs();
    const pid_t pid = spawn(argv + first);
    if (pid < 0)
        return 1;
    double textMs = -1;
    int grabs = 0;
    // A whole screen is found once to place the window; then only the page area is grabbed, which
    // is quick enough to look every 10 ms, and a find there is checked on a whole screen again.
    QRect window;
    while (nowMs() - start < timeoutMs) {
        ++grabs;
        if (window.isEmpty()) {
            const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
            const QRect found = windowRect(shot);
            if (found.width() > 100 && found.height() > 100)
                window = found;
        } else {
            const QRect area = pageArea(window);
            const QImage part = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
            if (textLines(part, part.rect()) >= lines) {
                const double seen = nowMs() - start;
                const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
                window = windowRect(shot);
                if (!window.isEmpty() && textLines(shot, pageArea(window)) >= lines) {
                    textMs = seen;
                    break;
                }
            }
        }
        if (exited(pid)) {
            std::fprintf(stderr, "%s ended before its page showed text\n", argv[first]);
            return 1;
        }
        sleepMs(10);
    }
    if (textMs < 0) {
        std::fprintf(stderr, "no page text within %.0f s (%d looks)\n", timeoutMs / 1000, grabs);
        stop(pid);
        return 1;
    }
    std::printf("text_ms %.1f grabs %d", textMs, grabs);
    printMemory("text", memoryOf(pid));

    if (settle) {
        // Quiet: no more than a tick of CPU time in a second. The time printed is where the quiet
        // second began, so it includes the rest of the open (layout, digest) but not the wait.
        const int windowSamples = 10;
        std::vector<long> ticks;
        std::vector<double> at;
        double settledMs = -1;
        while (nowMs() - start < timeoutMs) {
            const long t = cpuTicks(pid);
            if (t < 0)
                break;
            ticks.push_back(t);
            at.push_back(nowMs() - start);
            const size_t n = ticks.size();
            if (n > size_t(windowSamples) && ticks[n - 1] - ticks[n - 1 - windowSamples] <= 1) {
                settledMs = at[n - 1 - windowSamples];
                break;
            }
            sleepMs(100);
        }
        if (settledMs < 0) {
            std::fprintf(stderr, "%s did not go quiet within %.0f s\n", argv[first], timeoutMs / 1000);
            stop(pid);
            return 1;
        }
        std::printf(" settled_ms %.1f", settledMs);
        printMemory("settled", memoryOf(pid));
    }
    std::printf("\n");
    std::fflush(stdout);
    stop(pid);
    return 0;
}
