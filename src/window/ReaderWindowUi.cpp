/*
 * Builds the whole main window in one pass and leaves the pieces in the members of ReaderWindowUi.
 * Commands come first, as QAction objects, because one action can feed both a tool button and a
 * menu entry and so keeps their ticks and enabled state alike. Then come the tool bar, the side
 * panel and pages, the status bar and the menus; after them the page list and page view are moved
 * into their final containers. Nothing here connects a command to its work. The last loop gives
 * the window the keys of the commands made as its direct children.
 */
#include "window/ReaderWindowUi.h"

#include "navigation/FindBar.h"
#include "platform/IconFactory.h"
#include "reader/PageListModel.h"
#include "reader/PageListView.h"
#include "reader/PageView.h"
#include "reader/ValueLabel.h"
#include "text/BookEncoding.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The pale gradient strip behind the top tool bar.
class TopPanel final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Paints a gradient from top to bottom and a one-pixel line along the lower edge. The palette
    // is read at each paint, so a new palette needs only a repaint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        // On a dark palette (night paper) the strip is drawn from the palette's window colour.
        const QColor window = palette().color(QPalette::Window);
        // lightness() runs from 0 to 255: a window colour of #202020 has 32 and counts as dark,
        // #f0f0f0 has 240 and gets the fixed blue tones. In the dark case 135 means 35 percent
        // brighter at the top, and 200 twice as bright for the line.
        const bool dark = window.lightness() < 128;
        g.setColorAt(0, dark ? window.lighter(135) : QColor(0xf4, 0xfa, 0xfd));
        g.setColorAt(1, dark ? window : QColor(0xc9, 0xe0, 0xec));
        p.fillRect(rect(), g);
        p.setPen(dark ? window.lighter(200) : QColor(0x9f, 0xbf, 0xd0));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
};

// The parent owns the action and also decides about its keys: the loop at the end of setupUi looks
// only at direct children of the window, so a command with a shortcut has to be made with the
// window as parent.
QAction *newAction(QObject *parent, const QString &name, const QString &caption)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(name);
    return action;
}

// A command with a button: the button shows buttonText (or only the icon) and hint.
QAction *newCommand(QObject *parent, const QString &name, const QString &caption, const QString &buttonText,
                    const QString &hint, IconFactory::Glyph glyph, bool iconInMenu)
{
    QAction *action = newAction(parent, name, caption);
    // With an empty buttonText Qt falls back on the caption without its ampersand; that does not
    // show, as the buttons of those commands stay icon-only.
    action->setIconText(buttonText);
    action->setToolTip(hint);
    action->setIcon(IconFactory::icon(glyph));
    action->setIconVisibleInMenu(iconInMenu);
    return action;
}

// command may be null, as for goToMarkButton; the caller then has to supply the icon, hint and
// behaviour. With a command the button follows the action's icon, text, hint, tick and enabled
// state.
QToolButton *newButton(QWidget *parent, const QString &name, QAction *command)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    if (command)
        button->setDefaultAction(command);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, so keys go on reaching the pages or the list
    // in use.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void addSeparator(QMenu *menu, const QString &name)
{
    menu->addSeparator()->setObjectName(name);
}

// The menu and its entry in the bar are two objects with one name; a lookup has to ask for QMenu
// or QAction to tell them apart.
QMenu *topMenu(QMenuBar *bar, const QString &name, const QString &caption)
{
    QMenu *m = bar->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

// A submenu with its "无" placeholder entry (tag -1).
QMenu *subMenu(QMenu *parent, const QString &name, const QString &caption, const QString &placeholderName)
{
    QMenu *m = parent->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    QAction *none = m->addAction(QStringLiteral("无"));
    none->setObjectName(placeholderName);
    // A handler can tell the placeholder from a real entry by this value.
    none->setData(-1);
    return m;
}

// Belongs to its parent but sits in no menu bar, so it opens only when code or a button pops it
// up.
QMenu *popupMenu(QWidget *parent, const QString &name)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(name);
    return menu;
}

} // namespace

