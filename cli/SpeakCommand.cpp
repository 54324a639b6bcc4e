/*
 * Reads chosen pages or one chapter of a book aloud into a sound file. speak() first settles the
 * arguments, the output format and the voice, then decodes the book and cuts it into pages.
 * BookSentences, built over those pages, yields the sentences, either page by page or by walking
 * on from a chapter's heading. Each sentence is synthesized in turn, and the joined samples are
 * written in one go at the end.
 */
#include "Commands.h"
#include "export/PageRangeList.h"
#include "navigation/ChapterDetector.h"
#include "navigation/ChapterRules.h"
#include "platform/AppPaths.h"
#include "reader/ShownText.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "speech/AudioFile.h"
#include "speech/BookSentences.h"
#include "speech/EspeakSynth.h"
#include "text/BookDecoder.h"
#include "text/PageModel.h"

#include <QElapsedTimer>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

const char kUsage[] = "usage: pagelark-cli speak FILE --pages LIST | --chapter N --out FILE.wav|FILE.ogg [--voice ID]";

// Takes "NAME VALUE" out of args; false when NAME is there without a value.
bool takeValue(QStringList &args, const QString &name, std::optional<QString> &value)
{
    // Only the first occurrence is taken. With "--out a.wav --out b.wav book" the second pair
    // stays in args, which then holds three entries, and speak() answers with the usage line.
    const qsizetype at = args.indexOf(name);
    // An absent option is no error: value stays empty and the caller decides whether it was
    // needed.
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    value = args[at + 1];
    args.remove(at, 2);
    return true;
}

// The sentences of chapter (1-based): from its heading to the next one.
std::optional<QList<SpokenSentence>> chapterSentences(const BookSentences &book, const PageModel &pages, int chapter)
{
    const ChapterDetector detector(ChapterRules::parse(ChapterRules::read(AppPaths::chapterRulesFile())));
    const std::vector<Chapter> chapters = detector.detect(pages.text());
    // Checked before the index is formed, so 0, negative numbers and numbers past the last heading
    // give no sentences at all rather than an empty list.
    if (chapter < 1 || size_t(chapter) > chapters.size())
        return std::nullopt;
    const int first = chapters[size_t(chapter - 1)].sourceLine;
    const int end = size_t(chapter) < chapters.size() ? chapters[size_t(chapter)].sourceLine : pages.sourceLineCount();
    QList<SpokenSentence> out;
    // A sentence belongs to the chapter when its own source line lies before end; the walk also
    // stops when the book has no further sentence.
    for (auto s = book.at(LinePosition{0, first}); s && s->sourceLine < end; s = book.after(*s))
        out.append(*s);
    return out;
}

} // namespace

namespace Commands {

int speak(const QStringList &arguments)
{
    QStringList args = arguments;
    BookEncoding encoding = BookEncoding::Auto;
    if (!takeEncoding(args, encoding))
        return 1;
    std::optional<QString> pageList, chapter, out, voice;
    // The options are removed first, so what remains must be exactly the book's path. Comparing
    // the two has_value() results rejects both --pages with --chapter and neither of them.
    if (!takeValue(args, QStringLiteral("--pages"), pageList) ||
        !takeValue(args, QStringLiteral("--chapter"), chapter) || !takeValue(args, QStringLiteral("--out"), out) ||
        !takeValue(args, QStringLiteral("--voice"), voice) || args.size() != 1 || !out ||
        pageList.has_value() == chapter.has_value())
        return fail(QLatin1StringView(kUsage));
    // Tested before the book is loaded, so a wrong ending fails at once and not after a long
    // synthesis.
    if (!AudioFile::knownFormat(*out))
        return fail(QStringLiteral("cannot write ") + *out + QStringLiteral(": the name must end in .wav or .ogg"));

    // The voice and its settings as the reader keeps them; --voice chooses another.
    const Options options = readOptions(IniFile(AppPaths::optionsFile()));
    EspeakSynth synth;
    const QString voiceId = voice.value_or(options.SpeechVoice);
    if (!synth.setVoice(voiceId))
        return fail(QStringLiteral("unknown voice: ") + voiceId);
    if (const QString reason = synth.unavailableReason(); !reason.isEmpty())
        return fail(reason);
    // Rate, pitch and volume come from the stored options even when --voice names another voice.
    synth.setRate(options.SpeechRate);
    synth.setPitch(options.SpeechPitch);
    synth.setVolume(options.SpeechVolume);

    const QString path = args.first();
    DecodedText text;
    if (loadTextFileAs(path, encodingFor(encoding, path), text) < 0)
        return fail(QStringLiteral("无法打开文件 ") + path);
    PageModel pages;
    pages.paginate(std::move(text), PageGeometry{});
    const ShownText shown(pages);
    const BookSentences book(pages, shown);

    QList<SpokenSentence> sentences;
    if (pageList) {
        QList<int> chosen;
        QString error;
        if (!PageRangeList::parse(*pageList, pages.pageCount(), chosen, error))
            return fail(error);
        // The list counts pages from 1 and ofPage from 0: page 5 asks for index 4.
        for (const int page : chosen)
            sentences += book.ofPage(page - 1);
    } else {
        bool number = false;
        const int n = chapter->toInt(&number);
        // Text that is no number ends in the same message as a chapter that does not exist.
        std::optional<QList<SpokenSentence>> found = number ? chapterSentences(book, pages, n) : std::nullopt;
        if (!found)
            return fail(QStringLiteral("no chapter ") + *chapter);
        sentences = std::move(*found);
    }

    // How far the voice has got, on standard error, every few seconds and at the end of a run of more
    // than a few sentences.
    QByteArray samples;
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        samples += synth.synthesize(sentences[i].text);
        // Ten sentences done within two seconds report nothing; eleven report 11/11 at the end.
        // The restart below spaces the reports by at least two seconds, except for the last.
        if (sinceReport.elapsed() >= 2000 || (i + 1 == sentences.size() && sentences.size() > 10)) {
            std::fprintf(stderr, "pagelark-cli: speak: %lld/%lld sentences\n", static_cast<long long>(i + 1),
                         static_cast<long long>(sentences.size()));
            sinceReport.restart();
        }
    }
    QString error;
    if (!AudioFile::write(*out, samples, synth.sampleRate(), &error))
        return fail(QStringLiteral("cannot write ") + *out + QStringLiteral(": ") + error);
    return 0;
}

} // namespace Commands
