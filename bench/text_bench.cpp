// In-process figures of the text core: decoding, digest, wrapping and pagination of the corpus.
#include "BenchCorpus.h"
#include "platform/BookTextCodec.h"
#include "text/FileDigest.h"
#include "text/LineWrapper.h"
#include "text/PageModel.h"
#include "text/TextDecoder.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

QString corpusPath(const char *name)
{
    return BenchCorpus::path(name);
}

// The three novels back to back, read once.
const QByteArray &corpusUtf8()
{
    // A novel that cannot be opened adds nothing, so the bytes held, and the size the rates are
    // worked out from, cover just the files that were read.
    static const QByteArray bytes = [] {
        QByteArray all;
        for (const char *name : {"hongloumeng.txt", "sanguoyanyi.txt", "shuihuzhuan.txt"}) {
            QFile f(corpusPath(name));
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }();
    return bytes;
}

const QByteArray &corpusCp936()
{
    // Made once from the UTF-8 bytes, so both decoding benchmarks work on the same text. The size
    // differs between the two forms, which is why each benchmark passes its own byte count to
    // setBytes.
    static const QByteArray bytes = BookText::fromUtf8(corpusUtf8());
    return bytes;
}

void setBytes(benchmark::State &state, qsizetype perIteration)
{
    // The library divides this total by the measured time: 20 iterations over 1,000 bytes report
    // 20,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * perIteration);
}

void BM_DecodeUtf8(benchmark::State &state)
{
    for (auto _ : state) {
        // A new object for each pass, so no pass starts with the text of the one before.
        DecodedText text;
        benchmark::DoNotOptimize(decodeText(corpusUtf8(), text));
    }
    setBytes(state, corpusUtf8().size());
}
BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);

void BM_DecodeCp936(benchmark::State &state)
{
    for (auto _ : state) {
        DecodedText text;
        benchmark::DoNotOptimize(decodeText(corpusCp936(), text));
    }
    setBytes(state, corpusCp936().size());
}
BENCHMARK(BM_DecodeCp936)->Unit(benchmark::kMillisecond);

void BM_IsUtf8Text(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(IsUtf8Text(corpusUtf8()));
    setBytes(state, corpusUtf8().size());
}
BENCHMARK(BM_IsUtf8Text)->Unit(benchmark::kMillisecond);

void BM_Paginate(benchmark::State &state)
{
    DecodedText source;
    decodeText(corpusCp936(), source);
    PageModel pages;
    for (auto _ : state) {
        state.PauseTiming();
        // paginate takes its text by move, so each pass needs a copy of its own, made while the
        // clock is stopped. The source stays whole for the next pass and for the byte count below.
        DecodedText copy = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pages.paginate(std::move(copy), PageGeometry()));
    }
    setBytes(state, source.bytes().size());
}
BENCHMARK(BM_Paginate)->Unit(benchmark::kMillisecond);

// One 10 MB line must cut as fast per byte as short ones.
void BM_WrapLongLine(benchmark::State &state)
{
    // The single "a" shifts the two-byte characters to odd offsets (1, 3, 5...), so a cut at an
    // even offset past the start would split a pair. The line holds 1 + 2 * 5,242,880 = 10,485,761
    // bytes.
    const QByteArray line = "a" + QByteArray("\xD6\xD0").repeated(5 * 1024 * 1024);
    for (auto _ : state) {
        qsizetype pieces = 0;
        // The callback just counts the ranges, so the time is that of finding the cuts and not of
        // storing lines.
        wrapLineRanges(line, kDisplayLineBytes, [&](qsizetype, qsizetype) { ++pieces; });
        benchmark::DoNotOptimize(pieces);
    }
    setBytes(state, line.size());
}
BENCHMARK(BM_WrapLongLine)->Unit(benchmark::kMillisecond);

void BM_FileDigest(benchmark::State &state)
{
    const QString path = corpusPath("shuihuzhuan.txt");
    // The digest gets a path and not bytes, so file access is part of what is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(fileDigest(path));
    setBytes(state, QFile(path).size());
}
BENCHMARK(BM_FileDigest)->Unit(benchmark::kMillisecond);

} // namespace
