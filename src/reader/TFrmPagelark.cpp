/*
 * Builds a text reader's main window, keeps the open book and its settings, and passes work to
 * helper controllers. OpenBook turns a file into decoded text, m_pages, page surfaces and list
 * rows; painting later pulls each page back out of m_pages. Page view and page list follow each
 * other: selecting a row scrolls the view, and scrolling selects a row, with negative tag values
 * breaking the loop. Font, spacing and paper settings sit in LineFonts[1] and PageMsg, which
 * layout and drawing both read. The widgets must exist before FormCreate loads settings into them,
 * and FormClose writes settings, marks and histories back.
 */
#include "reader/TFrmPagelark.h"

#include "bookmarks/BookmarkController.h"
#include "platform/AppPaths.h"
#include "platform/BookBytes.h"
#include "platform/Cp936Codec.h"
#include "text/FileDigest.h"
#include "platform/FontSupport.h"
#include "platform/IconFactory.h"
#include "platform/MessageBoxes.h"
#include "platform/NativePath.h"
#include "platform/StepTrace.h"
#include "platform/WinColor.h"
#include "history/HistoryMenu.h"
#include "navigation/NavigationController.h"
#include "library/FileListController.h"
#include "library/ShellActions.h"
#include "reader/AutoScroller.h"
#include "reader/EncodingMenu.h"
#include "reader/NightPaper.h"
#include "reader/PageListModel.h"
#include "reader/PagePainter.h"
#include "reader/PageRelayout.h"
#include "reader/PageView.h"
#include "export/PagePicture.h"
#include "export/TFrmSavePic.h"
#include "script/ScriptCommand.h"
#include "settings/OptionsCommand.h"
#include "text/TextDecoder.h"
#include "reader/ValueLabel.h"
#include "reader/WindowRoom.h"
#include "settings/FontDialog.h"
#include "settings/IniFile.h"
#include "settings/Options.h"
#include "settings/TFrmLineSpace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <future>

namespace {
// Serves as both the application name and the window title, set together in FormCreate.
const QString kAppTitle = QStringLiteral("Pagelark V3.1.0.0");
constexpr qint64 kWindowColor = 16183522;
// A starting value for the page view's background; LoadOptions replaces it with the stored colour
// before the window is shown.
constexpr qint64 kDefaultViewColor = 10329501;

// Builds a fresh object at each call. A caller that needs the error text of a failed write must
// therefore keep the object it wrote with, as SaveOptions does.
IniFile optionsFile()
{
    return IniFile(AppPaths::AppPath() + QStringLiteral("Options.ini"));
}

// Sets a slider while its guard keeps the change handler from acting.
void setGuarded(QSlider *slider, int &tag, int position)
{
    // The change handlers act on a tag of 0 or more. The signal is delivered inside setValue, so
    // the handler has already run and seen -1 by the time the tag returns to 0. When the position
    // does not change no handler runs at all, and callers refresh the label themselves.
    tag = -1;
    slider->setValue(position); // clamps to the range; reports only a real change
    tag = 0;
}

// The speed slider's value in seconds, rounded to a tenth, in the shortest form: "0.5Sec.", "5Sec.".
// Halves round up (the values are positive): 750 ms reads 0.8, 1250 ms 1.3. The decimal separator
// is the default locale's (the system's unless the program sets another).
QString speedLabelText(int position)
{
    // The slider starts at 0 for 500 ms, hence the 500; the 50 rounds the division to the nearest
    // tenth. Position 0 gives 550 / 100 = 5, shown as 0.5, and position 4500 gives 5050 / 100 =
    // 50, shown as 5.
    const int tenths = (position + 500 + 50) / 100;
    return QLocale().toString(tenths / 10.0, 'g', QLocale::FloatingPointShortest) + QStringLiteral("Sec.");
}

// The pale gradient strip behind the top tool bar.
class TopPanel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // The gradient is made anew for each paint from the current height, so it spans the strip
    // whatever its size. The border is drawn at height() - 1, the last pixel row inside the
    // widget.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xf4, 0xfa, 0xfd));
        g.setColorAt(1, QColor(0xc9, 0xe0, 0xec));
        p.fillRect(rect(), g);
        p.setPen(QColor(0x9f, 0xbf, 0xd0));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};
} // namespace

// The layout comes first because FormCreate writes stored settings into the sliders, the page view
// and the helpers that buildMenus creates.
TFrmPagelark::TFrmPagelark(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FrmPagelark"));
    buildLayout();
    FormCreate();
}

// Nothing is saved here. Settings, marks and histories are written by FormClose, which runs from
// the close event.
TFrmPagelark::~TFrmPagelark()
{
    FormDestroy();
}

// The status pane's text is itself the record of the path; ReopenBook and BtnSaveAsClick read it
// back through here. The label must therefore hold the plain full path, not a shortened or
// decorated one. While a book opens it names the previous book until buildPagesAndRows replaces
// it.
QString TFrmPagelark::openBookPath() const
{
    return RzStatusPane4->text();
}

// Takes the same route as files dropped on the window. It needs m_fileList, which is created at
// the end of FormCreate.
void TFrmPagelark::openPaths(const QStringList &paths)
{
    m_fileList->openDropped(paths);
}

// ---- Layout ------------------------------------------------------------------------------

