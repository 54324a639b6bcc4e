/*
 * Lets the user collect pages in a second list, set folder, prefix and format, and then writes the
 * pictures inside the click on the OK button. MoveItems() carries row texts between the two lists,
 * and those texts are both the key for finding a page and the input of the export. BtnOkClick()
 * checks the form, builds the request and stays in ExportRun::run() until the run ends, letting
 * pending messages through after pages so the window can repaint. Since such messages can call
 * back into the dialog, m_running guards BtnOkClick() and reject() during that time.
 */
#include "export/TFrmSavePic.h"

#include "platform/PendingMessages.h"

#include "export/ExportNaming.h"
#include "export/ExportRun.h"
#include "export/PageRangeList.h"
#include "export/SaveInputCheck.h"
#include "platform/AppPaths.h"
#include "platform/FontSupport.h"
#include "platform/MessageBoxes.h"
#include "platform/ModalDialogs.h"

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

namespace {
template <typename W>
W *placed(W *widget, const char *name, const QRect &geometry)
{
    widget->setObjectName(QLatin1StringView(name));
    widget->setGeometry(geometry);
    return widget;
}

// The buttons stand in the gap between the lists: the left list ends at 12 + 168 = 180 and the
// right one starts at 272, so x 196 and width 60 leave 16 pixels on either side.
QPushButton *moveButton(QWidget *parent, const char *name, const QString &text, const QString &hint, int y)
{
    auto *button = placed(new QPushButton(text, parent), name, QRect(196, y, 60, 26));
    button->setToolTip(hint);
    // A focused auto-default button would take Enter as a click.
    button->setAutoDefault(false);
    return button;
}

QListWidget *pageList(QWidget *parent, const char *name, int x)
{
    auto *list = placed(new QListWidget(parent), name, QRect(x, 28, 168, 150));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The Song face's glyphs fill their whole cell; a little room between rows keeps them apart.
    list->setSpacing(1);
    // Lets the view measure one row and reuse its size, which keeps long books quick; it holds
    // only while all rows are equally high.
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
    // Both the main Enter key and the one on the keypad run the callback and stop here; other keys
    // get the normal line-edit handling.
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

TFrmSavePic::TFrmSavePic(int pageCount, const QString &bookPath, DrawPage drawPage, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint)
    , m_drawPage(std::move(drawPage))
{
    setObjectName(QStringLiteral("FrmSavePic"));
    setWindowTitle(QStringLiteral("另存为图片"));
    setFixedSize(452, 316);

    Label1 = placed(new QLabel(QStringLiteral("所有页面"), this), "Label1", QRect(12, 8, 168, 18));
    RzListBox1 = pageList(this, "RzListBox1", 12);
    Label2 = placed(new QLabel(QStringLiteral("需要保存的页面"), this), "Label2", QRect(272, 8, 168, 18));
    RzListBox2 = pageList(this, "RzListBox2", 272);
    BtnAddAll = moveButton(this, "BtnAddAll", QStringLiteral(">>"), QStringLiteral("添加全部"), 44);
    BtnAdd = moveButton(this, "BtnAdd", QStringLiteral(">"), QStringLiteral("添加已选择"), 78);
    BtnDel = moveButton(this, "BtnDel", QStringLiteral("<"), QStringLiteral("移除已选择"), 112);
    BtnDelAll = moveButton(this, "BtnDelAll", QStringLiteral("<<"), QStringLiteral("移除全部"), 146);

    Label3 = placed(new QLabel(QStringLiteral("保存路径"), this), "Label3", QRect(12, 196, 70, 22));
    RzButtonEdit1 = placed(new QLineEdit(this), "RzButtonEdit1", QRect(84, 196, 356, 22));
    RzButtonEdit1Button = RzButtonEdit1->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    RzButtonEdit1Button->setObjectName(QStringLiteral("RzButtonEdit1Button"));
    Label4 = placed(new QLabel(QStringLiteral("文件名前缀"), this), "Label4", QRect(12, 230, 70, 22));
    RzEdit1 = placed(new QLineEdit(this), "RzEdit1", QRect(84, 230, 160, 22));
    Label5 = placed(new QLabel(QStringLiteral("文件类型"), this), "Label5", QRect(256, 230, 60, 22));
    RzComboBox1 = placed(new QComboBox(this), "RzComboBox1", QRect(320, 230, 120, 22));
    // The index is cast to PictureFormat in BtnOkClick(), so adding or reordering entries must go
    // together with that enumeration.
    RzComboBox1->addItems({QStringLiteral("JPEG"), QStringLiteral("GIF"), QStringLiteral("PNG"), QStringLiteral("BMP")});
    RzComboBox1->setCurrentIndex(0);

    BtnOk = placed(new QPushButton(QStringLiteral("确定(&O)"), this), "BtnOk", QRect(272, 276, 80, 28));
    BtnCancel = placed(new QPushButton(QStringLiteral("取消(&C)"), this), "BtnCancel", QRect(360, 276, 80, 28));

    LabelPageRange = placed(new QLabel(QStringLiteral("页码"), this), "LabelPageRange", QRect(12, 279, 30, 22));
    EditPageRange =
        placed(new PageRangeEdit(this, [this] { addPageRange(); }), "EditPageRange", QRect(44, 279, 96, 22));
    EditPageRange->setPlaceholderText(QStringLiteral("1,3-5"));
    EditPageRange->setToolTip(QStringLiteral("页码或范围，如 1,3-5，回车添加"));
    LabelPageRange->setBuddy(EditPageRange);
    BtnAddRange = placed(new QPushButton(QStringLiteral("添加"), this), "BtnAddRange", QRect(144, 278, 50, 24));
    BtnAddRange->setToolTip(QStringLiteral("添加页码范围"));
    BtnAddRange->setAutoDefault(false);
    BtnCurrentPage = placed(new QPushButton(QStringLiteral("当前页"), this), "BtnCurrentPage", QRect(198, 278, 62, 24));
    BtnCurrentPage->setToolTip(QStringLiteral("选择正在阅读的页面"));
    BtnCurrentPage->setAutoDefault(false);

    // Created after the other widgets and hidden until setRunning() shows it. The label and the
    // bar belong to the panel, so their positions are relative to it.
    RzPanel1 = placed(new QFrame(this), "RzPanel1", QRect(76, 110, 300, 72));
    RzPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    RzPanel1->setAutoFillBackground(true);
    Label6 = placed(new QLabel(QStringLiteral("正在保存，请稍候..."), RzPanel1), "Label6", QRect(16, 10, 268, 20));
    RzProgressBar1 = placed(new QProgressBar(RzPanel1), "RzProgressBar1", QRect(16, 36, 268, 20));
    RzProgressBar1->setTextVisible(false);
    RzPanel1->hide();

    connect(BtnAddAll, &QPushButton::clicked, this, &TFrmSavePic::BtnAddAllClick);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmSavePic::BtnAddClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmSavePic::BtnDelClick);
    connect(BtnDelAll, &QPushButton::clicked, this, &TFrmSavePic::BtnDelAllClick);
    connect(RzButtonEdit1Button, &QAction::triggered, this, &TFrmSavePic::RzButtonEdit1ButtonClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmSavePic::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmSavePic::reject);
    connect(BtnAddRange, &QPushButton::clicked, this, &TFrmSavePic::addPageRange);
    connect(BtnCurrentPage, &QPushButton::clicked, this, &TFrmSavePic::selectCurrentPage);

    FormCreate();
    // Must come after the widgets exist and before setCurrentPage(), which needs the page count
    // stored here.
    fill(pageCount, bookPath);
    setCurrentPage(-1);
}

void TFrmSavePic::FormCreate()
{
    // Set on the dialog, the font passes to the child widgets that have none of their own.
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(FontSupport::pointsToPixels(9));
    setFont(font);
}

void TFrmSavePic::fill(int pageCount, const QString &bookPath)
{
    m_pageCount = pageCount;
    QStringList rows;
    rows.reserve(pageCount);
    for (int n = 1; n <= pageCount; ++n)
        rows << ExportNaming::pageRowText(n, pageCount);
    RzListBox1->addItems(rows);
    const QFileInfo book(bookPath);
    RzEdit1->setText(ExportNaming::NameBeforeDot(book.fileName()));
    // Without a book path there is no folder to suggest, so the box stays empty.
    RzButtonEdit1->setText(bookPath.isEmpty() ? QString() : AppPaths::withTrailingSeparator(book.absolutePath()));
}

void TFrmSavePic::ShowSavePic(QWidget *parent, int pageCount, const QString &bookPath, DrawPage drawPage,
                              int currentPage)
{
    // The dialog lives on the stack and ends with this call, so drawPage has to work only until
    // the modal loop returns.
    TFrmSavePic dialog(pageCount, bookPath, std::move(drawPage), parent);
    dialog.setCurrentPage(currentPage);
    ModalDialogs::exec(dialog);
}

void TFrmSavePic::setCurrentPage(int page)
{
    // Valid pages run from 0 to m_pageCount - 1; with 5 pages, 4 is kept and 5 becomes -1, which
    // also disables the button.
    m_currentPage = page >= 0 && page < m_pageCount ? page : -1;
    BtnCurrentPage->setEnabled(m_currentPage >= 0);
}

void TFrmSavePic::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A long book's list opens where the reader is, not at its first page.
    if (QListWidgetItem *row = rowOfPage(RzListBox1, m_currentPage))
        RzListBox1->scrollToItem(row, QAbstractItemView::PositionAtCenter);
}

