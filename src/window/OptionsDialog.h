#pragma once

#include "settings/Options.h"
#include "speech/SpeechEngine.h"

#include <QDialog>
#include <QImage>
#include <QString>

class ChapterRulesTab;
class ClampingSpinBox;
class ColorSwatch;
class QCheckBox;
class QComboBox;
class QLabel;
class SpeechTab;

// What the options dialog edits: a copy of the settings and the text of the chapter rules file.
struct OptionsDialogValues
{
    Options options;
    QString chapterRules;
    QList<SpeechVoice> voices; // what the 朗读 page offers, the engine's list

    bool operator==(const OptionsDialogValues &other) const = default;
};

// The options dialog: four tabs of switches, colours, the background picture and the history
// limits. It only edits values; the caller applies them after OK, in its own order.
class OptionsDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget *parent = nullptr);

    // Runs the dialog over values; on OK gives the edited values back and returns true.
    static bool run(QWidget *parent, OptionsDialogValues &values);

    // Fills the controls from values in the fixed order of opening (pictures are listed from
    // AppPath's PagePic folder, the preview follows the chosen picture).
    void fill(const OptionsDialogValues &values);
    // The values the controls show now over those filled; typed history limits are brought into
    // 5..30 first.
    OptionsDialogValues values() const;

    // Lists the *.bmp files of folder (any letter case; plain, visible files) sorted by name.
    void listPagePictures(const QString &folder);

    // The tiled preview now shown; null when there is none.
    QImage previewImage() const;

private slots:
    void useBackgroundToggled();
    void showChosenPicture();
    void pickPageColor();
    void pickViewColor();
    void confirm();

private:
    void createWidgets();
    void clearPreview();

    ChapterRulesTab *m_chapterRulesTab = nullptr;
    SpeechTab *m_speechTab = nullptr;
    QCheckBox *m_useBackgroundCheck = nullptr;
    QCheckBox *m_autoLocateCheck = nullptr;
    QCheckBox *m_autoOpenNextCheck = nullptr;
    QCheckBox *m_smoothFontCheck = nullptr;
    QCheckBox *m_clearFileHistoryCheck = nullptr;
    QCheckBox *m_clearFolderHistoryCheck = nullptr;
    QCheckBox *m_showMarkInPageCheck = nullptr;
    QCheckBox *m_reopenLastBookCheck = nullptr;
    QCheckBox *m_followDarkModeCheck = nullptr;
    QCheckBox *m_headerChapterTitleCheck = nullptr;
    QCheckBox *m_avoidLineStartPunctCheck = nullptr;
    QCheckBox *m_fitWidthCheck = nullptr;
    ColorSwatch *m_pageColorSwatch = nullptr;
    ColorSwatch *m_viewColorSwatch = nullptr;
    QComboBox *m_pictureCombo = nullptr;
    QLabel *m_previewLabel = nullptr;
    ClampingSpinBox *m_fileHistorySpin = nullptr;
    ClampingSpinBox *m_folderHistorySpin = nullptr;

    QImage m_preview;
    OptionsDialogValues m_filled; // what fill() was given: the settings the dialog does not show
};
