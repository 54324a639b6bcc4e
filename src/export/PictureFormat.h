#pragma once

// The picture formats of saved pages, in the order the dialog offers them.
enum class PictureFormat { Jpeg, Gif, Png, Bmp };
