/*
 * Keeps two stacks of places, the newest at the back, and moves places between them. back() and
 * forward() are the same step with the stacks swapped.
 */
#include "navigation/JumpHistory.h"

namespace {
bool samePlace(const LinePosition &a, const LinePosition &b)
{
    return a.SourceLine == b.SourceLine && a.Offset == b.Offset;
}
} // namespace

void JumpHistory::push(std::vector<LinePosition> &places, const LinePosition &place)
{
    if (!places.empty() && samePlace(places.back(), place))
        return;
    if (int(places.size()) == kMostPlaces)
        places.erase(places.begin());
    places.push_back(place);
}

void JumpHistory::leave(const LinePosition &from)
{
    push(m_behind, from);
    m_ahead.clear();
}

std::optional<LinePosition> JumpHistory::step(std::vector<LinePosition> &from, std::vector<LinePosition> &to,
                                              const LinePosition &current)
{
    // Tested before anything is pushed, so a step with nowhere to go changes neither stack.
    if (from.empty())
        return std::nullopt;
    // With A and B behind and C current, back() gives B, leaving A behind and C ahead.
    const LinePosition place = from.back();
    from.pop_back();
    push(to, current);
    return place;
}

std::optional<LinePosition> JumpHistory::back(const LinePosition &current)
{
    return step(m_behind, m_ahead, current);
}

std::optional<LinePosition> JumpHistory::forward(const LinePosition &current)
{
    return step(m_ahead, m_behind, current);
}

void JumpHistory::clear()
{
    m_behind.clear();
    m_ahead.clear();
}
