#pragma once

#include <QStringList>

#include <functional>

class QMenu;

// Mirrors a history list into its submenu: one entry per path (tag = index), or a single
// placeholder "无" with tag -1 for an empty history. Entries are reused in place.
void rebuildHistoryMenu(QMenu *menu, const QStringList &entries, const std::function<void(int tag)> &onChosen);
