#include "GuiTestSupport.h"
#include "Iconv.h"
#include "ReaderFixture.h"
#include "platform/BookTextCodec.h"
#include "platform/Cp936Codec.h"
#include "reader/EncodingMenu.h"
#include "reader/PageListModel.h"
#include "reader/PageView.h"
#include "text/FileDigest.h"
#include "text/PageModel.h"
#include "window/TFrmPagelark.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace ReaderAccess;

namespace {

// A restartable reader with the encoding menu at hand.
struct Session : ReaderFixture::Reader
{
    Session() : Reader(Start::Later) {}
    QAction *action(const QString &name)
    {
        return window().findChild<QAction *>(name);
    }
    void choose(const char *name)
    {
        // As the user would: the submenu opens (and sets its entries up), then one is chosen.
        emit child<QMenu>(window(), QStringLiteral("M_Encoding"))->aboutToShow();
        QAction *a = action(QStringLiteral("M_Encoding_") + QLatin1StringView(name));
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        a->trigger();
        settle(window());
    }
    QString pane()
    {
        return child<QLabel>(window(), QStringLiteral("RzStatusPane3"))->text();
    }
    QByteArray choices()
    {
        return TestFiles::read(home.file(QStringLiteral("Data/Encoding.dat")));
    }
    // The page holding the start of source line `line`, found display line by display line.
    int pageHoldingLine(int line)
    {
        const PageModel &book = pages(window());
        for (int p = 0; p < book.pageCount(); ++p) {
            for (int n = 0; n < book.lineCount(p); ++n) {
                const LinePosition pos = book.linePos(p, n);
                if (pos.SourceLine == line && pos.Offset == 0)
                    return p;
            }
        }
        return -1;
    }
};

// Paragraphs of 200 characters in UTF-8, broken by stray bytes often enough that the recognition
// reads the book as code page 936: there each character takes three bytes instead of two, so
// the pages fall at other lines.
struct DamagedUtf8Book
{
    QStringList paragraphs;
    QByteArray bytes;

    DamagedUtf8Book()
    {
        const QString text = TestFiles::novelText(40000, 11);
        QString flat = text;
        flat.remove(u'\r').remove(u'\n');
        for (qsizetype at = 0; at + 200 <= flat.size(); at += 200)
            paragraphs.append(flat.mid(at, 200));
        for (int k = 0; k < paragraphs.size(); ++k) {
            bytes += paragraphs[k].toUtf8();
            if (k % 4 == 0)
                bytes += '\xFF';
            bytes += "\r\n";
        }
    }
    QByteArray line(int k) const
    {
        return Cp936::fromUnicode(paragraphs[k]) + (k % 4 == 0 ? "?" : "");
    }
};

} // namespace

