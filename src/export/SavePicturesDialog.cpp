/*
 * Lets the user pick pages, a folder, a name prefix and a format, then saves the chosen pages in
 * small steps from the event loop. Pages exist in the two lists as row texts, and moveItems()
 * carries them across, so a page sits in one list at a time and is found again by its text. save()
 * copies the form into a request and creates m_stepper; saveNextPage() steps it and re-arms a zero
 * timer until it is done. While m_running is set, reject() keeps the dialog open.
 */
#include "export/SavePicturesDialog.h"

#include "export/ExportNaming.h"
#include "export/ExportRun.h"
#include "export/PageRangeList.h"
#include "export/SaveInputCheck.h"
#include "platform/AppPaths.h"
#include "platform/FontSupport.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTimer>

namespace {
// Returns the widget with its own type, so creating, naming and positioning fit in one expression.
// Positions are fixed and relative to the parent, so they must fit the 452 by 316 window.
template <typename W> W *placed(W *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QLatin1StringView(name));
    widget->setGeometry(geometry);
    return widget;
}

QPushButton *moveButton(QWidget *parent, const char *name, const QString &text, const QString &hint, int y)
{
    auto *button = placed(new QPushButton(text, parent), name, QRect(196, y, 60, 26));
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}

QListWidget *pageList(QWidget *parent, const char *name, int x)
{
    auto *list = placed(new QListWidget(parent), name, QRect(x, 28, 168, 150));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The Song face's glyphs fill their whole cell; a little room between rows keeps them apart.
    list->setSpacing(1);
    list->setUniformItemSizes(true);
    return list;
}

// The range box: Enter adds the range instead of pressing the dialog's default button, which
// would start saving.
class PageRangeEdit final : public QLineEdit
{
public:
    PageRangeEdit(QWidget *parent, std::function<void()> entered) : QLineEdit(parent), m_entered(std::move(entered)) {}

protected:
    // Accepting the key ends its way here; an ignored Enter would travel on to the dialog, which
    // answers it by pressing a button.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_entered();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> m_entered;
};
} // namespace