QToolButton *TFrmPagelark::addToolButton(QWidget *parent, const QString &name, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, so the page keys keep working on the list or
    // the page view after a button is used.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Creates the buttons and sliders and stores them in members that later steps use. Signals are
// connected at the end, when the labels the slider handlers write to have been assigned.
void TFrmPagelark::buildTopPanel(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(4);

    // The caption doubles as the tool tip, and the button is returned so that the caller can keep
    // it in a member.
    auto bigButton = [&](const QString &name, const QString &caption, IconFactory::Glyph glyph) {
        QToolButton *b = addToolButton(panel, name, caption);
        b->setText(caption);
        b->setIcon(IconFactory::icon(glyph));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(74, 54);
        row->addWidget(b);
        return b;
    };
    BtnOpen = bigButton(QStringLiteral("BtnOpen"), QStringLiteral("选择文件"), IconFactory::Glyph::OpenFile);
    BtnOpenFolder = bigButton(QStringLiteral("BtnOpenFolder"), QStringLiteral("打开文件夹"), IconFactory::Glyph::OpenFolder);
    BtnSaveAs = bigButton(QStringLiteral("BtnSaveAs"), QStringLiteral("另存为图片"), IconFactory::Glyph::SaveAsPicture);
    row->addSpacing(10);

    auto smallButton = [&](const QString &name, const QString &hint, IconFactory::Glyph glyph) {
        QToolButton *b = addToolButton(panel, name, hint);
        b->setIcon(IconFactory::icon(glyph));
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(30, 30);
        row->addWidget(b);
        return b;
    };
    BtnFont = smallButton(QStringLiteral("BtnFont"), QStringLiteral("字体"), IconFactory::Glyph::Font);
    BtnLineSpace = smallButton(QStringLiteral("BtnLineSpace"), QStringLiteral("行间距"), IconFactory::Glyph::LineSpace);
    BtnAutoScroll = smallButton(QStringLiteral("BtnAutoScroll"), QStringLiteral("自动滚屏"), IconFactory::Glyph::AutoScroll);
    // A click flips the checked state before BtnAutoScrollClick runs. The menu command calls the
    // same slot directly and does not flip the button, so the slot cannot assume that the state
    // has just changed.
    BtnAutoScroll->setCheckable(true);
    row->addSpacing(10);

    // Slider positions start at 0 and the handlers add the offset of the real value. The label
    // parameter is a reference to a member pointer, filled in here so that Label1 to Label3 are
    // usable once the call returns.
    auto slider = [&](const QString &name, const QString &hint, int max, QLabel *&label, const QString &labelName,
                      const QString &labelText, const QString &widest) {
        auto *s = new QSlider(Qt::Horizontal, panel);
        s->setObjectName(name);
        s->setToolTip(hint);
        s->setRange(0, max);
        // 110 pixels where there is room; in a narrow window the sliders give way, not their labels.
        s->setMinimumWidth(50);
        s->setMaximumWidth(110);
        s->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Sliders take the wheel only when focused, so scrolling over the bar never re-lays out.
        s->setFocusPolicy(Qt::StrongFocus);
        label = new ValueLabel(widest, labelText, panel);
        label->setObjectName(labelName);
        row->addWidget(s, 1);
        row->addWidget(label);
        return s;
    };
    // Positions 0 to 16 stand for font sizes 8 to 24; the offset of 8 is repeated wherever the
    // position is read or set, and the clamp in BtnFontClick matches this range.
    TrackBarFontSize = slider(QStringLiteral("TrackBarFontSize"), QStringLiteral("字体大小"), 16, Label1,
                              QStringLiteral("Label1"), QStringLiteral("8"), QStringLiteral("24"));
    // The position is the line spacing itself, with no offset.
    TrackBarHJJ = slider(QStringLiteral("TrackBarHJJ"), QStringLiteral("行间距"), 20, Label2, QStringLiteral("Label2"),
                         QStringLiteral("0"), QStringLiteral("20"));
    // Positions 0 to 4500 stand for intervals of 500 to 5000 ms, so reading the slider adds 500
    // and setting it subtracts 500.
    TrackBarSpeed = slider(QStringLiteral("TrackBarSpeed"), QStringLiteral("滚屏速度"), 4500, Label3,
                           QStringLiteral("Label3"), QStringLiteral("0.5Sec."), QStringLiteral("4.5Sec."));
    row->addStretch(1);

    connect(BtnOpen, &QToolButton::clicked, this, &TFrmPagelark::BtnOpenClick);
    connect(BtnOpenFolder, &QToolButton::clicked, this, &TFrmPagelark::BtnOpenFolderClick);
    connect(BtnSaveAs, &QToolButton::clicked, this, &TFrmPagelark::BtnSaveAsClick);
    connect(BtnFont, &QToolButton::clicked, this, &TFrmPagelark::BtnFontClick);
    connect(BtnLineSpace, &QToolButton::clicked, this, &TFrmPagelark::BtnLineSpaceClick);
    connect(BtnAutoScroll, &QToolButton::clicked, this, &TFrmPagelark::BtnAutoScrollClick);
    connect(TrackBarFontSize, &QSlider::valueChanged, this, &TFrmPagelark::TrackBarFontSizeChange);
    connect(TrackBarHJJ, &QSlider::valueChanged, this, &TFrmPagelark::TrackBarHJJChange);
    connect(TrackBarSpeed, &QSlider::valueChanged, this, &TFrmPagelark::TrackBarSpeedChange);
}

// Builds the file list above and the page list with its buttons below. m_navigation must already
// exist, because it wraps the page list. The splitter is returned without a parent, and the
// caller's addWidget gives it one.
QWidget *TFrmPagelark::buildLeftPane()
{
    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);

    RzListViewFiles = new QTreeWidget(Splitter1);
    RzListViewFiles->setObjectName(QStringLiteral("RzListViewFiles"));
    RzListViewFiles->setColumnCount(2);
    RzListViewFiles->setHeaderLabels({QStringLiteral("文件"), QStringLiteral("大小")});
    RzListViewFiles->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    RzListViewFiles->setColumnWidth(0, 161);
    RzListViewFiles->setColumnWidth(1, 55);
    // Keeps the size column at its own width instead of letting it swell to fill the pane.
    RzListViewFiles->header()->setStretchLastSection(false);
    RzListViewFiles->setRootIsDecorated(false);
    RzListViewFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    RzListViewFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    RzListViewFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows stay in the order in which they were added; a click on a header does not reorder them.
    RzListViewFiles->setSortingEnabled(false);
    RzListViewFiles->setUniformRowHeights(true);
    // Right clicks then arrive as ordinary mouse presses rather than as context menu events, which
    // would otherwise be offered to the parent widgets.
    RzListViewFiles->setContextMenuPolicy(Qt::PreventContextMenu);

    auto *lower = new QWidget(Splitter1);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);

    RzPanel2 = new QWidget(lower);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    auto *bar = new QHBoxLayout(RzPanel2);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    auto pageButton = [&](const QString &name, const QString &hint, IconFactory::Glyph glyph) {
        QToolButton *b = addToolButton(RzPanel2, name, hint);
        b->setIcon(IconFactory::icon(glyph));
        b->setIconSize(QSize(16, 16));
        bar->addWidget(b);
        return b;
    };
    BtnFirst = pageButton(QStringLiteral("BtnFirst"), QStringLiteral("第一页"), IconFactory::Glyph::FirstPage);
    BtnUp = pageButton(QStringLiteral("BtnUp"), QStringLiteral("上一页"), IconFactory::Glyph::PreviousPage);
    BtnDown = pageButton(QStringLiteral("BtnDown"), QStringLiteral("下一页"), IconFactory::Glyph::NextPage);
    RzToolButton3 = pageButton(QStringLiteral("RzToolButton3"), QStringLiteral("最后一页"), IconFactory::Glyph::LastPage);
    BtnGoTo = pageButton(QStringLiteral("BtnGoTo"), QStringLiteral("跳转到书签"), IconFactory::Glyph::GoToMark);
    BtnMark = pageButton(QStringLiteral("BtnMark"), QStringLiteral("当前页设书签"), IconFactory::Glyph::SetMark);
    bar->addStretch(1);
    lowerLayout->addWidget(RzPanel2);

    m_pageListModel = new PageListModel(this);
    m_pageListModel->setIcons(IconFactory::icon(IconFactory::Glyph::Page), IconFactory::icon(IconFactory::Glyph::SetMark));
    RzListViewPages = new QTreeView(lower);
    RzListViewPages->setObjectName(QStringLiteral("RzListViewPages"));
    // The model goes in before the column widths are set, because a header without a model has no
    // sections to size. It also gives the view the selection model that buildLayout connects to;
    // another setModel call would create a new selection model and lose that connection.
    RzListViewPages->setModel(m_pageListModel);
    RzListViewPages->setRootIsDecorated(false);
    // Lets the view measure one row and reuse its height, which matters for a book with thousands
    // of pages.
    RzListViewPages->setUniformRowHeights(true);
    RzListViewPages->setSelectionMode(QAbstractItemView::SingleSelection);
    RzListViewPages->setSelectionBehavior(QAbstractItemView::SelectRows);
    RzListViewPages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzListViewPages->setAllColumnsShowFocus(true);
    RzListViewPages->setColumnWidth(0, 60);
    RzListViewPages->setColumnWidth(1, 166);
    // The first line takes whatever width the pane gives the list, so there is nothing to scroll
    // sideways to.
    RzListViewPages->header()->setStretchLastSection(true);
    RzListViewPages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The right press reaches the viewport as a plain mouse event, and eventFilter opens
    // PopupMenuPages from it.
    RzListViewPages->setContextMenuPolicy(Qt::PreventContextMenu);
    lowerLayout->addWidget(m_navigation->wrapPageList(RzListViewPages), 1);

    Splitter1->setSizes({152, 400});
    // When the window grows taller the extra height goes to the page list, while the file list
    // keeps its share.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    connect(BtnFirst, &QToolButton::clicked, this, &TFrmPagelark::BtnFirstClick);
    connect(BtnUp, &QToolButton::clicked, this, &TFrmPagelark::BtnUpClick);
    connect(BtnDown, &QToolButton::clicked, this, &TFrmPagelark::BtnDownClick);
    connect(RzToolButton3, &QToolButton::clicked, this, &TFrmPagelark::RzToolButton3Click);
    connect(BtnMark, &QToolButton::clicked, this, &TFrmPagelark::M_SetMarkClick);
    // The signal's item and column are dropped, as the slot takes no arguments; it is the same
    // slot the popup menu's read command uses.
    connect(RzListViewFiles, &QTreeWidget::itemDoubleClicked, this, &TFrmPagelark::PM_OpenTxtClick);
    return Splitter1;
}

