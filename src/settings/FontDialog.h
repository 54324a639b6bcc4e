#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class ColorSwatch;

// What the font dialog edits: the text font's face, size in points, colour and style flags.
struct FontChoice
{
    QString name;
    int size = 11;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    bool operator==(const FontChoice &other) const = default;
};

// The font dialog of the text font. Unlike QFontDialog it also chooses the colour. Sizes 8..24
// are offered, but any typed size is given back as it is: the caller decides the limits.
class FontDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit FontDialog(const FontChoice &initial, QWidget *parent = nullptr);

    // Runs the dialog prepared from font; on OK gives the chosen values back in font.
    static bool run(QWidget *parent, FontChoice &font);

    // The values shown now; a size field without a number keeps the initial size.
    FontChoice choice() const;

private slots:
    // Asks the colour dialog for a new colour, starting at the current one.
    void pickColor();
    void updateSample();

private:
    QComboBox *m_faceCombo = nullptr;
    QComboBox *m_sizeCombo = nullptr;
    QCheckBox *m_boldCheck = nullptr;
    QCheckBox *m_italicCheck = nullptr;
    QCheckBox *m_underlineCheck = nullptr;
    QCheckBox *m_strikeOutCheck = nullptr;
    ColorSwatch *m_colorSwatch = nullptr;
    QLabel *m_sampleLabel = nullptr;

    int m_initialSize = 11;
};