SavePicturesDialog::SavePicturesDialog(int pageCount, const QString &bookPath, DrawPage drawPage, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_drawPage(std::move(drawPage))
{
    setObjectName(QStringLiteral("FrmSavePic"));
    setWindowTitle(QStringLiteral("另存为图片"));
    setFixedSize(452, 316);

    placed(new QLabel(QStringLiteral("所有页面"), this), "Label1", QRect(12, 8, 168, 18));
    m_allPagesList = pageList(this, "RzListBox1", 12);
    placed(new QLabel(QStringLiteral("需要保存的页面"), this), "Label2", QRect(272, 8, 168, 18));
    m_chosenPagesList = pageList(this, "RzListBox2", 272);
    QPushButton *addAllButton = moveButton(this, "BtnAddAll", QStringLiteral(">>"), QStringLiteral("添加全部"), 44);
    QPushButton *addButton = moveButton(this, "BtnAdd", QStringLiteral(">"), QStringLiteral("添加已选择"), 78);
    QPushButton *removeButton = moveButton(this, "BtnDel", QStringLiteral("<"), QStringLiteral("移除已选择"), 112);
    QPushButton *removeAllButton = moveButton(this, "BtnDelAll", QStringLiteral("<<"), QStringLiteral("移除全部"), 146);

    placed(new QLabel(QStringLiteral("保存路径"), this), "Label3", QRect(12, 196, 70, 22));
    m_folderEdit = placed(new QLineEdit(this), "RzButtonEdit1", QRect(84, 196, 356, 22));
    QAction *browseAction =
        m_folderEdit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browseAction->setObjectName(QStringLiteral("RzButtonEdit1Button"));
    placed(new QLabel(QStringLiteral("文件名前缀"), this), "Label4", QRect(12, 230, 70, 22));
    m_prefixEdit = placed(new QLineEdit(this), "RzEdit1", QRect(84, 230, 160, 22));
    placed(new QLabel(QStringLiteral("文件类型"), this), "Label5", QRect(256, 230, 60, 22));
    m_formatCombo = placed(new QComboBox(this), "RzComboBox1", QRect(320, 230, 120, 22));
    // save() casts the chosen index to PictureFormat, so these entries must stay in the order of
    // its enumerators.
    m_formatCombo->addItems(
        {QStringLiteral("JPEG"), QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("BMP")});
    m_formatCombo->setCurrentIndex(0);

    m_okButton = placed(new QPushButton(QStringLiteral("确定(&O)"), this), "BtnOk", QRect(272, 276, 80, 28));
    m_cancelButton = placed(new QPushButton(QStringLiteral("取消(&C)"), this), "BtnCancel", QRect(360, 276, 80, 28));

    QLabel *pageRangeLabel = placed(new QLabel(QStringLiteral("页码"), this), "LabelPageRange", QRect(12, 279, 30, 22));
    m_pageRangeEdit =
        placed(new PageRangeEdit(this, [this] { addPageRange(); }), "EditPageRange", QRect(44, 279, 96, 22));
    m_pageRangeEdit->setPlaceholderText(QStringLiteral("1,3-5"));
    m_pageRangeEdit->setToolTip(QStringLiteral("页码或范围，如 1,3-5，回车添加"));
    pageRangeLabel->setBuddy(m_pageRangeEdit);
    QPushButton *addRangeButton =
        placed(new QPushButton(QStringLiteral("添加"), this), "BtnAddRange", QRect(144, 278, 50, 24));
    addRangeButton->setToolTip(QStringLiteral("添加页码范围"));
    addRangeButton->setAutoDefault(false);
    m_currentPageButton =
        placed(new QPushButton(QStringLiteral("当前页"), this), "BtnCurrentPage", QRect(198, 278, 62, 24));
    m_currentPageButton->setToolTip(QStringLiteral("选择正在阅读的页面"));
    m_currentPageButton->setAutoDefault(false);

    // The panel lies over the lists from y 110 to 182, and its filled background hides what is
    // beneath. Label and bar are its children, so they show, hide and rise with it.
    m_progressPanel = placed(new QFrame(this), "RzPanel1", QRect(76, 110, 300, 72));
    m_progressPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_progressPanel->setAutoFillBackground(true);
    placed(new QLabel(QStringLiteral("正在保存，请稍候..."), m_progressPanel), "Label6", QRect(16, 10, 268, 20));
    m_progressBar = placed(new QProgressBar(m_progressPanel), "RzProgressBar1", QRect(16, 36, 268, 20));
    m_progressBar->setTextVisible(false);
    m_progressPanel->hide();

    connect(addAllButton, &QPushButton::clicked, this, &SavePicturesDialog::addAll);
    connect(addButton, &QPushButton::clicked, this, &SavePicturesDialog::addSelected);
    connect(removeButton, &QPushButton::clicked, this, &SavePicturesDialog::removeSelected);
    connect(removeAllButton, &QPushButton::clicked, this, &SavePicturesDialog::removeAll);
    connect(browseAction, &QAction::triggered, this, &SavePicturesDialog::chooseFolder);
    connect(m_okButton, &QPushButton::clicked, this, &SavePicturesDialog::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &SavePicturesDialog::reject);
    connect(addRangeButton, &QPushButton::clicked, this, &SavePicturesDialog::addPageRange);
    connect(m_currentPageButton, &QPushButton::clicked, this, &SavePicturesDialog::selectCurrentPage);

    useSongFont();
    // fill() sets m_pageCount, which setCurrentPage() compares against, so it has to run first.
    // The -1 leaves the current-page button disabled until a caller names a page.
    fill(pageCount, bookPath);
    setCurrentPage(-1);
}

void SavePicturesDialog::useSongFont()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(FontSupport::pointsToPixels(9));
    setFont(font);
}

// Rows are numbered from 1, while m_currentPage counts from 0. rowOfPage() and addPageRange()
// rebuild these texts to find rows, so they must use the same pageRowText() with the same page
// count.
void SavePicturesDialog::fill(int pageCount, const QString &bookPath)
{
    m_pageCount = pageCount;
    QStringList rows;
    rows.reserve(pageCount);
    for (int n = 1; n <= pageCount; ++n)
        rows << ExportNaming::pageRowText(n, pageCount);
    m_allPagesList->addItems(rows);
    const QFileInfo book(bookPath);
    m_prefixEdit->setText(ExportNaming::nameBeforeDot(book.fileName()));
    m_folderEdit->setText(bookPath.isEmpty() ? QString() : AppPaths::withTrailingSeparator(book.absolutePath()));
}

