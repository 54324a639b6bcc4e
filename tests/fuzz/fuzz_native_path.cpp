// Names as the system gives them, any bytes: the text the reader shows must name the same file.
#include "platform/NativePath.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray name(reinterpret_cast<const char *>(data), qsizetype(size));
    name.replace('\0', 'x');
    name.replace('/', 'y');
    // Under a folder that does not exist: the round trip must not depend on what is on disk.
    const QByteArray native = "/nonexistent-pagelark-fuzz/" + name;
    const QString text = NativePath::decode(native);
    if (NativePath::encode(text) != native)
        std::abort();
    return 0;
}
