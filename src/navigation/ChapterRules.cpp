#include "navigation/ChapterRules.h"

#include "platform/WholeFile.h"

namespace ChapterRules {

namespace {
// Numerals of chapter numbers: Arabic, full-width, Chinese (两 among them) and their financial forms.
const QString kNumber = QStringLiteral("[0-9０-９零〇一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟]+");
// "第<number><word>", spaces allowed inside it (第 1 章).
const QString kNumbered = QStringLiteral("第[ 　]*") + kNumber + QStringLiteral("[ 　]*[章回节卷集部篇]");
// Text that is no sentence: a heading never holds the punctuation that ends or splits a sentence.
const QString kTitleText = QStringLiteral("[^。！？；!?;，,]*");
// A title after a separator (a space, a colon, a dash, a dot).
const QString kSeparatedTitle = QStringLiteral("(?:[ 　:：、.．·_—-]+") + kTitleText + QStringLiteral(")?");
// A title after a separator, or straight after the heading word unless it starts with a word that
// makes the line a sentence about the chapter (第十二章的结尾).
const QString kTitle = QStringLiteral("(?:[ 　:：、.．·_—-]+") + kTitleText +
                       QStringLiteral("|(?![的里了是也都就还在])") + kTitleText + QStringLiteral(")?");
// An English title: after a colon, dot or dash, or after a space when it starts with a capital letter
// or a Chinese character ("Chapter 12 was the best" is a sentence); never ending in a full stop.
const QString kEnglishTitle =
    QStringLiteral("(?:[ 　]*[:：.．_—-]+[ 　]*[^。！？；!?;，,]*|[ 　]+[A-Z\\x{3400}-\\x{9FFF}][^。！？；!?;，,]*)?"
                   "(?<![.．])");
} // namespace

QString fileName()
{
    return QStringLiteral("ChapterRules.txt");
}

QStringList defaults()
{
    return {
        // 第十二章 夜雨, 第 1 章 初入江湖, 第两百一十八章, 第贰卷, 第十二章：夜雨
        QStringLiteral("^") + kNumbered + kTitle + u'$',
        // ＃ 第２章 风雨欲来, # 第2章
        QStringLiteral("^[#＃]+[ 　]*") + kNumbered + kTitle + u'$',
        // 【第三章】再会故人, 〖第三章〗, ［第三章］
        QStringLiteral("^[【〖［\\[][ 　]*") + kNumbered + QStringLiteral("[ 　]*[】〗］\\]][ 　]*") + kTitleText +
            u'$',
        // The parts of a book that have no number: those a title may follow at once (番外一), and those
        // that also start sentences (前言不搭后语), which a title follows after a separator
        QStringLiteral("^(?:楔子|序章|番外|正文)") + kTitle + u'$',
        QStringLiteral("^(?:序言|前言|引子|尾声|终章|后记|附录|完本感言|上架感言)") + kSeparatedTitle + u'$',
        // 卷一 少年游
        QStringLiteral("^卷") + kNumber + kTitle + u'$',
        // 上卷, 中卷, 下卷: only with a separator before a title, since 上卷 also starts sentences
        QStringLiteral("^[上中下]卷") + kSeparatedTitle + u'$',
        // Chapter 12: The Storm, CHAPTER XII, chapter.001
        QStringLiteral("^(?i:chapter)[ 　.．_-]*(?:[0-9０-９]+|[IVXLC]+)") + kEnglishTitle + u'$',
        // Prologue, Epilogue
        QStringLiteral("^(?i:prologue|epilogue)") + kEnglishTitle + u'$',
    };
}

QString defaultText()
{
    QString text =
        QStringLiteral("# 章节标题规则：每行一个正则表达式（Perl 语法）。\n"
                       "# 去掉首尾空格（含全角空格）后不超过 40 个字的行，若整行符合任一规则，就是章节标题。\n"
                       "# 以 # 开头的行和空行不算规则。删除本文件可恢复默认规则。\n");
    for (const QString &rule : defaults())
        text += rule + u'\n';
    return text;
}

QStringList parse(const QString &text)
{
    QStringList rules;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            rules.append(line);
    }
    return rules;
}

Loaded load(const QString &path)
{
    const WholeFile::ReadResult read = WholeFile::read(path);
    if (read.status == WholeFile::ReadStatus::Read)
        return {QString::fromUtf8(read.bytes), {}};
    if (read.status == WholeFile::ReadStatus::Unreadable)
        return {defaultText(), read.error};
    Loaded loaded{defaultText(), {}};
    save(path, loaded.text, &loaded.error);
    return loaded;
}

QString read(const QString &path)
{
    const WholeFile::ReadResult read = WholeFile::read(path);
    return read.status == WholeFile::ReadStatus::Read ? QString::fromUtf8(read.bytes) : defaultText();
}

bool save(const QString &path, const QString &text, QString *error)
{
    return WholeFile::write(path, text.toUtf8(), error);
}

} // namespace ChapterRules
