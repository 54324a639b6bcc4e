#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// An INI file with the semantics of the Windows private-profile functions, one key at a time:
// every read and write goes to the file, nothing of its text is kept in between.
// Section and key names match without regard to ASCII letter case; within the first section of a
// name the first of duplicate keys wins; other lines (sections, keys, comments, blank lines and
// their code page 936 bytes) stay byte for byte as they are.
class IniFile final
{
public:
    // The longest value a read returns, in bytes (a 2,048-byte buffer with its terminator).
    static constexpr qsizetype MaxValueBytes = 2047;

    explicit IniFile(QString path);

    QString path() const
    {
        return m_path;
    }

    // The value of the key with surrounding blanks and one pair of matching surrounding quotes
    // removed, cut to MaxValueBytes. Nothing when the file, the section or the key is missing.
    std::optional<QByteArray> readValue(QByteArrayView section, QByteArrayView key) const;

    // Sets the key to value as one "Key=Value" line: in place of the key's first line when it
    // exists, after the last line of its section otherwise, or in a new section at the end.
    // The file is replaced atomically; false when it could not be written (the file is then as
    // it was, and errorString() says why).
    bool writeValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);

    struct Entry
    {
        QByteArray section;
        QByteArray key;
        QByteArray value;
    };
    // Sets every key in turn as writeValue() does and replaces the file once, so the file holds
    // either all of them or none.
    bool writeValues(const QList<Entry> &entries);

    // Why the last write failed: the system's reason.
    QString errorString() const
    {
        return m_error;
    }

private:
    QString m_path;
    QString m_error;
};
