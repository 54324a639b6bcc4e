#pragma once

#include "speech/BookSentences.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class ReaderSession;
class SpeechEngine;

// Reading aloud: the open book's sentences handed to the engine one after another from a place,
// across pages and chapters and, when the book ends, into the next book the reader is given (as
// auto-scroll goes on in the next file of the list). It stops when the book is closed or another
// is opened by hand, and when the sleep timer runs out (checked as each sentence ends, against a
// clock a test can set). The sentence being spoken is what the page overlay marks.
class SpeechReader final : public QObject
{
    Q_OBJECT
public:
    enum class State { Stopped, Speaking, Paused };
    // The sleep timer: minutes of reading, none, or to the end of the chapter being read.
    static constexpr int kSleepOff = 0;
    static constexpr int kSleepEndOfChapter = -1;

    SpeechReader(ReaderSession &session, SpeechEngine &engine, QObject *parent = nullptr);

    State state() const
    {
        return m_state;
    }
    // The sentence being spoken (or paused in); none while stopped.
    const std::optional<SpokenSentence> &current() const
    {
        return m_current;
    }
    const BookSentences &sentences() const
    {
        return m_sentences;
    }

    // Milliseconds of a steady clock (the sleep timer reads it).
    void setClock(std::function<qint64()> now);
    // kSleepOff, kSleepEndOfChapter or minutes; counted from now while reading.
    void setSleepTimer(int minutes);
    // Whether a source line begins a chapter (for the end-of-chapter timer).
    void setChapterStart(std::function<bool(int sourceLine)> isChapterStart);
    // The book to go on in once the open one ends (empty: none, reading stops).
    void setNextBook(std::function<QString(const QString &openPath)> nextBook);

    // Starts reading at the sentence holding place; false when the book has none from there (or
    // the engine cannot speak).
    bool startAt(LinePosition place);
    // F5: starts at place while stopped, pauses while speaking, resumes while paused.
    void toggle(LinePosition place);
    void stop();

signals:
    void stateChanged(SpeechReader::State state);
    // Another sentence is spoken: the views mark it and bring it into sight.
    void sentenceChanged();

private:
    void speakCurrent();
    void utteranceFinished();
    void goOnInNextBook();
    void bookGoing();
    bool sleepRunOut(const SpokenSentence &next) const;
    void setState(State state);

    ReaderSession &m_session;
    SpeechEngine &m_engine;
    BookSentences m_sentences;
    std::optional<SpokenSentence> m_current;
    State m_state = State::Stopped;
    std::function<qint64()> m_now;
    std::function<bool(int)> m_isChapterStart;
    std::function<QString(const QString &)> m_nextBook;
    int m_sleepMinutes = kSleepOff;
    qint64 m_sleepFrom = 0;
    bool m_openingNext = false;
};
