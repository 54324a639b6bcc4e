#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Fixtures for tests: byte files in a temporary folder, the generated novel, a temporary AppPath.
namespace TestFiles {

// Writes bytes to path (making its folder) and gives the path back; a failure ends the test run.
QString writeFile(const QString &path, const QByteArray &bytes);
// Writes bytes to dir/name and gives the full path.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);
QByteArray read(const QString &path);

// The generated novel of a few hundred pages (see NovelText.h) in UTF-8, CR LF after every line.
QByteArray novelUtf8(unsigned seed = 1);
// The start of the generated novel (another book for each seed): whole lines, CR LF included, up
// to the first line end at or after `chars` characters.
QString novelText(qsizetype chars, unsigned seed);

// A temporary program folder laid out as the build lays it out (Data/, PagePic/, Mark.bmp),
// made the AppPath for the rest of the test (also through PAGELARK_HOME, which the window's
// start-up reads again).
class TempAppHome
{
public:
    explicit TempAppHome(bool withAssets = true);
    ~TempAppHome();
    QString path() const; // with trailing separator
    QString file(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previousHome; // PAGELARK_HOME before, restored at the end
    bool m_hadCache = false;
    QByteArray m_previousCache;
    bool m_hadHome = false;
};

} // namespace TestFiles
