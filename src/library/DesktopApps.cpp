#include "library/DesktopApps.h"

#include "library/ProgramLauncher.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace DesktopApps {
namespace {
const QString TextPlain = QStringLiteral("text/plain");

// The escapes of a desktop entry string value. Unknown ones stay as written, so that "\"" inside a quoted
// Exec argument still reaches the quoting rules (many entries write it that way).
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

// Keys of the [Desktop Entry] group, first occurrence of a key kept, values not yet unescaped.
QHash<QString, QString> readMainGroup(const QString &filePath)
{
    QHash<QString, QString> keys;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    const QString text = QString::fromUtf8(file.readAll());
    bool inMain = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inMain = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inMain || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed().toString());
    }
    return keys;
}

bool isTrue(const QString &value)
{
    return value == u"true" || value == u"1";
}

// TryExec names a program that must exist for the entry to count as installed.
bool tryExecFound(const QString &tryExec)
{
    if (tryExec.isEmpty())
        return true;
    if (QDir::isAbsolutePath(tryExec)) {
        const QFileInfo info(tryExec);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

QString idOf(const QString &applicationDir, const QString &filePath)
{
    return QDir(applicationDir).relativeFilePath(filePath).replace(u'/', u'-');
}

// Calls visit(id, file) for every desktop entry, each id once, where it has the highest precedence.
template <typename Visit> void forEachEntry(Visit visit)
{
    QSet<QString> seen;
    for (const QString &dir : applicationDirs()) {
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString id = idOf(dir, file);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            visit(id, file);
        }
    }
}
} // namespace

QStringList applicationDirs()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

std::optional<DesktopApp> readEntry(const QString &filePath, const QString &id)
{
    const QHash<QString, QString> keys = readMainGroup(filePath);
    if (keys.value(QStringLiteral("Type")) != u"Application")
        return std::nullopt;
    const QStringList mimeTypes = keys.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts);
    if (!std::any_of(mimeTypes.begin(), mimeTypes.end(), [](const QString &m) { return m.trimmed() == TextPlain; }))
        return std::nullopt;
    if (isTrue(keys.value(QStringLiteral("Hidden"))) || isTrue(keys.value(QStringLiteral("NoDisplay"))))
        return std::nullopt;
    if (!tryExecFound(unescapeValue(keys.value(QStringLiteral("TryExec")))))
        return std::nullopt;

    DesktopApp app;
    app.id = id;
    app.filePath = filePath;
    app.exec = keys.value(QStringLiteral("Exec"));
    app.icon = unescapeValue(keys.value(QStringLiteral("Icon")));
    for (const QString &key : {QStringLiteral("Name[zh_CN]"), QStringLiteral("Name[zh]"), QStringLiteral("Name")}) {
        app.name = unescapeValue(keys.value(key));
        if (!app.name.isEmpty())
            break;
    }
    if (app.name.isEmpty() || !splitExec(app.exec, QString()))
        return std::nullopt;
    return app;
}

QList<DesktopApp> textApps()
{
    QList<DesktopApp> apps;
    forEachEntry([&apps](const QString &id, const QString &file) {
        if (std::optional<DesktopApp> app = readEntry(file, id))
            apps.append(*app);
    });
    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(apps.begin(), apps.end(), [&collator](const DesktopApp &a, const DesktopApp &b) {
        const int byName = collator.compare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    return apps;
}

QString entryPath(const QString &id)
{
    QString found;
    if (id.isEmpty() || !id.endsWith(u".desktop"))
        return found;
    forEachEntry([&](const QString &entryId, const QString &file) {
        if (found.isEmpty() && entryId == id)
            found = file;
    });
    return found;
}

std::optional<QStringList> splitExec(const QString &exec, const QString &path)
{
    const QString line = unescapeValue(exec);
    QStringList args;
    QString word;
    bool inWord = false; // also true for an empty quoted argument ""
    bool fileGiven = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord)
                args << word;
            word.clear();
            inWord = false;
        } else if (c == u'"') {
            // Inside double quotes a backslash escapes only " ` $ and \; field codes are not expanded,
            // so a path can never end up inside an argument a program re-parses (sh -c "... %f").
            inWord = true;
            for (++i;; ++i) {
                if (i == n)
                    return std::nullopt;
                const QChar q = line.at(i);
                if (q == u'"')
                    break;
                if (q == u'\\' && i + 1 < n && QStringView(u"\"`$\\").contains(line.at(i + 1)))
                    word += line.at(++i);
                else
                    word += q;
            }
        } else if (c == u'\'') {
            // Not in the desktop entry rules, but common in the wild; taken literally as a shell would.
            inWord = true;
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0)
                return std::nullopt;
            word += line.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'\\' && i + 1 < n) {
            word += line.at(++i);
            inWord = true;
        } else if (c == u'%') {
            const QChar code = i + 1 < n ? line.at(++i) : QChar();
            if (code == u'%') {
                word += u'%';
                inWord = true;
            } else if (QStringView(u"fFuU").contains(code)) {
                // The book itself must never become the program that is run.
                if (args.isEmpty())
                    return std::nullopt;
                word += path;
                inWord = true;
                fileGiven = true;
            }
            // Every other field code (%i %c %k and the deprecated ones) is dropped.
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        args << word;
    if (args.isEmpty() || args.first().isEmpty())
        return std::nullopt;
    if (!fileGiven)
        args << path;
    return args;
}

bool launch(const DesktopApp &app, const QString &path)
{
    std::optional<QStringList> args = splitExec(app.exec, path);
    if (!args)
        return false;
    const QString program = args->takeFirst();
    return ProgramLauncher::startDetached(program, *args);
}

QString defaultAppFor(const QString &path)
{
    const QString xdgMime = QStringLiteral("xdg-mime");
    // Absolute, so that a name beginning with "-" cannot pass for an option.
    const QString file = QFileInfo(path).absoluteFilePath();
    QByteArray out;
    if (ProgramLauncher::run(xdgMime, {QStringLiteral("query"), QStringLiteral("filetype"), file}, &out) != 0)
        return {};
    const QString mimeType = QString::fromUtf8(out).trimmed();
    if (mimeType.isEmpty())
        return {};
    if (ProgramLauncher::run(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType}, &out) != 0)
        return {};
    // xdg-mime may name an application that has since been removed; the opener would then fail silently.
    // Some versions list several ids separated by ";"; the first is the default.
    const QString id = QString::fromUtf8(out).section(u';', 0, 0).trimmed();
    return entryPath(id).isEmpty() ? QString() : id;
}

} // namespace DesktopApps
