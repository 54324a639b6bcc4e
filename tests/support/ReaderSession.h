#pragma once

#include "ReaderFixture.h"
#include "TestFiles.h"
#include "reader/TFrmPagelark.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A temporary program folder with optional kept files, a folder of books, and a reader window
// that can be closed and started again on it.
struct ReaderSession
{
    TestFiles::TempAppHome home;
    QTemporaryDir books;
    std::unique_ptr<TFrmPagelark> window;

    void setFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(home.file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TFrmPagelark &start()
    {
        window = ReaderFixture::startWindow();
        return *window;
    }
    void close()
    {
        window->close();
        window.reset();
    }
    QByteArray stored(const QString &name)
    {
        return TestFiles::read(home.file(name));
    }
    QString file(const QString &relative, const QByteArray &bytes)
    {
        return TestFiles::write(books, relative, bytes);
    }
};
