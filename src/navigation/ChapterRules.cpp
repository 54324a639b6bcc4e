#include "navigation/ChapterRules.h"

#include "platform/WholeFile.h"

namespace ChapterRules {

namespace {
// Numerals of chapter numbers: Arabic, full-width, Chinese and their financial forms.
const QString kNumber = QStringLiteral("[0-9０-９零〇一二两三四五六七八九十百千万壹贰叁肆伍陆柒捌玖拾佰仟]+");
// An optional title after the heading word: a separator, then text that is no sentence (a heading
// never holds the punctuation that ends or splits a sentence).
const QString kTitle = QStringLiteral("(?:[ 　:：、.．·_—-]*[^。！？；!?;，,]*)?");
} // namespace

QString fileName()
{
    return QStringLiteral("ChapterRules.txt");
}

QStringList defaults()
{
    return {
        QStringLiteral("^第") + kNumber + QStringLiteral("[章回节卷集部篇]") + kTitle + u'$',
        QStringLiteral("^(?:楔子|序章|序言|引子|尾声|后记|番外|正文)") + kTitle + u'$',
        QStringLiteral("^卷") + kNumber + kTitle + u'$',
        QStringLiteral("^(?i:chapter)[ 　]*(?:[0-9０-９]+|[IVXLC]+)(?:[ 　:：.．_—-]+[^。！？；!?;，,]*)?$"),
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
