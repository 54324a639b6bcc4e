/*
 * Checks how settings travel from Options.ini into the reader window and back to disk. Every test
 * works in a fresh TempAppHome, writes the Options.ini it needs there, and only then builds
 * TFrmPagelark, because the values are loaded by the time its constructor returns. The checks
 * compare options, page and font data, the scroll timer, sliders and labels. Tests of saving close
 * the window first and then read the file again, since the close is what writes it. A loaded value
 * can lie outside its slider's range, so the value and the slider position are checked separately.
 */
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "reader/PageView.h"
#include "window/TFrmPagelark.h"
#include "settings/IniFile.h"
#include "settings/Options.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace ReaderAccess;

namespace {

// Puts raw bytes in place of Options.ini, so line ends and code page 936 names reach the reader
// exactly as given. It must run before the window is built. A failed QVERIFY in here leaves only
// this helper: the calling test is marked as failed but goes on.
void writeOptionsFile(const TestFiles::TempAppHome &home, const QByteArray &bytes)
{
    QFile f(home.file(QStringLiteral("Options.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray savedValue(const TestFiles::TempAppHome &home, const char *section, const char *key)
{
    // The file is opened afresh on each call, so this shows what is on disk and not what a window
    // holds. The default text tells an absent key from an empty one.
    return IniFile(home.file(QStringLiteral("Options.ini"))).readValue(section, key).value_or("<missing>");
}

struct Sliders
{
    // These are slider positions, not the settings themselves: size stands at 3 for 11 pt, and
    // speed at 500 for 1000 ms. The labels belong to size, spacing and speed, in that order.
    int size, spacing, speed;
    QString label1, label2, label3;
};

Sliders sliders(const TFrmPagelark &w)
{
    // The braces fill Sliders by position, so this order must follow the order of its fields.
    return {child<QSlider>(w, QStringLiteral("TrackBarFontSize"))->value(),
            child<QSlider>(w, QStringLiteral("TrackBarHJJ"))->value(),
            child<QSlider>(w, QStringLiteral("TrackBarSpeed"))->value(),
            child<QLabel>(w, QStringLiteral("Label1"))->text(),
            child<QLabel>(w, QStringLiteral("Label2"))->text(),
            child<QLabel>(w, QStringLiteral("Label3"))->text()};
}

} // namespace

class WindowSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
        // Pins the decimal point for text formatted through the default locale, so that a label
        // such as 1.3Sec. does not depend on the machine's settings.
        QLocale::setDefault(QLocale::c());
    }
    void cleanup()
    {
        // Qt Test calls this after every test function and every data row, failed ones included.
        ReaderFixture::cleanupGuiTest();
    }

    void defaultsWithoutFile()
    {
        TestFiles::TempAppHome home;
        {
            TFrmPagelark w;
            QCOMPARE(pageView(w)->viewColor(), QColor(157, 157, 157));
            QCOMPARE(pageMsg(w).PageColor, 16777215);
            QCOMPARE(pageMsg(w).LineSpacing, 6);
            QVERIFY(!pageMsg(w).UseBg);
            QVERIFY(pageMsg(w).BookName.isEmpty());
            const TextFont &f = textFont(w);
            QCOMPARE(f.Name, QStringLiteral("宋体"));
            QCOMPARE(f.Size, 11);
            // 80 bytes over the width of 600 checked below make 7.5 pixels a byte.
            QCOMPARE(f.LineBytes, 80);
            // With AR PL UMing CN behind 宋体.
            QCOMPARE(QSize(f.TextWidth, f.TextHeight), QSize(600, 15));
            QCOMPARE(pageMsg(w).PageNoWidth, 48);
            QCOMPARE(pageMsg(w).MarkBitmap.size(), QSize(48, 48));
            QCOMPARE(child<QTimer>(w, QStringLiteral("TimerScroll"))->interval(), 1000);
            QVERIFY(!child<QTimer>(w, QStringLiteral("TimerScroll"))->isActive());
            QVERIFY(options(w).SmoothFont && options(w).ShowMarkInPage && options(w).AutoLocation &&
                    options(w).AutoOpenNext);
            QCOMPARE(options(w).HisFileCount, 10);
            const Sliders s = sliders(w);
            QCOMPARE(s.size, 3);
            QCOMPARE(s.spacing, 6);
            QCOMPARE(s.speed, 500);
            QCOMPARE(s.label1, QStringLiteral("11"));
            QCOMPARE(s.label2, QStringLiteral("6"));
            QCOMPARE(s.label3, QStringLiteral("1Sec."));
            // Nothing is on disk while the window is open, so the file compared below comes from
            // closing it.
            QVERIFY(!QFile::exists(home.file(QStringLiteral("Options.ini"))));
            w.close();
        }
        // Closing writes exactly what the defaults write: 21 keys, VIEWER, PAGE, TEXTFONT, then the
        // keys beyond them.
        QTemporaryDir reference;
        // The reference comes from a default Options object, and comparing whole files also covers
        // key order and line ends.
        IniFile expected(reference.filePath(QStringLiteral("Options.ini")));
        QVERIFY(writeAllOptions(expected, Options()));
        QCOMPARE(TestFiles::read(home.file(QStringLiteral("Options.ini"))), TestFiles::read(expected.path()));
    }

    void handWrittenValues()
    {
        TestFiles::TempAppHome home;
        // 0x14 is read as 20, $FF as 255, and SmoothFont=2 counts as true. The words yes and word
        // are not numbers, and both switches end at their defaults: true for ShowMarkInPage, false
        // for UseBg.
        writeOptionsFile(home, "[VIEWER]\r\nHisFileCount=0x14\r\nSmoothFont=2\r\nShowMarkInPage=yes\r\nColor=$FF\r\n"
                               "[PAGE]\r\nLineSpacing=25\r\nScrollSpeed=200\r\nUseBg=word\r\n"
                               "[TEXTFONT]\r\nSize=30\r\nName=\xCB\xCE\xCC\xE5\r\n");
        {
            TFrmPagelark w;
            QCOMPARE(options(w).HisFileCount, 20);
            QVERIFY(options(w).SmoothFont);
            QVERIFY(options(w).ShowMarkInPage);
            QVERIFY(!pageMsg(w).UseBg);
            // 255 comes out as pure red, so red is the lowest byte of the stored number.
            QCOMPARE(pageView(w)->viewColor(), QColor(255, 0, 0));
            QCOMPARE(textFont(w).Name, QStringLiteral("宋体"));
            QCOMPARE(textFont(w).Size, 30);
            QCOMPARE(textFont(w).TextHeight,
                     QFontMetrics(FontMeasure::regularFont(QStringLiteral("宋体"), 30)).height());
            // The width grows with the size: 600 at 11 pt times 30/11 is about 1636, and the bound
            // leaves room for rounding.
            QVERIFY(textFont(w).TextWidth > 1500);
            QCOMPARE(pageMsg(w).LineSpacing, 25);
            QCOMPARE(child<QTimer>(w, QStringLiteral("TimerScroll"))->interval(), 200);
            const Sliders s = sliders(w);
            // A size position is the point size less 8, so 11 pt gives 3. The slider ends at 16,
            // which is 24 pt, while the text itself keeps its 30 pt.
            QCOMPARE(s.size, 16);
            QCOMPARE(s.label1, QStringLiteral("24"));
            QCOMPARE(s.spacing, 20);
            QCOMPARE(s.label2, QStringLiteral("20"));
            // 200 ms is shorter than the slider can show, so it stands at 0, meaning 500 ms,
            // although the timer runs with 200.
            QCOMPARE(s.speed, 0);
            QCOMPARE(s.label3, QStringLiteral("0.5Sec."));
            w.close();
        }
        QCOMPARE(savedValue(home, "TEXTFONT", "Size"), QByteArray("30"));
        QCOMPARE(savedValue(home, "PAGE", "LineSpacing"), QByteArray("25"));
        // Size and spacing are saved as loaded, but the speed is saved as its slider shows it:
        // position 0 plus 500, not the 200 from the file.
        QCOMPARE(savedValue(home, "PAGE", "ScrollSpeed"), QByteArray("500"));
        // Numbers go back in plain decimal, whatever spelling they were read from.
        QCOMPARE(savedValue(home, "VIEWER", "HisFileCount"), QByteArray("20"));
        QCOMPARE(savedValue(home, "VIEWER", "SmoothFont"), QByteArray("1"));
        QCOMPARE(savedValue(home, "VIEWER", "Color"), QByteArray("255"));
        QCOMPARE(savedValue(home, "TEXTFONT", "Name"), QByteArray("\xCB\xCE\xCC\xE5"));
    }

    // A speed position is the interval less 500 ms, held between 0 and 4500: 1300 gives 800, while
    // 5000 and 9000 both give 4500. The first row tests the lower end of the size slider instead,
    // so its speed columns hold the defaults.
    void sliderEdges_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("label1");
        QTest::addColumn<int>("speedPosition");
        QTest::addColumn<QString>("label3");
        QTest::newRow("5 pt") << QByteArray("[TEXTFONT]\r\nSize=5\r\n") << QStringLiteral("8") << 500
                              << QStringLiteral("1Sec.");
        QTest::newRow("1.3 s") << QByteArray("[PAGE]\r\nScrollSpeed=1300\r\n") << QStringLiteral("11") << 800
                               << QStringLiteral("1.3Sec.");
        QTest::newRow("5 s") << QByteArray("[PAGE]\r\nScrollSpeed=5000\r\n") << QStringLiteral("11") << 4500
                             << QStringLiteral("5Sec.");
        QTest::newRow("9 s") << QByteArray("[PAGE]\r\nScrollSpeed=9000\r\n") << QStringLiteral("11") << 4500
                             << QStringLiteral("5Sec.");
        // 550 less 500 is position 50, and the label has one decimal, so 0.55 is shown as 0.6.
        QTest::newRow("0.55 s") << QByteArray("[PAGE]\r\nScrollSpeed=550\r\n") << QStringLiteral("11") << 50
                                << QStringLiteral("0.6Sec.");
    }

    void sliderEdges()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, label1);
        QFETCH(int, speedPosition);
        QFETCH(QString, label3);
        TestFiles::TempAppHome home;
        writeOptionsFile(home, file);
        TFrmPagelark w;
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label1"))->text(), label1);
        QCOMPARE(child<QSlider>(w, QStringLiteral("TrackBarSpeed"))->value(), speedPosition);
        QCOMPARE(child<QLabel>(w, QStringLiteral("Label3"))->text(), label3);
        // A slider left with its signals blocked would still move under the mouse, but the window
        // would not hear of it.
        for (const char *name : {"TrackBarFontSize", "TrackBarHJJ", "TrackBarSpeed"})
            QVERIFY(!child<QSlider>(w, QLatin1StringView(name))->signalsBlocked());
    }

    void scrollSpeedZeroNeverTicks()
    {
        // Both values are kept as read, yet neither may start scrolling: a QTimer with interval 0
        // fires on every pass of the event loop.
        for (const QByteArray &speed : {QByteArray("0"), QByteArray("-40")}) {
            TestFiles::TempAppHome home;
            writeOptionsFile(home, "[PAGE]\r\nScrollSpeed=" + speed + "\r\n");
            const QString book = TestFiles::writeFile(home.file(QStringLiteral("book.txt")), "line\r\n");
            TFrmPagelark w;
            QCOMPARE(autoScrollInterval(w), speed.toInt());
            // With a book open, the refusal below is owed to the speed and not to an empty window.
            QVERIFY(openBook(w, book));
            trigger(w, QStringLiteral("M_AutoScroll")); // refused: the timer stays stopped
            QVERIFY(!child<QTimer>(w, QStringLiteral("TimerScroll"))->isActive());
            QCOMPARE(child<QSlider>(w, QStringLiteral("TrackBarSpeed"))->value(), 0);
            // Started behind the window's back, it stops at its first tick instead of spinning.
            child<QTimer>(w, QStringLiteral("TimerScroll"))->start();
            QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>(w, QStringLiteral("TimerScroll"))->isActive(), 2000);
        }
        TestFiles::TempAppHome home;
        // The counterpart: a positive speed does start the timer, even one below the slider's
        // shortest 500 ms.
        writeOptionsFile(home, "[PAGE]\r\nScrollSpeed=200\r\n");
        const QString book = TestFiles::writeFile(home.file(QStringLiteral("book.txt")), "line\r\n");
        TFrmPagelark w;
        QVERIFY(openBook(w, book));
        trigger(w, QStringLiteral("M_AutoScroll"));
        QVERIFY(child<QTimer>(w, QStringLiteral("TimerScroll"))->isActive());
        QCOMPARE(child<QTimer>(w, QStringLiteral("TimerScroll"))->interval(), 200);
    }

    void missingBackgroundTurnsOffAndKeepsName()
    {
        TestFiles::TempAppHome home;
        writeOptionsFile(home, "[PAGE]\r\nUseBg=1\r\nBgFile=gone.bmp\r\n");
        {
            TFrmPagelark w;
            // The missing picture turns the switch off, but its name stays in memory and in the
            // saved file.
            QVERIFY(!pageMsg(w).UseBg);
            QCOMPARE(pageMsg(w).BgFile, QStringLiteral("gone.bmp"));
            w.close();
        }
        QCOMPARE(savedValue(home, "PAGE", "UseBg"), QByteArray("0"));
        QCOMPARE(savedValue(home, "PAGE", "BgFile"), QByteArray("gone.bmp"));
    }

    void shippedBackgroundBuildsPageSheet()
    {
        TestFiles::TempAppHome home;
        const QStringList pics =
            QDir(home.file(QStringLiteral("PagePic"))).entryList({QStringLiteral("*.bmp")}, QDir::Files);
        // first() below needs a list that is not empty.
        QVERIFY(!pics.isEmpty());
        writeOptionsFile(home, "[PAGE]\r\nUseBg=1\r\nBgFile=" + pics.first().toLatin1() + "\r\n");
        TFrmPagelark w;
        QVERIFY(pageMsg(w).UseBg);
        QCOMPARE(pageMsg(w).PageBitmap.size(), QSize(720, 1018));
        // The sheet's corner is black, and one pixel further in it shows the background's pixel
        // from the same coordinates.
        QCOMPARE(pageMsg(w).PageBitmap.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(pageMsg(w).PageBitmap.pixel(1, 1), pageMsg(w).BgBitmap.pixel(1, 1));
    }

    void unknownFontFallsBackAndForeignLinesStay()
    {
        TestFiles::TempAppHome home;
        writeOptionsFile(home, "; kept\r\n[Extra]\r\nA=1\r\n[TEXTFONT]\r\nName=NoSuchFamilyAnywhere\r\nMine=2\r\n");
        {
            TFrmPagelark w;
            QCOMPARE(textFont(w).Name, QStringLiteral("宋体"));
            QCOMPARE(textFont(w).TextWidth, 600);
            w.close();
        }
        const QByteArray saved = TestFiles::read(home.file(QStringLiteral("Options.ini")));
        // Saving keeps the comment, the foreign section and the foreign key where they were and
        // rewrites Name in its old place. Keys the file lacked, such as Size, come after these
        // lines.
        QVERIFY(saved.startsWith("; kept\r\n[Extra]\r\nA=1\r\n[TEXTFONT]\r\nName=\xCB\xCE\xCC\xE5\r\nMine=2\r\n"));
        QCOMPARE(savedValue(home, "TEXTFONT", "Size"), QByteArray("11"));
    }

    // Settings that cannot be saved are reported once, with the reason, and the window still closes.
    void unwritableSettingsAreReportedOnceAndTheWindowCloses()
    {
        TestFiles::TempAppHome home;
        QDir(home.path()).mkdir(QStringLiteral("Options.ini")); // a folder where the file belongs
        // Declared before the window, so the handler is in place for the window's whole life, its
        // destruction included.
        MessageBoxRecorder boxes;
        TFrmPagelark w;
        w.show();
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(boxes.requests.size(), 1);
        QVERIFY(boxes.requests[0].text.startsWith(QStringLiteral("无法保存设置\r\n") +
                                                  home.file(QStringLiteral("Options.ini")) + QStringLiteral("\r\n")));
        QCOMPARE(boxes.requests[0].text.split(QStringLiteral("\r\n")).size(), 3); // the reason last
        QVERIFY(!boxes.requests[0].text.endsWith(u'\n'));
        QCOMPARE(boxes.requests[0].caption, QStringLiteral("提示"));
        QVERIFY(QFileInfo(home.file(QStringLiteral("Options.ini"))).isDir());
    }

    void corruptInputsGiveDefaults()
    {
        TestFiles::TempAppHome home;
        // 131 is odd, so the formula runs through all 256 byte values before it repeats. The 2048
        // bytes hold each value eight times, among them brackets, equals signs, line ends and
        // zeros.
        QByteArray garbage;
        for (int i = 0; i < 2048; ++i)
            garbage.append(char((i * 131 + 7) % 256));
        writeOptionsFile(home, garbage);
        QFile mark(home.file(QStringLiteral("Mark.bmp")));
        QVERIFY(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first two bytes are a bitmap's signature, so loading has to fail on what follows
        // them.
        mark.write("BM garbage");
        mark.close();
        TFrmPagelark w;
        QCOMPARE(textFont(w).Size, 11);
        QCOMPARE(pageView(w)->viewColor(), QColor(157, 157, 157));
        QVERIFY(pageMsg(w).MarkBitmap.isNull());
        QCOMPARE(child<QTimer>(w, QStringLiteral("TimerScroll"))->interval(), 1000);
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(WindowSettingsTest)
#include "test_window_settings.moc"
