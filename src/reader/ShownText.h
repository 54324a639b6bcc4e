#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class PageModel;

// What the open book's pages show: the text as decoded, or converted to Simplified or Traditional.
// It holds the shown script; a page's lines are converted the first time they are asked for as
// shown, once per script, and kept in the page model until the script or the book changes. The
// painter, the page list's first lines and the search read the text through it; only the script
// commands set the script. The conversion is given by the conversion's owner (PageScript over
// OpenCC), so the shown text needs no converter of its own.
class ShownText final : public QObject
{
    Q_OBJECT
public:
    enum class Script { AsDecoded = 0, Simplified = 1, Traditional = 2 };
    // Brings page's lines in pages to the script the page is marked with, unless they show it.
    using PageConversion = std::function<void(PageModel &pages, int page)>;
    // Converts short texts to script (1 Simplified, 2 Traditional) at once.
    using TextConversion = std::function<QList<QByteArray>(const QList<QByteArray> &texts, int script)>;

    explicit ShownText(PageModel &pages, QObject *parent = nullptr);

    void setConversion(PageConversion pages, TextConversion texts);

    // The pages it shows; a page's lines are as shown once showPage brought them there.
    const PageModel &pages() const
    {
        return m_pages;
    }
    Script script() const
    {
        return m_script;
    }
    // Shows every page in script from now on: each page converts when it is next asked for. Back to
    // AsDecoded, the pages show their decoded lines again at once. Signals when the script changes.
    void setScript(Script script);
    // The model holds another book, laid out afresh: it shows in script (as decoded unless the
    // book was last shown in another), marked before its first page is drawn.
    void pagesReplaced(Script script = Script::AsDecoded);

    // The name a script is kept under with the book ("simplified", "traditional"; empty for as
    // decoded), and the script of a kept name (AsDecoded for an unknown one).
    static QByteArray name(Script script);
    static Script fromName(QByteArrayView name);

    // Display line n of page as shown (valid until the page's lines change).
    QByteArrayView line(int page, int n) const;
    // Brings page's lines to the shown script (before the page is drawn). The converted lines are a
    // cache of the shown text, so asking for them is const.
    void showPage(int page) const;
    // A short text (a page list row's first line) as shown: converted on every call, not kept.
    QString caption(const QString &text) const;

signals:
    void scriptChanged(ShownText::Script script);

private:
    PageModel &m_pages;
    PageConversion m_convertPage;
    TextConversion m_convertTexts;
    Script m_script = Script::AsDecoded;
};
