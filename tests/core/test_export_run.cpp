/*
 * Runs page exports into a temporary folder and checks the files, the reported paths, the progress
 * and the error text. ExportRun::run takes a request and a set of hooks; a hook left unset here,
 * such as write, leaves the run to its own behaviour, so most tests produce real pictures. Row
 * labels such as 第3页 count from one, while the draw hook receives indices from zero. An error ends
 * the run, and files saved before it stay in the folder.
 */
#include "export/ExportNaming.h"
#include "export/ExportRun.h"
#include "export/PictureWriter.h"

#include "TestFiles.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
// Page i is drawn in its own grey level, so a picture tells which page it holds.
QImage drawnPage(int pageIndex)
{
    QImage image(30, 20, QImage::Format_RGB32);
    // Index 2 gives grey 20 and index 9 gives 90. Indices above 25 would leave the 0 to 255 range
    // of QColor.
    image.fill(QColor(pageIndex * 10, pageIndex * 10, pageIndex * 10));
    return image;
}

QStringList filesIn(const QTemporaryDir &dir)
{
    // Hidden files are listed too, so a leftover under a dotted name would fail the comparison.
    // Sorting by name makes the result independent of directory order.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

ExportRun::Request request(const QString &folder, const QString &prefix, PictureFormat format, const QStringList &rows)
{
    ExportRun::Request r;
    r.folder = folder;
    r.prefix = prefix;
    r.format = format;
    r.rows = rows;
    return r;
}
} // namespace

TEST(ExportRun, RowsAreSavedInAscendingPageOrderWithTheirNames)
{
    QTemporaryDir dir;
    std::vector<int> drawn;
    ExportRun::Hooks hooks;
    hooks.draw = [&drawn](int page) {
        drawn.push_back(page);
        return drawnPage(page);
    };
    // Of a 12-page book, added as 第10页 then 第03页; the folder without its trailing separator.
    const auto result = ExportRun::run(
        request(dir.path(), QStringLiteral("story"), PictureFormat::Png, {QStringLiteral("第10页"), QStringLiteral("第03页")}), hooks);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // The labels 第10页 and 第03页 become indices 9 and 2, and the lower one is drawn first although
    // it was added last.
    EXPECT_EQ(drawn, (std::vector<int>{2, 9}));
    // The file name keeps the label as the row spells it, leading zero included, and the run
    // supplies the missing separator.
    EXPECT_EQ(result.written, (QStringList{dir.path() + QStringLiteral("/story_第03页.png"), dir.path() + QStringLiteral("/story_第10页.png")}));
    EXPECT_EQ(filesIn(dir), (QStringList{QStringLiteral("story_第03页.png"), QStringLiteral("story_第10页.png")}));
    const QImage third(dir.filePath(QStringLiteral("story_第03页.png")));
    EXPECT_EQ(third.size(), QSize(30, 20));
    // PNG is lossless, so the grey of index 2 comes back as exactly 20.
    EXPECT_EQ(third.pixelColor(5, 5), QColor(20, 20, 20));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("story_第10页.png"))).pixelColor(5, 5), QColor(90, 90, 90));
}

TEST(ExportRun, AnEmptyPrefixGivesNamesStartingWithAnUnderscore)
{
    QTemporaryDir dir;
    ExportRun::Hooks hooks;
    hooks.draw = drawnPage;
    const auto result = ExportRun::run(request(dir.path() + u'/', QString(), PictureFormat::Bmp, {QStringLiteral("第1页")}), hooks);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("_第1页.bmp")});
}

