/*
 * Writes and reads fixture files, cuts generated novels to length and gives a test its own program
 * folder. TempAppHome points two environment variables at that folder and puts them back when it
 * goes, so it has to exist before the window that uses it and outlive it. A failed fixture write
 * ends the test program, while a failed read gives an empty array.
 */
#include "TestFiles.h"

#include "NovelText.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace TestFiles {

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // QFile buffers, so a full disk may show only at the flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    return writeFile(dir.filePath(name), bytes);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray novelUtf8(unsigned seed)
{
    const std::string text = NovelText::utf8(seed);
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Gives at least chars characters, ending with a whole line. For 25000 it generates 2 + 2 = 4
// chapters and cuts the surplus.
QString novelText(qsizetype chars, unsigned seed)
{
    // A chapter holds well over ten thousand characters.
    const std::string utf8 = NovelText::utf8(seed, int(chars / 10000) + 2);
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // Starting two early accepts a line break that ends exactly at the length: for 100 the search
    // begins at 98, and a break found there gives 100 characters. The lower bound matters because
    // a negative start would count from the end.
    const qsizetype end = text.indexOf(QStringLiteral("\r\n"), std::max<qsizetype>(chars - 2, 0));
    if (end < 0)
        qFatal("the novel is shorter than %lld characters", qlonglong(chars));
    return text.left(end + 2);
}

TempAppHome::TempAppHome(bool withAssets)
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("Data"));
    root.mkpath(QStringLiteral("PagePic"));
    // Has to come before the program folder is redirected below, while programFolder() still leads
    // to the assets.
    if (withAssets) {
        // The build lays the assets beside the executables; copy them from there when present.
        const QString assets = AppPaths::programFolder();
        const QStringList pics =
            QDir(assets + QStringLiteral("PagePic")).entryList({QStringLiteral("*.bmp")}, QDir::Files);
        for (const QString &pic : pics)
            QFile::copy(assets + QStringLiteral("PagePic/") + pic, root.filePath(QStringLiteral("PagePic/") + pic));
        QFile::copy(assets + QStringLiteral("Mark.bmp"), root.filePath(QStringLiteral("Mark.bmp")));
    }
    // Kept apart from the value, because qgetenv gives an empty array both for an unset variable
    // and for an empty one.
    m_hadHome = qEnvironmentVariableIsSet("PAGELARK_HOME");
    m_previousHome = qgetenv("PAGELARK_HOME");
    qputenv("PAGELARK_HOME", QFile::encodeName(m_dir.path()));
    AppPaths::setAppPath(m_dir.path());
    // The converted copies of the books a test opens go with the home, not to the user's cache.
    m_hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    m_previousCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
}

TempAppHome::~TempAppHome()
{
    if (m_hadCache)
        qputenv("XDG_CACHE_HOME", m_previousCache);
    else
        qunsetenv("XDG_CACHE_HOME");
    if (m_hadHome)
        qputenv("PAGELARK_HOME", m_previousHome);
    else
        qunsetenv("PAGELARK_HOME");
}

QString TempAppHome::path() const
{
    return AppPaths::withTrailingSeparator(m_dir.path());
}

QString TempAppHome::file(const QString &name) const
{
    return path() + name;
}

} // namespace TestFiles
