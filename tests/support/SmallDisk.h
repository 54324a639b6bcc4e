#pragma once

#include <QString>
#include <QTemporaryDir>

// A small tmpfs mounted for one test, so that a test can fill a real file system or make it
// read-only and watch what the program's writes leave behind. Mounting needs root (tests run as
// root here and in CI); elsewhere skipReason() says why the disk is not there.
class SmallDisk final
{
public:
    explicit SmallDisk(int kilobytes = 512);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const
    {
        return m_mounted;
    }
    QString skipReason() const
    {
        return m_skipReason;
    }
    // The mount point, with a trailing separator.
    QString path() const;

    // Takes the space left with a filler file: the next write that needs a block finds none.
    bool fill();
    // Remounts the disk read-only.
    bool makeReadOnly();

private:
    QTemporaryDir m_point;
    bool m_mounted = false;
    QString m_skipReason;
};
