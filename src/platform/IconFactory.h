#pragma once

#include <QIcon>

// The reader's icons, drawn by us at run time so they stay sharp at any scale.
namespace IconFactory {
enum class Glyph {
    OpenFile,
    OpenFolder,
    SaveAsPicture,
    Font,
    LineSpace,
    AutoScroll,
    FirstPage,
    PreviousPage,
    NextPage,
    LastPage,
    GoToMark,
    SetMark,
    Page,
    TextFile,
    HomePage,
    AppIcon,
};
QIcon icon(Glyph glyph);
QPixmap pixmap(Glyph glyph, int size);
} // namespace IconFactory
