#pragma once

#include "export/ExportRun.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QFrame;

// The save-as-pictures dialog: the user moves page rows to the chosen list, picks folder, prefix
// and format, and the run writes one picture per chosen page. It knows the book only through the
// page count, its path and a callback that draws a page (without mark and shadow).
class SavePicturesDialog final : public QDialog
{
    Q_OBJECT
public:
    using DrawPage = std::function<QImage(int pageIndex)>;

    SavePicturesDialog(int pageCount, const QString &bookPath, DrawPage drawPage, QWidget *parent = nullptr);

    // Creates, fills and runs the dialog modally (through ModalDialogs), then frees it. currentPage
    // is the 0-based page being read, -1 for none. folder, when given, is the folder the last run
    // saved into (the dialog starts there while it exists) and receives the folder of this run.
    static void run(QWidget *parent, int pageCount, const QString &bookPath, DrawPage drawPage, int currentPage = -1,
                    QString *folder = nullptr);

    // The page being read (0-based, -1 for none): the list of all pages opens at it and 当前页 selects it.
    void setCurrentPage(int page);
    // Moves the pages the range box lists ("1,3-5") that are not chosen yet to the chosen list; a
    // list that is not one is reported and moves nothing.
    void addPageRange();
    // Adds the page being read to the chosen pages and selects it there, in view.
    void selectCurrentPage();
    // The folder the pictures were saved into, once a run is done.
    QString savedFolder() const
    {
        return m_savedFolder;
    }

    // True when the run may start; otherwise the first problem has been shown.
    bool checkSaveInput();
    // A run is writing pictures (a page each turn of the event loop).
    bool isRunning() const
    {
        return m_running;
    }

signals:
    // The run ended, written whole or stopped by an error (shown before the dialog closes).
    void runFinished();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void useSongFont();
    QListWidgetItem *rowOfPage(QListWidget *list, int page) const;
    void fill(int pageCount, const QString &bookPath);
    static void moveItems(QListWidget *source, QListWidget *target, bool all);
    void addSelected();
    void removeSelected();
    void addAll();
    void removeAll();
    void chooseFolder();
    void save();
    void saveNextPage();
    void setRunning(bool running);

    QListWidget *m_allPagesList = nullptr;
    QListWidget *m_chosenPagesList = nullptr;
    QLineEdit *m_folderEdit = nullptr;
    QLineEdit *m_prefixEdit = nullptr;
    QComboBox *m_formatCombo = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QFrame *m_progressPanel = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLineEdit *m_pageRangeEdit = nullptr;
    QPushButton *m_currentPageButton = nullptr;

    DrawPage m_drawPage;
    std::unique_ptr<ExportRun::Stepper> m_stepper;
    QString m_savingTo;
    bool m_running = false;
    int m_pageCount = 0;
    int m_currentPage = -1;
    QString m_savedFolder;
};
