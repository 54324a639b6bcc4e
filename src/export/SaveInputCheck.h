#pragma once

#include <QString>

// The checks before a save-as-pictures run, shared by the dialog and the companion.
namespace SaveInputCheck {

// The message of the first problem, empty when the run may start: no chosen page
// ("请添加需要保存的页面"), a folder that is not an existing folder ("保存路径不存在"), a prefix
// with a character file names may not hold ("文件名前缀中有不合法字符"). An empty prefix passes.
QString firstProblem(int chosenPages, const QString &folder, const QString &prefix);

} // namespace SaveInputCheck
