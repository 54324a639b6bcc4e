/*
 * Keeps the open book's chapter list current by running heading detection on a worker and laying
 * the reader's verdicts over what it finds. Showing a book takes a fresh snapshot of its text,
 * empties the list and starts a run; the result comes back through the inbox to found(), which
 * stores the raw headings and rebuilds the list. The raw headings and the verdicts are held apart,
 * so a changed verdict needs only a rebuild and no new detection. A generation number ties each
 * result to the run that is still wanted.
 */
#include "navigation/ChapterIndex.h"

#include "navigation/ChapterListModel.h"
#include "navigation/ChapterRules.h"
#include "navigation/ManualChapters.h"
#include "platform/AppPaths.h"
#include "reader/ReaderSession.h"

ChapterIndex::ChapterIndex(ReaderSession &session, QObject *parent)
    : QObject(parent), m_session(session), m_inbox(std::make_shared<Inbox>(this))
{
    m_chapters = new ChapterListModel(this);
    connect(&session, &ReaderSession::bookShown, this, &ChapterIndex::bookShown);
    connect(&session, &ReaderSession::pagesResized, this, &ChapterIndex::pagesResized);
    connect(&session, &ReaderSession::pagesRewrapped, this, &ChapterIndex::pagesResized);
}

ChapterIndex::~ChapterIndex()
{
    if (m_cancel)
        m_cancel->store(true);
    m_inbox->release();
}

void ChapterIndex::bookShown()
{
    if (m_cancel)
        m_cancel->store(true);
    // A new snapshot object each time: a worker still reading the previous book holds its own
    // reference to the old one.
    m_text = std::make_shared<const DecodedText>(m_session.pages().text());
    // Without this, a verdict set before the new detection ends would be laid over the previous
    // book's headings.
    m_detected.clear();
    m_verdicts = m_session.records().chapterVerdicts(m_session.digest());
    m_chapters->clear();
    start();
}

void ChapterIndex::pagesResized()
{
    m_chapters->remap(m_session.pages());
}

void ChapterIndex::detectAgain()
{
    if (!m_text)
        return;
    m_chapters->clear();
    start();
}

void ChapterIndex::start()
{
    const QString path = AppPaths::chapterRulesFile();
    const ChapterRules::Loaded rules = ChapterRules::load(path);
    // Each run gets its own flag, so cancelling an earlier run cannot stop this one.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const int generation = ++m_generation;
    m_detecting = true;
    emit noteChanged(rules.error.isEmpty()
                         ? QStringLiteral("正在查找章节标题…")
                         : QStringLiteral("无法写入章节规则文件 ") + path + QStringLiteral("：") + rules.error);
    const QStringList list = ChapterRules::parse(rules.text);
    DetectionLimits limits;
    limits.cancel = cancel.get();
    limits.timeLimit = m_detectionTimeLimit;
    // The worker captures shared references and copies, never this object. limits.cancel is a bare
    // pointer, valid only because the lambda also holds the shared flag it points into.
    NavigationWorkers::run(m_workerGate, [inbox = m_inbox, text = m_text, list, cancel, limits, generation] {
        const ChapterDetector detector(list);
        const ChapterDetection result = detector.detect(*text, limits);
        // The second test catches a cancel that came after the detector's last look at the flag.
        if (result.end == ChapterDetection::End::Cancelled || cancel->load())
            return;
        Inbox::post(inbox, [generation, result, invalid = detector.invalidRules()](ChapterIndex &self) {
            self.found(generation, result, invalid);
        });
    });
    m_rulesErrorShown = !rules.error.isEmpty();
}

void ChapterIndex::found(int generation, const ChapterDetection &found, const QStringList &invalid)
{
    // If detectAgain() starts run 4 while run 3 is working, the result of run 3 arrives with 3
    // against 4 and is dropped.
    if (generation != m_generation)
        return;
    m_detecting = false;
    m_detected = found.chapters;
    showChapters();
    QString note;
    if (found.end == ChapterDetection::End::OutOfTime) {
        note = QStringLiteral("查找章节标题用时太长，已停止，目录只列出此前找到的标题。");
        if (!found.slowestRule.isEmpty())
            note += QStringLiteral("\n最慢的规则：") + found.slowestRule;
    } else if (m_chapters->rowCount() == 0) {
        // The rows are counted after the verdicts are applied, so one heading marked by hand is
        // enough to suppress this note.
        note = QStringLiteral("这本书里没有找到章节标题。标题规则可在“选项 - 设置 - 目录”中修改。");
    }
    if (!invalid.isEmpty())
        note += (note.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("有 ") +
                QString::number(invalid.size()) + QStringLiteral(" 条规则无法使用。");
    // A note that the rules file could not be written stays until the next detection.
    if (!m_rulesErrorShown)
        emit noteChanged(note);
    emit chaptersFound();
}

void ChapterIndex::showChapters()
{
    if (!m_text)
        return;
    m_chapters->setChapters(ManualChapters::apply(m_detected, m_verdicts, *m_text), m_session.pages());
}

bool ChapterIndex::isHeading(int sourceLine) const
{
    for (int row = 0; row < m_chapters->rowCount(); ++row) {
        if (m_chapters->chapter(row).sourceLine == sourceLine)
            return true;
    }
    return false;
}

// The list is rebuilt before the verdicts are stored, so the change shows even when storing fails;
// the returned text is the store's message.
QString ChapterIndex::keepVerdicts()
{
    showChapters();
    emit chaptersFound();
    return m_session.records().keepChapterVerdicts(m_session.digest(), m_verdicts);
}

QString ChapterIndex::setVerdict(int sourceLine, bool heading)
{
    // An ignored call returns the same empty text as a verdict that was kept.
    if (!m_text || sourceLine < 0 || sourceLine >= m_text->lineCount())
        return {};
    m_verdicts.set(sourceLine, heading);
    return keepVerdicts();
}

QString ChapterIndex::clearVerdicts()
{
    if (!m_text)
        return {};
    m_verdicts = {};
    return keepVerdicts();
}