class EncodingMenuTest : public QObject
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

    void theSubmenuIsLastInTheOptionsMenuBehindASeparator()
    {
        Session s;
        TFrmPagelark &w = s.start();
        const QList<QAction *> items = child<QMenu>(w, QStringLiteral("M_Option"))->actions();
        QVERIFY(items.size() >= 3);
        QCOMPARE(items.last()->objectName(), QStringLiteral("M_Encoding"));
        QCOMPARE(items.last()->text(), QStringLiteral("编码"));
        QVERIFY(items[items.size() - 2]->isSeparator());
        QMenu *sub = items.last()->menu();
        QVERIFY(sub);
        QCOMPARE(menuCaptions(sub),
                 (QStringList{QStringLiteral("自动检测"), QStringLiteral("GBK"), QStringLiteral("GB18030"),
                              QStringLiteral("Big5"), QStringLiteral("UTF-8"), QStringLiteral("UTF-16 LE"),
                              QStringLiteral("UTF-16 BE")}));
        // With no book open there is nothing to reopen.
        emit sub->aboutToShow();
        for (QAction *a : sub->actions())
            QVERIFY(!a->isEnabled());
        QVERIFY(s.action(QStringLiteral("M_Encoding_auto"))->isChecked());
    }

    void choosingReopensAtTheSameSourceLineAndIsRemembered()
    {
        Session s;
        const DamagedUtf8Book book;
        const QString path = s.book(QStringLiteral("damaged.txt"), book.bytes);
        const QString digest = fileDigest(path);
        TFrmPagelark &w = s.start();
        QVERIFY(openBook(w, path, false));
        QCOMPARE(s.pane(), QStringLiteral(" ANSI编码 "));
        const int autoPages = pages(w).pageCount();

        // Read on to page 12; the line it starts with is the reading place.
        selectPageRow(w, 11);
        QCOMPARE(currentPage(w), 12);
        const int line = pages(w).pageStart(11).SourceLine;
        QVERIFY(line > 40);

        s.choose("utf-8");
        QCOMPARE(s.pane(), QStringLiteral(" UTF-8编码 "));
        QVERIFY(pages(w).pageCount() < autoPages);
        QCOMPARE(child<QLabel>(w, QStringLiteral("RzStatusPane4"))->text(), path);
        QCOMPARE(bookId(w), digest);
        const int page = s.pageHoldingLine(line);
        QVERIFY(page >= 0 && page != 11);
        QCOMPARE(currentPage(w), page + 1);
        QCOMPARE(pages(w).pageAt(LinePosition{0, line}), page);
        QCOMPARE(pages(w).text().line(line).toByteArray(), book.line(line));
        QVERIFY(s.action(QStringLiteral("M_Encoding_utf-8"))->isChecked());
        QCOMPARE(s.choices(), digest.toLatin1() + "=utf-8\r\n");

        // After a restart every way of opening the book decodes it as chosen.
        s.close();
        TFrmPagelark &again = s.start();
        QVERIFY(openBook(again, path, true)); // as auto-scroll opens the next file
        QCOMPARE(s.pane(), QStringLiteral(" UTF-8编码 "));
        QCOMPARE(pages(again).text().line(4).toByteArray(), book.line(4));
        emit child<QMenu>(again, QStringLiteral("M_Encoding"))->aboutToShow();
        QVERIFY(s.action(QStringLiteral("M_Encoding_utf-8"))->isChecked());
        QVERIFY(s.action(QStringLiteral("M_Encoding_big5"))->isEnabled());

        s.close();
        s.start().openPaths({path}); // a drop
        QTRY_COMPARE(bookId(s.window()), digest);
        QCOMPARE(s.pane(), QStringLiteral(" UTF-8编码 "));

        s.close();
        TFrmPagelark &third = s.start();
        QVERIFY(fileHistory(third).size() > 0);
        child<QMenu>(third, QStringLiteral("M_HisFile"))->actions().at(0)->trigger(); // the file history
        QCOMPARE(bookId(third), digest);
        QCOMPARE(s.pane(), QStringLiteral(" UTF-8编码 "));

        // 自动检测 forgets the choice.
        s.choose("auto");
        QCOMPARE(s.pane(), QStringLiteral(" ANSI编码 "));
        QCOMPARE(pages(third).pageCount(), autoPages);
        QCOMPARE(s.choices(), QByteArray());
    }

    void aBig5BookIsRecognisedAndAKeptChoiceWins()
    {
        Session s;
        QString text;
        for (int i = 0; i < 120; ++i)
            text += QStringLiteral("　　第%1行：話說天下大勢，分久必合，合久必分。「這個時候們都來了！」\r\n").arg(i);
        const QByteArray big5 = iconvBytes(text.toUtf8(), QStringLiteral("UTF-8"), QStringLiteral("BIG5"));
        QVERIFY2(!big5.isEmpty(), "iconv is needed to make the Big5 book");
        const QByteArray expected = iconvBytes(big5, QStringLiteral("BIG5"), QStringLiteral("CP936"));
        const QString path = s.book(QStringLiteral("big5.txt"), big5);

        TFrmPagelark &w = s.start();
        QVERIFY(openBook(w, path, false));
        // Recognised without asking, and named as a chosen Big5.
        QCOMPARE(s.pane(), QStringLiteral(" Big5编码 "));
        QCOMPARE(pages(w).line(0, 0).toByteArray(), expected.left(expected.indexOf('\r')));
        QCOMPARE(s.choices(), QByteArray());
        // GBK chosen reads the bytes as they are; kept, it wins over the recognition at the next open.
        s.choose("gbk");
        QCOMPARE(s.pane(), QStringLiteral(" GBK编码 "));
        QCOMPARE(pages(w).line(0, 0).toByteArray(), big5.left(big5.indexOf('\r')));
        QVERIFY(openBook(w, s.book(QStringLiteral("other.txt"), "other\r\n"), false));
        QVERIFY(openBook(w, path, false));
        QCOMPARE(s.pane(), QStringLiteral(" GBK编码 "));
        QCOMPARE(pages(w).line(0, 0).toByteArray(), big5.left(big5.indexOf('\r')));
        s.choose("big5");
        QCOMPARE(s.pane(), QStringLiteral(" Big5编码 "));
        QCOMPARE(pages(w).line(0, 0).toByteArray(), expected.left(expected.indexOf('\r')));
        QCOMPARE(pageListModel(w)->row(1).firstLine,
                 QStringLiteral("　　第40行：話說天下大勢，分久必合，合久必分。「這個時候們都來了！」"));

        // Choosing the encoding the book already has keeps it and leaves the view as it is.
        selectPageRow(w, 2);
        pageView(w)->setVerticalPosition(pageView(w)->verticalPosition() + 123);
        const int position = pageView(w)->verticalPosition();
        s.choose("big5");
        QCOMPARE(s.pane(), QStringLiteral(" Big5编码 "));
        QCOMPARE(pageView(w)->verticalPosition(), position);
        QVERIFY(s.choices().endsWith("=big5\r\n"));
    }

    void aChoiceThatCannotBeKeptIsReportedAndStillApplied()
    {
        Session s;
        MessageBoxRecorder boxes;
        QDir().mkpath(s.home.file(QStringLiteral("Data/Encoding.dat"))); // a folder in its place
        QByteArray utf16("\xFE\xFF", 2);
        for (const QChar c : QStringLiteral("大\r\n小"))
            utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xFF);
        const QString path = s.book(QStringLiteral("be.txt"), utf16);
        TFrmPagelark &w = s.start();
        QVERIFY(openBook(w, path, false));
        QCOMPARE(s.pane(), QStringLiteral(" Unicode Big Endian编码 "));
        s.choose("utf-16le");
        QCOMPARE(boxes.requests.size(), 1);
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("错误"));
        QVERIFY(boxes.requests[0].text.startsWith(QStringLiteral("无法读取编码记录文件")));
        QCOMPARE(s.pane(), QStringLiteral(" UTF-16 LE编码 "));
        // The mark of the other byte order is not skipped, and the units pair up the other way.
        const QChar units[] = {QChar(0xFFFE), QChar(0x2759), QChar(0x0D00), QChar(0x0A00), QChar(0x0F5C)};
        QCOMPARE(pages(w).line(0, 0).toByteArray(), BookText::fromUnicode(QStringView(units, 5)));
        QVERIFY(QFileInfo(s.home.file(QStringLiteral("Data/Encoding.dat"))).isDir());
    }
};

QTEST_MAIN(EncodingMenuTest)
#include "test_encoding_menu.moc"
