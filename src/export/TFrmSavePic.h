#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QFrame;

// The save-as-pictures dialog: the user moves page rows to the chosen list, picks folder, prefix
// and format, and the run writes one picture per chosen page. It knows the book only through the
// page count, its path and a callback that draws a page (without mark and shadow).
class TFrmSavePic final : public QDialog
{
    Q_OBJECT
public:
    using DrawPage = std::function<QImage(int pageIndex)>;

    TFrmSavePic(int pageCount, const QString &bookPath, DrawPage drawPage, QWidget *parent = nullptr);

    // Creates, fills and runs the dialog modally (through ModalDialogs), then frees it. currentPage
    // is the 0-based page being read, -1 for none.
    static void ShowSavePic(QWidget *parent, int pageCount, const QString &bookPath, DrawPage drawPage,
                            int currentPage = -1);

    // The page being read (0-based, -1 for none): the list of all pages opens at it and 当前页 selects it.
    void setCurrentPage(int page);
    // Moves the pages the range box lists ("1,3-5") that are not chosen yet to the chosen list; a
    // list that is not one is reported and moves nothing.
    void addPageRange();
    // Selects the row of the page being read, wherever it is, and brings it into view.
    void selectCurrentPage();

    // True when the run may start; otherwise the first problem has been shown.
    bool CheckSaveInput();

    QLabel *Label1 = nullptr;
    QListWidget *RzListBox1 = nullptr;
    QLabel *Label2 = nullptr;
    QListWidget *RzListBox2 = nullptr;
    QPushButton *BtnAddAll = nullptr;
    QPushButton *BtnAdd = nullptr;
    QPushButton *BtnDel = nullptr;
    QPushButton *BtnDelAll = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *RzButtonEdit1 = nullptr;
    QAction *RzButtonEdit1Button = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *RzEdit1 = nullptr;
    QLabel *Label5 = nullptr;
    QComboBox *RzComboBox1 = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
    QFrame *RzPanel1 = nullptr;
    QLabel *Label6 = nullptr;
    QProgressBar *RzProgressBar1 = nullptr;
    QLabel *LabelPageRange = nullptr;
    QLineEdit *EditPageRange = nullptr;
    QPushButton *BtnAddRange = nullptr;
    QPushButton *BtnCurrentPage = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    QListWidgetItem *rowOfPage(QListWidget *list, int page) const;
    void fill(int pageCount, const QString &bookPath);
    static void MoveItems(QListWidget *source, QListWidget *target, bool all);
    void BtnAddClick();
    void BtnDelClick();
    void BtnAddAllClick();
    void BtnDelAllClick();
    void RzButtonEdit1ButtonClick();
    void BtnOkClick();
    void setRunning(bool running);

    DrawPage m_drawPage;
    bool m_running = false;
    int m_pageCount = 0;
    int m_currentPage = -1;
};
