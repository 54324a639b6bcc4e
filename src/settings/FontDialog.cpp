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
constexpr int kSmallestOffered = 8;
constexpr int kLargestOffered = 24;
} // namespace

FontDialog::FontDialog(const FontChoice &initial, QWidget *parent) : QDialog(parent), m_initialSize(initial.size)
{
    setObjectName(QStringLiteral("FontDialogTxt"));
    DialogFrame::prepare(*this, QStringLiteral("字体"));

    ComboBoxFace = new QComboBox(this);
    ComboBoxFace->setObjectName(QStringLiteral("ComboBoxFace"));
    QStringList families = QFontDatabase::families();
    // A stored name such as "宋体" may exist here only as a substitute; keep it as it is spelt,
    // so that confirming without a change gives back the same name.
    if (!initial.name.isEmpty() && !families.contains(initial.name, Qt::CaseInsensitive))
        families.prepend(initial.name);
    ComboBoxFace->addItems(families);
    ComboBoxFace->setCurrentIndex(qMax(0, ComboBoxFace->findText(initial.name, Qt::MatchFixedString)));

    ComboBoxSize = new QComboBox(this);
    ComboBoxSize->setObjectName(QStringLiteral("ComboBoxSize"));
    ComboBoxSize->setEditable(true);
    ComboBoxSize->setInsertPolicy(QComboBox::NoInsert);
    for (int s = kSmallestOffered; s <= kLargestOffered; ++s)
        ComboBoxSize->addItem(QString::number(s));
    ComboBoxSize->setValidator(new QIntValidator(1, 999, ComboBoxSize));
    ComboBoxSize->setEditText(QString::number(initial.size));

    const auto styleBox = [this](const char *name, const QString &text, bool on) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        return box;
    };
    CheckBoxBold = styleBox("CheckBoxBold", QStringLiteral("粗体(&B)"), initial.bold);
    CheckBoxItalic = styleBox("CheckBoxItalic", QStringLiteral("斜体(&I)"), initial.italic);
    CheckBoxUnderline = styleBox("CheckBoxUnderline", QStringLiteral("下划线(&U)"), initial.underline);
    CheckBoxStrikeOut = styleBox("CheckBoxStrikeOut", QStringLiteral("删除线(&K)"), initial.strikeOut);

    PanelColor = new ColorSwatch(this);
    PanelColor->setObjectName(QStringLiteral("PanelColor"));
    PanelColor->setFixedSize(60, 21);
    PanelColor->setColor(initial.color);
    connect(PanelColor, &ColorSwatch::clicked, this, &FontDialog::PanelColorClick);

    LabelSample = new QLabel(QStringLiteral("AaBb 中文示例"), this);
    LabelSample->setObjectName(QStringLiteral("LabelSample"));
    LabelSample->setAlignment(Qt::AlignCenter);
    LabelSample->setFrameShape(QFrame::StyledPanel);
    LabelSample->setFixedSize(260, 64);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("字体(&F):"), ComboBoxFace);
    form->addRow(QStringLiteral("大小(&S):"), ComboBoxSize);
    form->addRow(QStringLiteral("颜色(&C):"), PanelColor);
    auto *styles = new QGridLayout;
    styles->addWidget(CheckBoxBold, 0, 0);
    styles->addWidget(CheckBoxItalic, 0, 1);
    styles->addWidget(CheckBoxUnderline, 1, 0);
    styles->addWidget(CheckBoxStrikeOut, 1, 1);

    auto *buttons = new QDialogButtonBox(this);
    BtnOK = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(styles);
    layout->addWidget(LabelSample);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ComboBoxFace, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
    connect(ComboBoxSize, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
    for (QCheckBox *box : {CheckBoxBold, CheckBoxItalic, CheckBoxUnderline, CheckBoxStrikeOut})
        connect(box, &QCheckBox::toggled, this, &FontDialog::updateSample);
    updateSample();
}

FontChoice FontDialog::choice() const
{
    FontChoice c;
    c.name = ComboBoxFace->currentText();
    bool ok = false;
    const int size = ComboBoxSize->currentText().trimmed().toInt(&ok);
    c.size = ok && size > 0 ? size : m_initialSize;
    c.color = PanelColor->color();
    c.bold = CheckBoxBold->isChecked();
    c.italic = CheckBoxItalic->isChecked();
    c.underline = CheckBoxUnderline->isChecked();
    c.strikeOut = CheckBoxStrikeOut->isChecked();
    return c;
}

void FontDialog::PanelColorClick()
{
    if (PanelColor->pickColor(QStringLiteral("ColorDialogTxt")))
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
    LabelSample->setFont(font);
    QPalette pal = LabelSample->palette();
    pal.setColor(QPalette::WindowText, c.color);
    LabelSample->setPalette(pal);
}

bool ChooseTextFont(QWidget *parent, FontChoice &font)
{
    FontDialog dialog(font, parent);
    if (ModalDialogs::exec(dialog) != QDialog::Accepted)
        return false;
    font = dialog.choice();
    return true;
}