void TFrmPagelark::buildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    bar->setSizeGripEnabled(false);
    // Each pane is a holder widget with an optional icon and a label. The label is returned, so
    // later setText calls never touch the icon.
    auto pane = [&](const QString &name, bool withIcon, int stretch) {
        auto *holder = new QWidget(bar);
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->setSpacing(3);
        if (withIcon) {
            auto *icon = new QLabel(holder);
            icon->setPixmap(IconFactory::pixmap(IconFactory::Glyph::Page, 14));
            layout->addWidget(icon);
        }
        auto *label = new QLabel(holder);
        label->setObjectName(name);
        // The panes show file paths among other texts. Without this the label would guess the
        // format, and a path that looks like markup could be rendered instead of shown letter by
        // letter.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label, stretch);
        bar->addWidget(holder, stretch);
        return label;
    };
    RzStatusPane1 = pane(QStringLiteral("RzStatusPane1"), true, 0);
    RzStatusPane3 = pane(QStringLiteral("RzStatusPane3"), false, 0);
    RzStatusPane2 = pane(QStringLiteral("RzStatusPane2"), true, 0);
    // The path is the one pane with a stretch factor, so it takes the width the others leave.
    RzStatusPane4 = pane(QStringLiteral("RzStatusPane4"), true, 1);
    setStatusBar(bar);
}

void TFrmPagelark::addSeparator(QMenu *menu, const QString &name)
{
    QAction *sep = menu->addSeparator();
    sep->setObjectName(name);
}

// Returns the action so that callers can chain an icon or keep a pointer. The slot may be null, in
// which case the action is created but left unconnected.
QAction *TFrmPagelark::addMenuAction(QMenu *menu, const QString &name, const QString &caption,
                                     void (TFrmPagelark::*slot)())
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    return action;
}

// Fills the menu bar and creates the helpers that add commands of their own. The order of the
// calls is the order of the items on screen, so moving a helper's construction moves its commands.
void TFrmPagelark::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto topMenu = [&](const QString &name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    // The submenu starts with one placeholder item whose data is -1, which gives it something to
    // show until the real entries are built.
    auto subMenu = [&](QMenu *parent, const QString &name, const QString &caption, const QString &placeholderName) {
        QMenu *m = parent->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        QAction *none = m->addAction(QStringLiteral("无"));
        none->setObjectName(placeholderName);
        none->setData(-1);
        return m;
    };

    M_File = topMenu(QStringLiteral("M_File"), QStringLiteral("  文件(&F) "));
    addMenuAction(M_File, QStringLiteral("M_Open"), QStringLiteral("选择文件(&O)"), &TFrmPagelark::BtnOpenClick)
        ->setIcon(IconFactory::icon(IconFactory::Glyph::OpenFile));
    addMenuAction(M_File, QStringLiteral("M_OpenFolder"), QStringLiteral("打开文件夹(&F)"), &TFrmPagelark::BtnOpenFolderClick)
        ->setIcon(IconFactory::icon(IconFactory::Glyph::OpenFolder));
    addSeparator(M_File, QStringLiteral("N9"));
    addMenuAction(M_File, QStringLiteral("M_SaveAs"), QStringLiteral("另存为图片(&S)"), &TFrmPagelark::BtnSaveAsClick)
        ->setIcon(IconFactory::icon(IconFactory::Glyph::SaveAsPicture));
    addSeparator(M_File, QStringLiteral("N1"));
    M_HisFile = subMenu(M_File, QStringLiteral("M_HisFile"), QStringLiteral("历史记录 - 文件(&H)"), QStringLiteral("N5"));
    M_HisFolder = subMenu(M_File, QStringLiteral("M_HisFolder"), QStringLiteral("历史记录 - 文件夹(&L)"), QStringLiteral("N4"));
    addSeparator(M_File, QStringLiteral("N3"));
    addMenuAction(M_File, QStringLiteral("M_Close"), QStringLiteral("退出(&X)"), &TFrmPagelark::M_CloseClick);

    M_Mark = topMenu(QStringLiteral("M_Mark"), QStringLiteral("  书签(&M) "));
    M_SetMark = addMenuAction(M_Mark, QStringLiteral("M_SetMark"), QStringLiteral("当前页设书签(&M)"), &TFrmPagelark::M_SetMarkClick);
    // The shortcut is given to this action alone. The popup menu has a second action for the same
    // slot, and a shortcut on both would be ambiguous, so that neither would fire.
    M_SetMark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    M_SetMark->setIcon(IconFactory::icon(IconFactory::Glyph::SetMark));
    addSeparator(M_Mark, QStringLiteral("N11"));
    M_GoToMark = subMenu(M_Mark, QStringLiteral("M_GoToMark"), QStringLiteral("跳转到书签(&G)"), QStringLiteral("N8"));
    M_GoToMark->menuAction()->setIcon(IconFactory::icon(IconFactory::Glyph::GoToMark));
    addMenuAction(M_Mark, QStringLiteral("M_DelAllMark"), QStringLiteral("删除所有书签(&D)"), &TFrmPagelark::M_DelAllMarkClick);

    M_Option = topMenu(QStringLiteral("M_Option"), QStringLiteral("  选项(&O) "));
    addMenuAction(M_Option, QStringLiteral("M_Font"), QStringLiteral("字体(&F)"), &TFrmPagelark::BtnFontClick);
    addMenuAction(M_Option, QStringLiteral("M_LineSpace"), QStringLiteral("行间距(&H)"), &TFrmPagelark::BtnLineSpaceClick);
    addMenuAction(M_Option, QStringLiteral("M_Options"), QStringLiteral("设置(&O)"), &TFrmPagelark::M_OptionsClick);
    // Behind a separator: the side panel, full screen and night paper commands.
    m_room = new WindowRoom(*this);
    m_nightPaper = new NightPaper(*this);

    M_Aplay = topMenu(QStringLiteral("M_Aplay"), QStringLiteral("  应用(&A) "));
    M_AutoScroll = addMenuAction(M_Aplay, QStringLiteral("M_AutoScroll"), QStringLiteral("自动滚屏(&S)"),
                                 &TFrmPagelark::BtnAutoScrollClick);
    addSeparator(M_Aplay, QStringLiteral("N2"));
    addMenuAction(M_Aplay, QStringLiteral("M_FTJT"), QStringLiteral("繁体转简体(&F)"), &TFrmPagelark::M_FTJTClick);
    addMenuAction(M_Aplay, QStringLiteral("M_JTFT"), QStringLiteral("简体转繁体(&J)"), &TFrmPagelark::M_JTFTClick);

    H3 = topMenu(QStringLiteral("H3"), QStringLiteral("  帮助(&H) "));
    addMenuAction(H3, QStringLiteral("M_HomePage"), QStringLiteral("主页(&P)"), &TFrmPagelark::M_HomePageClick)
        ->setIcon(IconFactory::icon(IconFactory::Glyph::HomePage));
    // Comes after the help menu is made, because it is handed that menu's action.
    m_navigation->addMenu(bar, H3->menuAction());

    // Last in the options menu, after every other item.
    m_encodingMenu = new EncodingMenu(*this, M_Option);
}

// Runs after buildLeftPane, because the bookmark menu is attached to BtnGoTo, which is created
// there.
void TFrmPagelark::buildPopupMenus()
{
    PopupMenuPages = new QMenu(this);
    PopupMenuPages->setObjectName(QStringLiteral("PopupMenuPages"));
    addMenuAction(PopupMenuPages, QStringLiteral("PM_Mark"), QStringLiteral("当前页设书签"), &TFrmPagelark::M_SetMarkClick)
        ->setIcon(IconFactory::icon(IconFactory::Glyph::SetMark));

    PopupMenuFiles = new QMenu(this);
    PopupMenuFiles->setObjectName(QStringLiteral("PopupMenuFiles"));
    addMenuAction(PopupMenuFiles, QStringLiteral("PM_OpenTxt"), QStringLiteral("阅读"), &TFrmPagelark::PM_OpenTxtClick);
    addSeparator(PopupMenuFiles, QStringLiteral("N6"));
    addMenuAction(PopupMenuFiles, QStringLiteral("PM_OpenShell"), QStringLiteral("外部打开"), &TFrmPagelark::PM_OpenShellClick);
    addMenuAction(PopupMenuFiles, QStringLiteral("PM_OpenShellEx"), QStringLiteral("使用指定软件打开"),
                  &TFrmPagelark::PM_OpenShellExClick);
    addSeparator(PopupMenuFiles, QStringLiteral("N7"));
    addMenuAction(PopupMenuFiles, QStringLiteral("PM_CloseTxt"), QStringLiteral("移除"), &TFrmPagelark::PM_CloseTxtClick);
    addSeparator(PopupMenuFiles, QStringLiteral("N12"));
    addMenuAction(PopupMenuFiles, QStringLiteral("PM_Prop"), QStringLiteral("属性"), &TFrmPagelark::PM_PropClick);

    PopupMenuMark = new QMenu(this);
    PopupMenuMark->setObjectName(QStringLiteral("PopupMenuMark"));
    QAction *none = PopupMenuMark->addAction(QStringLiteral("无"));
    none->setObjectName(QStringLiteral("PM_None"));
    none->setData(-1);
    BtnGoTo->setMenu(PopupMenuMark);
    // A press opens the menu at once. BtnGoTo has no click slot of its own; the jump is made by
    // the entry chosen.
    BtnGoTo->setPopupMode(QToolButton::InstantPopup);
}

