#include "platform/NativePath.h"

#include "platform/Cp936Codec.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QUrl>
#include <cerrno>
#include <climits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace NativePath {
namespace {

constexpr char16_t kRawBase = 0xDC00;

// Length of the well-formed UTF-8 sequence at text[at], or 0 when none starts there.
qsizetype utf8Sequence(QByteArrayView text, qsizetype at)
{
    const auto byte = [&text](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b = byte(at);
    if (b < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = b == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

bool isUtf8(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = utf8Sequence(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// UTF-8 where it is well-formed, each other byte as U+DC80..U+DCFF.
QString withRawBytes(QByteArrayView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = utf8Sequence(text, i);
        if (n == 0) {
            out += QChar(char16_t(kRawBase + static_cast<unsigned char>(text[i])));
            ++i;
        } else {
            out += QString::fromUtf8(text.sliced(i, n));
            i += n;
        }
    }
    return out;
}

// Whether text[i] is a byte kept as U+DC80..U+DCFF. Those are also low surrogates: after a high
// surrogate the unit is the second half of a character beyond the BMP (📖 is U+D83D U+DCD6).
// withRawBytes() never writes a lone high surrogate, so the unit before tells them apart.
bool isRawAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c >= kRawBase + 0x80 && c <= kRawBase + 0xFF && !(i > 0 && text[i - 1].isHighSurrogate());
}

// The inverse of withRawBytes() (and UTF-8 for any other text).
QByteArray rawEncode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isRawAt(text, i))
            continue;
        out += text.sliced(runStart, i - runStart).toUtf8();
        if (i < text.size())
            out += char(text[i].unicode() - kRawBase);
        runStart = i + 1;
    }
    return out;
}

bool exists(const QByteArray &native)
{
    struct stat st;
    return lstat(native.constData(), &st) == 0;
}

// The code page 936 bytes of a name when they read back as the same text.
std::optional<QByteArray> exactCp936(QStringView name)
{
    QByteArray bytes = Cp936::fromUnicode(name);
    if (Cp936::toUnicode(bytes) != name)
        return std::nullopt;
    return bytes;
}

QString decodeComponent(QByteArrayView folder, QByteArrayView name)
{
    if (isUtf8(name))
        return QString::fromUtf8(name);
    const QString gbk = Cp936::toUnicode(name);
    const auto back = exactCp936(gbk);
    if (back && *back == name) {
        // When the readable spelling also names a file in UTF-8, it would open that file instead.
        QByteArray other = folder.toByteArray();
        if (!other.isEmpty() && !other.endsWith('/'))
            other += '/';
        if (!exists(other + gbk.toUtf8()))
            return gbk;
    }
    return withRawBytes(name);
}

bool statPath(const QString &path, struct stat &st)
{
    return !path.isEmpty() && ::stat(encode(path).constData(), &st) == 0;
}

} // namespace

QString decode(QByteArrayView native)
{
    QString out;
    qsizetype start = 0;
    while (start <= native.size()) {
        qsizetype slash = native.indexOf('/', start);
        if (slash < 0)
            slash = native.size();
        out += decodeComponent(native.first(start), native.sliced(start, slash - start));
        if (slash < native.size())
            out += u'/';
        start = slash + 1;
    }
    return out;
}

QString decodeName(QByteArrayView nativeFolder, QByteArrayView name)
{
    return decodeComponent(nativeFolder, name);
}

QByteArray encode(const QString &path)
{
    QByteArray direct = rawEncode(path);
    // Most paths are plain: one look at the disk at most.
    bool plain = true;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i].unicode() >= 0x80 && !isRawAt(path, i)) {
            plain = false;
            break;
        }
    }
    if (plain || exists(direct))
        return direct;

    QByteArray out;
    const QList<QStringView> parts = QStringView(path).split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += '/';
        const QStringView part = parts[i];
        QByteArray bytes = rawEncode(part);
        if (!exists(out + bytes)) {
            const auto gbk = exactCp936(part);
            if (gbk && *gbk != bytes && exists(out + *gbk))
                bytes = *gbk;
        }
        out += bytes;
    }
    return out;
}

bool hasRawBytes(const QString &path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isRawAt(path, i))
            return true;
    }
    return false;
}

bool isFile(const QString &path)
{
    struct stat st;
    return statPath(path, st) && S_ISREG(st.st_mode);
}

bool isDir(const QString &path)
{
    struct stat st;
    return statPath(path, st) && S_ISDIR(st.st_mode);
}

qint64 fileSize(const QString &path)
{
    struct stat st;
    return statPath(path, st) ? qint64(st.st_size) : -1;
}

bool openForReading(QFile &file, const QString &path)
{
    return RegularFile(encode(path)).moveInto(file);
}

QByteArray ownLinkTarget(const QByteArray &native)
{
    const uid_t me = geteuid();
    QByteArray at = native;
    // A chain of links is walked a link at a time, each one's owner looked at; as many steps as
    // the system itself follows.
    for (int step = 0; step < 40; ++step) {
        struct stat st;
        if (::lstat(at.constData(), &st) != 0)
            return native; // nothing at the end: the link itself stands for the file
        if (!S_ISLNK(st.st_mode))
            return step == 0 || st.st_uid == me ? at : native;
        if (st.st_uid != me)
            return native;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(at.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return native;
        target.truncate(length);
        const qsizetype slash = at.lastIndexOf('/');
        at = target.startsWith('/') || slash < 0 ? target : at.first(slash + 1) + target;
    }
    return native;
}

QString fromLocalUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    return decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString currentFolder()
{
    QByteArray buffer(4096, '\0');
    while (getcwd(buffer.data(), size_t(buffer.size())) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return decode(QByteArrayView(buffer.constData()));
}

QStringList arguments(int argc, char *const argv[])
{
    QStringList out;
    for (int i = 1; i < argc; ++i)
        out.append(decode(QByteArrayView(argv[i])));
    return out;
}

} // namespace NativePath
