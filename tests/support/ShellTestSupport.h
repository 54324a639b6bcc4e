#pragma once

#include "TestFiles.h"
#include "library/ProgramLauncher.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QTemporaryDir>

// Temporary XDG data folders: $XDG_DATA_HOME and two $XDG_DATA_DIRS, restored when it goes.
class TempXdgData
{
public:
    TempXdgData()
        : m_oldHome(qgetenv("XDG_DATA_HOME")), m_oldDirs(qgetenv("XDG_DATA_DIRS")),
          m_hadHome(qEnvironmentVariableIsSet("XDG_DATA_HOME")), m_hadDirs(qEnvironmentVariableIsSet("XDG_DATA_DIRS"))
    {
        qputenv("XDG_DATA_HOME", home().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (dataDir(0) + u':' + dataDir(1)).toLocal8Bit());
    }
    ~TempXdgData()
    {
        restore("XDG_DATA_HOME", m_hadHome, m_oldHome);
        restore("XDG_DATA_DIRS", m_hadDirs, m_oldDirs);
    }
    QString home() const
    {
        return m_root.filePath(QStringLiteral("home"));
    }
    QString dataDir(int i) const
    {
        return m_root.filePath(QStringLiteral("data%1").arg(i));
    }

    // Writes <dataFolder>/applications/<relativePath> (dataFolder: home() or a dataDir()), gives its full path.
    QString addEntry(const QString &dataFolder, const QString &relativePath, const QByteArray &body) const
    {
        const QString path = dataFolder + QStringLiteral("/applications/") + relativePath;
        return TestFiles::write(m_root, QDir(m_root.path()).relativeFilePath(path), body);
    }
    // A text-editor entry with the given name and Exec, plus any extra lines.
    static QByteArray entry(const QByteArray &name, const QByteArray &exec, const QByteArray &extra = {})
    {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
               "\nMimeType=text/x-log;text/plain;\n" + extra;
    }

private:
    static void restore(const char *name, bool had, const QByteArray &old)
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }
    QTemporaryDir m_root;
    QByteArray m_oldHome;
    QByteArray m_oldDirs;
    bool m_hadHome;
    bool m_hadDirs;
};

// Records every program launch while alive instead of starting anything. Detached starts succeed;
// queries give the answer set for their exact command line, or -1 (program missing).
class LaunchRecorder
{
public:
    struct Answer
    {
        int exitCode;
        QByteArray out;
    };
    LaunchRecorder()
    {
        ProgramLauncher::setHook([this](const ProgramLauncher::Launch &launch, QByteArray *out) {
            launches.append(launch);
            if (launch.detached)
                return 0;
            const Answer answer = m_answers.value(QStringList{launch.program} + launch.args, Answer{-1, {}});
            if (out)
                *out = answer.out;
            return answer.exitCode;
        });
    }
    ~LaunchRecorder()
    {
        ProgramLauncher::setHook({});
    }
    void answer(const QStringList &command, int exitCode, const QByteArray &out)
    {
        m_answers.insert(command, {exitCode, out});
    }
    // The detached starts only, each as program followed by its arguments.
    QList<QStringList> started() const
    {
        QList<QStringList> out;
        for (const ProgramLauncher::Launch &l : launches)
            if (l.detached)
                out << QStringList{l.program} + l.args;
        return out;
    }
    QList<ProgramLauncher::Launch> launches;

private:
    QHash<QStringList, Answer> m_answers;
};
