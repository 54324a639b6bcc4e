#pragma once

// Night paper: dark paper, light-grey text and a darker view laid over the day colours, which stay
// what Options.ini keeps. Colours as stored: red in the lowest byte.
namespace NightPaper {
constexpr int kPaper = 0x1E1E1E;
constexpr int kText = 0xC8C8C8;
constexpr int kView = 0x141414;
} // namespace NightPaper
