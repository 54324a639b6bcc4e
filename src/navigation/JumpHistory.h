#pragma once

#include "text/DisplayLines.h"

#include <optional>
#include <vector>

// The places jumps left, as a browser keeps them: a jump keeps the place it left and forgets the
// places gone back from; back and forward move through them. A place is where the text stands at
// the top of the view, so it holds through a re-layout.
class JumpHistory final
{
public:
    // The most places kept behind; the oldest go first.
    static constexpr int kMostPlaces = 100;

    // A jump leaves from: kept behind (once, when it is the last kept place), the places ahead forgotten.
    void leave(const LinePosition &from);
    // The place to go back to from current, which is kept ahead; nothing when none is behind.
    std::optional<LinePosition> back(const LinePosition &current);
    // The place to go forward to from current, which is kept behind; nothing when none is ahead.
    std::optional<LinePosition> forward(const LinePosition &current);
    void clear();

    bool canGoBack() const
    {
        return !m_behind.empty();
    }
    bool canGoForward() const
    {
        return !m_ahead.empty();
    }

private:
    static void push(std::vector<LinePosition> &places, const LinePosition &place);
    // The last place of from, current kept in to.
    static std::optional<LinePosition> step(std::vector<LinePosition> &from, std::vector<LinePosition> &to,
                                            const LinePosition &current);

    std::vector<LinePosition> m_behind;
    std::vector<LinePosition> m_ahead;
};
