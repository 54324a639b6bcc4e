#pragma once

class TFrmPagelark;
class QTreeWidgetItem;

// Auto-scroll of the reader window: the toggle and the timer's tick. Holds no state of its own;
// auto-scroll is on exactly while the window's TimerScroll runs.
class AutoScroller final
{
public:
    explicit AutoScroller(TFrmPagelark &window);

    // Switches auto-scroll on or off (off and the button up while no book is open), and sets the
    // button's hint and the menu item's caption to match.
    void toggle();

    // One tick: one line advance down; at the end of the book stop, or go on in the next file of
    // the file list when AutoOpenNext is on.
    void tick();

    // True while a tick must not act: an open, a modal dialog or an export is in progress.
    bool busy() const;

private:
    void continueInNextFile();
    // The file-list row after the one holding the open book; null when there is none.
    QTreeWidgetItem *nextRow() const;
    void stop();
    // The button's down state, its hint and the menu caption for auto-scroll on or off.
    void showState(bool on);

    TFrmPagelark &m_window;
};
