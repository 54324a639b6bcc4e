#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Data/Mark.dat: one line per book, "identity=record", newest first, at most 1000 lines.
// The file is read whole for every lookup and write; nothing is cached. BookRecords keeps it with
// the other per-book records.
class BookmarkStore final
{
public:
    static constexpr int MaxLines = 1000;

    enum class SaveOutcome {
        NothingToDo, // empty identity, record equal to the loaded one, or no change in the file
        Written,
        UnreadableFile, // the file exists but could not be read: it is left as it is
        WriteFailed,    // missing Data folder, full disk...: the old file is left whole
    };

    struct SaveResult
    {
        SaveOutcome outcome = SaveOutcome::NothingToDo;
        QString message; // for the user, naming the file; empty unless failed()
        bool failed() const
        {
            return outcome == SaveOutcome::UnreadableFile || outcome == SaveOutcome::WriteFailed;
        }
    };

    explicit BookmarkStore(QString markFilePath);

    QString filePath() const
    {
        return m_path;
    }

    // Clears lines and reads every line of the file into it. False when the file exists but
    // cannot be read (lines stay empty, and error says why); true otherwise, also when there is no file.
    bool loadMarkFile(QList<QByteArray> &lines, QString *error = nullptr) const;

    // The record of the first line whose name part (before its first "=") equals the identity,
    // letter case ignored; empty when there is none or the file cannot be read.
    QByteArray readRecord(QByteArrayView identity) const;

    // Stores the record under the identity: a new entry becomes the first line, an existing one
    // is rewritten in place with the caller's spelling, an empty record deletes it. Nothing is
    // written when the record equals loadedMark (the record read when the book was opened).
    SaveResult save(QByteArrayView identity, const QByteArray &record, const QByteArray &loadedMark) const;

private:
    QString m_path;
};