// The items carry no page index, so the text is rebuilt and compared whole: page 4 is searched as
// number 5. Null means the page is not in this list, or that page is negative.
QListWidgetItem *TFrmSavePic::rowOfPage(QListWidget *list, int page) const
{
    if (page < 0)
        return nullptr;
    const QList<QListWidgetItem *> found =
        list->findItems(ExportNaming::pageRowText(page + 1, m_pageCount), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Shows the page where it is without moving it. MoveItems() keeps a page in one list at a time, so
// the search ends at the first hit; with no current page both lookups give null and nothing
// changes.
void TFrmSavePic::selectCurrentPage()
{
    for (QListWidget *list : {RzListBox1, RzListBox2}) {
        if (QListWidgetItem *row = rowOfPage(list, m_currentPage)) {
            // Replaces the old selection, so a following click on a move button takes just this
            // page.
            list->setCurrentItem(row, QItemSelectionModel::ClearAndSelect);
            list->scrollToItem(row, QAbstractItemView::PositionAtCenter);
            list->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TFrmSavePic::addPageRange()
{
    const QString text = EditPageRange->text();
    QList<int> pages;
    QString error;
    if (!PageRangeList::parse(text, m_pageCount, pages, error)) {
        MessageBoxes::notice(this, QStringLiteral("页码范围无效\r\n") + text.trimmed());
        // Neither list has changed at this point, and the typed text stays in the box to be
        // corrected.
        EditPageRange->setFocus(Qt::OtherFocusReason);
        return;
    }
    QSet<QString> wanted;
    for (int n : pages)
        wanted.insert(ExportNaming::pageRowText(n, m_pageCount));
    // MoveItems() takes whatever is selected, so rows marked by hand must be cleared or they would
    // go along with the range. Pages already chosen are not in this list and are passed over.
    RzListBox1->clearSelection();
    for (int i = 0; i < RzListBox1->count(); ++i) {
        if (wanted.contains(RzListBox1->item(i)->text()))
            RzListBox1->item(i)->setSelected(true);
    }
    MoveItems(RzListBox1, RzListBox2, false);
}

void TFrmSavePic::MoveItems(QListWidget *source, QListWidget *target, bool all)
{
    // Rows of one book have the same length, so sorting the texts keeps page order.
    source->setUpdatesEnabled(false);
    target->setUpdatesEnabled(false);
    QStringList moved;
    // Counting down keeps the remaining indexes valid while rows are removed: taking row 2 going
    // upward would put the old row 3 at index 2, and the next test at 3 would skip it.
    for (int i = source->count() - 1; i >= 0; --i) {
        if (all || source->item(i)->isSelected()) {
            moved << source->item(i)->text();
            delete source->takeItem(i);
        }
    }
    target->addItems(moved);
    // Needed in both directions: rows put back must also land among the unchosen pages in page
    // order.
    target->sortItems(Qt::AscendingOrder);
    source->setUpdatesEnabled(true);
    target->setUpdatesEnabled(true);
}

void TFrmSavePic::BtnAddClick()
{
    MoveItems(RzListBox1, RzListBox2, false);
}

void TFrmSavePic::BtnDelClick()
{
    MoveItems(RzListBox2, RzListBox1, false);
}

void TFrmSavePic::BtnAddAllClick()
{
    MoveItems(RzListBox1, RzListBox2, true);
}

void TFrmSavePic::BtnDelAllClick()
{
    MoveItems(RzListBox2, RzListBox1, true);
}

void TFrmSavePic::RzButtonEdit1ButtonClick()
{
    const QString current = RzButtonEdit1->text();
    // A typed path that is not an existing folder is not offered as the starting point.
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : QString();
    QString chosen = ModalDialogs::chooseFolder(this, QString(), start);
    if (chosen.isEmpty())
        chosen = start; // a cancelled browser leaves its starting folder behind
    if (!chosen.isEmpty() && QFileInfo(chosen).isDir())
        RzButtonEdit1->setText(chosen);
}

bool TFrmSavePic::CheckSaveInput()
{
    const QString problem = SaveInputCheck::firstProblem(RzListBox2->count(), RzButtonEdit1->text(), RzEdit1->text());
    if (problem.isEmpty())
        return true;
    MessageBoxes::notice(this, problem);
    return false;
}

// The panel is raised to lie above the lists. Both buttons come back when the run ends, whether it
// succeeded or not.
void TFrmSavePic::setRunning(bool running)
{
    m_running = running;
    RzPanel1->setVisible(running);
    if (running)
        RzPanel1->raise();
    BtnOk->setEnabled(!running);
    BtnCancel->setEnabled(!running);
}

void TFrmSavePic::reject()
{
    // A run cannot be stopped; the dialog closes when it ends.
    if (!m_running)
        QDialog::reject();
}

void TFrmSavePic::BtnOkClick()
{
    // m_running is tested first, so a call arriving while pages are written neither starts a
    // nested run nor shows a message.
    if (m_running || !CheckSaveInput())
        return;
    ExportRun::Request request;
    request.folder = AppPaths::withTrailingSeparator(RzButtonEdit1->text());
    request.prefix = RzEdit1->text();
    request.format = static_cast<PictureFormat>(RzComboBox1->currentIndex());
    // Copies the rows in list order, which MoveItems() keeps sorted, so edits to the list during
    // the run do not change the request.
    for (int i = 0; i < RzListBox2->count(); ++i)
        request.rows << RzListBox2->item(i)->text();

    const int total = int(request.rows.size());
    setRunning(true);
    RzProgressBar1->setRange(0, total);
    RzProgressBar1->setValue(0);
    // Gives the panel a chance to appear before the first page is drawn, as the loop below does
    // not return to the event loop by itself.
    letPendingMessagesRun();

    ExportRun::Hooks hooks;
    hooks.progress = [this](int k, int) { RzProgressBar1->setValue(k); };
    hooks.draw = m_drawPage;
    // Repaints and input are handled here during the run, which is why setRunning(true) has to
    // come before it.
    hooks.afterPage = letPendingMessagesRun;
    const ExportRun::Result result = ExportRun::run(request, hooks);
    // Cleared before the error box and before leaving, as reject() would otherwise refuse to close
    // the dialog after a failed run.
    setRunning(false);
    // A failed run leaves the dialog open with the chosen pages still listed, ready for another
    // try.
    if (!result.ok()) {
        MessageBoxes::error(this, result.error);
        return;
    }
    accept();
}
