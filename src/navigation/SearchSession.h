#pragma once

#include "navigation/NavigationWorkers.h"
#include "navigation/TextSearch.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class DecodedText;
class HitList;
class QTimer;
class ReaderSession;
class SearchResultModel;

// A search of the open book: the query, the hits counted on a worker thread over a snapshot of the
// book's text, and the hit being shown. A result is dropped when another open or query has come
// since; the hits are let go when the search closes and counted again when it opens.
class SearchSession final : public QObject
{
    Q_OBJECT
public:
    explicit SearchSession(ReaderSession &session, QObject *parent = nullptr);
    ~SearchSession() override;

    // A book was shown: what belonged to the previous one goes; searchAgain counts the query's
    // hits in the new one.
    void bookShown(bool searchAgain);
    // The query as typed: searched for a moment later, unless asked for first.
    void setQuery(const QString &query);
    QString query() const
    {
        return m_query;
    }
    // The search is opened: hits let go when it closed are counted again.
    void open();
    // The next (1) or previous (-1) hit, from the page being read when none is shown; asked while
    // the hits are counted, it follows once they are.
    void move(int step);
    // Stops the search and lets its hits go.
    void close();
    // Every hit of the search, as the results list shows it: filled as the search runs.
    SearchResultModel *results() const
    {
        return m_results;
    }
    // Shows the hit of a row of the results.
    void showResult(int row);

    // Hits of the last search while held (0 once closed).
    qint64 hitCount() const;
    // Hit places held in memory.
    qsizetype heldHitPlaces() const;
    // The hit being shown, when currentHit() is not -1.
    TextHit shownHit() const
    {
        return m_shown;
    }
    qint64 currentHit() const
    {
        return m_current;
    }
    bool searching() const
    {
        return m_searching;
    }
    // What the find bar's counter says: "…" while counting, "n / N", "0 / 0", or nothing.
    QString countText() const;

    // Seam: a function each worker runs before its work.
    void setWorkerGate(std::function<void()> gate)
    {
        m_workerGate = std::move(gate);
    }

signals:
    void countChanged();
    // The hit shown changed or went: the pages showing it need drawing again.
    void markChanged();
    // A hit was chosen to be shown (shownHit()): its page should come into view.
    void hitChosen();

private:
    using Inbox = NavigationWorkers::Inbox<SearchSession>;

    void start();
    void found(int generation, std::shared_ptr<HitList> hits);
    void foundSome(int generation, const std::vector<TextHit> &hits);
    void cancel();
    std::vector<SearchPattern> patterns(const QString &query) const;
    int shownScript() const;

    ReaderSession &m_session;
    std::shared_ptr<Inbox> m_inbox;
    std::function<void()> m_workerGate;
    std::shared_ptr<const DecodedText> m_text; // the open book's text, shared with the workers
    QString m_query;
    QTimer *m_delay = nullptr;
    SearchResultModel *m_results = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    int m_generation = 0;
    bool m_searching = false;
    int m_searchScript = 0;          // the script the pages showed when the hits were found
    int m_pendingMove = 0;           // a next (1) or previous (-1) asked for while the search ran
    std::shared_ptr<HitList> m_hits; // none while no search has finished, and once closed
    qint64 m_current = -1;
    TextHit m_shown;
};
