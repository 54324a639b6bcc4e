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

std::optional<LinePosition> JumpHistory::back(const LinePosition &current)
{
    if (m_behind.empty())
        return std::nullopt;
    const LinePosition to = m_behind.back();
    m_behind.pop_back();
    push(m_ahead, current);
    return to;
}

std::optional<LinePosition> JumpHistory::forward(const LinePosition &current)
{
    if (m_ahead.empty())
        return std::nullopt;
    const LinePosition to = m_ahead.back();
    m_ahead.pop_back();
    push(m_behind, current);
    return to;
}

void JumpHistory::clear()
{
    m_behind.clear();
    m_ahead.clear();
}
