/*
 * Drives reading aloud through the main window, with a fake engine in place of a voice. A menu
 * action starts the speech reader, which hands the engine one sentence at a time. The tests report
 * each sentence as finished, and that makes the reader go on, move the mark and scroll the view.
 * Numbered sentences, 40 to a page, let a test work out which page and line the voice must have
 * reached. Expectations are read from the engine's record, the reader's state and the place of the
 * mark.
 */
#include "FakeSpeechEngine.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/Cp936Codec.h"
#include "reader/PageLayout.h"
#include "speech/SpeechEngines.h"
#include "speech/SpeechReader.h"
#include "speech/SpokenSentenceOverlay.h"
#include "window/OptionsDialog.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using ReaderAccess::child;
using ReaderFixture::Reader;

namespace {

// A book of pages of 40 sentences, one a line: "第N句。" for line N.
QByteArray sentenceBook(int pages, const QString &tag = QStringLiteral("句"))
{
    QString text;
    // Numbering runs on over the pages from 0, so page p, counted from 0, starts with sentence 40
    // * p. The tag tells two books apart when both have a sentence with the same number.
    for (int i = 0; i < pages * 40; ++i)
        text += QStringLiteral("第%1%2。\r\n").arg(i).arg(tag);
    return Cp936::fromUnicode(text);
}

// Looks the engine up among the window's children on each call. It must exist there, as the result
// is dereferenced unchecked.
FakeSpeechEngine &engine(TFrmPagelark &w)
{
    return *w.findChild<FakeSpeechEngine *>();
}

// Where the sentence being spoken is marked: its first box in the viewport's coordinates, and its page.
struct Mark
{
    int page = -1;
    QRect box;
};

// Returns the default Mark, page -1 with an invalid box, both when nothing is being spoken and
// when the sentence has no box on its page.
Mark markedSentence(TFrmPagelark &w)
{
    const std::optional<SpokenSentence> &s = w.speechReader().current();
    if (!s)
        return {};
    const int page = w.speechReader().sentences().pageOf(*s);
    // Built from the window's own pages and look, so the boxes match the lines as the view lays
    // them out.
    const PageLayout layout(w.session().pages(), w.pageLook());
    const QList<QRect> boxes = SpokenSentenceOverlay::sentenceRects(w.speechReader(), page, layout);
    if (boxes.isEmpty())
        return {};
    // The boxes are relative to the page, and the page's surface offset turns them into viewport
    // coordinates.
    return {page, boxes.first().translated(ReaderAccess::pageView(w)->surfaceRect(page).topLeft())};
}

// Started at sentence 0, n finished utterances leave sentence n being spoken. Events are settled
// once at the end, so the view is examined only after the last move.
void finishUtterances(TFrmPagelark &w, int n)
{
    for (int i = 0; i < n; ++i)
        engine(w).finishUtterance();
    ReaderAccess::settle(w);
}

} // namespace

class SpeechWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    void cleanup()
    {
        ReaderFixture::cleanupGuiTest();
    }

    // F5 at the top of the view: the marked sentence moves on, the view follows it over the pages,
    // and the page the voice reached is the one the book reopens at.
    void f5MarksTheSpokenSentenceAndTheViewFollowsIt()
    {
        Reader r;
        QVERIFY(ReaderAccess::openBook(r.window(), r.book(QStringLiteral("book.txt"), sentenceBook(5))));
        PageView *view = r.view();
        // Kept to show later that the view really scrolled.
        const int startPosition = view->verticalPosition();
        ReaderAccess::trigger(r.window(), QStringLiteral("M_Speak"));
        QCOMPARE(r.window().speechReader().state(), SpeechReader::State::Speaking);
        QCOMPARE(engine(r.window()).spoken, QStringList{QStringLiteral("第0句。")});
        const Mark first = markedSentence(r.window());
        QCOMPARE(first.page, 0);
        QVERIFY(first.box.top() > 0 && first.box.bottom() < view->viewport()->height());

        // The mark is drawn on the page shown: tinted where the sentence is, not beside it.
        const QImage shot = view->viewport()->grab().toImage();
        // One pixel inside the box's corner must be clearly bluer than red. The pixel 40 to the
        // right of the box must have equal blue and red, so a tint over the whole line would fail.
        const QColor inside = shot.pixelColor(first.box.left() + 1, first.box.top() + 1);
        const QColor beside = shot.pixelColor(first.box.right() + 40, first.box.top() + 1);
        QVERIFY2(inside.blue() > inside.red() + 20, qPrintable(inside.name()));
        QCOMPARE(beside.blue(), beside.red());

        // 90 sentences later: page 3, line 10, still in sight, the view scrolled down to it.
        finishUtterances(r.window(), 90);
        QCOMPARE(engine(r.window()).spoken.last(), QStringLiteral("第90句。"));
        const Mark later = markedSentence(r.window());
        // Sentence 90 is 2 * 40 + 10, so it lies on page index 2. currentPage() counts from 1 and
        // gives 3 for the same page.
        QCOMPARE(later.page, 2);
        QVERIFY(later.box.top() >= 0 && later.box.bottom() < view->viewport()->height());
        QVERIFY(view->verticalPosition() > startPosition);
        QCOMPARE(ReaderAccess::currentPage(r.window()), 3);

        r.close();
        // The last book opens once the window is on the screen.
        r.start();
        QTRY_COMPARE(ReaderAccess::currentPage(r.window()), 3);
        // The place is restored, but the voice does not start again by itself.
        QCOMPARE(r.window().speechReader().state(), SpeechReader::State::Stopped);
    }

    void f5PausesAndResumesShiftF5Stops()
    {
        Reader r;
        QVERIFY(ReaderAccess::openBook(r.window(), r.book(QStringLiteral("book.txt"), sentenceBook(2))));
        QAction *speak = child<QAction>(r.window(), QStringLiteral("M_Speak"));
        QAction *stop = child<QAction>(r.window(), QStringLiteral("M_StopSpeaking"));
        QCOMPARE(speak->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(stop->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
        // Stop is available only while there is a reading to end. The one speak action goes
        // through start, pause and resume, and its text names what the next trigger will do.
        QVERIFY(!stop->isEnabled());
        speak->trigger();
        QCOMPARE(speak->text(), QStringLiteral("暂停朗读(&R)"));
        QVERIFY(stop->isEnabled());
        speak->trigger();
        QCOMPARE(r.window().speechReader().state(), SpeechReader::State::Paused);
        QCOMPARE(speak->text(), QStringLiteral("继续朗读(&R)"));
        speak->trigger();
        QCOMPARE(r.window().speechReader().state(), SpeechReader::State::Speaking);
        stop->trigger();
        QCOMPARE(r.window().speechReader().state(), SpeechReader::State::Stopped);
        QCOMPARE(speak->text(), QStringLiteral("朗读(&R)"));
        // The exact list shows that resuming continues the utterance and does not speak the
        // sentence a second time.
        QCOMPARE(engine(r.window()).calls, (QStringList{QStringLiteral("speak"), QStringLiteral("pause"),
                                                        QStringLiteral("resume"), QStringLiteral("stop")}));
        QVERIFY(!markedSentence(r.window()).box.isValid());
    }

    void speakHereStartsAtTheClickedLine()
    {
        Reader r;
        QVERIFY(ReaderAccess::openBook(r.window(), r.book(QStringLiteral("book.txt"), sentenceBook(2))));
        PageView *view = r.view();
        const PageLayout layout(r.window().session().pages(), r.window().pageLook());
        const QPoint line12 = layout.lineRect(0, 12).center() + view->surfaceRect(0).topLeft();
        // The signal is emitted directly with a viewport position. The menu must open without
        // blocking, because emit has to return while it is still visible. The action triggered
        // next carries no position, so the line comes from this point.
        emit view->customContextMenuRequested(line12);
        QMenu *menu = child<QMenu>(r.window(), QStringLiteral("PopupMenuPageView"));
        QVERIFY(menu->isVisible());
        child<QAction>(r.window(), QStringLiteral("PM_SpeakHere"))->trigger();
        // Triggering an action from code does not close its menu, so it is closed here.
        menu->close();
        QCOMPARE(engine(r.window()).spoken, QStringList{QStringLiteral("第12句。")});
        QCOMPARE(markedSentence(r.window()).box.top(), layout.lineRect(0, 12).top() + view->surfaceRect(0).top());
    }

    void goesOnIntoTheNextFileOfTheList()
    {
        Reader r;
        const QString a = r.book(QStringLiteral("a.txt"), sentenceBook(1));
        const QString b = r.book(QStringLiteral("b.txt"), sentenceBook(1, QStringLiteral("章")));
        ReaderAccess::addFiles(r.window(), {a, b});
        QCOMPARE(ReaderAccess::openBookPath(r.window()), a);
        ReaderAccess::trigger(r.window(), QStringLiteral("M_Speak"));
        // Book a has sentences 0 to 39, so the 40th finish runs past its end and the reader must
        // open b and begin at its sentence 0.
        finishUtterances(r.window(), 40);
        QCOMPARE(ReaderAccess::openBookPath(r.window()), b);
        QCOMPARE(engine(r.window()).spoken.last(), QStringLiteral("第0章。"));
        QCOMPARE(markedSentence(r.window()).page, 0);
        // Another book opened by hand ends the reading.
        QVERIFY(ReaderAccess::openBook(r.window(), a));
        QCOMPARE(r.window().speechReader().state(), SpeechReader::State::Stopped);
    }

    void withoutAVoiceTheCommandsSayWhy()
    {
        // The factory has to be set before the Reader, whose window takes its engine from it. The
        // reason given by the engine must then appear as the tooltip of each disabled command.
        SpeechEngines::setFactory([](QObject *parent) {
            auto *e = new FakeSpeechEngine(parent);
            e->reason = QStringLiteral("没有音频输出设备");
            return e;
        });
        Reader r;
        QVERIFY(ReaderAccess::openBook(r.window(), r.book(QStringLiteral("book.txt"), sentenceBook(1))));
        for (const QString &name :
             {QStringLiteral("M_Speak"), QStringLiteral("M_StopSpeaking"), QStringLiteral("PM_SpeakHere")}) {
            QVERIFY(!child<QAction>(r.window(), name)->isEnabled());
            QCOMPARE(child<QAction>(r.window(), name)->toolTip(), QStringLiteral("没有音频输出设备"));
        }
        QCOMPARE(r.window().speechReader().state(), SpeechReader::State::Stopped);
    }

    // The 朗读 page of the options: the engine's voices, the values kept in [SPEECH] and applied.
    void optionsTabKeepsTheSpeechSettings()
    {
        Reader r;
        // The checks sit in an inner lambda returning void, because QCOMPARE leaves with a plain
        // return. A failure therefore ends that lambda before the OK click, not the whole test.
        ModalDialogs::setHook([](QDialog &dialog) {
            return DialogTestSupport::driveShown<OptionsDialog>(dialog, [](OptionsDialog &d) {
                auto *tabs = DialogTestSupport::child<QTabWidget>(d, "RzPageControl1");
                QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("朗读"));
                QComboBox *voice = DialogTestSupport::comboBox(d, "SpeechVoice");
                QCOMPARE(voice->count(), 2);
                QCOMPARE(voice->currentData().toString(), QStringLiteral("cmn"));
                // Chosen by the stored data instead of the row, so the order of the voices does
                // not matter.
                voice->setCurrentIndex(voice->findData(QStringLiteral("en")));
                DialogTestSupport::child<QSpinBox>(d, "SpeechRate")->setValue(220);
                DialogTestSupport::child<QSpinBox>(d, "SpeechVolume")->setValue(70);
                QComboBox *sleep = DialogTestSupport::comboBox(d, "SleepTimer");
                QCOMPARE(sleep->count(), 6);
                sleep->setCurrentIndex(sleep->findData(SpeechReader::kSleepEndOfChapter));
                DialogTestSupport::button(d, "RzButton1")->click();
            });
        });
        ReaderAccess::trigger(r.window(), QStringLiteral("M_Options"));
        // The engine already in use must take the new values, apart from their being written to
        // the file.
        QCOMPARE(engine(r.window()).voice, QStringLiteral("en"));
        QCOMPARE(engine(r.window()).rate, 220);
        QCOMPARE(engine(r.window()).volume, 70);
        // The whole section is compared, order and CRLF included. Pitch was not touched and is
        // still written, and the end-of-chapter choice is stored as -1.
        QVERIFY(r.stored(QStringLiteral("Options.ini"))
                    .contains("[SPEECH]\r\nVoice=en\r\nRate=220\r\nPitch=50\r\nVolume=70\r\nSleepTimer=-1\r\n"));
    }
};

QTEST_MAIN(SpeechWindowTest)
#include "test_speech_window.moc"
