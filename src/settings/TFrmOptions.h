#pragma once

#include "settings/Options.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QString>

class ChapterRulesTab;
class ClampingSpinBox;
class ColorSwatch;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

// What the options dialog edits: a copy of the settings and the text of the chapter rules file.
struct OptionsDialogValues
{
    Options options;
    QString chapterRules;

    bool operator==(const OptionsDialogValues &other) const = default;
};

// The options dialog: four tabs of switches, colours, the background picture and the history
// limits. It only edits values; the caller applies them after OK, in its own order.
class TFrmOptions final : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmOptions(QWidget *parent = nullptr);

    // Fills the controls from values in the fixed order of opening (pictures are listed from
    // AppPath's PagePic folder, the preview follows the chosen picture).
    void fill(const OptionsDialogValues &values);
    // The values the controls show now over those filled; typed history limits are brought into
    // 5..30 first.
    OptionsDialogValues values() const;

    // Lists the *.bmp files of folder (any letter case; plain, visible files) sorted by name.
    void ListPagePics(const QString &folder);

    // The tiled preview now shown; null when there is none.
    QImage previewImage() const;

    QTabWidget *RzPageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *TabSheet4 = nullptr;
    ChapterRulesTab *TabSheetChapters = nullptr;
    QCheckBox *RzCheckBox1 = nullptr;
    QCheckBox *RzCheckBox2 = nullptr;
    QCheckBox *RzCheckBox3 = nullptr;
    QCheckBox *RzCheckBox4 = nullptr;
    QCheckBox *RzCheckBox5 = nullptr;
    QCheckBox *RzCheckBox6 = nullptr;
    QCheckBox *RzCheckBox7 = nullptr;
    QCheckBox *CheckReopenLastBook = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    ColorSwatch *RzPanel1 = nullptr;
    ColorSwatch *RzPanel3 = nullptr;
    QComboBox *RzComboBox1 = nullptr;
    QFrame *RzPanel2 = nullptr;
    QLabel *Image1 = nullptr;
    ClampingSpinBox *RzSpinEdit1 = nullptr;
    ClampingSpinBox *RzSpinEdit2 = nullptr;
    QPushButton *RzButton1 = nullptr;
    QPushButton *RzButton2 = nullptr;

public slots:
    void RzCheckBox1Click();
    void RzComboBox1Change();
    void RzPanel1Click();
    void RzPanel3Click();
    void RzButton1Click();

private:
    void FormCreate();
    void clearPreview();

    QImage m_preview;

private:
    OptionsDialogValues m_filled; // what fill() was given: the settings the dialog does not show
};


// Runs the options dialog over values; on OK gives the edited values back and returns true.
bool ShowOptionsDialog(QWidget *parent, OptionsDialogValues &values);
