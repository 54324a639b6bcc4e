/*
 * Builds the options dialog from fixed positions and moves values between an OptionsDialogValues
 * and the controls. run() goes through fill(), the modal loop and values(), and hands the result
 * back only after OK, so cancelling leaves the caller's copy as it was. The controls hold the
 * edits in between; m_filled keeps what was given, for settings without a control. The background
 * picture has a path of its own: the tick box enables the list of names, and a chosen name is read
 * from disk, tiled and kept in m_preview.
 */
#include "window/OptionsDialog.h"

#include "navigation/ChapterRulesTab.h"
#include "platform/AppPaths.h"
#include "platform/ModalDialogs.h"
#include "platform/WinColor.h"
#include "settings/ClampingSpinBox.h"
#include "settings/ColorSwatch.h"
#include "settings/DialogFrame.h"
#include "settings/PageSheet.h"
#include "speech/SpeechTab.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace {
const QSize kPreviewSize(215, 65);

// No layout manages the controls on the plain pages, so each is placed by pixel; adjustSize() fits
// the box to its text, which could otherwise be cut off.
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

// The page has no parent at first; addTab gives it to the tab widget, which then deletes it.
QWidget *tabPage(QTabWidget *tabs, const char *name, const QString &title)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, title);
    return page;
}
} // namespace

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmOptions"));
    createWidgets();
}

void OptionsDialog::createWidgets()
{
    DialogFrame::prepare(*this, QStringLiteral("设置"), QSize(352, 266));

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("RzPageControl1"));
    // The tabs end at x 344 and y 222 in the 352 by 266 dialog: 8 pixels are left at the right,
    // and the buttons start 10 below, at 232.
    tabs->setGeometry(8, 8, 336, 214);

    QWidget *general = tabPage(tabs, "TabSheet1", QStringLiteral("常规"));
    m_autoLocateCheck = checkBox(general, "RzCheckBox2", QStringLiteral("打开文件时自动定位到上次阅读点"), 16, 16);
    m_autoOpenNextCheck =
        checkBox(general, "RzCheckBox3", QStringLiteral("滚屏到底部时自动打开文件列表中下一文件"), 16, 44);
    m_smoothFontCheck = checkBox(general, "RzCheckBox4", QStringLiteral("使用平滑字体"), 16, 72);
    m_showMarkInPageCheck = checkBox(general, "RzCheckBox7", QStringLiteral("在页面中显示书签"), 16, 100);

    QWidget *paper = tabPage(tabs, "TabSheet2", QStringLiteral("纸张"));
    label(paper, "Label1", QStringLiteral("颜色"), 16, 18);
    m_pageColorSwatch = swatch(paper, "RzPanel1", 56, 14);
    m_useBackgroundCheck = checkBox(paper, "RzCheckBox1", QStringLiteral("使用背景图片"), 16, 46);
    m_pictureCombo = new QComboBox(paper);
    m_pictureCombo->setObjectName(QStringLiteral("RzComboBox1"));
    m_pictureCombo->setGeometry(130, 44, 180, 22);
    // Matches the unticked box. toggled fires only on a change, so with UseBg off a first fill()
    // emits nothing and the list has to be disabled already.
    m_pictureCombo->setEnabled(false);
    auto *previewFrame = new QFrame(paper);
    previewFrame->setObjectName(QStringLiteral("RzPanel2"));
    previewFrame->setFrameShape(QFrame::Panel);
    previewFrame->setFrameShadow(QFrame::Sunken);
    previewFrame->setLineWidth(2);
    // The frame draws a border of 2 pixels on each side, hence 4 more each way: 219 by 69 around a
    // preview of 215 by 65 that starts at 2, 2.
    previewFrame->setGeometry(16, 78, kPreviewSize.width() + 4, kPreviewSize.height() + 4);
    m_previewLabel = new QLabel(previewFrame);
    m_previewLabel->setObjectName(QStringLiteral("Image1"));
    m_previewLabel->setGeometry(2, 2, kPreviewSize.width(), kPreviewSize.height());

    QWidget *reader = tabPage(tabs, "TabSheet3", QStringLiteral("阅读器"));
    label(reader, "Label2", QStringLiteral("背景颜色"), 16, 18);
    m_viewColorSwatch = swatch(reader, "RzPanel3", 80, 14);
    m_reopenLastBookCheck = checkBox(reader, "CheckReopenLastBook", QStringLiteral("启动时打开上次阅读的书"), 16, 46);
    m_followDarkModeCheck = checkBox(reader, "CheckFollowDarkMode", QStringLiteral("跟随系统深色模式"), 16, 74);
    m_headerChapterTitleCheck = checkBox(reader, "CheckHeaderChapterTitle", QStringLiteral("页眉显示章节名"), 16, 102);
    m_avoidLineStartPunctCheck = checkBox(reader, "CheckAvoidLineStartPunct", QStringLiteral("标点避头尾"), 16, 130);
    m_fitWidthCheck = checkBox(reader, "CheckFitWidth", QStringLiteral("版式：适应窗口宽度"), 16, 158);

    QWidget *history = tabPage(tabs, "TabSheet4", QStringLiteral("历史记录"));
    label(history, "Label3", QStringLiteral("文件-历史记录数量"), 16, 20);
    m_fileHistorySpin = historyLimit(history, "RzSpinEdit1", 180, 16);
    label(history, "Label4", QStringLiteral("文件夹-历史记录数量"), 16, 50);
    m_folderHistorySpin = historyLimit(history, "RzSpinEdit2", 180, 46);
    m_clearFileHistoryCheck = checkBox(history, "RzCheckBox5", QStringLiteral("退出时清空文件历史记录"), 16, 84);
    m_clearFolderHistoryCheck = checkBox(history, "RzCheckBox6", QStringLiteral("退出时清空文件夹历史记录"), 16, 112);

    m_chapterRulesTab = new ChapterRulesTab;
    tabs->addTab(m_chapterRulesTab, QStringLiteral("目录"));
    m_speechTab = new SpeechTab;
    tabs->addTab(m_speechTab, QStringLiteral("朗读"));

    tabs->setCurrentIndex(0);

    // Not the default button: Enter confirms nothing here, only Esc answers (Cancel).
    QPushButton *okButton = DialogFrame::button(*this, "RzButton1", QStringLiteral("确定(&O)"), QRect(176, 232, 80, 25),
                                                DialogFrame::ButtonRole::Plain);
    DialogFrame::button(*this, "RzButton2", QStringLiteral("取消(&C)"), QRect(264, 232, 80, 25),
                        DialogFrame::ButtonRole::Cancel);

    // toggled, not clicked: the box acts on every change of state, also one made by fill().
    connect(m_useBackgroundCheck, &QCheckBox::toggled, this, &OptionsDialog::useBackgroundToggled);
    // activated: only the user's choice shows a preview; fill() runs the preview itself.
    connect(m_pictureCombo, &QComboBox::activated, this, &OptionsDialog::showChosenPicture);
    connect(m_pageColorSwatch, &ColorSwatch::clicked, this, &OptionsDialog::pickPageColor);
    connect(m_viewColorSwatch, &ColorSwatch::clicked, this, &OptionsDialog::pickViewColor);
    connect(okButton, &QPushButton::clicked, this, &OptionsDialog::confirm);
}