// Assembles the window from top to bottom and wires the page view, the page list and the timer to
// their handlers. The steps depend on each other: the panes need m_navigation, the popup menus
// need the buttons, and the event filter needs the widgets it compares against.
void TFrmPagelark::buildLayout()
{
    // Created before anything else because both panes and the menu bar call it while they are
    // being built.
    m_navigation = std::make_unique<NavigationController>(*this);
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    RzPanelTop = new TopPanel(central);
    RzPanelTop->setObjectName(QStringLiteral("RzPanelTop"));
    RzPanelTop->setFixedHeight(68);
    buildTopPanel(RzPanelTop);
    column->addWidget(RzPanelTop);

    auto *middle = new QWidget(central);
    middle->setObjectName(QStringLiteral("RzPanelM"));
    auto *middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(4, 4, 4, 4);
    RzSplitter1 = new QSplitter(Qt::Horizontal, middle);
    RzSplitter1->setObjectName(QStringLiteral("RzSplitter1"));
    RzSplitter1->setChildrenCollapsible(false);
    RzSplitter1->addWidget(buildLeftPane());
    ScrollBoxPages = new PageView(RzSplitter1);
    ScrollBoxPages->setViewColor(colorFromInt(kDefaultViewColor));
    RzSplitter1->addWidget(m_navigation->wrapPageView(ScrollBoxPages));
    // Growing the window widens the page view, not the lists: at 1024 pixels the default page
    // then fits beside the side panel with its gaps and the scroll bar.
    RzSplitter1->setStretchFactor(0, 0);
    RzSplitter1->setStretchFactor(1, 1);
    // 235 + 477 = 712, the starting width of 720 less the two 4-pixel margins. The splitter treats
    // the figures as weights when the room differs, so they need not add up exactly.
    RzSplitter1->setSizes({235, 477});
    middleLayout->addWidget(RzSplitter1);
    column->addWidget(middle, 1);
    setCentralWidget(central);

    buildStatusBar();
    buildMenus();
    buildPopupMenus();

    TimerScroll = new QTimer(this);
    TimerScroll->setObjectName(QStringLiteral("TimerScroll"));
    connect(TimerScroll, &QTimer::timeout, this, &TFrmPagelark::TimerScrollTimer);
    connect(ScrollBoxPages, &PageView::focusEntered, this, &TFrmPagelark::ScrollBoxPagesEnter);
    connect(ScrollBoxPages, &PageView::focusLeft, this, &TFrmPagelark::ScrollBoxPagesExit);
    // The view holds no text: it calls back with an image and a page number when a page must be
    // drawn. The navigation mark is drawn second so that it lies on top of the page.
    ScrollBoxPages->setPagePainter([this](QImage &image, int page) {
        PageSurfacePaint(image, page);
        m_navigation->drawMark(image, page);
    });
    // Given as a function rather than a number, so the view gets the current font and spacing at
    // each call and need not be told when they change.
    ScrollBoxPages->setLineHeight([this] { return LineFonts[1].TextHeight + PageMsg.LineSpacing; });
    connect(ScrollBoxPages, &PageView::pageAcrossMiddleChanged, this, &TFrmPagelark::onPageAcrossMiddle);
    // Keyboard moves, clicks and selectPageRow all change the current index, so this single
    // connection serves every way of choosing a row.
    connect(RzListViewPages->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { RzListViewPagesSelectItem(current); });
    // Installed on the application, so eventFilter sees the events of all widgets and must pass on
    // quickly what does not concern it. It comes last because the filter dereferences
    // RzListViewPages.
    qApp->installEventFilter(this);
}

// ---- Lifecycle ---------------------------------------------------------------------------

void TFrmPagelark::FormCreate()
{
    // With a display name set, Qt may append it to window titles; clearing it leaves the title
    // exactly as given below.
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(kAppTitle);
    setWindowTitle(kAppTitle);
    QFont windowFont(QStringLiteral("宋体"));
    windowFont.setPixelSize(FontSupport::pointsToPixels(9));
    // The font reaches the child widgets already built, apart from settings they have made for
    // themselves.
    setFont(windowFont);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorFromInt(kWindowColor));
    setPalette(pal);
    setAutoFillBackground(true);
    setMinimumSize(720, 520);
    resize(720, 520);

    CurrentPage = 0;
    TotalChars = 0;
    AppPaths::AppPath(); // decided by main(), or by a test, before the window exists
    StepTrace::step(QStringLiteral("FormCreate"));
    // Must come before the next two calls, which read the Comfort values it fills in, and before
    // the histories, whose limits and clear flags are settings too.
    LoadOptions();
    m_room->restore(Comfort);
    m_nightPaper->setNight(Comfort.NightPaper);
    LoadFileHistory();
    LoadFolderHistory();
    // Creates m_fileList. The file and history slots use that pointer without testing it, so
    // nothing may invoke them before this line has run.
    registerDropTargets();
}

// Called for each show event and not just the first, so the page list gets the focus again when
// the window is shown again.
void TFrmPagelark::FormShow()
{
    RzListViewPages->setFocus(Qt::OtherFocusReason);
}

void TFrmPagelark::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    FormShow();
    if (!m_reopenAsked) {
        // Set before the option is tested, so the question is settled at the first show; switching
        // the option on later does not open a book when the window is next shown.
        m_reopenAsked = true;
        if (Comfort.ReopenLastBook)
            QMetaObject::invokeMethod(
                this, [this] { m_fileList->reopenLastBook(); }, Qt::QueuedConnection);
    }
}

void TFrmPagelark::showAtStart()
{
    m_room->showAtStart();
}

