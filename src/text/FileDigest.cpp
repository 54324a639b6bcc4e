#include "text/FileDigest.h"

#include "platform/NativePath.h"

#include <QFile>
#include <algorithm>
#include <memory>
#include <new>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <vector>

namespace {
struct MdCtxDeleter
{
    void operator()(EVP_MD_CTX *c) const
    {
        EVP_MD_CTX_free(c);
    }
};

// Large blocks keep the system-call count low; the file is never held whole just for the digest.
constexpr qint64 kBlockSize = 1 << 20;

using MdContext = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;

MdContext newMd5()
{
    // The digest files a book; it guards nothing. The system's OpenSSL configuration, which may
    // load providers and would be read on every start, has no say in it.
    static const bool initialised = OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr) == 1;
    if (!initialised)
        return nullptr;
    MdContext ctx(EVP_MD_CTX_new());
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1)
        ctx.reset();
    return ctx;
}

QString finalHex(EVP_MD_CTX *ctx)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLen = 0;
    if (EVP_DigestFinal_ex(ctx, md, &mdLen) != 1)
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    QString out(int(mdLen) * 2, Qt::Uninitialized);
    for (unsigned int i = 0; i < mdLen; ++i) {
        out[2 * i] = QLatin1Char(kHex[md[i] >> 4]);
        out[2 * i + 1] = QLatin1Char(kHex[md[i] & 0xF]);
    }
    return out;
}
} // namespace

struct DigestStream::Context
{
    MdContext md;
};

DigestStream::DigestStream() : m_context(std::make_unique<Context>())
{
    m_context->md = newMd5();
}

DigestStream::~DigestStream() = default;

bool DigestStream::add(QByteArrayView bytes)
{
    if (!m_context->md)
        return false;
    // In blocks, so a book mapped from its file is read through the cache a block at a time.
    for (qsizetype at = 0; at < bytes.size(); at += kBlockSize) {
        const qsizetype n = std::min<qsizetype>(kBlockSize, bytes.size() - at);
        if (EVP_DigestUpdate(m_context->md.get(), bytes.data() + at, size_t(n)) != 1) {
            m_context->md.reset();
            return false;
        }
    }
    return true;
}

QString DigestStream::finish()
{
    if (!m_context->md)
        return {};
    const QString hex = finalHex(m_context->md.get());
    m_context->md.reset();
    return hex;
}

QString fileDigest(const QString &path)
{
    try {
        // Only regular files, named by the system's bytes (see NativePath).
        QFile file;
        if (!NativePath::openForReading(file, path))
            return {};
        DigestStream digest;
        std::vector<char> block(kBlockSize);
        for (;;) {
            const qint64 n = file.read(block.data(), kBlockSize);
            if (n < 0)
                return {};
            if (n == 0)
                break;
            if (!digest.add(QByteArrayView(block.data(), n)))
                return {};
        }
        return digest.finish();
    } catch (const std::bad_alloc &) {
        return {};
    }
}

QString bytesDigest(QByteArrayView bytes)
{
    try {
        DigestStream digest;
        digest.add(bytes);
        return digest.finish();
    } catch (const std::bad_alloc &) {
        return {};
    }
}