// The pictures must be listed before BgFile is looked up, and the box is set before a picture is
// chosen: its slot then finds nothing selected, and the one preview is made after the choice.
void OptionsDialog::fill(const OptionsDialogValues &v)
{
    m_filled = v;
    const Options &o = v.options;
    m_fileHistorySpin->setValue(o.HisFileCount);
    m_folderHistorySpin->setValue(o.HisFolderCount);
    m_clearFileHistoryCheck->setChecked(o.ClearFileHis);
    m_clearFolderHistoryCheck->setChecked(o.ClearFolderHis);
    m_autoLocateCheck->setChecked(o.AutoLocation);
    m_autoOpenNextCheck->setChecked(o.AutoOpenNext);
    m_smoothFontCheck->setChecked(o.SmoothFont);
    m_showMarkInPageCheck->setChecked(o.ShowMarkInPage);
    m_reopenLastBookCheck->setChecked(o.ReopenLastBook);
    m_followDarkModeCheck->setChecked(o.FollowDarkMode);
    m_headerChapterTitleCheck->setChecked(o.HeaderChapterTitle);
    m_avoidLineStartPunctCheck->setChecked(o.AvoidLineStartPunct);
    m_fitWidthCheck->setChecked(o.FitWidth);
    listPagePictures(AppPaths::pagePicFolder());
    m_viewColorSwatch->setColor(colorFromInt(o.ViewColor));
    m_pageColorSwatch->setColor(colorFromInt(o.PageColor));
    // Ticking runs useBackgroundToggled now, while nothing is selected: the preview is cleared.
    m_useBackgroundCheck->setChecked(o.UseBg);
    // An exact match wins; failing that, letter case is ignored, so a stored pic1.BMP finds
    // Pic1.bmp. The index stays -1 when the file is not in the folder.
    int index = m_pictureCombo->findText(o.BgFile, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && !o.BgFile.isEmpty())
        index = m_pictureCombo->findText(o.BgFile, Qt::MatchFixedString);
    m_pictureCombo->setCurrentIndex(index);
    // The preview shows even while the list stays disabled.
    if (index >= 0)
        showChosenPicture();
    m_chapterRulesTab->setText(v.chapterRules);
    m_speechTab->fill(o, v.voices);
}

