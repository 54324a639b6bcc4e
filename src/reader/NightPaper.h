#pragma once

#include <QObject>

struct Options;
class QAction;
class TFrmPagelark;

// Night paper (Ctrl+N): one command between the reader's day colours and a night set of dark
// paper, light-grey text and a darker view. The day colours stay what Options.ini keeps; a colour
// the reader sets while the night set shows becomes the day colour from then on.
class NightPaper final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPaper = 0x1E1E1E; // colours as stored: red in the lowest byte
    static constexpr int kText = 0xC8C8C8;
    static constexpr int kView = 0x141414;

    // Adds the command to the options menu (after what is there).
    explicit NightPaper(TFrmPagelark &window);

    bool isNight() const
    {
        return m_night;
    }
    void setNight(bool night);
    void toggle();

    // Puts the day colours into options where the window shows the night set, before they are saved.
    void keepDayColours(Options &options) const;

    QAction *action() const
    {
        return m_action;
    }

private:
    struct Colours
    {
        int paper = 0;
        int text = 0;
        int view = 0;
        bool useBg = false;
    };
    Colours shown() const;
    void show(const Colours &colours, bool reloadPicture);

    TFrmPagelark &m_window;
    QAction *m_action = nullptr;
    bool m_night = false;
    Colours m_day;
};
