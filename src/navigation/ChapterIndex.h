#pragma once

#include "navigation/ChapterDetector.h"
#include "navigation/NavigationWorkers.h"
#include "records/ChapterVerdictStore.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class ChapterListModel;
class DecodedText;
class ReaderSession;

// The chapter headings of the open book, found on a worker thread over a snapshot of its text
// each time a book is shown or the rules change; a result is dropped when another detection has
// started since.
class ChapterIndex final : public QObject
{
    Q_OBJECT
public:
    // How long a detection may run before it stops with a note.
    static constexpr std::chrono::milliseconds kDetectionTimeLimit = std::chrono::seconds(10);

    explicit ChapterIndex(ReaderSession &session, QObject *parent = nullptr);
    ~ChapterIndex() override;

    ChapterListModel *model() const
    {
        return m_chapters;
    }
    bool detecting() const
    {
        return m_detecting;
    }
    // The pages changed size: the chapters keep their lines and take their new pages.
    void pagesResized();
    // The rules changed: the open book's chapters are found again.
    void detectAgain();

    // The reader's verdict on a source line of the open book: a heading or none. Kept for the book
    // and laid over every detection. Empty when kept, else a message naming the file and the reason
    // (the verdict then holds until the book closes).
    QString setVerdict(int sourceLine, bool heading);
    // Forgets the reader's verdicts on the open book: the list shows what the rules find.
    QString clearVerdicts();
    const ChapterVerdicts &verdicts() const
    {
        return m_verdicts;
    }
    // Whether the list holds a heading on sourceLine.
    bool isHeading(int sourceLine) const;

    // Seams: the limit of a detection, and a function its worker runs first.
    void setDetectionTimeLimit(std::chrono::milliseconds limit)
    {
        m_detectionTimeLimit = limit;
    }
    void setWorkerGate(std::function<void()> gate)
    {
        m_workerGate = std::move(gate);
    }

signals:
    // What the chapter pane says under the list; empty when nothing.
    void noteChanged(const QString &note);
    // A detection finished and the list holds its chapters.
    void chaptersFound();

private:
    using Inbox = NavigationWorkers::Inbox<ChapterIndex>;

    void bookShown();
    void start();
    void found(int generation, const ChapterDetection &found, const QStringList &invalid);
    void showChapters();
    QString keepVerdicts();

    ReaderSession &m_session;
    std::shared_ptr<Inbox> m_inbox;
    std::function<void()> m_workerGate;
    std::shared_ptr<const DecodedText> m_text; // the open book's text, shared with the worker
    ChapterListModel *m_chapters = nullptr;
    std::vector<Chapter> m_detected; // what the rules found, before the verdicts
    ChapterVerdicts m_verdicts;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    int m_generation = 0;
    bool m_detecting = false;
    bool m_rulesErrorShown = false;
    std::chrono::milliseconds m_detectionTimeLimit = kDetectionTimeLimit;
};
