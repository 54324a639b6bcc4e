#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// A regular file opened for reading by its system path. The open never waits: a FIFO at the path
// would hold the reader until some writer came, and a device may never end, so anything but a
// regular file is opened without blocking and refused at once. Books and kept files share it.
class RegularFile final
{
public:
    // Whether a link at the last step of the path is followed (books) or refused, as nothing there,
    // for a caller that has already followed the links it trusts (kept files).
    enum class Links { Follow, Refuse };

    explicit RegularFile(const QByteArray &native, Links links = Links::Follow);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool isOpen() const
    {
        return m_fd >= 0;
    }
    // The descriptor, blocking and closed on exec; -1 when the file did not open.
    int fd() const
    {
        return m_fd;
    }
    // The size when it was opened.
    qint64 size() const
    {
        return m_size;
    }
    // Nothing at the path (also a path through a regular file, or a link that was refused), as
    // opposed to something there that cannot be read.
    bool isMissing() const;
    // Why it did not open: the system's reason, or what stands at the path instead of a file.
    QString errorString() const;
    // Gives the descriptor to file, opened for unbuffered reading, which closes it; false when
    // there was none or the file did not take it (file's error says why).
    bool moveInto(QFile &file);

private:
    int m_fd = -1;
    int m_error = 0;       // errno of a failed open or fstat
    bool m_folder = false; // a folder at the path
    bool m_other = false;  // a FIFO, a device or a socket at the path
    qint64 m_size = 0;
};
