#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "export/PagePicture.h"
#include "platform/BookTextCodec.h"
#include "platform/FontSupport.h"
#include "platform/WinColor.h"
#include "reader/PagePainter.h"
#include "reader/ReaderSession.h"
#include "settings/PageSheet.h"
#include "settings/TextFont.h"
#include "window/TFrmPagelark.h"

#include <QRawFont>
#include <QTest>

using namespace ReaderAccess;

namespace {

// A code point no face draws: what the page shows for it is the face's missing-glyph box.
constexpr char32_t kUnassigned = 0x10FFFD;

QString character(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// The first text line's band of a page drawn as a picture export draws it, with the given lines.
QImage lineBand(TFrmPagelark &w, PageDrawInput in)
{
    QImage canvas(in.width - 5, in.height - 5, QImage::Format_RGB32);
    canvas.fill(colorFromInt(pageMsg(w).PageColor));
    paintPage(canvas, in, pageMsg(w), textFont(w), false, options(w).SmoothFont, false, false);
    return canvas.copy(0, in.top - 2, canvas.width(), textFont(w).TextHeight + 4);
}

PageDrawInput pageWithLine(TFrmPagelark &w, const QString &text)
{
    PageDrawInput in = pageDrawInput(pages(w), 0);
    in.lines = QStringList{text};
    return in;
}

} // namespace

class GlyphFallbackTest : public QObject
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

    void charactersThePageFaceLacksAreDrawnNotBoxed_data()
    {
        QTest::addColumn<uint>("code");
        QTest::newRow("CJK Extension B 𠮷") << uint(0x20BB7);
        QTest::newRow("emoji 😀") << uint(0x1F600);
    }

    void charactersThePageFaceLacksAreDrawnNotBoxed()
    {
        QFETCH(uint, code);
        const auto c = char32_t(code);
        ReaderFixture::Reader r;
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("a.txt"), "a\r\n"), false));
        const QFont font = FontMeasure::drawingFont(textFont(r.window()), options(r.window()).SmoothFont);
        // The page face has no glyph of its own for it: another face must draw it.
        QVERIFY(!QRawFont::fromFont(font).supportsCharacter(c));
        QVERIFY2(!FontSupport::drawingFamily(font, c).isEmpty(), "no face of the system draws the character");

        // As the page painter draws it: neither the box of a character no face has, nor nothing.
        const QImage drawn = lineBand(r.window(), pageWithLine(r.window(), character(c)));
        const QImage box = lineBand(r.window(), pageWithLine(r.window(), character(kUnassigned)));
        const QImage blank = lineBand(r.window(), pageWithLine(r.window(), QString()));
        QVERIFY(box != blank);
        QVERIFY(drawn != blank);
        QVERIFY(drawn != box);
    }

    void aUtf8BookWithAFourByteCharacterShowsIt()
    {
        ReaderFixture::Reader r;
        QByteArray book;
        for (int i = 0; i < 50; ++i)
            book += QStringLiteral("甲%1乙，吉野家。\r\n").arg(character(0x20BB7)).toUtf8();
        QVERIFY(openBook(r.window(), r.file(QStringLiteral("u.txt"), book), false));
        QCOMPARE(r.window().session().encodingCode(), 3);
        const QString first = BookText::toUnicode(pages(r.window()).line(0, 0));
        QCOMPARE(first, QStringLiteral("甲%1乙，吉野家。").arg(character(0x20BB7)));

        // The page as saved is the page drawn: the character is there, not the box.
        const PageDrawInput in = pageDrawInput(pages(r.window()), 0);
        PageDrawInput boxed = in;
        boxed.lines.first().replace(character(0x20BB7), character(kUnassigned));
        QVERIFY(lineBand(r.window(), in) != lineBand(r.window(), boxed));
    }
};

QTEST_MAIN(GlyphFallbackTest)
#include "test_glyph_fallback.moc"
