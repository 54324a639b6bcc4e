#pragma once

#include "TestFiles.h"
#include "reader/TFrmPagelark.h"

#include <QFile>
#include <QTest>
#include <functional>
#include <memory>

namespace ReaderFixture {

// A code page 936 book of `pages` pages of 40 short lines each.
inline QByteArray bookOfPages(int pages, const QByteArray &tag = "line")
{
    QByteArray text;
    for (int i = 0; i < pages * 40; ++i)
        text += tag + ' ' + QByteArray::number(i) + "\r\n";
    return text;
}

// A new reader window over the present AppPath, sized, shown and exposed.
inline std::unique_ptr<TFrmPagelark> startWindow(const QSize &size = QSize(1000, 700))
{
    auto window = std::make_unique<TFrmPagelark>();
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qFatal("window not exposed");
    return window;
}

// The reader window over a temporary program folder, 1000 x 700 and shown. prepare runs before
// the window starts, to lay down the settings and histories it reads at start.
struct Reader
{
    TestFiles::TempAppHome home;
    std::unique_ptr<TFrmPagelark> started;
    TFrmPagelark &window;

    explicit Reader(bool withAssets = true, const std::function<void(TestFiles::TempAppHome &)> &prepare = {})
        : home(withAssets), started(begin(home, prepare)), window(*started)
    {
        window.resize(1000, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
    }
    // Writes bytes to the program folder and gives the full path.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.file(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return path;
    }

private:
    static std::unique_ptr<TFrmPagelark> begin(TestFiles::TempAppHome &home,
                                               const std::function<void(TestFiles::TempAppHome &)> &prepare)
    {
        if (prepare)
            prepare(home);
        return std::make_unique<TFrmPagelark>();
    }
};

} // namespace ReaderFixture
