#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>

// The book's identity: MD5 of the whole file as 32 upper-case hexadecimal digits,
// or the empty string when the file cannot be read to its end.
QString fileDigest(const QString &path);

// The same identity of a file's bytes already in memory.
QString bytesDigest(QByteArrayView bytes);

// The same identity of bytes given a block at a time.
class DigestStream
{
public:
    DigestStream();
    ~DigestStream();
    DigestStream(const DigestStream &) = delete;
    DigestStream &operator=(const DigestStream &) = delete;

    // False once a step has failed (the digest is then empty).
    bool add(QByteArrayView bytes);
    // The digest of everything added; empty after a failure. Ends the stream.
    QString finish();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};
