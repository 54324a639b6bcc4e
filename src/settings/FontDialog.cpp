/*
 * Lets the user choose a font's face, size, styles and colour, with a sample that follows each
 * change. The widgets hold the state: choice() reads them into a FontChoice, and both the sample
 * and the final result come from it. run() is the whole path for a caller: it fills the dialog
 * from the given font, shows it modally and writes the choice back only on acceptance.
 */
#include "settings/FontDialog.h"

#include "platform/ModalDialogs.h"
#include "settings/ColorSwatch.h"
#include "settings/DialogFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The limits of the drop-down list only; the validator lets sizes from 1 to 999 be typed.
constexpr int kSmallestOffered = 8;
constexpr int kLargestOffered = 24;
} // namespace

FontDialog::FontDialog(const FontChoice &initial, QWidget *parent) : QDialog(parent), m_initialSize(initial.size)
{
    setObjectName(QStringLiteral("FontDialogTxt"));
    // No client size is given, so the layout decides the size (SetFixedSize below).
    DialogFrame::prepare(*this, QStringLiteral("字体"));

    m_faceCombo = new QComboBox(this);
    m_faceCombo->setObjectName(QStringLiteral("ComboBoxFace"));
    QStringList families = QFontDatabase::families();
    // A stored name such as "宋体" may exist here only as a substitute; keep it as it is spelt,
    // so that confirming without a change gives back the same name.
    if (!initial.name.isEmpty() && !families.contains(initial.name, Qt::CaseInsensitive))
        families.prepend(initial.name);
    m_faceCombo->addItems(families);
    // findText gives -1 when nothing matches; qMax then picks the first family rather than leaving
    // the box without a choice. MatchFixedString ignores case, like the contains() test above.
    m_faceCombo->setCurrentIndex(qMax(0, m_faceCombo->findText(initial.name, Qt::MatchFixedString)));

    m_sizeCombo = new QComboBox(this);
    m_sizeCombo->setObjectName(QStringLiteral("ComboBoxSize"));
    m_sizeCombo->setEditable(true);
    // A typed size is used as it stands and is not added to the list.
    m_sizeCombo->setInsertPolicy(QComboBox::NoInsert);
    for (int s = kSmallestOffered; s <= kLargestOffered; ++s)
        m_sizeCombo->addItem(QString::number(s));
    m_sizeCombo->setValidator(new QIntValidator(1, 999, m_sizeCombo));
    // Set as text rather than by index, since the initial size may lie outside the list, such as
    // 30.
    m_sizeCombo->setEditText(QString::number(initial.size));

    const auto styleBox = [this](const char *name, const QString &text, bool on) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        return box;
    };
    m_boldCheck = styleBox("CheckBoxBold", QStringLiteral("粗体(&B)"), initial.bold);
    m_italicCheck = styleBox("CheckBoxItalic", QStringLiteral("斜体(&I)"), initial.italic);
    m_underlineCheck = styleBox("CheckBoxUnderline", QStringLiteral("下划线(&U)"), initial.underline);
    m_strikeOutCheck = styleBox("CheckBoxStrikeOut", QStringLiteral("删除线(&K)"), initial.strikeOut);

    m_colorSwatch = new ColorSwatch(this);
    m_colorSwatch->setObjectName(QStringLiteral("PanelColor"));
    m_colorSwatch->setFixedSize(60, 21);
    m_colorSwatch->setColor(initial.color);
    // The swatch only reports the click; the slot opens the dialog and then redraws the sample.
    connect(m_colorSwatch, &ColorSwatch::clicked, this, &FontDialog::pickColor);

    m_sampleLabel = new QLabel(QStringLiteral("AaBb 中文示例"), this);
    m_sampleLabel->setObjectName(QStringLiteral("LabelSample"));
    m_sampleLabel->setAlignment(Qt::AlignCenter);
    m_sampleLabel->setFrameShape(QFrame::StyledPanel);
    m_sampleLabel->setFixedSize(260, 64);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("字体(&F):"), m_faceCombo);
    form->addRow(QStringLiteral("大小(&S):"), m_sizeCombo);
    form->addRow(QStringLiteral("颜色(&C):"), m_colorSwatch);
    auto *styles = new QGridLayout;
    styles->addWidget(m_boldCheck, 0, 0);
    styles->addWidget(m_italicCheck, 0, 1);
    styles->addWidget(m_underlineCheck, 1, 0);
    styles->addWidget(m_strikeOutCheck, 1, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *okButton = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("BtnOK"));
    okButton->setDefault(true);
    QPushButton *cancelButton = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(styles);
    layout->addWidget(m_sampleLabel);
    layout->addWidget(buttons);
    // Keeps the dialog at the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected only after the widgets have their initial values, because updateSample() reads all
    // of them through choice() and needs the sample label. The one call at the end then draws the
    // first sample.
    connect(m_faceCombo, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
    connect(m_sizeCombo, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
    for (QCheckBox *box : {m_boldCheck, m_italicCheck, m_underlineCheck, m_strikeOutCheck})
        connect(box, &QCheckBox::toggled, this, &FontDialog::updateSample);
    updateSample();
}

FontChoice FontDialog::choice() const
{
    FontChoice c;
    c.name = m_faceCombo->currentText();
    bool ok = false;
    const int size = m_sizeCombo->currentText().trimmed().toInt(&ok);
    // The size box can be empty or hold 0 while it is edited; the size the dialog was opened with
    // stands in, so a FontChoice does not get a size of 0 from the typed text.
    c.size = ok && size > 0 ? size : m_initialSize;
    c.color = m_colorSwatch->color();
    c.bold = m_boldCheck->isChecked();
    c.italic = m_italicCheck->isChecked();
    c.underline = m_underlineCheck->isChecked();
    c.strikeOut = m_strikeOutCheck->isChecked();
    return c;
}

void FontDialog::pickColor()
{
    // The swatch already holds the new colour when this returns true; a cancelled dialog leaves
    // nothing to redraw.
    if (m_colorSwatch->pickColor(QStringLiteral("ColorDialogTxt")))
        updateSample();
}

void FontDialog::updateSample()
{
    const FontChoice c = choice();
    QFont font(c.name);
    // The sample stays readable inside its box whatever size is typed.
    font.setPointSize(qBound(1, c.size, 40));
    font.setBold(c.bold);
    font.setItalic(c.italic);
    font.setUnderline(c.underline);
    font.setStrikeOut(c.strikeOut);
    m_sampleLabel->setFont(font);
    // Starts from the label's present palette so that only the text colour changes.
    QPalette pal = m_sampleLabel->palette();
    pal.setColor(QPalette::WindowText, c.color);
    m_sampleLabel->setPalette(pal);
}

bool FontDialog::run(QWidget *parent, FontChoice &font)
{
    FontDialog dialog(font, parent);
    // On cancel the caller's font is left untouched.
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return false;
    // Read while the dialog still exists, since choice() takes the values from its widgets.
    font = dialog.choice();
    return true;
}