void SavePicturesDialog::run(QWidget *parent, int pageCount, const QString &bookPath, DrawPage drawPage,
                             int currentPage, QString *folder)
{
    SavePicturesDialog dialog(pageCount, bookPath, std::move(drawPage), parent);
    dialog.setCurrentPage(currentPage);
    // Replaces the book's folder, which the constructor put in the box; an empty or vanished
    // folder leaves that default in place.
    if (folder && !folder->isEmpty() && NativePath::isDir(*folder))
        dialog.m_folderEdit->setText(AppPaths::withTrailingSeparator(*folder));
    ModalDialogs::exec(dialog);
    // savedFolder() is filled only by a run that ended without error, so cancelling leaves the
    // caller's folder as it was.
    if (folder && !dialog.savedFolder().isEmpty())
        *folder = dialog.savedFolder();
}

void SavePicturesDialog::setCurrentPage(int page)
{
    // A page out of range counts as none: with 10 pages, 0 to 9 are kept, while 10 becomes -1 and
    // disables the button.
    m_currentPage = page >= 0 && page < m_pageCount ? page : -1;
    m_currentPageButton->setEnabled(m_currentPage >= 0);
}

void SavePicturesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A long book's list opens where the reader is, not at its first page.
    if (QListWidgetItem *row = rowOfPage(m_allPagesList, m_currentPage))
        m_allPagesList->scrollToItem(row, QAbstractItemView::PositionAtCenter);
}

