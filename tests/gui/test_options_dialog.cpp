#include "DialogTestSupport.h"
#include "GuiTestSupport.h"
#include "ReaderFixture.h"
#include "platform/ModalDialogs.h"
#include "settings/ClampingSpinBox.h"
#include "settings/ColorSwatch.h"
#include "settings/TFrmOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <functional>

Q_DECLARE_METATYPE(OptionsDialogValues)

namespace {
// A small picture with a different colour in every pixel, so tiling shows in the preview.
QImage patternPicture()
{
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 30, y * 50, 100 + x * 10 + y));
    return picture;
}

void writePicture(const TestFiles::TempAppHome &home, const QString &name)
{
    QVERIFY(patternPicture().save(home.file(QStringLiteral("PagePic/") + name), "BMP"));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What the preview must show: the picture repeated from the top-left corner.
QImage tiled(const QImage &picture)
{
    QImage out(215, 65, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, picture.pixel(x % picture.width(), y % picture.height()));
    return out;
}

QImage shownPreview(const TFrmOptions &d)
{
    return d.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

OptionsDialogValues sample()
{
    OptionsDialogValues v;
    v.hisFileCount = 12;
    v.hisFolderCount = 7;
    v.clearFileHis = true;
    v.clearFolderHis = false;
    v.autoLocation = false;
    v.autoOpenNext = true;
    v.smoothFont = false;
    v.showMarkInPage = true;
    v.useBg = true;
    v.pageColor = QColor(250, 240, 220);
    v.viewColor = QColor(157, 157, 157);
    v.bgFile = QStringLiteral("pattern.bmp");
    return v;
}

// The same values with every switch turned over, so each box is seen to follow its own value.
OptionsDialogValues inverted(OptionsDialogValues v)
{
    for (bool *b : {&v.clearFileHis, &v.clearFolderHis, &v.autoLocation, &v.autoOpenNext, &v.smoothFont,
                    &v.showMarkInPage, &v.useBg})
        *b = !*b;
    std::swap(v.hisFileCount, v.hisFolderCount);
    std::swap(v.pageColor, v.viewColor);
    return v;
}

// Runs ShowOptionsDialog with the dialog shown and driven by drive; colour dialogs opened from it
// answer colorAnswer (invalid: Cancel). A dialog still open afterwards counts as cancelled.
bool runOptions(OptionsDialogValues &values, std::function<void(TFrmOptions &)> drive, QColor colorAnswer = QColor())
{
    ModalDialogs::setHook([drive, colorAnswer](QDialog &dialog) {
        if (const auto answered = DialogTestSupport::answerColourDialog(dialog, colorAnswer))
            return *answered;
        return DialogTestSupport::driveShown(dialog, drive);
    });
    const bool ok = ShowOptionsDialog(nullptr, values);
    ModalDialogs::setHook({});
    return ok;
}

using DialogTestSupport::typeInto;
} // namespace

class OptionsDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ReaderFixture::initGuiTestCase();
    }
    void cleanup()
    {
        ReaderFixture::cleanupGuiTest();
    }

    void tabsControlsAndTexts()
    {
        TestFiles::TempAppHome home(false);
        TFrmOptions d;
        DialogTestSupport::verifyFrame(d, QStringLiteral("设置"), QSize(352, 266));
        QStringList tabs;
        for (int i = 0; i < d.RzPageControl1->count(); ++i)
            tabs << d.RzPageControl1->tabText(i);
        QCOMPARE(tabs, (QStringList{QStringLiteral("常规"), QStringLiteral("纸张"), QStringLiteral("阅读器"),
                                    QStringLiteral("历史记录"), QStringLiteral("目录")}));
        QCOMPARE(d.RzPageControl1->currentIndex(), 0);
        const QList<std::pair<QCheckBox *, QString>> boxes = {
            {d.RzCheckBox1, QStringLiteral("使用背景图片")},
            {d.RzCheckBox2, QStringLiteral("打开文件时自动定位到上次阅读点")},
            {d.RzCheckBox3, QStringLiteral("滚屏到底部时自动打开文件列表中下一文件")},
            {d.RzCheckBox4, QStringLiteral("使用平滑字体")},
            {d.RzCheckBox5, QStringLiteral("退出时清空文件历史记录")},
            {d.RzCheckBox6, QStringLiteral("退出时清空文件夹历史记录")},
            {d.RzCheckBox7, QStringLiteral("在页面中显示书签")},
        };
        for (const auto &[box, text] : boxes) {
            QCOMPARE(box->text(), text);
            QVERIFY(!box->isChecked());
        }
        QCOMPARE(d.RzCheckBox1->parentWidget(), d.TabSheet2);
        QCOMPARE(d.RzCheckBox5->parentWidget(), d.TabSheet4);
        QCOMPARE(d.Label1->text(), QStringLiteral("颜色"));
        QCOMPARE(d.Label2->text(), QStringLiteral("背景颜色"));
        QCOMPARE(d.Label3->text(), QStringLiteral("文件-历史记录数量"));
        QCOMPARE(d.Label4->text(), QStringLiteral("文件夹-历史记录数量"));
        QCOMPARE(d.RzPanel1->parentWidget(), d.TabSheet2);
        QCOMPARE(d.RzPanel3->parentWidget(), d.TabSheet3);
        QVERIFY(!d.RzComboBox1->isEnabled());
        QCOMPARE(d.Image1->size(), QSize(215, 65));
        for (ClampingSpinBox *spin : {d.RzSpinEdit1, d.RzSpinEdit2}) {
            QCOMPARE(spin->minimum(), 5);
            QCOMPARE(spin->maximum(), 30);
        }
        QCOMPARE(d.RzButton1->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(d.RzButton2->text(), QStringLiteral("取消(&C)"));
        for (QPushButton *b : {d.RzButton1, d.RzButton2}) {
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
        }
    }

    void fillsEveryControlAndGivesItBack_data()
    {
        QTest::addColumn<OptionsDialogValues>("values");
        QTest::newRow("sample") << sample();
        QTest::newRow("every switch turned") << inverted(sample());
    }
    void fillsEveryControlAndGivesItBack()
    {
        QFETCH(OptionsDialogValues, values);
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("pattern.bmp"));
        TFrmOptions d;
        d.fill(values);
        QCOMPARE(d.RzSpinEdit1->value(), values.hisFileCount);
        QCOMPARE(d.RzSpinEdit2->value(), values.hisFolderCount);
        QCOMPARE(d.RzCheckBox5->isChecked(), values.clearFileHis);
        QCOMPARE(d.RzCheckBox6->isChecked(), values.clearFolderHis);
        QCOMPARE(d.RzCheckBox2->isChecked(), values.autoLocation);
        QCOMPARE(d.RzCheckBox3->isChecked(), values.autoOpenNext);
        QCOMPARE(d.RzCheckBox4->isChecked(), values.smoothFont);
        QCOMPARE(d.RzCheckBox7->isChecked(), values.showMarkInPage);
        QCOMPARE(d.RzCheckBox1->isChecked(), values.useBg);
        QCOMPARE(d.RzPanel1->color(), values.pageColor);
        QCOMPARE(d.RzPanel3->color(), values.viewColor);
        QCOMPARE(d.RzComboBox1->currentText(), values.bgFile);
        QCOMPARE(d.values(), values);

        // OK without a change gives exactly the values it was opened with.
        OptionsDialogValues kept = values;
        QVERIFY(runOptions(kept, [](TFrmOptions &dlg) { dlg.RzButton1->click(); }));
        QCOMPARE(kept, values);
    }

    void historyLimitsAreClamped_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("typed"); // empty: leave the field alone
        QTest::addColumn<int>("expected");
        QTest::newRow("stored 100 shows 30") << 100 << QString() << 30;
        QTest::newRow("stored 0 shows 5") << 0 << QString() << 5;
        QTest::newRow("typed 99") << 10 << QStringLiteral("99") << 30;
        QTest::newRow("typed 2") << 10 << QStringLiteral("2") << 5;
        QTest::newRow("typed 17") << 10 << QStringLiteral("17") << 17;
    }
    void historyLimitsAreClamped()
    {
        QFETCH(int, stored);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        TestFiles::TempAppHome home(false);
        OptionsDialogValues values = sample();
        values.hisFileCount = stored;
        values.hisFolderCount = stored;
        const bool ok = runOptions(values, [&](TFrmOptions &d) {
            QCOMPARE(d.RzSpinEdit1->value(), qBound(5, stored, 30));
            if (!typed.isEmpty()) {
                // One field left by focus, the other confirmed while it still has the focus.
                typeInto(d.RzSpinEdit1, typed);
                QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(d.RzSpinEdit1, &out);
                QCOMPARE(d.RzSpinEdit1->value(), expected);
                QCOMPARE(d.RzSpinEdit1->findChild<QLineEdit *>()->text(), QString::number(expected));
                typeInto(d.RzSpinEdit2, typed);
            }
            d.RzButton1->click();
        });
        QVERIFY(ok);
        QCOMPARE(values.hisFileCount, expected);
        QCOMPARE(values.hisFolderCount, expected);
    }

    void backgroundPictureOnOpening_data()
    {
        QTest::addColumn<bool>("useBg");
        QTest::newRow("UseBg on") << true;
        QTest::newRow("UseBg off") << false;
    }
    void backgroundPictureOnOpening()
    {
        QFETCH(bool, useBg);
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("pattern.bmp"));
        writePicture(home, QStringLiteral("another.bmp"));
        OptionsDialogValues values = sample();
        values.useBg = useBg;
        TFrmOptions d;
        d.fill(values);
        QCOMPARE(d.RzCheckBox1->isChecked(), useBg);
        QCOMPARE(d.RzComboBox1->isEnabled(), useBg);
        QCOMPARE(d.RzComboBox1->currentText(), QStringLiteral("pattern.bmp"));
        QCOMPARE(shownPreview(d), tiled(patternPicture()));
        QCOMPARE(d.previewImage().convertToFormat(QImage::Format_RGB32), tiled(patternPicture()));
    }

    void theBoxClearsAndRestoresThePreview()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("pattern.bmp"));
        TFrmOptions d;
        d.fill(sample());
        QVERIFY(!d.Image1->pixmap().isNull());
        QTest::mouseClick(d.RzCheckBox1, Qt::LeftButton);
        QVERIFY(!d.RzCheckBox1->isChecked());
        QVERIFY(!d.RzComboBox1->isEnabled());
        QVERIFY(d.Image1->pixmap().isNull());
        QTest::mouseClick(d.RzCheckBox1, Qt::LeftButton);
        QVERIFY(d.RzComboBox1->isEnabled());
        QCOMPARE(shownPreview(d), tiled(patternPicture()));
        // A change made by code acts the same way.
        d.RzCheckBox1->setChecked(false);
        QVERIFY(!d.RzComboBox1->isEnabled());
        QVERIFY(d.Image1->pixmap().isNull());
    }

    void choosingAnotherPictureShowsIt()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("a.bmp"));
        QImage other(3, 2, QImage::Format_RGB32);
        other.fill(qRgb(9, 99, 199));
        other.setPixel(1, 1, qRgb(255, 0, 0));
        QVERIFY(other.save(home.file(QStringLiteral("PagePic/b.bmp")), "BMP"));
        OptionsDialogValues values = sample();
        values.bgFile = QStringLiteral("a.bmp");
        TFrmOptions d;
        d.fill(values);
        QCOMPARE(shownPreview(d), tiled(patternPicture()));
        QTest::keyClick(d.RzComboBox1, Qt::Key_Down);
        QCOMPARE(d.RzComboBox1->currentText(), QStringLiteral("b.bmp"));
        QCOMPARE(shownPreview(d), tiled(other));
        QCOMPARE(d.values().bgFile, QStringLiteral("b.bmp"));
    }

    void listsPicturesByName()
    {
        TestFiles::TempAppHome home(false);
        for (const char *name : {"b.BMP", "a.bmp", "Pic10.bmp", "Pic2.bmp", ".hidden.bmp", "note.txt", "x.bmp.txt"})
            writeBytes(home.file(QStringLiteral("PagePic/") + QLatin1String(name)), QByteArray("x"));
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("PagePic/folder.bmp"))));
        TFrmOptions d;
        d.ListPagePics(home.file(QStringLiteral("PagePic")));
        QStringList listed;
        for (int i = 0; i < d.RzComboBox1->count(); ++i)
            listed << d.RzComboBox1->itemText(i);
        QCOMPARE(listed, (QStringList{QStringLiteral("a.bmp"), QStringLiteral("b.BMP"), QStringLiteral("Pic2.bmp"),
                                      QStringLiteral("Pic10.bmp")}));
        QCOMPARE(d.RzComboBox1->currentIndex(), -1);
    }

    void storedNameOfAnotherCaseSelectsTheFile()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("Pattern.bmp"));
        OptionsDialogValues values = sample();
        values.bgFile = QStringLiteral("PATTERN.BMP");
        TFrmOptions d;
        d.fill(values);
        QCOMPARE(d.RzComboBox1->currentText(), QStringLiteral("Pattern.bmp"));
        QCOMPARE(shownPreview(d), tiled(patternPicture()));
    }

    void noPictures()
    {
        TestFiles::TempAppHome home(false);
        OptionsDialogValues values = sample();
        values.useBg = false;
        const bool ok = runOptions(values, [](TFrmOptions &d) {
            QCOMPARE(d.RzComboBox1->count(), 0);
            QTest::mouseClick(d.RzCheckBox1, Qt::LeftButton);
            QVERIFY(d.RzComboBox1->isEnabled());
            QVERIFY(d.Image1->pixmap().isNull());
            d.RzButton1->click();
        });
        QVERIFY(ok);
        // The reader turns UseBg off when it cannot load the empty name.
        QVERIFY(values.useBg);
        QCOMPARE(values.bgFile, QString());
    }

    void missingStoredPictureSelectsNothing()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("other.bmp"));
        TFrmOptions d;
        d.fill(sample());
        QCOMPARE(d.RzComboBox1->currentIndex(), -1);
        QVERIFY(d.Image1->pixmap().isNull());
        QCOMPARE(d.values().bgFile, QString());
    }

    void pictureRemovedAfterOpeningClearsThePreview()
    {
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("pattern.bmp"));
        TFrmOptions d;
        d.fill(sample());
        QVERIFY(!d.Image1->pixmap().isNull());
        QVERIFY(QFile::remove(home.file(QStringLiteral("PagePic/pattern.bmp"))));
        d.RzComboBox1Change();
        QVERIFY(d.Image1->pixmap().isNull());
        QCOMPARE(d.values().bgFile, QStringLiteral("pattern.bmp"));
    }

    void corruptPictureStillOpens_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("this is not a picture at all");
        QTest::newRow("truncated header") << QByteArray("BM\x36\x00\x00\x00\x00\x00", 8);
        QTest::newRow("empty") << QByteArray();
    }
    void corruptPictureStillOpens()
    {
        QFETCH(QByteArray, bytes);
        TestFiles::TempAppHome home(false);
        writeBytes(home.file(QStringLiteral("PagePic/pattern.bmp")), bytes);
        writePicture(home, QStringLiteral("good.bmp"));
        OptionsDialogValues values = sample();
        bool opened = false;
        const bool ok = runOptions(values, [&opened](TFrmOptions &d) {
            opened = true;
            QCOMPARE(d.RzComboBox1->currentText(), QStringLiteral("pattern.bmp"));
            QVERIFY(d.Image1->pixmap().isNull());
            QVERIFY(d.previewImage().isNull());
            // A good picture still previews afterwards.
            QTest::keyClick(d.RzComboBox1, Qt::Key_Up);
            QCOMPARE(d.RzComboBox1->currentText(), QStringLiteral("good.bmp"));
            QCOMPARE(shownPreview(d), tiled(patternPicture()));
            d.RzButton1->click();
        });
        QVERIFY(opened);
        QVERIFY(ok);
        QCOMPARE(values.bgFile, QStringLiteral("good.bmp"));
    }

    void coloursConfirmedOrDiscarded_data()
    {
        QTest::addColumn<int>("how"); // 0 OK, 1 Cancel, 2 Esc, 3 close box
        QTest::addColumn<bool>("answerColour");
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << 0 << true << true;
        QTest::newRow("colour dialog cancelled, then OK") << 0 << false << true;
        QTest::newRow("Cancel") << 1 << true << false;
        QTest::newRow("Esc") << 2 << true << false;
        QTest::newRow("close box") << 3 << true << false;
    }
    void coloursConfirmedOrDiscarded()
    {
        QFETCH(int, how);
        QFETCH(bool, answerColour);
        QFETCH(bool, ok);
        TestFiles::TempAppHome home(false);
        writePicture(home, QStringLiteral("pattern.bmp"));
        const QColor picked(12, 34, 56);
        const OptionsDialogValues before = sample();
        OptionsDialogValues values = before;
        const bool result = runOptions(
            values,
            [&](TFrmOptions &d) {
                QTest::mouseClick(d.RzPanel1, Qt::LeftButton);
                QTest::mouseClick(d.RzPanel3, Qt::LeftButton);
                QCOMPARE(d.RzPanel1->color(), answerColour ? picked : before.pageColor);
                QCOMPARE(d.RzPanel3->color(), answerColour ? picked : before.viewColor);
                QTest::mouseClick(d.RzCheckBox4, Qt::LeftButton);
                switch (how) {
                case 0:
                    QTest::mouseClick(d.RzButton1, Qt::LeftButton);
                    break;
                case 1:
                    QTest::mouseClick(d.RzButton2, Qt::LeftButton);
                    break;
                case 2:
                    QTest::keyClick(&d, Qt::Key_Escape);
                    break;
                default:
                    d.close();
                }
            },
            answerColour ? picked : QColor());
        QCOMPARE(result, ok);
        OptionsDialogValues expected = before;
        if (ok) {
            expected.smoothFont = !before.smoothFont;
            if (answerColour)
                expected.pageColor = expected.viewColor = picked;
        }
        QCOMPARE(values, expected);
    }

    void enterDoesNotConfirm()
    {
        TestFiles::TempAppHome home(false);
        OptionsDialogValues values = sample();
        const bool ok = runOptions(values, [](TFrmOptions &d) {
            d.RzSpinEdit1->setValue(20);
            for (QWidget *w : {static_cast<QWidget *>(d.RzSpinEdit1), static_cast<QWidget *>(d.RzCheckBox2),
                               static_cast<QWidget *>(&d)}) {
                QTest::keyClick(w, Qt::Key_Return);
                QTest::keyClick(w, Qt::Key_Enter);
                QVERIFY(d.isVisible());
                QCOMPARE(d.result(), 0);
            }
            QTest::keyClick(&d, Qt::Key_Escape);
            QVERIFY(!d.isVisible());
        });
        QVERIFY(!ok);
        QCOMPARE(values, sample());
    }
};

QTEST_MAIN(OptionsDialogTest)
#include "test_options_dialog.moc"
