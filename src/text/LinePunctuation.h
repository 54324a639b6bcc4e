#pragma once

#include <QtGlobal>

// The marks Chinese typesetting keeps off the edges of a line: a line never starts with a closing
// mark (，。、；：？！）》」』】〕…— and the like) nor ends with an opening one (（《「『【〔“‘ and the
// like). The one table of them, in book text (GB18030) bytes.
namespace LinePunctuation {

// True when the character of length bytes at p is a closing mark.
bool closes(const unsigned char *p, int length);
// True when the character of length bytes at p is an opening mark.
bool opens(const unsigned char *p, int length);

} // namespace LinePunctuation
