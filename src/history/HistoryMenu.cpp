#include "history/HistoryMenu.h"

#include <QAction>
#include <QMenu>

void rebuildHistoryMenu(QMenu *menu, const QStringList &entries, const std::function<void(int tag)> &onChosen)
{
    const int wanted = std::max<int>(1, int(entries.size()));
    QList<QAction *> actions = menu->actions();
    for (int i = int(actions.size()); i < wanted; ++i)
        actions.append(menu->addAction(QString()));
    for (QAction *action : actions) {
        // The designed placeholder is reused as well; every entry reports its tag once.
        if (action->property("historyEntry").toBool())
            continue;
        action->setProperty("historyEntry", true);
        QObject::connect(action, &QAction::triggered, menu, [action, onChosen] { onChosen(action->data().toInt()); });
    }
    while (actions.size() > wanted)
        delete actions.takeLast();
    if (entries.isEmpty()) {
        actions.first()->setText(QStringLiteral("无"));
        actions.first()->setData(-1);
        return;
    }
    for (int i = 0; i < entries.size(); ++i) {
        // A path may hold "&"; doubled, it shows as itself instead of marking a mnemonic.
        QString caption = entries.at(i);
        actions.at(i)->setText(caption.replace(u'&', QStringLiteral("&&")));
        actions.at(i)->setData(i);
    }
}