// Looks a page up by its row text, page 0 as number 1. The result is null when there is no such
// page in this list, and the pointer dies once moveItems() takes the row out.
QListWidgetItem *SavePicturesDialog::rowOfPage(QListWidget *list, int page) const
{
    if (page < 0)
        return nullptr;
    const QList<QListWidgetItem *> found =
        list->findItems(ExportNaming::pageRowText(page + 1, m_pageCount), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

void SavePicturesDialog::selectCurrentPage()
{
    // The reader who asks for the current page wants it saved: it joins the chosen pages.
    if (QListWidgetItem *row = rowOfPage(m_allPagesList, m_currentPage)) {
        // moveItems() takes every selected row, so rows the user had marked are deselected first
        // and just the current page moves.
        m_allPagesList->clearSelection();
        row->setSelected(true);
        moveItems(m_allPagesList, m_chosenPagesList, false);
    }
    // Looked up afresh because moveItems() deleted the old item and made a new one. A page chosen
    // earlier skips the move above and is still selected here.
    if (QListWidgetItem *row = rowOfPage(m_chosenPagesList, m_currentPage)) {
        m_chosenPagesList->setCurrentItem(row, QItemSelectionModel::ClearAndSelect);
        m_chosenPagesList->scrollToItem(row, QAbstractItemView::PositionAtCenter);
        m_chosenPagesList->setFocus(Qt::OtherFocusReason);
    }
}

void SavePicturesDialog::addPageRange()
{
    const QString text = m_pageRangeEdit->text();
    QList<int> pages;
    QString error;
    if (!PageRangeList::parse(text, m_pageCount, pages, error)) {
        MessageBoxes::notice(this, QStringLiteral("页码范围无效\r\n") + text.trimmed());
        m_pageRangeEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Rows are matched by text, and the set drops repeated numbers. For "1,3-5" with page 3
    // already chosen, the loop below marks 1, 4 and 5, since row 3 is no longer in this list.
    QSet<QString> wanted;
    for (int n : pages)
        wanted.insert(ExportNaming::pageRowText(n, m_pageCount));
    m_allPagesList->clearSelection();
    for (int i = 0; i < m_allPagesList->count(); ++i) {
        if (wanted.contains(m_allPagesList->item(i)->text()))
            m_allPagesList->item(i)->setSelected(true);
    }
    moveItems(m_allPagesList, m_chosenPagesList, false);
}

// Rows travel as texts: each one taken is deleted from source and created anew, unselected, in
// target. With all set, the selection is ignored.
void SavePicturesDialog::moveItems(QListWidget *source, QListWidget *target, bool all)
{
    // Rows of one book have the same length, so sorting the texts keeps page order.
    source->setUpdatesEnabled(false);
    target->setUpdatesEnabled(false);
    QStringList moved;
    // Runs from the end because takeItem() shifts later rows up: with rows 1 and 3 marked, taking
    // 3 first leaves 1 in place. takeItem() also hands over ownership, hence the delete.
    for (int i = source->count() - 1; i >= 0; --i) {
        if (all || source->item(i)->isSelected()) {
            moved << source->item(i)->text();
            delete source->takeItem(i);
        }
    }
    target->addItems(moved);
    // The texts were collected last to first and join rows already present, so the target needs
    // sorting after each move.
    target->sortItems(Qt::AscendingOrder);
    source->setUpdatesEnabled(true);
    target->setUpdatesEnabled(true);
}

void SavePicturesDialog::addSelected()
{
    moveItems(m_allPagesList, m_chosenPagesList, false);
}

void SavePicturesDialog::removeSelected()
{
    moveItems(m_chosenPagesList, m_allPagesList, false);
}

void SavePicturesDialog::addAll()
{
    moveItems(m_allPagesList, m_chosenPagesList, true);
}

void SavePicturesDialog::removeAll()
{
    moveItems(m_chosenPagesList, m_allPagesList, true);
}

void SavePicturesDialog::chooseFolder()
{
    const QString current = m_folderEdit->text();
    const QString start = !current.isEmpty() && NativePath::isDir(current) ? current : QString();
    QString chosen = ModalDialogs::chooseFolder(this, QString(), start);
    if (chosen.isEmpty())
        chosen = start; // a cancelled browser leaves its starting folder behind
    // After a cancel with no valid starting folder, chosen is still empty and the typed text stays
    // untouched.
    if (!chosen.isEmpty() && NativePath::isDir(chosen))
        m_folderEdit->setText(chosen);
}

bool SavePicturesDialog::checkSaveInput()
{
    const QString problem =
        SaveInputCheck::firstProblem(m_chosenPagesList->count(), m_folderEdit->text(), m_prefixEdit->text());
    if (problem.isEmpty())
        return true;
    MessageBoxes::notice(this, problem);
    return false;
}

// Disabled buttons prevent a second start and a cancel by click; Esc and the window's close button
// end in reject(), which looks at m_running.
void SavePicturesDialog::setRunning(bool running)
{
    m_running = running;
    m_progressPanel->setVisible(running);
    if (running)
        m_progressPanel->raise();
    m_okButton->setEnabled(!running);
    m_cancelButton->setEnabled(!running);
}

void SavePicturesDialog::reject()
{
    // A run cannot be stopped; the dialog closes when it ends.
    if (!m_running)
        QDialog::reject();
}

// Starts a run and returns at once; the pages are written by the saveNextPage() calls that follow.
void SavePicturesDialog::save()
{
    if (m_running || !checkSaveInput())
        return;
    ExportRun::Request request;
    request.folder = AppPaths::withTrailingSeparator(m_folderEdit->text());
    request.prefix = m_prefixEdit->text();
    request.format = static_cast<PictureFormat>(m_formatCombo->currentIndex());
    for (int i = 0; i < m_chosenPagesList->count(); ++i)
        request.rows << m_chosenPagesList->item(i)->text();

    const int total = int(request.rows.size());
    setRunning(true);
    // checkSaveInput() ensured at least one row, so the range is not 0 to 0, which Qt shows as a
    // busy bar without progress.
    m_progressBar->setRange(0, total);
    m_progressBar->setValue(0);

    // A page at a time, back to the event loop between pages: the window keeps painting.
    ExportRun::Hooks hooks;
    hooks.progress = [this](int k, int) { m_progressBar->setValue(k); };
    hooks.draw = m_drawPage;
    m_stepper = std::make_unique<ExportRun::Stepper>(request, hooks);
    // Remembered here because the folder box may be edited during the run; it becomes
    // m_savedFolder only on success.
    m_savingTo = request.folder;
    QTimer::singleShot(0, this, &SavePicturesDialog::saveNextPage);
}

void SavePicturesDialog::saveNextPage()
{
    if (!m_stepper)
        return;
    m_stepper->step();
    if (!m_stepper->done()) {
        QTimer::singleShot(0, this, &SavePicturesDialog::saveNextPage);
        return;
    }
    // The result is copied out before reset() destroys the stepper.
    const ExportRun::Result result = m_stepper->result();
    m_stepper.reset();
    // Running ends before the signal and any message box, so listeners see isRunning() as false
    // and the dialog can be closed again after an error.
    setRunning(false);
    emit runFinished();
    // After an error the dialog stays open with its choices intact, so the user can change the
    // folder or format and start again.
    if (!result.ok()) {
        MessageBoxes::error(this, result.error);
        return;
    }
    // Set before accept(), because run() reads it as soon as the modal loop returns.
    m_savedFolder = m_savingTo;
    accept();
}
