/*
 * Compares the MD5 digest of a file, as 32 uppercase hex digits, with what the system's md5sum
 * prints, for an empty file, a large block of one byte and generated novels in two encodings.
 * Paths that cannot be read as a regular file must give an empty string.
 */
#include "TestFiles.h"
#include "platform/Cp936Codec.h"
#include "text/FileDigest.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
QString md5sum(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("md5sum"), {path});
    // This also fails when md5sum cannot be started; the text returned then matches no digest, so
    // the comparison fails with a readable reason.
    if (!p.waitForFinished(60000))
        return QStringLiteral("md5sum did not finish");
    // The digest is the first 32 characters, before the file name, and md5sum prints it in
    // lowercase.
    return QString::fromLatin1(p.readAllStandardOutput().left(32)).toUpper();
}
} // namespace

TEST(FileDigest, EqualsMd5sumForNovelsAndEmptyFile)
{
    QTemporaryDir dir;
    // The empty file must stay first, as the last check of this test takes paths.first().
    QStringList paths = {TestFiles::write(dir, QStringLiteral("empty.txt"), QByteArray()),
                         // more than one read block, not a multiple of it
                         TestFiles::write(dir, QStringLiteral("big.bin"), QByteArray((1 << 20) * 3 + 17, '\xB5'))};
    for (unsigned seed : {1, 2, 3}) {
        const QByteArray utf8 = TestFiles::novelUtf8(seed);
        ASSERT_GT(utf8.size(), 1 << 20);
        paths.append(TestFiles::write(dir, QStringLiteral("novel%1.txt").arg(seed), utf8));
        paths.append(TestFiles::write(dir, QStringLiteral("novel%1-gbk.txt").arg(seed), Cp936::fromUtf8(utf8)));
    }
    for (const QString &path : paths) {
        ASSERT_FALSE(path.isEmpty());
        const QString digest = fileDigest(path);
        EXPECT_EQ(digest.size(), 32);
        EXPECT_EQ(digest, md5sum(path)) << path.toStdString();
    }
    EXPECT_EQ(fileDigest(paths.first()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
}

TEST(FileDigest, FailuresGiveTheEmptyString)
{
    QTemporaryDir dir;
    const QString file = TestFiles::write(dir, QStringLiteral("a.txt"), QByteArray("abc"));
    // Shows the file itself is readable, so the empty result for the path beneath it comes from
    // the path.
    EXPECT_EQ(fileDigest(file), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(fileDigest(dir.filePath(QStringLiteral("missing.txt"))), QString());
    EXPECT_EQ(fileDigest(dir.path()), QString());
    EXPECT_EQ(fileDigest(file + QStringLiteral("/x")), QString());
    EXPECT_EQ(fileDigest(QString()), QString());
    EXPECT_EQ(fileDigest(QStringLiteral("/dev/zero")), QString());
}
