#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

// The bytes of a whole book in memory, shared by the decoder, the digest and the pages that point
// into them. A code page 936 book is mapped read-only, so its pages belong to the system's file
// cache and are never copied; a file that cannot be mapped safely is read instead. A mapped file
// that shrinks while it is open reads as NUL bytes past its new end (MappedRanges), never as a crash.
// A book that is converted anyway (UTF-8, UTF-16) is read into memory filled once: its bytes are
// let go after the conversion, and reading costs less than the first touch of every mapped page.
class BookBytes
{
public:
    enum class Status { Ok, Unreadable, TooLarge };
    // How long the bytes are wanted.
    enum class Use {
        Keep,    // for the life of the book, whose pages may point into them
        OnePass, // for one pass of the decoder and the digest: read wherever it fits in memory
    };

    // Bytes held in memory, such as a converted book.
    explicit BookBytes(QByteArray bytes);
    ~BookBytes();
    BookBytes(const BookBytes &) = delete;
    BookBytes &operator=(const BookBytes &) = delete;

    // Maps (or reads) the regular file at path into out. Unreadable for anything but a regular
    // file that opens; TooLarge when the file must be read and does not fit in the memory the
    // system can give.
    static Status open(const QString &path, std::shared_ptr<const BookBytes> &out, Use use = Use::Keep);
    static Status open(const QString &path, std::shared_ptr<BookBytes> &out, Use use = Use::Keep);
    // Maps the regular file at path read-only, its pages read as they are first touched (a copy kept
    // by the reader itself, never read whole); Unreadable when it cannot be mapped.
    static Status map(const QString &path, std::shared_ptr<BookBytes> &out);

    const char *data() const
    {
        return m_data;
    }
    qsizetype size() const
    {
        return m_size;
    }
    QByteArrayView view() const
    {
        return QByteArrayView(m_data, m_size);
    }
    bool isMapped() const
    {
        return m_mapLength != 0;
    }
    // The bytes, to be changed where they lie (a book converted in place), or nullptr for a mapped file.
    char *writableData();
    // Ends the bytes at length (no more than they are): what lies past it is spare and may still be read.
    void truncate(qsizetype length);
    // Gives the spare pages past the end back to the system, once nobody reads them any more.
    void releaseSpare();
    // Private memory held (none for a mapped file: its pages are the system's file cache).
    qsizetype memoryUse() const
    {
        return m_spareReleased ? m_size : m_owned.capacity();
    }

private:
    BookBytes() = default;

    QByteArray m_owned;
    const char *m_data = nullptr;
    qsizetype m_size = 0;
    std::size_t m_mapLength = 0;
    bool m_spareReleased = false;
};
