/*
 * Runs the query over the open book on a worker thread and steps through the hits. Typing restarts
 * a timer that ends in start(), which cancels the running worker, takes a new generation number
 * and hands the next worker the shared text, the patterns and its own cancel flag. Batches and the
 * finished list come back through the inbox to foundSome() and found() on the session's thread,
 * where an older generation is dropped. move() and showResult() choose the current hit and
 * announce it with hitChosen().
 */
#include "navigation/SearchSession.h"

#include "navigation/HitList.h"
#include "navigation/SearchResultModel.h"
#include "reader/ReaderSession.h"
#include "script/ScriptConverter.h"

#include <QTimer>
#include <algorithm>

SearchSession::SearchSession(ReaderSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_inbox(std::make_shared<Inbox>(this))
{
    m_delay = new QTimer(this);
    m_delay->setSingleShot(true);
    m_delay->setInterval(150);
    connect(m_delay, &QTimer::timeout, this, &SearchSession::start);
    m_results = new SearchResultModel(session.pages(), this);
    connect(&session, &ReaderSession::pagesRewrapped, m_results, &SearchResultModel::pagesChanged);
}

SearchSession::~SearchSession()
{
    if (m_cancel)
        m_cancel->store(true);
    // Calls already queued need no handling: Qt discards the pending events of a destroyed object.
    m_inbox->release();
}

void SearchSession::bookShown(bool searchAgain)
{
    if (m_cancel)
        m_cancel->store(true);
    m_delay->stop();
    m_searching = false;
    m_pendingMove = 0;
    m_hits.reset();
    m_current = -1;
    // Held by a shared pointer, so a worker still reading the previous book keeps that text alive
    // until it stops.
    m_text = std::make_shared<const DecodedText>(m_session.pages().text());
    m_results->clear();
    if (searchAgain)
        start();
    else
        emit countChanged();
}

void SearchSession::setQuery(const QString &query)
{
    m_query = query;
    // Starting an active timer restarts it, so the search begins 150 ms after the last change to
    // the query.
    m_delay->start();
}

void SearchSession::open()
{
    // A search that is finished, running or about to start is left as it is.
    if (!m_hits && !m_searching && !m_delay->isActive() && !m_query.isEmpty())
        start();
}

int SearchSession::shownScript() const
{
    return int(m_session.shownText().script());
}

std::vector<SearchPattern> SearchSession::patterns(const QString &query) const
{
    std::vector<SearchPattern> out;
    const std::optional<SearchPattern> typed = SearchPattern::fromText(query);
    if (!typed)
        return out;
    out.push_back(*typed);
    // Pages shown in the other script: the book holds the text in either script, the reader may
    // type either, so the query is looked for in both.
    if (shownScript() != 0) {
        for (auto target : {ScriptConverter::Target::Simplified, ScriptConverter::Target::Traditional}) {
            const QByteArray converted = ScriptConverter::convert(typed->bytes(), target);
            // A conversion that leaves the bytes as typed adds no pattern, as the typed one is
            // already in the list.
            if (std::optional<SearchPattern> other = SearchPattern::fromBookText(converted);
                other && converted != typed->bytes())
                out.push_back(*other);
        }
    }
    return out;
}

void SearchSession::start()
{
    // move() can come here before the delay has run out; the timer would otherwise start the same
    // search a second time.
    m_delay->stop();
    if (m_cancel)
        m_cancel->store(true);
    const qint64 old = m_current;
    // Cleared before the signal, so that a slot asking for currentHit() already sees none.
    m_current = -1;
    if (old >= 0)
        emit markChanged();
    m_hits.reset();
    m_searching = false;
    const std::vector<SearchPattern> list = patterns(m_query);
    if (list.empty() || !m_text) {
        m_pendingMove = 0;
        m_results->clear();
        emit countChanged();
        return;
    }
    // Each search gets a flag of its own: setting a shared one back to false could revive a worker
    // just told to stop.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const int generation = ++m_generation;
    m_searching = true;
    m_searchScript = shownScript();
    m_results->start(m_text);
    emit countChanged();
    // The worker captures shared pointers and copies but not the session itself, so it can outlive
    // the session.
    NavigationWorkers::run(m_workerGate, [inbox = m_inbox, text = m_text, list, cancel, generation] {
        // The first hits go to the results list as they are found.
        auto some = [&inbox, generation](std::vector<TextHit> hits) {
            Inbox::post(
                inbox, [generation, hits = std::move(hits)](SearchSession &self) { self.foundSome(generation, hits); });
        };
        auto hits = std::make_shared<HitList>(text, list, cancel.get(), some);
        if (!hits->complete() || cancel->load())
            return;
        Inbox::post(inbox, [generation, hits](SearchSession &self) { self.found(generation, hits); });
    });
}

void SearchSession::found(int generation, std::shared_ptr<HitList> hits)
{
    if (generation != m_generation)
        return;
    m_searching = false;
    m_hits = std::move(hits);
    // A hit chosen in the results while the search ran keeps its place: the list holds it at the same index.
    if (m_current >= m_hits->count())
        m_current = -1;
    m_results->finish(m_hits);
    emit countChanged();
    // Zeroed before move() runs, because move() may start another search and store the step again
    // for that one.
    const int step = std::exchange(m_pendingMove, 0);
    if (step != 0)
        move(step);
}

void SearchSession::foundSome(int generation, const std::vector<TextHit> &hits)
{
    if (generation == m_generation && m_searching)
        m_results->append(hits);
}

void SearchSession::showResult(int row)
{
    if (row < 0 || row >= m_results->rowCount())
        return;
    const qint64 old = m_current;
    m_current = row;
    // Read through the results model, since m_hits is still null while the search runs and rows
    // can already be chosen.
    m_shown = m_results->hit(row);
    if (old >= 0)
        emit markChanged();
    emit hitChosen();
    emit countChanged();
}

qint64 SearchSession::hitCount() const
{
    return m_hits ? m_hits->count() : 0;
}

qsizetype SearchSession::heldHitPlaces() const
{
    return m_hits ? m_hits->held() : 0;
}

void SearchSession::move(int step)
{
    // A query typed a moment ago, hits let go when the search closed, or pages since shown in the
    // other script: search first.
    if (m_delay->isActive() || (!m_searching && (!m_hits || shownScript() != m_searchScript)))
        start();
    // The step waits for found() to replay it. One step is kept, so a later request replaces an
    // earlier one.
    if (m_searching) {
        m_pendingMove = step;
        return;
    }
    if (!m_hits || m_hits->count() == 0)
        return;
    const qint64 count = m_hits->count();
    qint64 index = 0;
    if (m_current >= 0) {
        // Wraps at both ends; adding count keeps the sum from going negative. With 5 hits,
        // stepping back from 0 gives (0 - 1 + 5) % 5 = 4.
        index = (m_current + step + count) % count;
    } else {
        // From the page being read: the first hit on or after it, or the last on or before it.
        const PageModel &pages = m_session.pages();
        const int page = std::clamp(m_session.currentPage() - 1, 0, pages.pageCount() - 1);
        auto firstFrom = [&](int p) {
            const LinePosition start = pages.pageStart(p);
            return m_hits->firstFrom(start.SourceLine, start.Offset);
        };
        if (step > 0) {
            const qint64 first = firstFrom(page);
            // An index equal to count means that no hit lies on or after this page, so the first
            // hit of the book is taken.
            index = first == count ? 0 : first;
        } else {
            // Finds where the next page's hits begin and takes the one before: if they begin at
            // index 7, hit 6 is chosen. An index of 0 means nothing lies before, so it wraps to
            // the last hit.
            const qint64 end = page + 1 < pages.pageCount() ? firstFrom(page + 1) : count;
            index = end == 0 ? count - 1 : end - 1;
        }
    }
    m_current = index;
    m_shown = m_hits->at(index);
    emit hitChosen();
    emit countChanged();
}

void SearchSession::close()
{
    m_delay->stop();
    if (m_cancel)
        m_cancel->store(true);
    // A list the worker has already posted carries the old number, so found() drops it instead of
    // filling a closed search.
    ++m_generation;
    m_searching = false;
    m_pendingMove = 0;
    m_hits.reset();
    m_results->clear();
    if (m_current >= 0) {
        m_current = -1;
        emit markChanged();
    }
    emit countChanged();
}

QString SearchSession::countText() const
{
    if (m_searching)
        return QStringLiteral("…");
    if (hitCount() == 0)
        return m_query.isEmpty() ? QString() : QStringLiteral("0 / 0");
    // Counted from 1: index 2 of 40 hits reads "3 / 40", and with no hit chosen the -1 gives "0 /
    // 40".
    return QString::number(m_current + 1) + QStringLiteral(" / ") + QString::number(hitCount());
}
