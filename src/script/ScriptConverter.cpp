/*
 * Converts code page 936 text through one OpenCC converter per direction, each loaded on first use
 * and kept in a single shared state. convert() calls prepare() first, so callers need not; a
 * caller that wants to show the loading error calls prepare() itself. A failed load is remembered
 * with its message and is not tried again until setDataFolder() resets both directions. There is
 * no locking around the state.
 */
#include "script/ScriptConverter.h"

#include "platform/BookTextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <exception>
#include <memory>
#include <opencc/Exception.hpp>
#include <opencc/SimpleConverter.hpp>
#include <string>

namespace ScriptConverter {
namespace {

// Once tried is set, either converter is set or error holds a text, never neither; convert()
// relies on this when it dereferences the converter.
struct Loaded
{
    std::unique_ptr<opencc::SimpleConverter> converter;
    QString error;
    bool tried = false;
};

struct State
{
    QString folder = QStringLiteral("/usr/share/opencc");
    Loaded simplified;
    Loaded traditional;
    QString lastError;
};

State &state()
{
    static State s;
    return s;
}

Loaded &slot(Target target)
{
    return target == Target::Simplified ? state().simplified : state().traditional;
}

QString configName(Target target)
{
    // Taiwan's standard forms: s2t.json writes 爲 for 为, which the Song face drawing the pages
    // lacks, so one of the commonest characters would show as a box. tw2s.json undoes them best.
    return target == Target::Simplified ? QStringLiteral("tw2s.json") : QStringLiteral("s2tw.json");
}

void load(Target target, Loaded &into)
{
    // Set before anything can fail, so that a failed load also counts as tried.
    into.tried = true;
    const QString config = state().folder + u'/' + configName(target);
    // This prefix keeps error from being empty even if the exception's own text is, since an empty
    // error means ready.
    const QString failed = QStringLiteral("无法加载简繁转换数据 %1\n").arg(config);
    if (!QFileInfo(config).isFile()) {
        into.error = failed + QStringLiteral("文件不存在");
        return;
    }
    try {
        into.converter = std::make_unique<opencc::SimpleConverter>(QFile::encodeName(config).toStdString());
    } catch (const opencc::Exception &e) {
        into.error = failed + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        into.error = failed + QString::fromUtf8(e.what());
    }
}

// OpenCC reads its input up to the first NUL, so text around NUL bytes is converted piecewise.
std::string convertUtf8(const opencc::SimpleConverter &converter, const QByteArray &utf8)
{
    if (!utf8.contains('\0'))
        return converter.Convert(utf8.constData(), size_t(utf8.size()));
    std::string out;
    const QList<QByteArray> pieces = utf8.split('\0');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // The NUL goes back between pieces, so "a\0\0b" splits into "a", "" and "b" and both NULs
        // survive.
        if (i > 0)
            out.push_back('\0');
        if (!pieces[i].isEmpty())
            out += converter.Convert(pieces[i].constData(), size_t(pieces[i].size()));
    }
    return out;
}

} // namespace

QString prepare(Target target)
{
    Loaded &loaded = slot(target);
    if (!loaded.tried)
        load(target, loaded);
    // Set again on each call, because a failure in the other direction may have replaced the
    // message since the load. A success leaves lastError as it was.
    if (!loaded.error.isEmpty())
        state().lastError = loaded.error;
    return loaded.error;
}

QByteArray convert(const QByteArray &cp936, Target target)
{
    if (cp936.isEmpty())
        return cp936;
    if (!prepare(target).isEmpty())
        return cp936;
    try {
        // The length is passed on with the data below, so NULs in the result do not end it early.
        const std::string out = convertUtf8(*slot(target).converter, BookText::toUtf8(cp936));
        return BookText::fromUtf8(QByteArrayView(out.data(), qsizetype(out.size())));
    } catch (const opencc::Exception &e) {
        state().lastError = QStringLiteral("简繁转换失败：") + QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        state().lastError = QStringLiteral("简繁转换失败：") + QString::fromUtf8(e.what());
    }
    // Reached only after an exception: the caller gets its own text back, and the reason is in
    // lastError().
    return cp936;
}

QByteArray toSimplified(const QByteArray &cp936)
{
    return convert(cp936, Target::Simplified);
}

QByteArray toTraditional(const QByteArray &cp936)
{
    return convert(cp936, Target::Traditional);
}

QString lastError()
{
    return state().lastError;
}

void setDataFolder(const QString &folder)
{
    State &s = state();
    s.folder = folder;
    // Fresh Loaded values free the old converters and clear tried, so the next use loads from the
    // new folder.
    s.simplified = Loaded();
    s.traditional = Loaded();
    s.lastError.clear();
}

QString dataFolder()
{
    return state().folder;
}

} // namespace ScriptConverter
