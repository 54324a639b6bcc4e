#pragma once

#include "navigation/ChapterDetector.h"
#include "navigation/NavigationWorkers.h"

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

    ReaderSession &m_session;
    std::shared_ptr<Inbox> m_inbox;
    std::function<void()> m_workerGate;
    std::shared_ptr<const DecodedText> m_text; // the open book's text, shared with the worker
    ChapterListModel *m_chapters = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    int m_generation = 0;
    bool m_detecting = false;
    bool m_rulesErrorShown = false;
    std::chrono::milliseconds m_detectionTimeLimit = kDetectionTimeLimit;
};
