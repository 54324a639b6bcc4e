#include "text/DisplayLines.h"

#include "platform/Cp936Codec.h"
#include "text/LineWrapper.h"

void DisplayLines::reserve(std::int64_t textBytes)
{
    m_pos.reserve(size_t(textBytes / 32 + 1));
}

void DisplayLines::addLine(int k, QByteArrayView line)
{
    m_totalChars += Cp936::utf16Length(line);
    // The decoder keeps every source line within 32-bit offsets.
    wrapLineRanges(line, kDisplayLineBytes, [&](qsizetype offset, qsizetype) {
        m_pos.push_back({std::int32_t(offset), std::int32_t(k)});
    });
    m_sourceLines = k + 1;
}

void DisplayLines::release()
{
    m_pos = {};
    m_totalChars = 0;
    m_sourceLines = 0;
}
