/*
 * Drives the engine sentence by sentence: startAt() speaks the first one, and each finished()
 * leads through utteranceFinished() to the following sentence, to the next book or to a stop.
 * m_current holds the sentence in hand and is empty while a next book opens, although the state
 * stays Speaking. m_openingNext marks that time, so the session's closing and opening signals do
 * not end the reading.
 */
#include "speech/SpeechReader.h"

#include "reader/ReaderSession.h"
#include "speech/SpeechEngine.h"

#include <QElapsedTimer>
#include <memory>

SpeechReader::SpeechReader(ReaderSession &session, SpeechEngine &engine, QObject *parent)
    : QObject(parent), m_session(session), m_engine(engine), m_sentences(session.pages(), session.shownText())
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    m_now = [clock] { return clock->elapsed(); };
    connect(&m_engine, &SpeechEngine::finished, this, &SpeechReader::utteranceFinished);
    connect(&m_engine, &SpeechEngine::failed, this, &SpeechReader::stop);
    // A book closed or another opened by hand ends the reading; the next book of the list does not.
    connect(&m_session, &ReaderSession::bookClosing, this, &SpeechReader::bookGoing);
    connect(&m_session, &ReaderSession::openStarted, this, &SpeechReader::bookGoing);
}

void SpeechReader::setClock(std::function<qint64()> now)
{
    m_now = std::move(now);
    // Times from two clocks cannot be compared, so the count restarts with the new one.
    m_sleepFrom = m_now();
}

void SpeechReader::setSleepTimer(int minutes)
{
    m_sleepMinutes = minutes;
    m_sleepFrom = m_now();
}

void SpeechReader::setChapterStart(std::function<bool(int)> isChapterStart)
{
    m_isChapterStart = std::move(isChapterStart);
}

void SpeechReader::setNextBook(std::function<QString(const QString &)> nextBook)
{
    m_nextBook = std::move(nextBook);
}

void SpeechReader::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

bool SpeechReader::startAt(LinePosition place)
{
    if (!m_session.isOpen() || !m_engine.unavailableReason().isEmpty())
        return false;
    std::optional<SpokenSentence> first = m_sentences.at(place);
    if (!first)
        return false;
    // Only a start from Stopped restarts the count; reading on into the next book, still Speaking,
    // keeps it running.
    if (m_state == State::Stopped)
        m_sleepFrom = m_now();
    m_current = std::move(first);
    setState(State::Speaking);
    speakCurrent();
    return true;
}

void SpeechReader::toggle(LinePosition place)
{
    switch (m_state) {
    case State::Stopped:
        startAt(place);
        break;
    case State::Speaking:
        m_engine.pause();
        setState(State::Paused);
        break;
    case State::Paused:
        m_engine.resume();
        setState(State::Speaking);
        break;
    }
}

void SpeechReader::stop()
{
    // Tells an open still under way not to start reading when it finishes.
    m_openingNext = false;
    if (m_state == State::Stopped)
        return;
    m_engine.stop();
    // Emptied before the signals, so their receivers find no sentence to mark.
    m_current.reset();
    setState(State::Stopped);
    emit sentenceChanged();
}

void SpeechReader::speakCurrent()
{
    emit sentenceChanged();
    m_engine.speak(m_current->text);
}

bool SpeechReader::sleepRunOut(const SpokenSentence &next) const
{
    // A chapter's first line may hold several sentences; the line comparison keeps the reading
    // from stopping between them.
    if (m_sleepMinutes == kSleepEndOfChapter)
        return next.sourceLine != m_current->sourceLine && m_isChapterStart && m_isChapterStart(next.sourceLine);
    // 30 minutes are 1,800,000 ms; widening to qint64 first keeps the product from overflowing an
    // int.
    return m_sleepMinutes > 0 && m_now() - m_sleepFrom >= qint64(m_sleepMinutes) * 60 * 1000;
}

void SpeechReader::utteranceFinished()
{
    if (m_state != State::Speaking || !m_current)
        return;
    std::optional<SpokenSentence> next = m_sentences.after(*m_current);
    if (!next) {
        goOnInNextBook();
        return;
    }
    if (sleepRunOut(*next)) {
        stop();
        return;
    }
    m_current = std::move(next);
    speakCurrent();
}

void SpeechReader::goOnInNextBook()
{
    const QString next = m_nextBook ? m_nextBook(m_session.path()) : QString();
    if (next.isEmpty()) {
        stop();
        return;
    }
    // The reading goes on at the next book's first sentence once it is open, and ends when it cannot be.
    m_openingNext = true;
    m_current.reset();
    emit sentenceChanged();
    // The slot must disconnect itself, but its connection exists only after connect() returns,
    // hence the shared holder filled in then.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(&m_session, &ReaderSession::openFinished, this, [this, once](ReaderSession::OpenResult result) {
        disconnect(*once);
        const bool wanted = m_openingNext;
        m_openingNext = false;
        if (!wanted)
            return;
        // A failed open, or a book with no sentence to speak, still has to leave Speaking.
        if (result != ReaderSession::OpenResult::Opened || !startAt(LinePosition{0, 0}))
            stop();
    });
    // Called last, so the flag and the connection are in place for signals sent before open()
    // returns.
    m_session.open(next, true);
}

void SpeechReader::bookGoing()
{
    if (!m_openingNext)
        stop();
}
