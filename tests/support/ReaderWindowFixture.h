#pragma once

#include "TestFiles.h"
#include "platform/StepTrace.h"
#include "reader/PageView.h"
#include "reader/TFrmPagelark.h"

#include <QFile>
#include <QTest>
#include <QTreeWidget>

// A reader window in a temporary program folder, sized, shown and exposed, with helpers for books
// and file-list rows. Counts the Relayout runs while it lives.
struct ReaderWindowFixture
{
    TestFiles::TempAppHome home;
    TFrmPagelark window;
    int relayouts = 0;

    ReaderWindowFixture()
    {
        StepTrace::setObserver([this](const QString &step) {
            if (step == QStringLiteral("Relayout"))
                ++relayouts;
        });
        window.resize(1000, 700);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not exposed");
    }
    ~ReaderWindowFixture()
    {
        StepTrace::setObserver({});
    }

    PageView *view()
    {
        return window.ScrollBoxPages;
    }

    // A code page 936 book of exactly `pages` pages of 40 short lines each.
    static QByteArray bookOfPages(int pages, const QByteArray &tag = "line")
    {
        QByteArray text;
        for (int i = 0; i < pages * 40; ++i)
            text += tag + ' ' + QByteArray::number(i) + "\r\n";
        return text;
    }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.file(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write a test book");
        return path;
    }

    // A file-list row as the file list makes it: name, size text, full path in the user role.
    void addFileRow(const QString &path)
    {
        auto *item = new QTreeWidgetItem({path.section(u'/', -1), QStringLiteral("1KB")});
        item->setData(0, Qt::UserRole, path);
        window.RzListViewFiles->addTopLevelItem(item);
    }

    // The view so that page index's top edge lies `top` pixels below the view's top edge.
    void placePage(int index, int top)
    {
        window.GoToPage(index);
        view()->setVerticalPosition(view()->verticalPosition() + view()->surfaceRect(index).top() - top);
    }
};
