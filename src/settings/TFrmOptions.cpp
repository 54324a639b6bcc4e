/*
 * Builds the options dialog in code, loads a set of values into its controls and reads them back
 * after OK. ShowOptionsDialog drives that path: the constructor makes the controls through
 * FormCreate, fill() copies the values in, the modal loop runs, and values() lays what the
 * controls show over the copy kept in m_filled. The background picture has a path of its own: the
 * tick box, the picture list and fill() lead to RzComboBox1Change or clearPreview, which keep
 * m_preview and Image1 in step. The order inside fill() matters, since a picture name can be
 * selected only once the folder has been listed.
 */
#include "settings/TFrmOptions.h"

#include "navigation/ChapterRulesTab.h"
#include "platform/AppPaths.h"
#include "platform/WinColor.h"
#include "platform/ModalDialogs.h"
#include "settings/ClampingSpinBox.h"
#include "settings/ColorSwatch.h"
#include "settings/DialogFrame.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace {
// Used for the frame, the label inside it and the painted image, so the preview fits without
// scaling.
const QSize kPreviewSize(215, 65);

// The page becomes the parent and deletes the box. adjustSize() comes after the text is set,
// because the size is taken from it.
QCheckBox *checkBox(QWidget *page, const char *name, const QString &text, int x, int y)
{
    auto *box = new QCheckBox(text, page);
    box->setObjectName(QLatin1String(name));
    box->move(x, y);
    box->adjustSize();
    return box;
}

QLabel *label(QWidget *page, const char *name, const QString &text, int x, int y)
{
    auto *l = new QLabel(text, page);
    l->setObjectName(QLatin1String(name));
    l->move(x, y);
    l->adjustSize();
    return l;
}

// Both history limits share the range 5 to 30; a change here changes what values() can return for
// either.
ClampingSpinBox *historyLimit(QWidget *page, const char *name, int x, int y)
{
    auto *spin = new ClampingSpinBox(page);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(5, 30);
    spin->setGeometry(x, y, 60, 22);
    return spin;
}

ColorSwatch *swatch(QWidget *page, const char *name, int x, int y)
{
    auto *s = new ColorSwatch(page);
    s->setObjectName(QLatin1String(name));
    s->setGeometry(x, y, 60, 21);
    return s;
}

// The page is made without a parent because addTab() puts it into the tab widget, which then owns
// it.
QWidget *tabPage(QTabWidget *tabs, const char *name, const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, title);
    return page;
}

// The file read as a Windows bitmap; null when it is missing or not a readable bitmap.
QImage readBitmap(const QString &path)
{
    // The format is named and the content is not consulted, so a picture of another kind renamed
    // to .bmp is not decoded as what it really is; the result is null.
    QImageReader reader(path, "bmp");
    reader.setDecideFormatFromContent(false);
    return reader.read();
}
} // namespace

TFrmOptions::TFrmOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmOptions"));
    FormCreate();
}

