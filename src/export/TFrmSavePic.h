#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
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

    // Creates, fills and runs the dialog modally (through ModalDialogs), then frees it.
    static void ShowSavePic(QWidget *parent, int pageCount, const QString &bookPath, DrawPage drawPage);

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

public slots:
    void reject() override;

private:
    void FormCreate();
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
};
