#pragma once

#include "platform/ModalDialogs.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <optional>

// Helpers for driving the reader's small dialogs through the ModalDialogs seam.
namespace DialogTestSupport {

// Lets the event loop run while a dialog's run goes on (the export writes a page each turn).
template <typename D> void waitForRun(D &dialog)
{
    const bool over = QTest::qWaitFor([&dialog] { return !dialog.isRunning(); }, 60000);
    Q_UNUSED(over) // the test's own checks then tell what the run left
}

// The widget (or other child) created under name, as the command map and captions know it; a test that asks
// for one that is not there stops with the name rather than following a null pointer.
template <typename Child = QWidget> Child *child(const QObject &parent, const char *name)
{
    Child *found = parent.findChild<Child *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(parent.objectName()), Child::staticMetaObject.className(), name);
    return found;
}

inline QPushButton *button(const QObject &parent, const char *name)
{
    return child<QPushButton>(parent, name);
}

inline QCheckBox *checkBox(const QObject &parent, const char *name)
{
    return child<QCheckBox>(parent, name);
}

inline QComboBox *comboBox(const QObject &parent, const char *name)
{
    return child<QComboBox>(parent, name);
}

inline QLineEdit *lineEdit(const QObject &parent, const char *name)
{
    return child<QLineEdit>(parent, name);
}

inline QListWidget *listWidget(const QObject &parent, const char *name)
{
    return child<QListWidget>(parent, name);
}

// Installs a modal-dialog hook for one test and removes it afterwards.
class ScopedHook
{
public:
    explicit ScopedHook(ModalDialogs::Hook hook)
    {
        ModalDialogs::setHook(std::move(hook));
    }
    ~ScopedHook()
    {
        ModalDialogs::setHook({});
    }
    ScopedHook(const ScopedHook &) = delete;
    ScopedHook &operator=(const ScopedHook &) = delete;
};

// Replaces a number field's text by typing, as a user would.
inline void typeInto(QAbstractSpinBox *spin, const QString &text)
{
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    QTest::keyClicks(spin, text);
}

// Answers a colour dialog with colour (an invalid colour: Cancel); nothing when dialog is another.
inline std::optional<int> answerColourDialog(QDialog &dialog, const QColor &colour)
{
    auto *colours = qobject_cast<QColorDialog *>(&dialog);
    if (!colours)
        return std::nullopt;
    if (!colour.isValid())
        return int(QDialog::Rejected);
    colours->setCurrentColor(colour);
    return int(QDialog::Accepted);
}

// Shows the dialog, lets drive act on it and gives its result; one still open counts as cancelled.
template <typename Dialog> int driveShown(QDialog &dialog, const std::function<void(Dialog &)> &drive)
{
    auto &d = *qobject_cast<Dialog *>(&dialog);
    d.show();
    drive(d);
    const int code = d.isVisible() ? int(QDialog::Rejected) : d.result();
    d.hide();
    return code;
}

// The frame every small dialog shares: caption, fixed client size, close box only, 宋体 9 pt.
inline void verifyFrame(const QDialog &d, const QString &caption, QSize size)
{
    QCOMPARE(d.windowTitle(), caption);
    QCOMPARE(d.minimumSize(), size);
    QCOMPARE(d.maximumSize(), size);
    QVERIFY(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!d.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(d.font().family(), QStringLiteral("宋体"));
    QCOMPARE(d.font().pixelSize(), 12);
}

} // namespace DialogTestSupport