OptionsDialogValues OptionsDialog::values() const
{
    // Repeated here although confirm() does it too, as values() can be called without it; text
    // still being typed might otherwise not count.
    m_fileHistorySpin->interpretText();
    m_folderHistorySpin->interpretText();
    // Fields that no control shows keep the value fill() was given.
    OptionsDialogValues v = m_filled;
    Options &o = v.options;
    o.HisFileCount = m_fileHistorySpin->value();
    o.HisFolderCount = m_folderHistorySpin->value();
    o.ClearFileHis = m_clearFileHistoryCheck->isChecked();
    o.ClearFolderHis = m_clearFolderHistoryCheck->isChecked();
    o.AutoLocation = m_autoLocateCheck->isChecked();
    o.AutoOpenNext = m_autoOpenNextCheck->isChecked();
    o.SmoothFont = m_smoothFontCheck->isChecked();
    o.ShowMarkInPage = m_showMarkInPageCheck->isChecked();
    o.ReopenLastBook = m_reopenLastBookCheck->isChecked();
    o.FollowDarkMode = m_followDarkModeCheck->isChecked();
    o.HeaderChapterTitle = m_headerChapterTitleCheck->isChecked();
    o.AvoidLineStartPunct = m_avoidLineStartPunctCheck->isChecked();
    o.FitWidth = m_fitWidthCheck->isChecked();
    o.ViewColor = int(colorToInt(m_viewColorSwatch->color()));
    o.PageColor = int(colorToInt(m_pageColorSwatch->color()));
    o.UseBg = m_useBackgroundCheck->isChecked();
    // Kept whatever the tick box says, so the choice survives switching the background off. With
    // no entry selected the name becomes empty.
    o.BgFile = m_pictureCombo->currentIndex() >= 0 ? m_pictureCombo->currentText() : QString();
    v.chapterRules = m_chapterRulesTab->text();
    // The speech tab puts its settings into the same options, after the fields set above.
    m_speechTab->apply(o);
    return v;
}

// Replaces the whole list and leaves nothing selected; a folder that does not exist gives an empty
// list.
void OptionsDialog::listPagePictures(const QString &folder)
{
    m_pictureCombo->clear();
    // Name filters of QDir ignore letter case unless told otherwise; hidden files stay out.
    QStringList names = QDir(AppPaths::withTrailingSeparator(folder))
                            .entryList({QStringLiteral("*.bmp")}, QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // Numbers in names compare by value (Pic2 before Pic10), letters without regard to case; the
    // C locale has no such collation, so it falls back to English rules.
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        // Names that differ only in letter case compare as equal, so a plain comparison breaks the
        // tie: A.bmp comes before a.bmp. Distinct names thus have one fixed order, whatever order
        // the folder gave them in.
        return order != 0 ? order < 0 : a < b;
    });
    m_pictureCombo->addItems(names);
    // A freshly filled list has nothing selected until a name is chosen.
    m_pictureCombo->setCurrentIndex(-1);
}

QImage OptionsDialog::previewImage() const
{
    return m_preview;
}

// Runs on ticks by the user and by fill(). Unticking drops the preview but keeps the selected
// name, so ticking again brings the picture back.
void OptionsDialog::useBackgroundToggled()
{
    m_pictureCombo->setEnabled(m_useBackgroundCheck->isChecked());
    if (m_useBackgroundCheck->isChecked())
        showChosenPicture();
    else
        clearPreview();
}

// Ends with a new preview or with none: each early return clears the old one first, so a picture
// does not stay on show beside a name it does not belong to.
void OptionsDialog::showChosenPicture()
{
    const QString name = m_pictureCombo->currentIndex() >= 0 ? m_pictureCombo->currentText() : QString();
    // The name is appended as it is, so the folder text has to end with a separator.
    const QString path = AppPaths::pagePicFolder() + name;
    // The file may have gone since the list was made, and an empty name would leave the folder
    // itself, which is no file.
    if (name.isEmpty() || !QFileInfo(path).isFile()) {
        clearPreview();
        return;
    }
    const QImage picture = PageResources::readBitmap(path);
    // Not a readable bitmap: no preview, and the dialog goes on.
    if (picture.isNull()) {
        clearPreview();
        return;
    }
    QImage preview(kPreviewSize, QImage::Format_RGB32);
    QPainter painter(&preview);
    // An image brush repeats from the top left corner: a picture 100 pixels wide shows twice and
    // then its first 15 columns, while a larger one is cut off at 215 by 65, not scaled.
    painter.fillRect(preview.rect(), QBrush(picture));
    // Ends the painting before the image is copied to m_preview.
    painter.end();
    m_preview = preview;
    m_previewLabel->setPixmap(QPixmap::fromImage(m_preview));
}

void OptionsDialog::clearPreview()
{
    m_preview = QImage();
    m_previewLabel->clear();
}

// Changes only the swatch; values() reads the colour from it after OK.
void OptionsDialog::pickPageColor()
{
    m_pageColorSwatch->pickColor(QStringLiteral("ColorDialog1"));
}

void OptionsDialog::pickViewColor()
{
    m_viewColorSwatch->pickColor(QStringLiteral("ColorDialog1"));
}

// accept() closes the dialog with the Accepted result that run() checks for.
void OptionsDialog::confirm()
{
    // Typed limits count as they end after clamping, even when the field still has the focus.
    m_fileHistorySpin->interpretText();
    m_folderHistorySpin->interpretText();
    accept();
}

bool OptionsDialog::run(QWidget *parent, OptionsDialogValues &values)
{
    OptionsDialog dialog(parent);
    dialog.fill(values);
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return false;
    // The controls can still be read after the modal loop, as the dialog lives on the stack until
    // run() returns.
    values = dialog.values();
    return true;
}