void TFrmPagelark::closeEvent(QCloseEvent *event)
{
    // A close asked for while a book opens (from the messages the open lets run) waits for it.
    if (m_opening) {
        // OpenBook's scope guard finds this flag when the open ends and posts close() again.
        m_closeAfterOpen = true;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TFrmPagelark::FormClose()
{
    // Runs once, however the close was asked for.
    if (m_closed)
        return;
    m_closed = true;
    StepTrace::step(QStringLiteral("FormClose"));
    // An empty BookId means that there is no identity to file the marks under, so nothing is saved
    // for them.
    if (!BookId.isEmpty())
        SaveBookMark(BookId);
    SaveOptions();
    SaveFileHistory();
    SaveFolderHistory();
}

void TFrmPagelark::FormDestroy()
{
    StepTrace::step(QStringLiteral("FormDestroy"));
}

void TFrmPagelark::M_CloseClick()
{
    close();
}

// ---- Settings ----------------------------------------------------------------------------

// Pairs every setting that lives as it is stored with its place in the window; link copies one way.
template<typename Link>
void TFrmPagelark::linkOptions(Options &o, Link link)
{
    // LoadOptions passes a link that writes the window's field from the stored value, SaveOptions
    // one that does the reverse, so a setting added to this list is both loaded and saved. View
    // colour and scroll speed need converting and are handled in those two methods instead.
    TLineFont &font = LineFonts[1];
    link(HisFileCount, o.HisFileCount);
    link(HisFolderCount, o.HisFolderCount);
    link(ClearFileHis, o.ClearFileHis);
    link(ClearFolderHis, o.ClearFolderHis);
    link(AutoLocation, o.AutoLocation);
    link(AutoOpenNext, o.AutoOpenNext);
    link(SmoothFont, o.SmoothFont);
    link(ShowMarkInPage, o.ShowMarkInPage);
    link(PageMsg.PageColor, o.PageColor);
    link(PageMsg.UseBg, o.UseBg);
    link(PageMsg.BgFile, o.BgFile);
    link(PageMsg.LineSpacing, o.LineSpacing);
    link(font.Name, o.FontName);
    link(font.Size, o.FontSize);
    link(font.Color, o.FontColor);
    link(font.Bold, o.Bold);
    link(font.Italic, o.Italic);
    link(font.Underline, o.Underline);
    link(font.StrikeOut, o.StrikeOut);
}

// Reads the settings and rebuilds what is derived from them. The fields are filled first, then the
// font is prepared, then the page bitmap is made from both, and the sliders are set last without
// triggering their handlers.
void TFrmPagelark::LoadOptions()
{
    StepTrace::step(QStringLiteral("LoadOptions"));
    Options o = readOptions(optionsFile());
    Comfort = readComfortOptions(optionsFile());
    linkOptions(o, [](auto &field, const auto &stored) { field = stored; });
    ScrollBoxPages->setViewColor(colorFromInt(o.ViewColor));
    PageMsg.BookName.clear();
    // Goes to the timer exactly as stored, before the slider is set. A stored 8000 ms keeps
    // running at 8000 although the slider stops at its end position.
    setTimerScrollInterval(o.ScrollSpeed);

    TLineFont &font = LineFonts[1];
    // Must precede BuildPageBitmap, which is handed this font.
    FontMeasure::prepareTextFont(font);
    PageMsg.PageNoWidth = PageResources::measurePageNoWidth();

    PageMsg.PageBitmap = QImage();
    PageMsg.BgBitmap = QImage();
    BuildPageBitmap(PageMsg, font, true);
    PageMsg.MarkBitmap = PageResources::loadMarkBitmap();

    // Guarded because the handler would otherwise measure the font and lay everything out again
    // for a value that has just been loaded. Size 12 gives position 4.
    setGuarded(TrackBarFontSize, TrackBarFontSizeTag, font.Size - 8);
    setGuarded(TrackBarHJJ, TrackBarHJJTag, PageMsg.LineSpacing);
    // An interval of 2000 ms gives position 1500. The guard also keeps the slider's clamped
    // position from being written back over the stored interval.
    setGuarded(TrackBarSpeed, TrackBarSpeedTag, m_timerScrollInterval - 500);
    // A slider that was already at the wanted position reports no change, so its label would not
    // be updated without this call.
    refreshSliderLabels();
}

// Runs when the window closes and again after the options dialog is accepted, so it must leave the
// window usable.
void TFrmPagelark::SaveOptions()
{
    StepTrace::step(QStringLiteral("SaveOptions"));
    Options o;
    linkOptions(o, [](const auto &field, auto &stored) { stored = field; });
    // The colour lives in the view rather than in a field, so it is read back from there.
    o.ViewColor = int(colorToInt(ScrollBoxPages->viewColor()));
    // The slider's speed, not the timer's: a stored speed outside the slider's range is not kept.
    o.ScrollSpeed = TrackBarSpeed->value() + 500;
    // Called once the window's current colours are in o; any earlier and linkOptions or the view
    // colour would overwrite whatever it puts there.
    m_nightPaper->keepDayColours(o);
    // Comfort is brought up to date from the live window before it is written, since the fields
    // loaded at start may be out of date by now.
    m_room->capture(Comfort);
    Comfort.NightPaper = m_nightPaper->isNight();
    // A settings file that cannot be written is reported; the window still closes. One
    // replacement holds every key, so a failure leaves the file as it was.
    IniFile ini = optionsFile();
    if (!ini.writeValues(optionEntries(o) + comfortOptionEntries(Comfort)))
        MessageBoxes::notice(this, QStringLiteral("无法保存设置\r\n") + ini.path() + QStringLiteral("\r\n") +
                                       ini.errorString());
}

// The texts are taken from the slider positions and not from the settings, so a value outside a
// slider's range is shown as the end of that range.
void TFrmPagelark::refreshSliderLabels()
{
    Label1->setText(QString::number(TrackBarFontSize->value() + 8));
    Label2->setText(QString::number(TrackBarHJJ->value()));
    Label3->setText(speedLabelText(TrackBarSpeed->value()));
}

void TFrmPagelark::setTimerScrollInterval(int milliseconds)
{
    // The value is kept even when it is 0 or negative: startTimerScroll and TimerScrollTimer test
    // it to decide whether scrolling may run at all. Setting an interval does not start a stopped
    // timer.
    m_timerScrollInterval = milliseconds;
    // A Qt timer of 0 ms fires on every pass of the event loop: such an interval never ticks.
    if (milliseconds > 0)
        TimerScroll->setInterval(milliseconds);
    else
        TimerScroll->stop();
}

// Returns false and leaves the timer alone when the interval is not positive, so the caller can
// tell that scrolling did not begin.
bool TFrmPagelark::startTimerScroll()
{
    if (m_timerScrollInterval <= 0)
        return false;
    TimerScroll->start();
    return true;
}

// ---- Stand-ins ---------------------------------------------------------------------------

void TFrmPagelark::LoadFileHistory()
{
    StepTrace::step(QStringLiteral("LoadFileHistory"));
    FileHistory.load(AppPaths::AppPath() + QStringLiteral("Files.his"));
    BuildFileHistoryMenu();
}

void TFrmPagelark::LoadFolderHistory()
{
    StepTrace::step(QStringLiteral("LoadFolderHistory"));
    FolderHistory.load(AppPaths::AppPath() + QStringLiteral("Folders.his"));
    BuildFolderHistoryMenu();
}

namespace {
// A history that cannot be written is reported, and the window still closes.
void saveHistory(QWidget *parent, HistoryList &history, bool clearFirst, const QString &name)
{
    // Clearing before the save writes an empty history, so the file loses its old entries instead
    // of merely not gaining new ones.
    if (clearFirst)
        history.clear();
    const QString path = AppPaths::AppPath() + name;
    if (!history.save(path))
        MessageBoxes::notice(parent, QStringLiteral("无法保存历史记录\r\n") + path + QStringLiteral("\r\n") +
                                         history.errorString());
}
} // namespace

void TFrmPagelark::SaveFileHistory()
{
    StepTrace::step(QStringLiteral("SaveFileHistory"));
    saveHistory(this, FileHistory, ClearFileHis, QStringLiteral("Files.his"));
}

void TFrmPagelark::SaveFolderHistory()
{
    StepTrace::step(QStringLiteral("SaveFolderHistory"));
    saveHistory(this, FolderHistory, ClearFolderHis, QStringLiteral("Folders.his"));
}

// The order matters: the list is trimmed after the new path is in it, and the menu is rebuilt last
// so that it shows the trimmed list.
void TFrmPagelark::AddFileHistory(const QString &path)
{
    FileHistory.add(path);
    TrimFileHistory();
    BuildFileHistoryMenu();
}

void TFrmPagelark::AddFolderHistory(const QString &path)
{
    // An empty folder path is ignored, so no blank line appears in the menu.
    if (path.isEmpty())
        return;
    FolderHistory.add(path);
    TrimFolderHistory();
    BuildFolderHistoryMenu();
}

void TFrmPagelark::TrimFileHistory()
{
    // The limit is passed on at each trim, so a changed HisFileCount takes effect the next time
    // the list is trimmed.
    FileHistory.setLimit(HisFileCount);
    FileHistory.trim();
}

void TFrmPagelark::TrimFolderHistory()
{
    FolderHistory.setLimit(HisFolderCount);
    FolderHistory.trim();
}

void TFrmPagelark::BuildFileHistoryMenu()
{
    // The lambda receives the tag of the chosen entry, and m_fileList looks up what it stands for.
    rebuildHistoryMenu(M_HisFile, FileHistory.entries(), [this](int tag) { HisFileClick(tag); });
}

void TFrmPagelark::BuildFolderHistoryMenu()
{
    rebuildHistoryMenu(M_HisFolder, FolderHistory.entries(), [this](int tag) { HisFolderClick(tag); });
}

void TFrmPagelark::HisFileClick(int tag)
{
    m_fileList->historyFileChosen(tag);
}

void TFrmPagelark::HisFolderClick(int tag)
{
    m_fileList->historyFolderChosen(tag);
}

void TFrmPagelark::OpenFolder(const QString &folder)
{
    m_fileList->OpenFolder(folder);
}

void TFrmPagelark::AddFiles(const QStringList &paths)
{
    m_fileList->AddFiles(paths);
}

void TFrmPagelark::RzListViewFilesMouseDown(const QPoint &pos, Qt::MouseButton button)
{
    m_fileList->mouseDown(pos, button);
}

// The identity is the digest of the file's bytes, so marks belong to the content: a renamed or
// moved copy of a book has the same identity.
void TFrmPagelark::SaveBookMark(const QString &identity)
{
    StepTrace::step(QStringLiteral("SaveBookMark ") + identity);
    bookmarks().SaveBookMark(identity);
}

void TFrmPagelark::registerDropTargets()
{
    StepTrace::step(QStringLiteral("RegisterDropTargets"));
    // The window is passed as the argument, so the controller works on this window's lists and
    // calls back into it to open books.
    m_fileList = new FileListController(*this);
    m_fileList->registerDropTargets();
}

// ---- Handlers not yet wired to a subsystem ------------------------------------------------

void TFrmPagelark::BtnOpenClick() { m_fileList->chooseFiles(); }
void TFrmPagelark::BtnOpenFolderClick() { m_fileList->chooseFolder(); }
void TFrmPagelark::M_SetMarkClick()
{
    bookmarks().M_SetMarkClick();
}
void TFrmPagelark::M_DelAllMarkClick()
{
    bookmarks().M_DelAllMarkClick();
}
void TFrmPagelark::M_HomePageClick() { OpenDocument(QString::fromUtf8(PAGELARK_HOME_PAGE)); }
void TFrmPagelark::PM_OpenTxtClick() { m_fileList->openFileItem(); }
void TFrmPagelark::PM_OpenShellClick() { m_fileList->openFileItemWithDesktop(); }
void TFrmPagelark::PM_OpenShellExClick() { m_fileList->openFileItemWithChooser(); }
void TFrmPagelark::PM_CloseTxtClick() { m_fileList->removeSelected(); }
void TFrmPagelark::PM_PropClick() { m_fileList->showFileItemProperties(); }

void TFrmPagelark::ScrollBoxPagesEnter()
{
    RzStatusPane2->setText(QStringLiteral("可使用PageUp、PageDown键翻屏 "));
}

void TFrmPagelark::ScrollBoxPagesExit()
{
    RzStatusPane2->clear();
}

// ---- Reading a book ------------------------------------------------------------------------

namespace {
// Lets the window repaint during a long open without letting the user start a second one.
void letPendingMessagesRun()
{
    // Key and mouse events stay queued and are delivered later, but timers, posted calls and close
    // requests still run here. That is why OpenBook refuses to be entered twice and closeEvent
    // checks m_opening.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

// A snapshot of the measured font and the spacing. Opening a book and fitting its pages again both
// use it, so the two agree on the size of a line.
PageGeometry TFrmPagelark::pageGeometry() const
{
    PageGeometry g;
    g.textWidth = LineFonts[1].TextWidth;
    g.textHeight = LineFonts[1].TextHeight;
    g.lineSpacing = PageMsg.LineSpacing;
    return g;
}

// Page 1 of 8 is 12.5 percent and reads 12, while page 3 of 8 is 37.5 and reads 38. With no rows
// the percentage is 0, which avoids a division by zero. The locale groups the digits of the
// character count.
QString TFrmPagelark::positionText(int n, int rows, qint64 chars, const QLocale &locale)
{
    // Halves go to the even neighbour, as the default rounding mode does.
    const long percent = rows > 0 ? std::lrint(double(n) * 100.0 / double(rows)) : 0;
    return QString::number(n) + u'/' + QString::number(rows) + QStringLiteral("页 约") + locale.toString(chars) +
           QStringLiteral("字 已读") + QString::number(percent) + QStringLiteral("% ");
}

// Returns true when the new book is on display or the same content was open already, and false
// when the open is refused, the file cannot be decoded or building the pages fails. Up to the
// point where the old marks are saved the open book is left as it is, so a bad file does not cost
// the reader the current one.
bool TFrmPagelark::OpenBook(const QString &path, bool NoLocate)
{
    // A second open started from the messages an open lets run is refused: it would rebuild the
    // pages under the first one.
    if (m_opening)
        return false;
    // Put back on every way out, including the early returns and exceptions.
    QScopedValueRollback<bool> opening(m_opening, true);
    // This guard is destroyed before the one above, while m_opening is still true. The close
    // therefore has to be queued: called directly, it would reach closeEvent during the open and
    // be put off once more.
    auto closeIfAsked = qScopeGuard([this] {
        if (m_closeAfterOpen)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });

    // An unreadable file gives no digest; it is not taken for the open book when none is open,
    // but reported below like any file that cannot be decoded. The digest and the decoder both
    // read the bytes the open holds in memory.
    std::shared_ptr<const BookBytes> file;
    const BookBytes::Status status = BookBytes::open(path, file);
    // Without a file the size is -1 and both branches below are skipped, so code keeps the failure
    // chosen from the status.
    const qint64 size = file ? file->size() : -1;
    QString digest;
    DecodedText text;
    DisplayLines displayLines;
    int code = status == BookBytes::Status::TooLarge ? EncodingTooLarge : EncodingUnreadable;
    // Equal size makes it possible that this is the open book, so the digest is worked out first;
    // a match returns before any decoding is done.
    if (file && !BookId.isEmpty() && size == m_bookSize) {
        digest = BytesDigest(file->view());
        // ReopenBook sets m_reopening to get past this test, because it wants the same bytes read
        // again.
        if (!digest.isEmpty() && digest == BookId && !m_reopening)
            return true;
        code = DecodeBook(file, text, &displayLines);
    } else if (file) {
        // A file of another size cannot be the open book: the digest runs on a second core
        // while the book decodes.
        auto pendingDigest = std::async(std::launch::async, [file] { return BytesDigest(file->view()); });
        // The task holds its own copy of the shared pointer, so the bytes stay alive for as long
        // as it runs. Both sides only read them.
        code = DecodeBook(file, text, &displayLines);
        // Waits for the task if decoding finished first.
        digest = pendingDigest.get();
    }
    // Gives up this method's reference to the raw bytes before the pages are built, so they do not
    // stay in memory on its account.
    file.reset();
    // The result replaces the first code, and the failure tests below go by it.
    code = m_encodingMenu->decodeForOpen(path, digest, code, text, displayLines);
    letPendingMessagesRun();
    // Has a message of its own, so it is tested before the general failure case.
    if (code == EncodingTooLarge) {
        MessageBoxes::error(this, QStringLiteral("内存不足，无法打开文件\r\n") + path);
        return false;
    }
    if (code < 0) {
        MessageBoxes::error(this, QStringLiteral("无法打开文件\r\n") + path);
        return false;
    }

    bool result = false;
    try {
        // Must happen while BookId and m_pages still belong together; a few lines further on both
        // are replaced.
        if (m_pages.pageCount() > 0)
            SaveBookMark(BookId);
        letPendingMessagesRun();
        // The old identity must not stay over the new pages if a later step fails: the next
        // save would file this book's pages under the previous book.
        BookId.clear();
        LoadedMark.clear();
        CurrentPage = 0;
        // The text is moved into the pages and must not be used here afterwards. What is needed
        // later, such as the character count, is read from m_pages.
        m_pages.paginate(std::move(text), pageGeometry(), &displayLines);
        TotalChars = m_pages.totalChars();
        PageMsg.BookName = QFileInfo(path).fileName();
        RzStatusPane3->setText(m_encodingMenu->paneCaption(code));
        letPendingMessagesRun();
        buildPagesAndRows(path, digest, NoLocate);
        // Recorded once the pages and rows stand. Together with BookId it lets the next open
        // recognise the same file.
        m_bookSize = size;
        result = true;
    } catch (...) {
        // Steps already done stay done; the batch is closed by buildPagesAndRows.
    }

    try {
        // Paints at once instead of waiting for the event loop, so the new pages appear before the
        // jump to a remembered page.
        ScrollBoxPages->viewport()->repaint();
        // The row comes from RestoreMarks, with a negative value for none. Selecting it works only
        // here: during buildPagesAndRows the list's tag is negative, and the selection would not
        // scroll the view.
        if (m_showAfterOpen >= 0 && m_showAfterOpen < m_pageListModel->rowCount())
            selectPageRow(m_showAfterOpen);
    } catch (...) {
    }
    // The previous book's current page must not survive the open.
    ScrollBoxPages->evaluateMiddle();
    if (result)
        m_navigation->bookOpened();
    return result;
}

bool TFrmPagelark::ReopenBook()
{
    if (BookId.isEmpty())
        return false;
    // Without this OpenBook would find the same digest and return without reading the file again.
    // The path is handed over as a copy, so rewriting the status pane during the open does not
    // disturb it.
    QScopedValueRollback<bool> reopening(m_reopening, true);
    return OpenBook(openBookPath(), true);
}

// Replaces the page surfaces and the list rows as one batch, with both change handlers held off.
// BookId is set after they are in place, so a failure before that leaves it empty and no marks are
// saved against a half-built book.
void TFrmPagelark::buildPagesAndRows(const QString &path, const QString &digest, bool NoLocate)
{
    // Cleared first so that a row remembered from the previous book cannot be selected in this
    // one.
    m_showAfterOpen = -1;
    ScrollBoxPages->setGuard(-1);
    ScrollBoxPages->suspendRangeUpdates();
    RzListViewPagesTag = -1;
    // Runs when an exception leaves the method too; otherwise the view and the list would stay
    // unresponsive after a failed open.
    auto closeBatch = qScopeGuard([this] {
        ScrollBoxPages->resumeRangeUpdates();
        RzListViewPagesTag = 0;
        ScrollBoxPages->setGuard(0);
    });

    const int count = m_pages.pageCount();
    ScrollBoxPages->setPageCount(count);
    // The size of the first page is used for the whole view. An empty book has no page 0 to ask,
    // hence the test.
    if (count > 0)
        ScrollBoxPages->setPageSize(QSize(m_pages.width(0), m_pages.height(0)));
    ScrollBoxPages->setHorizontalPosition(0);
    ScrollBoxPages->setVerticalPosition(0);
    int top = PageView::kGap;
    for (int i = 0; i < count; ++i) {
        // Each call returns the top for the next page, so the pages must be created in order. The
        // flag is true for the first ten pages and the last one: with 25 pages, for 0 to 9 and 24.
        top = ScrollBoxPages->CreatePageSurface(i, i < 10 || i == count - 1, top);
    }
    // Page text is held as code page 936 bytes, so the first line is converted to Unicode for the
    // list. The model gets a function to ask for it rather than a finished list.
    m_pageListModel->setRows(count, [this](int page) { return Cp936::toUnicode(m_pages.firstTextLine(page)); });
    RzStatusPane4->setText(path);
    BookId = digest;
    // RestoreMarks is given no identity, so BookId has to be in place by now. Its result is a row
    // to select once the batch is closed.
    m_showAfterOpen = RestoreMarks(NoLocate);
    // Comes last, so a file enters the history only when its pages could be built.
    AddFileHistory(path);
}

// The common way to move to a page: the changed index runs RzListViewPagesSelectItem, which
// scrolls the view unless the tag is negative. Callers check the row against the row count first.
void TFrmPagelark::selectPageRow(int row)
{
    const QModelIndex index = m_pageListModel->index(row, 0);
    RzListViewPages->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    RzListViewPages->scrollTo(index);
}

void TFrmPagelark::GoToPage(int index)
{
    // The index counts from 0. The surfaces around the target are made ready before the view moves
    // there.
    ScrollBoxPages->EnsurePageSurfaces(index);
    ScrollBoxPages->ScrollPageIntoView(index, 20, 20);
}

void TFrmPagelark::PageSurfacePaint(QImage &image, int page)
{
    // Conversion is asked for as each page is painted, which spares the rest of a long book. It
    // must come before the page is read for drawing, or the old characters would be drawn.
    ConvertPageScript(page);
    const PageDrawInput in = pageDrawInput(m_pages, page);
    DrawPage(image, in, PageMsg, LineFonts[1], ShowMarkInPage, SmoothFont, true, true);
}

// The view counts pages from 0, CurrentPage from 1. This keeps the status pane and the selected
// row in step with scrolling.
void TFrmPagelark::onPageAcrossMiddle(int page)
{
    CurrentPage = page + 1;
    const int rows = m_pageListModel->rowCount();
    const QString text = positionText(CurrentPage, rows, TotalChars, QLocale::system());
    // The view may report the same page repeatedly. The text holds page, row count and characters,
    // so an equal text means there is nothing to update.
    if (text == RzStatusPane1->text())
        return;
    RzStatusPane1->setText(text);
    if (page < rows && RzListViewPages->selectionModel()->currentIndex().row() != page) {
        // With the tag negative the selection does not scroll the view, which would otherwise jump
        // to the top of a page the reader is just scrolling past.
        RzListViewPagesTag = -1;
        selectPageRow(page);
        RzListViewPagesTag = 0;
    }
}

void TFrmPagelark::RzListViewPagesSelectItem(const QModelIndex &current)
{
    if (!current.isValid() || RzListViewPagesTag < 0)
        return;
    bool ok = false;
    // The target is taken from the number in the row's caption, and a caption that is not a number
    // counts as page 1.
    int n = m_pageListModel->caption(current.row()).toInt(&ok);
    if (!ok)
        n = 1;
    // The row of the page already being read causes no jump, so the reader's place within that
    // page is kept.
    if (n == CurrentPage)
        return;
    // Gives the list a chance to repaint its new selection before the view moves.
    letPendingMessagesRun();
    GoToPage(n - 1);
}

void TFrmPagelark::RzListViewPagesMouseDown(const QPoint &pos)
{
    // popup() returns at once instead of waiting for a choice, so it can be called from within the
    // event filter. A click below the last row opens nothing.
    if (RzListViewPages->indexAt(pos).isValid())
        PopupMenuPages->popup(RzListViewPages->viewport()->mapToGlobal(pos));
}

void TFrmPagelark::BtnFirstClick()
{
    if (m_pageListModel->rowCount() > 0)
        selectPageRow(0);
}

void TFrmPagelark::BtnUpClick()
{
    // t counts from 1 and rows from 0. On page 5, t is 4 and row 3 is selected; on page 1, t is 0
    // and nothing happens.
    const int t = CurrentPage - 1;
    if (t > 0 && t <= m_pageListModel->rowCount())
        selectPageRow(t - 1);
}

void TFrmPagelark::BtnDownClick()
{
    // On page 5, t is 6 and row 5 is selected. On the last page t exceeds the row count, and with
    // no book CurrentPage is 0 and t is 1 against 0 rows, so both cases do nothing.
    const int t = CurrentPage + 1;
    if (t > 0 && t <= m_pageListModel->rowCount())
        selectPageRow(t - 1);
}

void TFrmPagelark::RzToolButton3Click()
{
    const int rows = m_pageListModel->rowCount();
    if (rows > 0)
        selectPageRow(rows - 1);
}

bool TFrmPagelark::isToolBarSlider(const QObject *object) const
{
    return object == TrackBarFontSize || object == TrackBarHJJ || object == TrackBarSpeed;
}

// Sees events of the whole application before their targets do. Returning true swallows an event,
// and returning false lets it go on.
bool TFrmPagelark::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched == RzListViewPages->viewport()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton)
            RzListViewPagesMouseDown(mouse->position().toPoint());
        // The list still gets the press, so the clicked row becomes the current one as usual.
        return false;
    }
    // The window sees the page keys before the focused control, which still gets them. A key the
    // control ignores travels up to its parents through this filter again: act on its first stop.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && watched == QApplication::focusWidget() &&
        isAncestorOf(static_cast<QWidget *>(watched))) {
        // Navigation is offered the key first, and one that it handles reaches neither the
        // scrolling below nor the focused control.
        if (m_navigation->readingKey(watched, static_cast<QKeyEvent *>(event)))
            return true;
        const int key = static_cast<QKeyEvent *>(event)->key();
        // One line of text with its spacing. A page key moves by the view's height less this, so
        // one line stays visible for continuity: with a height of 600, text of 16 and spacing of 4
        // the view moves by 580.
        const int advance = LineFonts[1].TextHeight + PageMsg.LineSpacing;
        const int height = ScrollBoxPages->viewport()->height();
        // Goes through click() so that the button's checked state changes along with the timer.
        // When nothing is scrolling, Escape is passed on untouched.
        if (key == Qt::Key_Escape && TimerScroll->isActive())
            BtnAutoScroll->click();
        else if (key == Qt::Key_PageDown)
            ScrollBoxPages->setVerticalPosition(ScrollBoxPages->verticalPosition() + height - advance);
        else if (key == Qt::Key_PageUp)
            ScrollBoxPages->setVerticalPosition(ScrollBoxPages->verticalPosition() - height + advance);
        // A slider keeps the focus after it was dragged; turning the page must not also change
        // the font size or the spacing of the whole book.
        if ((key == Qt::Key_PageDown || key == Qt::Key_PageUp) && isToolBarSlider(watched))
            return true;
    }
    // The sliders take the wheel only when they have the focus, so scrolling over the tool bar
    // never lays the book out again.
    if (event->type() == QEvent::Wheel && isToolBarSlider(watched) && !static_cast<QWidget *>(watched)->hasFocus())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

int TFrmPagelark::RestoreMarks(bool NoLocate)
{
    // The result is a row for OpenBook to select; a negative one leaves the view at the top of the
    // book.
    return bookmarks().RestoreMarks(NoLocate);
}

BookmarkController &TFrmPagelark::bookmarks()
{
    // Made on first use, once the menus it works on exist.
    if (!m_bookmarks)
        m_bookmarks = std::make_unique<BookmarkController>(*this);
    return *m_bookmarks;
}

void TFrmPagelark::GoToMarkClick(QAction *entry)
{
    bookmarks().GoToMarkClick(entry);
}

void TFrmPagelark::SyncGoToMarkMenu()
{
    bookmarks().SyncGoToMarkMenu();
}

// ---- Auto-scroll, re-layout and the font and spacing controls ------------------------------

void TFrmPagelark::BtnAutoScrollClick()
{
    // A new AutoScroller is made for each toggle and each tick, so what has to last between them,
    // such as the timer and its interval, is kept in the window.
    AutoScroller(*this).toggle();
}

void TFrmPagelark::TimerScrollTimer()
{
    // Never spin: a timer started with an interval of 0 or less stops at its first tick.
    if (m_timerScrollInterval <= 0) {
        TimerScroll->stop();
        return;
    }
    AutoScroller(*this).tick();
}

void TFrmPagelark::TrackBarSpeedChange()
{
    // A negative tag marks a position set by the program, where the interval is known already. The
    // label is refreshed either way: position 1000 sets 1500 ms and reads 1.5Sec.
    if (TrackBarSpeedTag >= 0)
        setTimerScrollInterval(TrackBarSpeed->value() + 500);
    Label3->setText(speedLabelText(TrackBarSpeed->value()));
}

// Fits the open book to a changed font or spacing without reading or decoding the file again.
// Callers must have measured the font already, because pageGeometry reads the measured width and
// height.
void TFrmPagelark::Relayout()
{
    StepTrace::step(QStringLiteral("Relayout"));
    // Done even when no book is open, so the next book opened gets a page bitmap that matches the
    // new settings.
    BuildPageBitmap(PageMsg, LineFonts[1], false);
    if (m_pages.pageCount() == 0)
        return;
    // CurrentPage is passed along so that the place in the book can be kept while the page sizes
    // change.
    PageRelayout::fitPages(m_pages, *ScrollBoxPages, pageGeometry(), CurrentPage);
    m_navigation->pagesResized();
    ScrollBoxPages->redrawAll();
}

void TFrmPagelark::TrackBarFontSizeChange()
{
    if (TrackBarFontSizeTag >= 0) {
        LineFonts[1].Size = TrackBarFontSize->value() + 8;
        // Measuring comes between the new size and Relayout; without it the pages would be laid
        // out with the old character width and height.
        FontMeasure::measureLineFont(LineFonts[1]);
        Relayout();
    }
    Label1->setText(QString::number(TrackBarFontSize->value() + 8));
}

void TFrmPagelark::TrackBarHJJChange()
{
    // When the position was set by the program, PageMsg already holds the spacing and just the
    // label is updated.
    if (TrackBarHJJTag >= 0) {
        PageMsg.LineSpacing = TrackBarHJJ->value();
        Relayout();
    }
    Label2->setText(QString::number(TrackBarHJJ->value()));
}

void TFrmPagelark::BtnFontClick()
{
    TLineFont &font = LineFonts[1];
    // The dialog edits this copy, so cancelling leaves the font in use unchanged.
    FontChoice choice{font.Name, font.Size, colorFromInt(font.Color), font.Bold, font.Italic, font.Underline, font.StrikeOut};
    if (!ChooseTextFont(this, choice))
        return;
    font.Name = choice.name;
    // Holds the size to what the slider can show: a chosen 30 becomes 24, which is position 16.
    font.Size = std::clamp(choice.size, 8, 24);
    font.Color = int(colorToInt(choice.color));
    font.Bold = choice.bold;
    font.Italic = choice.italic;
    font.Underline = choice.underline;
    font.StrikeOut = choice.strikeOut;
    font.LineBytes = 80;
    // Measured in the regular style: the style flags change how lines are drawn, never the page size.
    FontMeasure::measureLineFont(font);
    // Guarded so that the slider's handler does not lay the book out as well; the Relayout below
    // covers all the changed properties at once. The label is set separately because an unchanged
    // size sends no signal.
    setGuarded(TrackBarFontSize, TrackBarFontSizeTag, font.Size - 8);
    Label1->setText(QString::number(TrackBarFontSize->value() + 8));
    Relayout();
    ScrollBoxPages->redrawAll();
}

void TFrmPagelark::BtnLineSpaceClick()
{
    ShowLineSpace();
}

void TFrmPagelark::ShowLineSpace()
{
    // The dialog works on a copy, so PageMsg keeps its spacing when it is cancelled.
    int spacing = PageMsg.LineSpacing;
    if (!ShowLineSpaceDialog(this, spacing))
        return;
    // A changed position runs the change handler at once; the direct call below applies the
    // number even when it equals the slider's position.
    TrackBarHJJ->setValue(spacing);
    TrackBarHJJChange();
}

// ---- Script conversion, saving pages as pictures, options --------------------------------

void TFrmPagelark::ConvertPageScript(int page)
{
    m_pageScript.ConvertPageScript(m_pages, page);
}

void TFrmPagelark::M_FTJTClick()
{
    // The number gives the direction: 1 converts traditional characters to simplified ones, as the
    // menu caption says, and 2 does the reverse.
    ScriptCommand::run(*this, 1);
}

void TFrmPagelark::M_JTFTClick()
{
    ScriptCommand::run(*this, 2);
}

void TFrmPagelark::BtnSaveAsClick()
{
    if (m_pages.pageCount() == 0) {
        MessageBoxes::notice(this, QStringLiteral("请先打开一个文件"));
        return;
    }
    // Stays set for as long as ShowSavePic runs and is put back on any way out.
    QScopedValueRollback<bool> saving(m_savingPictures, true);
    // Pictures show the lines as they are: saving converts nothing.
    TFrmSavePic::ShowSavePic(
        this, m_pages.pageCount(), openBookPath(),
        [this](int page) { return PagePicture::draw(m_pages, page, PageMsg, LineFonts[1], SmoothFont); },
        CurrentPage - 1);
}

void TFrmPagelark::M_OptionsClick()
{
    // The dialog gets a set of values rather than the window itself, so nothing changes until it
    // is accepted.
    OptionsDialogValues values = OptionsCommand::valuesOf(*this);
    if (!ShowOptionsDialog(this, values))
        return;
    OptionsCommand::apply(*this, values);
    // Written at once instead of waiting for the window to close, so accepted choices survive a
    // program that does not end normally.
    SaveOptions();
    // The chapter rules come straight from the dialog's values, since they go to the navigation
    // and not into a field of this window.
    m_navigation->applyRules(values.chapterRules);
}
