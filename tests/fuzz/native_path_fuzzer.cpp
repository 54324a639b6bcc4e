// Names as the system gives them, any bytes: the text the reader shows must name the same file.
#include "platform/NativePath.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A name is read back readably only when no other file takes that spelling, so the file is made.
    static const QByteArray folder = [] {
        char tmpl[] = "/tmp/pagelark-fuzz-XXXXXX";
        const char *made = ::mkdtemp(tmpl);
        if (!made)
            std::abort();
        return QByteArray(made) + '/';
    }();
    QByteArray name(reinterpret_cast<const char *>(data), qsizetype(std::min<std::size_t>(size, 200)));
    name.replace('\0', 'x');
    name.replace('/', 'y');
    if (name.isEmpty() || name == "." || name == "..")
        return 0;
    const QByteArray native = folder + name;
    const int fd = ::open(native.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    ::close(fd);
    const QString text = NativePath::decode(native);
    const bool same = NativePath::encode(text) == native && NativePath::isFile(text);
    ::unlink(native.constData());
    if (!same)
        std::abort();
    return 0;
}
