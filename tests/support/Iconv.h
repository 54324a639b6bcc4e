#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

// Fixtures in other encodings (Big5, GB18030) made by the system's iconv; empty when it fails.
inline QByteArray iconvBytes(const QByteArray &bytes, const QString &from, const QString &to, bool dropMissing = false)
{
    QProcess p;
    QStringList args{QStringLiteral("-f"), from, QStringLiteral("-t"), to};
    if (dropMissing)
        args.prepend(QStringLiteral("-c"));
    p.start(QStringLiteral("iconv"), args);
    if (!p.waitForStarted())
        return {};
    p.write(bytes);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return p.readAllStandardOutput();
}
