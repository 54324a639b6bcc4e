#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A list of recently opened files or folders, newest first, kept in Files.his or Folders.his
// as code page 936 lines ended by CR LF.
class HistoryList final
{
public:
    enum class Kind { Files, Folders };

    explicit HistoryList(Kind kind, int limit = 10);

    Kind kind() const
    {
        return m_kind;
    }

    // Replaces the entries with the file's lines (CR, LF or CR LF; a NUL ends the text); blank
    // lines are dropped, others kept untrimmed; no de-duplication, no limit. A missing file
    // gives an empty list and true; a file that exists but cannot be read gives false.
    bool load(const QString &path);

    // Writes every entry followed by CR LF (an empty list writes an empty file), replacing the
    // file through a temporary file. Entries code page 936 cannot hold are left out rather than
    // written as "?", and so are entries holding CR or LF; skippedOnSave() names them. False
    // when the file could not be written (the file is then as it was; errorString() says why).
    bool save(const QString &path);

    // Moves the entry (or an equal one, letter case ignored) to the top, then trims. Folders:
    // an empty path is ignored and a trailing "/" is added when missing.
    void add(const QString &entry);

    // Cuts the list to the limit, dropping the oldest entries.
    void trim();
    void setLimit(int limit); // a negative limit counts as 0; call trim() to apply it
    int limit() const
    {
        return m_limit;
    }

    void clear();
    QStringList entries() const;
    qsizetype size() const
    {
        return m_entries.size();
    }
    QString at(qsizetype index) const
    {
        return m_entries.at(index).text;
    }

    QStringList skippedOnSave() const
    {
        return m_skipped;
    }
    QString errorString() const
    {
        return m_error;
    }

private:
    struct Entry
    {
        QString text;
        // The line's bytes as read, written back unchanged so that a line which is not valid
        // code page 936 survives a round trip; empty for entries added in this session.
        QByteArray bytes;
    };

    Kind m_kind;
    int m_limit;
    QList<Entry> m_entries;
    QStringList m_skipped;
    QString m_error;
};