// Meant for one call on a fresh window: a second would append the encodings to encodingActions
// again. Order matters: actions exist before the buttons and menus that take them, splitter panes
// before the sizes set on them, and commands with keys before the loop at the end.
void ReaderWindowUi::setupUi(QMainWindow *window)
{
    using Glyph = IconFactory::Glyph;
    // The ampersand in the caption marks the menu's access key; the button text and hint go
    // without it.
    openFilesAction = newCommand(window, QStringLiteral("M_Open"), QStringLiteral("选择文件(&O)"),
                                 QStringLiteral("选择文件"), QStringLiteral("选择文件"), Glyph::OpenFile, true);
    openFolderAction = newCommand(window, QStringLiteral("M_OpenFolder"), QStringLiteral("打开文件夹(&F)"),
                                  QStringLiteral("打开文件夹"), QStringLiteral("打开文件夹"), Glyph::OpenFolder, true);
    saveAsAction = newCommand(window, QStringLiteral("M_SaveAs"), QStringLiteral("另存为图片(&S)"),
                              QStringLiteral("另存为图片"), QStringLiteral("另存为图片"), Glyph::SaveAsPicture, true);
    quitAction = newAction(window, QStringLiteral("M_Close"), QStringLiteral("退出(&X)"));
    setMarkAction = newCommand(window, QStringLiteral("M_SetMark"), QStringLiteral("当前页设书签(&M)"), QString(),
                               QStringLiteral("当前页设书签"), Glyph::SetMark, true);
    setMarkAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    deleteAllMarksAction = newAction(window, QStringLiteral("M_DelAllMark"), QStringLiteral("删除所有书签(&D)"));
    fontAction = newCommand(window, QStringLiteral("M_Font"), QStringLiteral("字体(&F)"), QString(),
                            QStringLiteral("字体"), Glyph::Font, false);
    lineSpacingAction = newCommand(window, QStringLiteral("M_LineSpace"), QStringLiteral("行间距(&H)"), QString(),
                                   QStringLiteral("行间距"), Glyph::LineSpace, false);
    optionsAction = newAction(window, QStringLiteral("M_Options"), QStringLiteral("设置(&O)"));
    autoScrollAction = newCommand(window, QStringLiteral("M_AutoScroll"), QStringLiteral("自动滚屏(&S)"), QString(),
                                  QStringLiteral("自动滚屏"), Glyph::AutoScroll, false);
    // The button and the menu entry share this action, so ticking one ticks the other.
    autoScrollAction->setCheckable(true);
    toSimplifiedAction = newAction(window, QStringLiteral("M_FTJT"), QStringLiteral("繁体转简体(&F)"));
    toTraditionalAction = newAction(window, QStringLiteral("M_JTFT"), QStringLiteral("简体转繁体(&J)"));
    homePageAction = newAction(window, QStringLiteral("M_HomePage"), QStringLiteral("主页(&P)"));
    homePageAction->setIcon(IconFactory::icon(Glyph::HomePage));
    // These four stand on the page bar and are put in no menu here, and their captions have no
    // access key.
    firstPageAction = newCommand(window, QStringLiteral("FirstPage"), QStringLiteral("第一页"), QString(),
                                 QStringLiteral("第一页"), Glyph::FirstPage, true);
    previousPageAction = newCommand(window, QStringLiteral("PreviousPage"), QStringLiteral("上一页"), QString(),
                                    QStringLiteral("上一页"), Glyph::PreviousPage, true);
    nextPageAction = newCommand(window, QStringLiteral("NextPage"), QStringLiteral("下一页"), QString(),
                                QStringLiteral("下一页"), Glyph::NextPage, true);
    lastPageAction = newCommand(window, QStringLiteral("LastPage"), QStringLiteral("最后一页"), QString(),
                                QStringLiteral("最后一页"), Glyph::LastPage, true);

    // ---- The tool bar ----
    auto *central = new QWidget(window);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolBar = new TopPanel(central);
    toolBar->setObjectName(QStringLiteral("RzPanelTop"));
    // Holds the 54-pixel buttons and the 6-pixel margins above and below, 66 in all, with 2 to
    // spare.
    toolBar->setFixedHeight(68);
    column->addWidget(toolBar);
    auto *row = new QHBoxLayout(toolBar);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(4);
    auto bigButton = [&](const QString &name, QAction *command) {
        QToolButton *b = newButton(toolBar, name, command);
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(74, 54);
        row->addWidget(b);
    };
    bigButton(QStringLiteral("BtnOpen"), openFilesAction);
    bigButton(QStringLiteral("BtnOpenFolder"), openFolderAction);
    bigButton(QStringLiteral("BtnSaveAs"), saveAsAction);
    row->addSpacing(10);
    // Icon-only, since the tool button's default style stays. It returns the button, because
    // autoScrollButton is kept in a member.
    auto smallButton = [&](const QString &name, QAction *command) {
        QToolButton *b = newButton(toolBar, name, command);
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(30, 30);
        row->addWidget(b);
        return b;
    };
    smallButton(QStringLiteral("BtnFont"), fontAction);
    smallButton(QStringLiteral("BtnLineSpace"), lineSpacingAction);
    autoScrollButton = smallButton(QStringLiteral("BtnAutoScroll"), autoScrollAction);
    row->addSpacing(10);
    // Makes a slider and the label to its right; the slider is returned, and the label comes back
    // through the reference to the caller's pointer. labelText goes with position 0, where a new
    // slider stands, and widest is the longest text expected there.
    auto slider = [&](const QString &name, const QString &hint, int max, QLabel *&label, const QString &labelName,
                      const QString &labelText, const QString &widest) {
        auto *s = new QSlider(Qt::Horizontal, toolBar);
        s->setObjectName(name);
        s->setToolTip(hint);
        s->setRange(0, max);
        // 110 pixels where there is room; in a narrow window the sliders give way, not their labels.
        s->setMinimumWidth(50);
        s->setMaximumWidth(110);
        s->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Sliders take the wheel only when focused, so scrolling over the bar never re-lays out.
        s->setFocusPolicy(Qt::StrongFocus);
        label = new ValueLabel(widest, labelText, toolBar);
        label->setObjectName(labelName);
        row->addWidget(s, 1);
        row->addWidget(label);
        return s;
    };
    // Sixteen steps lead from the label 8 at position 0 to 24 at position 16, so a position is the
    // font size less 8.
    fontSizeSlider = slider(QStringLiteral("TrackBarFontSize"), QStringLiteral("字体大小"), 16, fontSizeLabel,
                            QStringLiteral("Label1"), QStringLiteral("8"), QStringLiteral("24"));
    lineSpacingSlider = slider(QStringLiteral("TrackBarHJJ"), QStringLiteral("行间距"), 20, lineSpacingLabel,
                               QStringLiteral("Label2"), QStringLiteral("0"), QStringLiteral("20"));
    speedSlider = slider(QStringLiteral("TrackBarSpeed"), QStringLiteral("滚屏速度"), 4500, speedLabel,
                         QStringLiteral("Label3"), QStringLiteral("0.5Sec."), QStringLiteral("4.5Sec."));
    // Takes a share of the free width, so the controls stay together at the left in a wide window.
    row->addStretch(1);

    // ---- The side panel: the file list over the page bar and the page list ----
    auto *middle = new QWidget(central);
    middle->setObjectName(QStringLiteral("RzPanelM"));
    auto *middleLayout = new QHBoxLayout(middle);
    middleLayout->setContentsMargins(4, 4, 4, 4);
    mainSplitter = new QSplitter(Qt::Horizontal, middle);
    mainSplitter->setObjectName(QStringLiteral("RzSplitter1"));
    // Dragging the handle cannot squeeze a pane to nothing; hiding the side panel is left to code.
    mainSplitter->setChildrenCollapsible(false);
    // Giving a splitter as parent adds the widget as its next pane, so the order of creation fixes
    // the indexes used with setStretchFactor: the side panel is 0 and the page view's holder 1.
    sidePanel = new QSplitter(Qt::Vertical, mainSplitter);
    sidePanel->setObjectName(QStringLiteral("Splitter1"));
    sidePanel->setChildrenCollapsible(false);

    fileList = new QTreeWidget(sidePanel);
    fileList->setObjectName(QStringLiteral("RzListViewFiles"));
    fileList->setColumnCount(2);
    fileList->setHeaderLabels({QStringLiteral("文件"), QStringLiteral("大小")});
    fileList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    fileList->setColumnWidth(0, 161);
    fileList->setColumnWidth(1, 55);
    // Otherwise the size column would be stretched over the rest of the list and lose its 55
    // pixels.
    fileList->header()->setStretchLastSection(false);
    fileList->setRootIsDecorated(false);
    fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click on the header does not reorder the rows: they keep the order they are put in.
    fileList->setSortingEnabled(false);
    // Saves the view from measuring each row, and holds only while all rows have the same height.
    fileList->setUniformRowHeights(true);
    // Qt then neither opens a menu nor passes the request to the parent; the right button reaches
    // the widget as plain mouse events, so fileListMenu has to be popped up by code.
    fileList->setContextMenuPolicy(Qt::PreventContextMenu);

    auto *lower = new QWidget(sidePanel);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    auto *pageBar = new QWidget(lower);
    pageBar->setObjectName(QStringLiteral("RzPanel2"));
    auto *bar = new QHBoxLayout(pageBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    auto pageButton = [&](const QString &name, QAction *command) {
        QToolButton *b = newButton(pageBar, name, command);
        b->setIconSize(QSize(16, 16));
        bar->addWidget(b);
        return b;
    };
    pageButton(QStringLiteral("BtnFirst"), firstPageAction);
    pageButton(QStringLiteral("BtnUp"), previousPageAction);
    pageButton(QStringLiteral("BtnDown"), nextPageAction);
    pageButton(QStringLiteral("RzToolButton3"), lastPageAction);
    // No command stands behind this button, hence the icon and hint set by hand; its menu follows
    // once markListMenu exists.
    goToMarkButton = pageButton(QStringLiteral("BtnGoTo"), nullptr);
    goToMarkButton->setToolTip(QStringLiteral("跳转到书签"));
    goToMarkButton->setIcon(IconFactory::icon(Glyph::GoToMark));
    pageButton(QStringLiteral("BtnMark"), setMarkAction);
    bar->addStretch(1);
    lowerLayout->addWidget(pageBar);

    // The window owns the model, as setModel does not hand it over to the view.
    pageListModel = new PageListModel(window);
    pageListModel->setIcons(IconFactory::icon(Glyph::Page), IconFactory::icon(Glyph::SetMark));
    // The holder keeps its place in the panel; its layout has the list at first and later the tabs
    // that take the list in.
    pageListHolder = new QWidget(lower);
    auto *pageListLayout = new QVBoxLayout(pageListHolder);
    pageListLayout->setContentsMargins(0, 0, 0, 0);
    pageList = new PageListView(pageListHolder);
    pageList->setObjectName(QStringLiteral("RzListViewPages"));
    pageList->setModel(pageListModel);
    pageList->setSelectionMode(QAbstractItemView::SingleSelection);
    pageList->setSelectionBehavior(QAbstractItemView::SelectRows);
    pageList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths need the columns to exist, so they come after setModel.
    pageList->setColumnWidth(0, 60);
    pageList->setColumnWidth(1, 166);
    // The first line takes whatever width the pane gives the list, so there is nothing to scroll
    // sideways to.
    pageList->horizontalHeader()->setStretchLastSection(true);
    pageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageList->setContextMenuPolicy(Qt::PreventContextMenu);
    pageListLayout->addWidget(pageList);
    lowerLayout->addWidget(pageListHolder, 1);
    // A starting division; the stretch factors then give added height to the lower pane and leave
    // the file list as it is.
    sidePanel->setSizes({152, 400});
    sidePanel->setStretchFactor(0, 0);
    sidePanel->setStretchFactor(1, 1);

    // ---- The pages ----
    pageViewHolder = new QWidget(mainSplitter);
    // Like pageListHolder, this holder stays where it is while its content is replaced further
    // down, here by pageViewPane.
    auto *pageViewLayout = new QVBoxLayout(pageViewHolder);
    pageViewLayout->setContentsMargins(0, 0, 0, 0);
    pageView = new PageView(pageViewHolder);
    pageViewLayout->addWidget(pageView);
    // Growing the window widens the page view, not the lists: at 1024 pixels the default page
    // then fits beside the side panel with its gaps and the scroll bar.
    mainSplitter->setStretchFactor(0, 0);
    mainSplitter->setStretchFactor(1, 1);
    // Both panes must be in the splitter by now. The numbers act as shares: when they do not add
    // up to the width there is, the splitter spreads the difference by their weight.
    mainSplitter->setSizes({235, 477});
    middleLayout->addWidget(mainSplitter);
    column->addWidget(middle, 1);
    window->setCentralWidget(central);

    // ---- The status bar ----
    auto *status = new QStatusBar(window);
    status->setObjectName(QStringLiteral("RzStatusBar1"));
    status->setSizeGripEnabled(false);
    // Makes one pane: a holder with an optional page icon and a label, which is returned so its
    // text can be set later. stretch counts twice, inside the holder and in the bar; with 0 the
    // pane is about as wide as its content.
    auto pane = [&](const QString &name, bool withIcon, int stretch) {
        auto *holder = new QWidget(status);
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(4, 0, 4, 0);
        layout->setSpacing(3);
        if (withIcon) {
            auto *icon = new QLabel(holder);
            icon->setPixmap(IconFactory::pixmap(Glyph::Page, 14));
            layout->addWidget(icon);
        }
        auto *label = new QLabel(holder);
        label->setObjectName(name);
        // Text with angle brackets, in a title for instance, could otherwise be taken for rich
        // text.
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label, stretch);
        // Panes added this way are hidden while showMessage() shows a temporary text.
        status->addWidget(holder, stretch);
        return label;
    };
    // The panes stand from left to right in the order of these calls, which differs from the
    // numbers in the names. Only the path has a stretch and takes the remaining width.
    positionPane = pane(QStringLiteral("RzStatusPane1"), true, 0);
    chapterPlacePane = pane(QStringLiteral("ChapterPlacePane"), false, 0);
    encodingPane = pane(QStringLiteral("RzStatusPane3"), false, 0);
    hintPane = pane(QStringLiteral("RzStatusPane2"), true, 0);
    pathPane = pane(QStringLiteral("RzStatusPane4"), true, 1);
    window->setStatusBar(status);

    // ---- The menus ----
    QMenuBar *menus = window->menuBar();
    menus->setObjectName(QStringLiteral("MainMenu1"));
    // The top menus appear in the order of the topMenu calls, and their entries in the order they
    // are added.
    fileMenu = topMenu(menus, QStringLiteral("M_File"), QStringLiteral("  文件(&F) "));
    fileMenu->addAction(openFilesAction);
    fileMenu->addAction(openFolderAction);
    addSeparator(fileMenu, QStringLiteral("N9"));
    fileMenu->addAction(saveAsAction);
    addSeparator(fileMenu, QStringLiteral("N1"));
    fileHistoryMenu =
        subMenu(fileMenu, QStringLiteral("M_HisFile"), QStringLiteral("历史记录 - 文件(&H)"), QStringLiteral("N5"));
    folderHistoryMenu =
        subMenu(fileMenu, QStringLiteral("M_HisFolder"), QStringLiteral("历史记录 - 文件夹(&L)"), QStringLiteral("N4"));
    addSeparator(fileMenu, QStringLiteral("N3"));
    fileMenu->addAction(quitAction);

    markMenu = topMenu(menus, QStringLiteral("M_Mark"), QStringLiteral("  书签(&M) "));
    markMenu->addAction(setMarkAction);
    addSeparator(markMenu, QStringLiteral("N11"));
    goToMarkMenu =
        subMenu(markMenu, QStringLiteral("M_GoToMark"), QStringLiteral("跳转到书签(&G)"), QStringLiteral("N8"));
    goToMarkMenu->menuAction()->setIcon(IconFactory::icon(Glyph::GoToMark));
    markMenu->addAction(deleteAllMarksAction);

    optionsMenu = topMenu(menus, QStringLiteral("M_Option"), QStringLiteral("  选项(&O) "));
    optionsMenu->addAction(fontAction);
    optionsMenu->addAction(lineSpacingAction);
    optionsMenu->addAction(optionsAction);
    // Behind a separator: the side panel and full screen, night paper; behind another, the encodings.
    addSeparator(optionsMenu, QStringLiteral("N_Room"));
    sidePanelAction = newAction(window, QStringLiteral("M_SidePanel"), QStringLiteral("显示侧栏(&P)"));
    sidePanelAction->setCheckable(true);
    // Matches the panel, which setupUi leaves shown. The tick is set before anything here could be
    // connected to it.
    sidePanelAction->setChecked(true);
    sidePanelAction->setShortcut(QKeySequence(Qt::Key_F9));
    fullScreenAction = newAction(window, QStringLiteral("M_FullScreen"), QStringLiteral("全屏(&U)"));
    fullScreenAction->setCheckable(true);
    fullScreenAction->setShortcut(QKeySequence(Qt::Key_F11));
    // Shortcuts of the window, so they also act while the menu bar is out of reach.
    sidePanelAction->setShortcutContext(Qt::WindowShortcut);
    fullScreenAction->setShortcutContext(Qt::WindowShortcut);
    nightPaperAction = newAction(window, QStringLiteral("M_NightPaper"), QStringLiteral("夜间纸张(&N)"));
    nightPaperAction->setCheckable(true);
    nightPaperAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    optionsMenu->addAction(sidePanelAction);
    optionsMenu->addAction(fullScreenAction);
    optionsMenu->addAction(nightPaperAction);
    // Behind another separator: the font size a step at a time, as the tool bar's slider moves it.
    addSeparator(optionsMenu, QStringLiteral("N_Zoom"));
    zoomInAction = newAction(window, QStringLiteral("M_ZoomIn"), QStringLiteral("放大字体(&I)"));
    // Two keys for one command: on many keyboards plus is Shift with the equals key, so Ctrl with
    // that key works unshifted, and plus itself also covers the number pad.
    zoomInAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    zoomOutAction = newAction(window, QStringLiteral("M_ZoomOut"), QStringLiteral("缩小字体(&D)"));
    zoomOutAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    zoomResetAction = newAction(window, QStringLiteral("M_ZoomReset"), QStringLiteral("默认字号(&0)"));
    zoomResetAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    for (QAction *zoom : {zoomInAction, zoomOutAction, zoomResetAction}) {
        zoom->setShortcutContext(Qt::WindowShortcut);
        optionsMenu->addAction(zoom);
    }
    addSeparator(optionsMenu, QStringLiteral("N_Encoding"));
    // Filled just below, and so made without subMenu and its placeholder.
    encodingMenu = optionsMenu->addMenu(QStringLiteral("编码"));
    encodingMenu->setObjectName(QStringLiteral("M_Encoding"));
    encodingMenu->menuAction()->setObjectName(QStringLiteral("M_Encoding"));
    encodingGroup = new QActionGroup(encodingMenu);
    // Ticking one encoding unticks the others. None is ticked here, so the one in use has to be
    // ticked later.
    encodingGroup->setExclusive(true);
    for (const BookEncoding encoding : BookEncodings::all()) {
        QAction *action = encodingMenu->addAction(BookEncodings::caption(encoding));
        action->setObjectName(QStringLiteral("M_Encoding_") + QLatin1StringView(BookEncodings::name(encoding)));
        action->setCheckable(true);
        // The enum value travels with the action, so a handler can turn data() back into a
        // BookEncoding without going by caption or position.
        action->setData(int(encoding));
        encodingGroup->addAction(action);
        encodingActions.append(action);
    }

    applyMenu = topMenu(menus, QStringLiteral("M_Aplay"), QStringLiteral("  应用(&A) "));
    applyMenu->addAction(autoScrollAction);
    speakAction = newAction(window, QStringLiteral("M_Speak"), QStringLiteral("朗读(&R)"));
    speakAction->setShortcut(QKeySequence(Qt::Key_F5));
    stopSpeakingAction = newAction(window, QStringLiteral("M_StopSpeaking"), QStringLiteral("停止朗读(&T)"));
    stopSpeakingAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    applyMenu->addAction(speakAction);
    applyMenu->addAction(stopSpeakingAction);
    addSeparator(applyMenu, QStringLiteral("N2"));
    applyMenu->addAction(toSimplifiedAction);
    applyMenu->addAction(toTraditionalAction);

    findMenu = topMenu(menus, QStringLiteral("M_Find"), QStringLiteral("  查找(&S) "));
    // Makes a command with its key and appends it to the menu. The action belongs to the window,
    // not to findMenu; a child of the menu would be passed over by the loop at the end, and its
    // key would stop with the menu bar hidden.
    auto findCommand = [&](const QString &name, const QString &caption, const QKeySequence &keys) {
        QAction *action = newAction(window, name, caption);
        action->setShortcut(keys);
        findMenu->addAction(action);
        return action;
    };
    findTextAction =
        findCommand(QStringLiteral("M_FindText"), QStringLiteral("查找..."), QKeySequence(Qt::CTRL | Qt::Key_F));
    findNextAction = findCommand(QStringLiteral("M_FindNext"), QStringLiteral("查找下一个"), QKeySequence(Qt::Key_F3));
    findPreviousAction = findCommand(QStringLiteral("M_FindPrevious"), QStringLiteral("查找上一个"),
                                     QKeySequence(Qt::SHIFT | Qt::Key_F3));
    addSeparator(findMenu, QStringLiteral("N_Find1"));
    goToPageAction =
        findCommand(QStringLiteral("M_GoToPage"), QStringLiteral("转到页..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    chaptersAction =
        findCommand(QStringLiteral("M_Chapters"), QStringLiteral("目录"), QKeySequence(Qt::CTRL | Qt::Key_T));
    addSeparator(findMenu, QStringLiteral("N_Find2"));
    nextChapterAction =
        findCommand(QStringLiteral("M_NextChapter"), QStringLiteral("下一章"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    previousChapterAction =
        findCommand(QStringLiteral("M_PreviousChapter"), QStringLiteral("上一章"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    backAction = findCommand(QStringLiteral("M_Back"), QStringLiteral("后退"), QKeySequence(Qt::ALT | Qt::Key_Left));
    forwardAction =
        findCommand(QStringLiteral("M_Forward"), QStringLiteral("前进"), QKeySequence(Qt::ALT | Qt::Key_Right));

    helpMenu = topMenu(menus, QStringLiteral("H3"), QStringLiteral("  帮助(&H) "));
    helpMenu->addAction(homePageAction);
    shortcutsAction = newAction(window, QStringLiteral("M_Shortcuts"), QStringLiteral("快捷键(&K)"));
    aboutAction = newAction(window, QStringLiteral("M_About"), QStringLiteral("关于(&A)"));
    helpMenu->addAction(shortcutsAction);
    helpMenu->addAction(aboutAction);

    pageListMenu = popupMenu(window, QStringLiteral("PopupMenuPages"));
    // Made and owned by the menu, and separate from setMarkAction: disabling or triggering one
    // does not by itself touch the other.
    markPageAction = pageListMenu->addAction(IconFactory::icon(Glyph::SetMark), QStringLiteral("当前页设书签"));
    markPageAction->setObjectName(QStringLiteral("PM_Mark"));

    // The pages' own menu: reading aloud from the line clicked, the reader's verdicts on it.
    pageViewMenu = popupMenu(window, QStringLiteral("PopupMenuPageView"));
    speakHereAction = newAction(window, QStringLiteral("PM_SpeakHere"), QStringLiteral("从这里朗读"));
    pageViewMenu->addAction(speakHereAction);
    addSeparator(pageViewMenu, QStringLiteral("N_PageView1"));
    markHeadingAction = pageViewMenu->addAction(QStringLiteral("设为章节标题"));
    markHeadingAction->setObjectName(QStringLiteral("PM_MarkHeading"));
    notHeadingAction = pageViewMenu->addAction(QStringLiteral("不是章节标题"));
    notHeadingAction->setObjectName(QStringLiteral("PM_NotHeading"));

    fileListMenu = popupMenu(window, QStringLiteral("PopupMenuFiles"));
    auto fileCommand = [&](const QString &name, const QString &caption) {
        QAction *action = fileListMenu->addAction(caption);
        action->setObjectName(name);
        return action;
    };
    readFileAction = fileCommand(QStringLiteral("PM_OpenTxt"), QStringLiteral("阅读"));
    addSeparator(fileListMenu, QStringLiteral("N6"));
    openWithDesktopAction = fileCommand(QStringLiteral("PM_OpenShell"), QStringLiteral("外部打开"));
    openWithChooserAction = fileCommand(QStringLiteral("PM_OpenShellEx"), QStringLiteral("使用指定软件打开"));
    addSeparator(fileListMenu, QStringLiteral("N7"));
    removeFileAction = fileCommand(QStringLiteral("PM_CloseTxt"), QStringLiteral("移除"));
    addSeparator(fileListMenu, QStringLiteral("N12"));
    filePropertiesAction = fileCommand(QStringLiteral("PM_Prop"), QStringLiteral("属性"));

    markListMenu = popupMenu(window, QStringLiteral("PopupMenuMark"));
    // The same placeholder as in subMenu, made by hand because this menu hangs on a button and has
    // no parent menu.
    QAction *none = markListMenu->addAction(QStringLiteral("无"));
    none->setObjectName(QStringLiteral("PM_None"));
    none->setData(-1);
    goToMarkButton->setMenu(markListMenu);
    // A press opens the menu at once; the button has no action of its own that a click could run.
    goToMarkButton->setPopupMode(QToolButton::InstantPopup);

    // ---- Chapters and search: the page list and the chapter list as two tabs, the find bar
    // under the page view ----
    pageTabs = new QTabWidget;
    pageTabs->setObjectName(QStringLiteral("PageTabs"));
    pageTabs->setDocumentMode(true);
    // Taking the list as a tab gives it a new parent, and the layout of pageListHolder lets it go;
    // the tabs move into that place further down. The addTab calls fix the indexes: pages 0,
    // chapters 1, search 2.
    pageTabs->addTab(pageList, QStringLiteral("页面"));
    chapterPane = new QWidget;
    chapterPane->setObjectName(QStringLiteral("ChapterPane"));
    auto *chapterColumn = new QVBoxLayout(chapterPane);
    chapterColumn->setContentsMargins(0, 0, 0, 0);
    chapterColumn->setSpacing(2);
    // Gets no model here, so it has no columns yet, and their widths have to wait until a model is
    // set.
    chapterList = new QTreeView(chapterPane);
    chapterList->setObjectName(QStringLiteral("ChapterList"));
    chapterList->setRootIsDecorated(false);
    chapterList->setUniformRowHeights(true);
    chapterList->setSelectionMode(QAbstractItemView::SingleSelection);
    chapterList->setSelectionBehavior(QAbstractItemView::SelectRows);
    chapterList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    chapterList->setAllColumnsShowFocus(true);
    chapterList->header()->setStretchLastSection(false);
    chapterColumn->addWidget(chapterList, 1);
    chapterHint = new QLabel(QStringLiteral("打开一本书后，这里列出它的章节。"), chapterPane);
    chapterHint->setObjectName(QStringLiteral("ChapterHint"));
    chapterHint->setWordWrap(true);
    chapterHint->setMargin(4);
    chapterColumn->addWidget(chapterHint);
    pageTabs->addTab(chapterPane, QStringLiteral("目录"));
    searchList = new QTreeView;
    searchList->setObjectName(QStringLiteral("SearchResultList"));
    searchList->setRootIsDecorated(false);
    searchList->setUniformRowHeights(true);
    searchList->setSelectionMode(QAbstractItemView::SingleSelection);
    searchList->setSelectionBehavior(QAbstractItemView::SelectRows);
    searchList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    searchList->setAllColumnsShowFocus(true);
    pageTabs->addTab(searchList, QStringLiteral("搜索"));
    chapterListMenu = popupMenu(window, QStringLiteral("PopupMenuChapters"));
    detectChaptersAction = chapterListMenu->addAction(QStringLiteral("重新识别目录"));
    detectChaptersAction->setObjectName(QStringLiteral("PM_DetectChapters"));
    clearChapterVerdictsAction = chapterListMenu->addAction(QStringLiteral("清除手动修改"));
    clearChapterVerdictsAction->setObjectName(QStringLiteral("PM_ClearChapterVerdicts"));
    pageListLayout->addWidget(pageTabs);

    pageViewPane = new QWidget;
    pageViewPane->setObjectName(QStringLiteral("PageViewPane"));
    auto *viewColumn = new QVBoxLayout(pageViewPane);
    viewColumn->setContentsMargins(0, 0, 0, 0);
    viewColumn->setSpacing(0);
    // Moves the view out of pageViewHolder, whose layout drops it, so that the find bar can stand
    // under it in one pane; the pane then goes into the holder. The splitter is not affected, as
    // the holder remains its second pane.
    pageView->setParent(pageViewPane);
    viewColumn->addWidget(pageView, 1);
    findBar = new FindBar(pageViewPane);
    // No stretch: the bar keeps its own height and the pages get the rest, or the whole pane while
    // the bar is hidden.
    viewColumn->addWidget(findBar);
    pageViewLayout->addWidget(pageViewPane);

    // In no menu: Esc anywhere in the window while a book opens. Off the rest of the time, so Esc
    // then reaches the keys that use it.
    cancelOpenAction = new QAction(QStringLiteral("取消打开"), window);
    cancelOpenAction->setObjectName(QStringLiteral("CancelOpen"));
    cancelOpenAction->setShortcut(QKeySequence(Qt::Key_Escape));
    cancelOpenAction->setEnabled(false);
    // Without this the key would not act, since no menu or button holds the action. The loop below
    // finds it already there and skips it.
    window->addAction(cancelOpenAction);

    // A command's keys act through the window itself too: full screen hides the menu bar, and the
    // keys of commands only in its menus would stop with it.
    for (QAction *action : window->findChildren<QAction *>(Qt::FindDirectChildrenOnly))
        if (!action->shortcuts().isEmpty() && !window->actions().contains(action))
            window->addAction(action);
}
