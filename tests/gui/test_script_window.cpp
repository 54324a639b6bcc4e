/*
 * Drives the main window through its two script commands, M_FTJT to Simplified and M_JTFT to
 * Traditional, and checks what the reader then holds, draws, saves and remembers. Tests write code
 * page 936 books, open them, trigger a command and compare page lines, page list rows, script
 * marks or saved pictures with the expected text. A command marks pages at once but converts lines
 * only as pages come into view, so many checks depend on what has been shown before. The script
 * chosen for a book is also followed through Data/Script.dat and reopening.
 */
#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "export/SavePicturesDialog.h"
#include "platform/Cp936Codec.h"
#include "platform/ModalDialogs.h"
#include "platform/WinColor.h"
#include "reader/MarkCaptions.h"
#include "reader/PageListModel.h"
#include "reader/PagePainter.h"
#include "reader/PageView.h"
#include "reader/ReaderSession.h"
#include "reader/ShownText.h"
#include "script/ScriptConverter.h"
#include "window/TFrmPagelark.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace ReaderAccess;

namespace {
// Book files are written from these bytes and page lines are compared with them, so both sides of
// a comparison go through the same codec.
QByteArray gbk(const QString &text)
{
    return Cp936::fromUnicode(text);
}

// A code page 936 book of `pages` pages; every line holds Traditional words and its numbers, so
// a converted line differs from its source.
QByteArray traditionalBook(int pages, const QString &words = QStringLiteral("頭髮後來"))
{
    QByteArray text;
    for (int p = 0; p < pages; ++p)
        for (int n = 0; n < 40; ++n)
            text += gbk(words + QStringLiteral(" %1-%2").arg(p + 1).arg(n)) + "\r\n";
    return text;
}

// Both page and n count from 0, unlike the page number inside the book text.
QByteArray line(TFrmPagelark &w, int page, int n)
{
    return pages(w).line(page, n).toByteArray();
}

struct Reader : ReaderFixture::Reader
{
    // Scrolls so that the line between page indices k - 1 and k lies across the middle of the view.
    void showAround(int k)
    {
        // k must be at least 1, since page k - 1 is needed too. With a page height of 990, a gap
        // of 10 and a view 600 high, k = 3 scrolls to 10 + 3 * 1000 - 300 = 2710. The view then
        // spans 2710 to 3310, and page index 3 begins at 3010, its middle.
        PageView *v = pageView(window());
        v->ensurePageSurfaces(k);
        v->ensurePageSurfaces(k - 1);
        const int pitch = v->pageSize().height() + PageView::kGap;
        v->setVerticalPosition(PageView::kGap + k * pitch - v->viewport()->height() / 2);
        // repaint() paints before it returns, so the two pages have been drawn when the caller
        // goes on.
        v->viewport()->repaint();
    }
};

// Lines of the default book begin with one of these two heads, so startsWith() tells whether a
// line is converted without regard to its numbers.
const QByteArray kHead = gbk(QStringLiteral("頭髮後來"));
const QByteArray kHeadSimplified = gbk(QStringLiteral("头发后来"));
} // namespace

class ScriptWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // When this function fails, Qt Test runs none of the tests. Missing conversion data is
        // thus reported once here, not as a wrong text in each test. An empty string from
        // prepare() means that it succeeded.
        ReaderFixture::initGuiTestCase();
        QVERIFY2(ScriptConverter::prepare(ScriptConverter::Target::Simplified).isEmpty(), "OpenCC data missing");
    }

    void cleanup()
    {
        // Qt Test calls this after every test function and every data row, also after a failed
        // one.
        ReaderFixture::cleanupGuiTest();
    }

    void chosenWordsConvertBothWays_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("toTraditional");
        QTest::addColumn<QString>("expected");
        // The rows need conversion by word, not by character: 发 becomes 髮 in 头发 but 發 in 发展, and 后
        // changes in 后来 but stays in 皇后.
        QTest::newRow("头发 to 頭髮") << QStringLiteral("头发") << true << QStringLiteral("頭髮");
        QTest::newRow("皇后 stays") << QStringLiteral("皇后") << true << QStringLiteral("皇后");
        QTest::newRow("发展 to 發展") << QStringLiteral("发展") << true << QStringLiteral("發展");
        QTest::newRow("后来 to 後來") << QStringLiteral("后来") << true << QStringLiteral("後來");
        QTest::newRow("頭髮 to 头发") << QStringLiteral("頭髮") << false << QStringLiteral("头发");
        QTest::newRow("乾淨 to 干净") << QStringLiteral("乾淨") << false << QStringLiteral("干净");
        QTest::newRow("後來 to 后来") << QStringLiteral("後來") << false << QStringLiteral("后来");
        QTest::newRow("ASCII stays") << QStringLiteral("abc 123") << false << QStringLiteral("abc 123");
    }

    void chosenWordsConvertBothWays()
    {
        QFETCH(QString, source);
        QFETCH(bool, toTraditional);
        QFETCH(QString, expected);
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("w.txt"), gbk(source) + "\r\n"), false));
        // The row must show the source first, so that the later check proves the command changed
        // it.
        QCOMPARE(pageListModel(r.window())->row(0).firstLine, source);
        if (toTraditional)
            trigger(r.window(), QStringLiteral("M_JTFT"));
        else
            trigger(r.window(), QStringLiteral("M_FTJT"));
        QCOMPARE(pageListModel(r.window())->row(0).firstLine, expected);
        QCOMPARE(line(r.window(), 0, 0), gbk(expected));
        // Mark 1 stands for Simplified and 2 for Traditional. For 皇后 and the ASCII row the text
        // stays equal, so the mark is the only check here that shows the command took effect.
        QCOMPARE(pages(r.window()).scriptMark(0), toTraditional ? 2 : 1);
    }

    void emptyLinesStayEmpty()
    {
        Reader r;
        // Gives the lines empty, head, empty, head. The last line end closes the fourth line and
        // starts no fifth.
        const QByteArray book = "\r\n" + kHead + "\r\n\r\n" + kHead + "\r\n";
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("e.txt"), book), false));
        QCOMPARE(pages(r.window()).lineCount(0), 4);
        trigger(r.window(), QStringLiteral("M_FTJT"));
        QCOMPARE(line(r.window(), 0, 0), QByteArray());
        QCOMPARE(line(r.window(), 0, 1), kHeadSimplified);
        QCOMPARE(line(r.window(), 0, 2), QByteArray());
        QCOMPARE(line(r.window(), 0, 3), kHeadSimplified);
    }

    void pagesInViewConvertAtOnceOthersWhenShown()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("long.txt"), traditionalBook(120)), false));
        r.showAround(3); // pages 3 and 4 (indices 2 and 3) in view
        const QRect viewport = pageView(r.window())->viewport()->rect();
        QVERIFY(pageView(r.window())->surfaceRect(2).intersects(viewport));
        QVERIFY(pageView(r.window())->surfaceRect(3).intersects(viewport));
        // Taken before the command, as the reference for a page that is out of view.
        const QByteArray page100 = line(r.window(), 99, 5);

        trigger(r.window(), QStringLiteral("M_FTJT"));
        QVERIFY(line(r.window(), 2, 0).startsWith(kHeadSimplified));
        QVERIFY(line(r.window(), 3, 39).startsWith(kHeadSimplified));
        // The mark names the script a page is to be shown in, not the state of its lines: page
        // index 99 is already marked 1 while its text is still the source.
        QCOMPARE(pages(r.window()).scriptMark(99), 1);
        QCOMPARE(line(r.window(), 99, 5), page100);
        QVERIFY(page100.startsWith(kHead));
        // Every row of the page list shows the converted first line, also one not shown yet.
        QVERIFY(pageListModel(r.window())->row(99).firstLine.startsWith(QStringLiteral("头发后来")));

        goToPage(r.window(), 99);
        // QTRY_VERIFY runs the event loop while it waits, so the conversion may come with a paint
        // that follows goToPage().
        QTRY_VERIFY(line(r.window(), 99, 5).startsWith(kHeadSimplified));
    }

    void linesConvertOncePerCommand()
    {
        Reader r;
        int calls = 0;
        // Counts calls and passes the text on to the real converter, so the results stay genuine.
        // It is called once per line or row, while pagesConverted() counts whole pages.
        pageScript(r.window()).setConverter([&calls](const QByteArray &text, ScriptConverter::Target target) {
            ++calls;
            return ScriptConverter::convert(text, target);
        });
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("once.txt"), traditionalBook(30)), false));
        r.showAround(3);
        // The counter may already hold a value, so the checks below use only its growth since this
        // point.
        const int before = pageScript(r.window()).pagesConverted();
        trigger(r.window(), QStringLiteral("M_FTJT"));
        const int converted = pageScript(r.window()).pagesConverted() - before;
        QCOMPARE(converted, 2); // pages 3 and 4
        // Their lines, and each row the page list shows (it converts a row as it shows it).
        QTableView *list = child<QTableView>(r.window(), QStringLiteral("RzListViewPages"));
        // Rows are converted as they are painted, so the paint is forced before the calls are
        // compared.
        list->viewport()->repaint();
        int rowsShown = 0;
        for (int row = 0; row < pageListModel(r.window())->rowCount(); ++row)
            rowsShown +=
                list->visualRect(pageListModel(r.window())->index(row, 1)).intersects(list->viewport()->rect());
        // With no row or all 30 rows visible, the count could not show that only visible rows are
        // converted.
        QVERIFY(rowsShown > 0 && rowsShown < 30);
        // Two pages of 40 lines plus the visible rows: with 12 rows in view, 2 * 40 + 12 = 92
        // calls.
        QCOMPARE(calls, converted * 40 + rowsShown);
        const QByteArray shown = line(r.window(), 2, 7);

        // Painted again and again: nothing is converted a second time.
        pageView(r.window())->viewport()->repaint();
        pageView(r.window())->viewport()->repaint();
        list->viewport()->repaint();
        QCOMPARE(pageScript(r.window()).pagesConverted() - before, 2);
        QCOMPARE(calls, converted * 40 + rowsShown);
        QCOMPARE(line(r.window(), 2, 7), shown);

        // A new command converts the pages in view again, to the new script.
        trigger(r.window(), QStringLiteral("M_JTFT"));
        // Two pages from the first command and the same two again from this one make 4.
        QCOMPARE(pageScript(r.window()).pagesConverted() - before, 4);
        QCOMPARE(pageScript(r.window()).convertedTo(pages(r.window()), 2), 2);
        QVERIFY(line(r.window(), 2, 7).startsWith(kHead));
    }

    // Each command shows the rows from the book's own first lines: one conversion per row shown,
    // however many commands came before, and the text of a single command.
    void pageListRowsConvertOnceWhateverTheCommandsBefore()
    {
        Reader r;
        int calls = 0;
        pageScript(r.window()).setConverter([&calls](const QByteArray &text, ScriptConverter::Target target) {
            ++calls;
            return ScriptConverter::convert(text, target);
        });
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("rows.txt"), traditionalBook(200)), false));
        // Even steps go to Traditional and odd ones to Simplified, so the loop ends with
        // Simplified at i = 39, and the command after it asks for the same script once more.
        for (int i = 0; i < 40; ++i)
            trigger(r.window(), i % 2 ? QStringLiteral("M_FTJT") : QStringLiteral("M_JTFT"));
        trigger(r.window(), QStringLiteral("M_FTJT"));
        // Reset after the commands, since they may convert visible rows and only the cost of the
        // single row below is wanted.
        calls = 0;
        const QString row = pageListModel(r.window())->firstLine(180); // a row not shown
        QCOMPARE(calls, 1);
        // Row 180 belongs to the page numbered 181, whose first line ends in "181-0". Converting
        // the source directly gives the text that one command alone would produce.
        QCOMPARE(gbk(row),
                 ScriptConverter::convert(gbk(QStringLiteral("頭髮後來 181-0")), ScriptConverter::Target::Simplified));
        QVERIFY(gbk(row).startsWith(kHeadSimplified));
    }

    void unshownPageIsSavedInTheScriptShown()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("book.txt"), traditionalBook(120)), false));
        QTemporaryDir out;
        // Saves page 100 as PNG with the prefix given and gives the picture read back.
        auto savePage100 = [&](const QString &prefix) {
            // The hook has to be in place before M_SaveAs is triggered, because it operates the
            // dialog that the command opens: it selects the page, adds it, fills in folder, prefix
            // and format, and starts the save.
            ModalDialogs::setHook([&](QDialog &d) {
                auto &dialog = *qobject_cast<SavePicturesDialog *>(&d);
                DialogTestSupport::listWidget(dialog, "RzListBox1")
                    ->findItems(QStringLiteral("第100页"), Qt::MatchExactly)
                    .first()
                    ->setSelected(true);
                DialogTestSupport::button(dialog, "BtnAdd")->click();
                DialogTestSupport::lineEdit(dialog, "RzButtonEdit1")->setText(out.path());
                DialogTestSupport::lineEdit(dialog, "RzEdit1")->setText(prefix);
                DialogTestSupport::comboBox(dialog, "RzComboBox1")->setCurrentIndex(2); // PNG
                DialogTestSupport::button(dialog, "BtnOk")->click();
                // The save has to be finished before the hook returns, as the picture is read from
                // disk right after the command.
                DialogTestSupport::waitForRun(dialog);
                return dialog.result();
            });
            trigger(r.window(), QStringLiteral("M_SaveAs"));
            // QImage comparison takes the pixel format into account, so the picture is brought to
            // the format of the expected one. Prefix "before" gives the file "before_第100页.png".
            return QImage(QDir(out.path()).filePath(prefix + QStringLiteral("_第100页.png")))
                .convertToFormat(QImage::Format_RGB32);
        };
        const QImage before = savePage100(QStringLiteral("before"));
        // An image that could not be read is null, and two null images would compare equal.
        QVERIFY(!before.isNull());

        // The page as it is drawn with its lines converted, by hand: the picture must be that.
        PageDrawInput converted = pageDrawInput(pages(r.window()), 99);
        for (QString &text : converted.lines)
            text = Cp936::toUnicode(ScriptConverter::convert(gbk(text), ScriptConverter::Target::Simplified));
        QVERIFY(converted.lines.first().startsWith(QStringLiteral("头发后来")));
        // The saved picture is 5 pixels smaller than the page in each direction, so a page of 800
        // by 1000 gives 795 by 995.
        QImage expected(converted.width - 5, converted.height - 5, QImage::Format_RGB32);
        // A new QImage has undefined pixels; without the fill, any spot the painter leaves alone
        // would differ at random.
        expected.fill(colorFromInt(pageMsg(r.window()).PageColor));
        paintPage(expected, converted, pageMsg(r.window()), textFont(r.window()), false, options(r.window()).SmoothFont,
                  false, false);

        trigger(r.window(), QStringLiteral("M_FTJT"));
        // Page 100 was never drawn: its lines are not converted yet.
        QVERIFY(line(r.window(), 99, 0).startsWith(kHead));
        const QImage after = savePage100(QStringLiteral("after"));
        // Makes sure the conversion is visible in the picture at all, so that the next comparison
        // means something.
        QVERIFY(after != before);
        QCOMPARE(after, expected);

        // Shown on screen later, the page and its picture stay as they were saved.
        goToPage(r.window(), 99);
        QVERIFY(line(r.window(), 99, 0).startsWith(kHeadSimplified));
        QCOMPARE(savePage100(QStringLiteral("shown")), expected);
    }

    void bookmarkCaptionsBuiltBeforeKeepTheirText()
    {
        Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("m.txt"), traditionalBook(5)), false));
        // A bookmark entry as the bookmark menus build it: from the page list's row.
        pages(r.window()).setBookmarked(1, true);
        pageListModel(r.window())->setImageIndex(1, 1);
        // The caption is a finished string made from the row as it reads before the command; the
        // command changes the row, but not a menu entry already built from it.
        const QString caption = MarkCaptions::markMenuCaption(pageListModel(r.window())->caption(1),
                                                              pageListModel(r.window())->row(1).firstLine);
        QAction *entry = child<QMenu>(r.window(), QStringLiteral("PopupMenuMark"))->addAction(caption);
        trigger(r.window(), QStringLiteral("M_FTJT"));
        QCOMPARE(entry->text(), caption);
        QVERIFY(caption.contains(QStringLiteral("頭髮後來")));
        QVERIFY(pageListModel(r.window())->row(1).firstLine.startsWith(QStringLiteral("头发后来")));
    }

    void bookOpenedAgainShowsTheScriptKeptForIt()
    {
        Reader r;
        // This book is written in Simplified, so that the change to Traditional shows in its
        // lines.
        const QString a = r.file(QStringLiteral("a.txt"), traditionalBook(3, QStringLiteral("头发后来")));
        const QString b = r.file(QStringLiteral("b.txt"), traditionalBook(2, QStringLiteral("别的书")));
        QVERIFY(openBook(r.window(), a, false));
        // Read while the first book is open, because bookId() is asked of the window and the id is
        // needed again after the second book has been opened.
        const QString idA = bookId(r.window());
        trigger(r.window(), QStringLiteral("M_JTFT"));
        QVERIFY(line(r.window(), 0, 0).startsWith(gbk(QStringLiteral("頭髮後來"))));
        QCOMPARE(r.stored(QStringLiteral("Data/Script.dat")), idA.toLatin1() + "=traditional\r\n");
        // The open book chosen again is not reopened: it stays converted.
        QVERIFY(openBook(r.window(), a, false));
        QCOMPARE(pages(r.window()).scriptMark(0), 2);

        // What the session shows at the moment each book takes its place, before a page is drawn.
        QList<ShownText::Script> atOpen;
        QList<int> marksAtOpen;
        ReaderSession &session = r.window().session();
        // Connected after the first opening, so the lists receive only the later ones. The mark is
        // read from the last page, to show that marking reaches the whole book and not just its
        // beginning.
        connect(&session, &ReaderSession::bookOpened, this, [&] {
            atOpen.append(session.shownText().script());
            marksAtOpen.append(session.pages().scriptMark(session.pages().pageCount() - 1));
        });

        // Another book, with no script kept, shows as decoded.
        QVERIFY(openBook(r.window(), b, false));
        QCOMPARE(session.shownText().script(), ShownText::Script::AsDecoded);
        QCOMPARE(pages(r.window()).scriptMark(0), 0);
        QVERIFY(line(r.window(), 0, 0).startsWith(gbk(QStringLiteral("别的书"))));

        // The first book opens again in Traditional, its pages marked before any is drawn.
        QVERIFY(openBook(r.window(), a, false));
        // Compared here because the two openings at the end of the test append to the same lists.
        QCOMPARE(atOpen, (QList<ShownText::Script>{ShownText::Script::AsDecoded, ShownText::Script::Traditional}));
        QCOMPARE(marksAtOpen, (QList<int>{0, 2}));
        for (int i = 0; i < pages(r.window()).pageCount(); ++i)
            QCOMPARE(pages(r.window()).scriptMark(i), 2);
        pageView(r.window())->viewport()->repaint();
        QVERIFY(line(r.window(), 0, 0).startsWith(gbk(QStringLiteral("頭髮後來"))));
        QVERIFY(pageListModel(r.window())->row(0).firstLine.startsWith(QStringLiteral("頭髮後來")));

        // The other command replaces the kept script; the other book's record stays out of the file.
        trigger(r.window(), QStringLiteral("M_FTJT"));
        // The whole file is compared, so a second line for this book or any record for the other
        // one would fail the test.
        QCOMPARE(r.stored(QStringLiteral("Data/Script.dat")), idA.toLatin1() + "=simplified\r\n");
        // Going to the other book and back forces a real reopening, so the script must come from
        // what was kept.
        QVERIFY(openBook(r.window(), b, false));
        QVERIFY(openBook(r.window(), a, false));
        QCOMPARE(session.shownText().script(), ShownText::Script::Simplified);
        QVERIFY(line(r.window(), 0, 0).startsWith(gbk(QStringLiteral("头发后来"))));
    }

    void converterThatCannotLoadIsReportedAndChangesNothing()
    {
        Reader r;
        // Has to exist before the command runs in order to catch the message box it raises.
        MessageBoxRecorder boxes;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("x.txt"), traditionalBook(2)), false));
        QTemporaryDir empty;
        const QString folder = ScriptConverter::dataFolder();
        ScriptConverter::setDataFolder(empty.path());
        trigger(r.window(), QStringLiteral("M_FTJT"));
        // The data folder is shared by the whole process. It is put back before the checks,
        // because a failing check leaves the function at once and later tests would then run with
        // the empty folder.
        ScriptConverter::setDataFolder(folder);
        QCOMPARE(boxes.requests.size(), 1);
        QVERIFY(boxes.requests[0].text.contains(QStringLiteral("tw2s.json")));
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("提示"));
        // With a failed load even the mark stays 0, whereas a successful command marks pages
        // before their lines are converted.
        QCOMPARE(pages(r.window()).scriptMark(0), 0);
        QVERIFY(line(r.window(), 0, 0).startsWith(kHead));
        QVERIFY(pageListModel(r.window())->row(0).firstLine.startsWith(QStringLiteral("頭髮後來")));
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output is included below, after
// the class is complete.
QTEST_MAIN(ScriptWindowTest)
#include "test_script_window.moc"
