#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Fixtures for tests: byte files in a temporary folder, the corpus, a temporary AppPath.
namespace TestFiles {

// Writes bytes to dir/name and gives the full path.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);
QByteArray read(const QString &path);

// Full path of a corpus novel ("hongloumeng.txt"), or empty when the corpus is not beside the repo.
QString corpus(const QString &name);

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
    bool m_hadHome = false;
};

} // namespace TestFiles
