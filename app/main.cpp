#include "library/DropCollector.h"
#include "platform/AppPaths.h"
#include "platform/FontSupport.h"
#include "platform/NativePath.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationWatcher.h"
#include "window/TFrmPagelark.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QTranslator>
#include <cstdio>
#include <cstring>

namespace {
const char kUsage[] =
    "usage: pagelark [FILE|FOLDER]...\n"
    "\n"
    "Pagelark, a reader for long plain-text books (Chinese web novels in .txt files).\n"
    "Files open in the reader as if dropped on its file list, folders have their books listed;\n"
    "with a reader already running they are handed to it.\n"
    "\n"
    "  --help      this text\n"
    "  --version   the version of pagelark\n"
    "\n"
    "Bookmarks, histories and settings are kept in ~/.local/share/pagelark/ ($XDG_DATA_HOME/pagelark/),\n"
    "in the folder named by PAGELARK_HOME when it is set, or beside a portable copy.\n";
} // namespace

int main(int argc, char *argv[])
{
    // Answered before the application starts: they need no display.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("pagelark " PAGELARK_VERSION_TEXT "\n", stdout);
        return 0;
    }
    QApplication app(argc, argv);
    AppPaths::initAppPath();

    // Files and folders given as arguments (a desktop "Open with") are handled like a drop.
    // They are read from argv, which QApplication has cleared of its own options, as the
    // system's bytes: Qt's copy turns a name that is not UTF-8 into another name.
    QStringList paths;
    const QDir current(NativePath::currentFolder());
    for (const QString &arg : NativePath::arguments(argc, argv)) {
        paths << QDir::cleanPath(current.absoluteFilePath(arg));
        // Said here too: the reader that opens them may be another process.
        if (!DropCollector::skipReason(paths.last()).isEmpty())
            std::fprintf(stderr, "%s\n", DropCollector::skippedNotice({paths.last()}).toLocal8Bit().constData());
    }

    SingleInstance instance(AppPaths::appPath());
    const SingleInstance::Role role = instance.start(paths);
    if (role == SingleInstance::Role::Handed)
        return 0;
    if (!instance.problem().isEmpty())
        std::fprintf(stderr, "%s\n", instance.problem().toLocal8Bit().constData());
    // A reader runs but did not take the books: a second reader would overwrite what it keeps.
    if (role == SingleInstance::Role::NotHanded)
        return 1;
    if (!AppPaths::problem().isEmpty())
        std::fprintf(stderr, "无法写入数据文件夹：%s\n", AppPaths::problem().toLocal8Bit().constData());

    FontSupport::registerSongSubstitutes();
    // Standard buttons in Chinese (确定, 取消, 是, 否), whatever the user's locale.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    TFrmPagelark window;
    // A logout or a kill closes the window the normal way, so nothing the reader keeps is lost.
    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &window, &QWidget::close);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.close(); });
    // A closing reader takes no more books: a later start keeps trying until this one has ended,
    // then is the reader itself. Books are queued to the window and answered at once, as opening
    // one may take long.
    bool closing = false;
    QObject::connect(&window, &TFrmPagelark::closing, &instance, [&instance, &closing] {
        closing = true;
        instance.stopListening();
    });
    QObject::connect(
        &instance, &SingleInstance::pathsReceived, &window,
        [&window, &closing](const QStringList &received) {
            if (closing)
                return;
            window.openPaths(received);
            window.raise();
            window.activateWindow();
        },
        Qt::QueuedConnection);

    if (!paths.isEmpty())
        window.skipReopenAtStart();
    window.showAtStart();
    if (!paths.isEmpty())
        window.openPathsOnceShown(paths);
    const int rc = QApplication::exec();
    window.close(); // runs the closing sequence if the loop ended some other way; it runs only once
    return rc;
}