TEST(ExportRun, ProgressStandsAtKOfNWhilePageKIsWritten)
{
    QTemporaryDir dir;
    // No page expects the pair 0 of 0, so a draw or write that came before its progress call would
    // show up in the records.
    std::pair<int, int> progress{0, 0};
    std::vector<std::pair<int, int>> atDraw, atWrite;
    int afterPages = 0;
    ExportRun::Hooks hooks;
    hooks.progress = [&](int k, int n) { progress = {k, n}; };
    hooks.draw = [&](int page) {
        atDraw.push_back(progress);
        return drawnPage(page);
    };
    // An empty string means success. Nothing reaches the disk here, so only the order of the hooks
    // is tested.
    hooks.write = [&](const QImage &, PictureFormat, const QString &) {
        atWrite.push_back(progress);
        return QString();
    };
    hooks.afterPage = [&] { ++afterPages; };
    const QStringList rows{QStringLiteral("第5页"), QStringLiteral("第1页"), QStringLiteral("第3页")};
    ASSERT_TRUE(ExportRun::run(request(dir.path(), QStringLiteral("p"), PictureFormat::Jpeg, rows), hooks).ok());
    // The first number is the position in the sorted run, not the page number: 第5页 is reported as
    // 3 of 3.
    const std::vector<std::pair<int, int>> expected{{1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(atDraw, expected);
    EXPECT_EQ(atWrite, expected);
    EXPECT_EQ(afterPages, 3);
}

TEST(ExportRun, RowsThatNameNoPageAreCountedButSkipped)
{
    QTemporaryDir dir;
    std::vector<int> drawn;
    int lastK = 0;
    ExportRun::Hooks hooks;
    hooks.progress = [&](int k, int) { lastK = k; };
    hooks.draw = [&](int page) {
        drawn.push_back(page);
        return drawnPage(page);
    };
    const auto result = ExportRun::run(
        request(dir.path(), QStringLiteral("p"), PictureFormat::Png, {QStringLiteral("第x页"), QStringLiteral("第2页")}), hooks);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(drawn, std::vector<int>{1});
    // The unreadable row still takes one step, so the count reaches 2 with a single page drawn.
    EXPECT_EQ(lastK, 2);
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("p_第2页.png")});
}

TEST(ExportRun, TheFirstErrorEndsTheRunAndKeepsWhatWasWritten)
{
    QTemporaryDir dir;
    std::vector<int> drawn;
    ExportRun::Hooks hooks;
    hooks.draw = [&](int page) {
        drawn.push_back(page);
        return drawnPage(page);
    };
    // A writer that fails at the second picture, the way a full disk would.
    int writes = 0;
    hooks.write = [&writes](const QImage &image, PictureFormat format, const QString &path) {
        // The count goes up before the comparison, so the first picture is really saved and the
        // second returns the error text.
        if (++writes == 2)
            return QStringLiteral("无法保存图片 %1\nNo space left on device").arg(path);
        return PictureWriter::save(image, format, path);
    };
    const QStringList rows{QStringLiteral("第01页"), QStringLiteral("第02页"), QStringLiteral("第03页")};
    const auto result = ExportRun::run(request(dir.path(), QStringLiteral("s"), PictureFormat::Gif, rows), hooks);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, QStringLiteral("无法保存图片 %1/s_第02页.gif\nNo space left on device").arg(dir.path()));
    // The second page was drawn before its write failed; the third is not even drawn.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("s_第01页.gif")});
}

TEST(ExportRun, RealWriteErrorsAndUndrawablePagesEndTheRun)
{
    QTemporaryDir dir;
    ExportRun::Hooks hooks;
    hooks.draw = drawnPage;
    // Common Linux file systems limit a name to 255 bytes, so 300 characters make the real writer
    // fail on the first page.
    const QString prefix(300, u'x');
    auto result = ExportRun::run(request(dir.path(), prefix, PictureFormat::Jpeg, {QStringLiteral("第1页"), QStringLiteral("第2页")}), hooks);
    EXPECT_TRUE(result.error.contains(QStringLiteral("File name too long"), Qt::CaseInsensitive)) << result.error.toStdString();
    EXPECT_TRUE(result.written.isEmpty());
    EXPECT_TRUE(filesIn(dir).isEmpty());

    // A path below a regular file cannot be opened, which gives a write error without relying on
    // permissions.
    const QString regular = TestFiles::write(dir, QStringLiteral("book.txt"), "x");
    result = ExportRun::run(request(regular, QStringLiteral("p"), PictureFormat::Png, {QStringLiteral("第1页")}), hooks);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("无法保存图片 ") + regular + QStringLiteral("/p_第1页.png")));

    // A null image stands for a page that cannot be drawn. Index 1 is the row 第2页, so the first
    // page is still saved.
    hooks.draw = [](int page) { return page == 1 ? QImage() : drawnPage(page); };
    result = ExportRun::run(request(dir.path(), QStringLiteral("p"), PictureFormat::Png, {QStringLiteral("第1页"), QStringLiteral("第2页")}), hooks);
    EXPECT_EQ(result.error, QStringLiteral("无法绘制页面 第2页"));
    // The text file comes from the previous step; the picture shows that the failed run kept its
    // first page.
    EXPECT_EQ(filesIn(dir), (QStringList{QStringLiteral("book.txt"), QStringLiteral("p_第1页.png")}));
}