void TFrmOptions::FormCreate()
{
    DialogFrame::prepare(*this, QStringLiteral("设置"), QSize(352, 266));

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->setGeometry(8, 8, 336, 214);

    TabSheet1 = tabPage(RzPageControl1, "TabSheet1", QStringLiteral("常规"));
    RzCheckBox2 = checkBox(TabSheet1, "RzCheckBox2", QStringLiteral("打开文件时自动定位到上次阅读点"), 16, 16);
    RzCheckBox3 = checkBox(TabSheet1, "RzCheckBox3", QStringLiteral("滚屏到底部时自动打开文件列表中下一文件"), 16, 44);
    RzCheckBox4 = checkBox(TabSheet1, "RzCheckBox4", QStringLiteral("使用平滑字体"), 16, 72);
    RzCheckBox7 = checkBox(TabSheet1, "RzCheckBox7", QStringLiteral("在页面中显示书签"), 16, 100);

    TabSheet2 = tabPage(RzPageControl1, "TabSheet2", QStringLiteral("纸张"));
    Label1 = label(TabSheet2, "Label1", QStringLiteral("颜色"), 16, 18);
    RzPanel1 = swatch(TabSheet2, "RzPanel1", 56, 14);
    RzCheckBox1 = checkBox(TabSheet2, "RzCheckBox1", QStringLiteral("使用背景图片"), 16, 46);
    RzComboBox1 = new QComboBox(TabSheet2);
    RzComboBox1->setObjectName(QStringLiteral("RzComboBox1"));
    RzComboBox1->setGeometry(130, 44, 180, 22);
    // Matches the unticked RzCheckBox1. Filling in UseBg = false does not change that box, so
    // toggled is not emitted and nothing else would disable the list.
    RzComboBox1->setEnabled(false);
    RzPanel2 = new QFrame(TabSheet2);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2->setFrameShape(QFrame::Panel);
    RzPanel2->setFrameShadow(QFrame::Sunken);
    RzPanel2->setLineWidth(2);
    // The extra 4 pixels hold the 2-pixel frame on each side: 215 x 65 becomes 219 x 69, and
    // Image1 starts at (2, 2) inside it.
    RzPanel2->setGeometry(16, 78, kPreviewSize.width() + 4, kPreviewSize.height() + 4);
    Image1 = new QLabel(RzPanel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(2, 2, kPreviewSize.width(), kPreviewSize.height());

    TabSheet3 = tabPage(RzPageControl1, "TabSheet3", QStringLiteral("阅读器"));
    Label2 = label(TabSheet3, "Label2", QStringLiteral("背景颜色"), 16, 18);
    RzPanel3 = swatch(TabSheet3, "RzPanel3", 80, 14);
    CheckReopenLastBook = checkBox(TabSheet3, "CheckReopenLastBook", QStringLiteral("启动时打开上次阅读的书"), 16, 46);

    TabSheet4 = tabPage(RzPageControl1, "TabSheet4", QStringLiteral("历史记录"));
    Label3 = label(TabSheet4, "Label3", QStringLiteral("文件-历史记录数量"), 16, 20);
    RzSpinEdit1 = historyLimit(TabSheet4, "RzSpinEdit1", 180, 16);
    Label4 = label(TabSheet4, "Label4", QStringLiteral("文件夹-历史记录数量"), 16, 50);
    RzSpinEdit2 = historyLimit(TabSheet4, "RzSpinEdit2", 180, 46);
    RzCheckBox5 = checkBox(TabSheet4, "RzCheckBox5", QStringLiteral("退出时清空文件历史记录"), 16, 84);
    RzCheckBox6 = checkBox(TabSheet4, "RzCheckBox6", QStringLiteral("退出时清空文件夹历史记录"), 16, 112);

    TabSheetChapters = new ChapterRulesTab;
    RzPageControl1->addTab(TabSheetChapters, QStringLiteral("目录"));

    RzPageControl1->setCurrentIndex(0);

    // Not the default button: Enter confirms nothing here, only Esc answers (Cancel).
    RzButton1 = DialogFrame::button(*this, "RzButton1", QStringLiteral("确定(&O)"), QRect(176, 232, 80, 25),
                                    DialogFrame::ButtonRole::Plain);
    RzButton2 = DialogFrame::button(*this, "RzButton2", QStringLiteral("取消(&C)"), QRect(264, 232, 80, 25),
                                    DialogFrame::ButtonRole::Cancel);

    // toggled, not clicked: the box acts on every change of state, also one made by fill().
    connect(RzCheckBox1, &QCheckBox::toggled, this, &TFrmOptions::RzCheckBox1Click);
    // activated: only the user's choice shows a preview; fill() runs the preview itself.
    connect(RzComboBox1, &QComboBox::activated, this, &TFrmOptions::RzComboBox1Change);
    connect(RzPanel1, &ColorSwatch::clicked, this, &TFrmOptions::RzPanel1Click);
    connect(RzPanel3, &ColorSwatch::clicked, this, &TFrmOptions::RzPanel3Click);
    connect(RzButton1, &QPushButton::clicked, this, &TFrmOptions::RzButton1Click);
}

void TFrmOptions::fill(const OptionsDialogValues &v)
{
    // The whole input is kept, so a setting without a control here comes back from values() as it
    // came in.
    m_filled = v;
    const Options &o = v.options;
    RzSpinEdit1->setValue(o.HisFileCount);
    RzSpinEdit2->setValue(o.HisFolderCount);
    RzCheckBox5->setChecked(o.ClearFileHis);
    RzCheckBox6->setChecked(o.ClearFolderHis);
    RzCheckBox2->setChecked(o.AutoLocation);
    RzCheckBox3->setChecked(o.AutoOpenNext);
    RzCheckBox4->setChecked(o.SmoothFont);
    RzCheckBox7->setChecked(o.ShowMarkInPage);
    CheckReopenLastBook->setChecked(o.ReopenLastBook);
    ListPagePics(AppPaths::pagePicFolder());
    RzPanel3->setColor(colorFromInt(o.ViewColor));
    RzPanel1->setColor(colorFromInt(o.PageColor));
    // Ticking runs RzCheckBox1Click now, while nothing is selected: the preview is cleared.
    RzCheckBox1->setChecked(o.UseBg);
    // The exact spelling is tried first, so that of two files differing only in letter case the
    // stored one is chosen. Only then is case ignored: a stored "Paper.BMP" still finds
    // "paper.bmp". An empty or unknown name leaves index at -1, which selects nothing.
    int index = RzComboBox1->findText(o.BgFile, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !o.BgFile.isEmpty())
        index = RzComboBox1->findText(o.BgFile, Qt::MatchFixedString);
    RzComboBox1->setCurrentIndex(index);
    // The preview shows even while the list stays disabled.
    if (index >= 0)
        RzComboBox1Change();
    TabSheetChapters->setText(v.chapterRules);
}

OptionsDialogValues TFrmOptions::values() const
{
    // Text still being typed may not have reached value() yet, so both fields are interpreted
    // before they are read. The method can do this although it is const, since only the controls
    // change and not the pointers to them.
    RzSpinEdit1->interpretText();
    RzSpinEdit2->interpretText();
    OptionsDialogValues v = m_filled;
    Options &o = v.options;
    o.HisFileCount = RzSpinEdit1->value();
    o.HisFolderCount = RzSpinEdit2->value();
    o.ClearFileHis = RzCheckBox5->isChecked();
    o.ClearFolderHis = RzCheckBox6->isChecked();
    o.AutoLocation = RzCheckBox2->isChecked();
    o.AutoOpenNext = RzCheckBox3->isChecked();
    o.SmoothFont = RzCheckBox4->isChecked();
    o.ShowMarkInPage = RzCheckBox7->isChecked();
    o.ReopenLastBook = CheckReopenLastBook->isChecked();
    o.ViewColor = int(colorToInt(RzPanel3->color()));
    o.PageColor = int(colorToInt(RzPanel1->color()));
    o.UseBg = RzCheckBox1->isChecked();
    // Without a selection the name comes back empty, also when fill() was given a name that is not
    // in the folder. The name is returned even while UseBg is off, so the choice outlasts
    // switching the picture off.
    o.BgFile = RzComboBox1->currentIndex() >= 0 ? RzComboBox1->currentText() : QString();
    v.chapterRules = TabSheetChapters->text();
    return v;
}

void TFrmOptions::ListPagePics(const QString &folder)
{
    // Emptying the list does not emit activated, so the preview stays as it is; fill() brings it
    // up to date afterwards.
    RzComboBox1->clear();
    // Name filters of QDir ignore letter case unless told otherwise; hidden files stay out.
    QStringList names = QDir(AppPaths::withTrailingSeparator(folder))
                            .entryList({QStringLiteral("*.bmp")}, QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // Numbers in names compare by value (Pic2 before Pic10), letters without regard to case; the
    // C locale has no such collation, so it falls back to English rules.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names the collator holds equal, such as "Paper.bmp" and "paper.bmp", are ordered by plain
    // comparison. Their order is then the same on each run, whatever order the unsorted folder
    // listing gave.
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    // Adding items to an empty combo box makes the first one current, which would look like a
    // choice nobody made; hence the reset below.
    RzComboBox1->addItems(names);
    // A freshly filled list has nothing selected until a name is chosen.
    RzComboBox1->setCurrentIndex(-1);
}

QImage TFrmOptions::previewImage() const
{
    return m_preview;
}

void TFrmOptions::RzCheckBox1Click()
{
    RzComboBox1->setEnabled(RzCheckBox1->isChecked());
    // Unticking removes only the preview. The selection stays in the disabled list, so ticking
    // again shows the same picture.
    if (RzCheckBox1->isChecked())
        RzComboBox1Change();
    else
        clearPreview();
}

void TFrmOptions::RzComboBox1Change()
{
    const QString name = RzComboBox1->currentIndex() >= 0 ? RzComboBox1->currentText() : QString();
    const QString path = AppPaths::pagePicFolder() + name;
    // The empty name is tested first, since the path would then be the folder itself. The file is
    // looked up again because it may have gone since the list was made.
    if (name.isEmpty() || !QFileInfo(path).isFile()) {
        clearPreview();
        return;
    }
    const QImage picture = readBitmap(path);
    // Not a readable bitmap: no preview, and the dialog goes on.
    if (picture.isNull()) {
        clearPreview();
        return;
    }
    // A new QImage has undefined pixels; the fill below covers the whole rectangle, so none of
    // them stay visible.
    QImage preview(kPreviewSize, QImage::Format_RGB32);
    QPainter painter(&preview);
    // A brush made from an image repeats it from the top left corner. A 100 x 50 picture gives two
    // full columns and 15 pixels of a third, and one full row and 15 pixels of a second.
    painter.fillRect(preview.rect(), QBrush(picture));
    // Painting ends before the copy, so m_preview can share the finished pixels instead of
    // duplicating an image still being painted.
    painter.end();
    m_preview = preview;
    Image1->setPixmap(QPixmap::fromImage(m_preview));
}

void TFrmOptions::clearPreview()
{
    // Both are emptied together, so previewImage() is null exactly when the label shows no
    // picture.
    m_preview = QImage();
    Image1->clear();
}

// Nothing is stored here: the swatch holds the colour until values() reads it, so Cancel drops it
// with the dialog.
void TFrmOptions::RzPanel1Click()
{
    RzPanel1->pickColor(QStringLiteral("ColorDialog1"));
}

void TFrmOptions::RzPanel3Click()
{
    RzPanel3->pickColor(QStringLiteral("ColorDialog1"));
}

void TFrmOptions::RzButton1Click()
{
    // Typed limits count as they end after clamping, even when the field still has the focus.
    RzSpinEdit1->interpretText();
    RzSpinEdit2->interpretText();
    accept();
}

bool ShowOptionsDialog(QWidget *parent, OptionsDialogValues &values)
{
    TFrmOptions dialog(parent);
    dialog.fill(values);
    // On any answer but OK the caller's values stay untouched. After OK the controls still exist,
    // as dialog lives until the function returns, so they can be read once the window has closed.
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return false;
    values = dialog.values();
    return true;
}
