#include "export/ExportRun.h"

#include "export/ExportNaming.h"
#include "export/PictureWriter.h"

#include <algorithm>

namespace ExportRun {

QStringList sortedRows(const QStringList &rows)
{
    QStringList sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return ExportNaming::pageIndexOfItem(a) < ExportNaming::pageIndexOfItem(b);
    });
    return sorted;
}

Result run(const Request &request, const Hooks &hooks)
{
    Result result;
    const QStringList rows = sortedRows(request.rows);
    const int n = int(rows.size());
    for (int k = 1; k <= n; ++k) {
        const QString &row = rows[k - 1];
        if (hooks.progress)
            hooks.progress(k, n);
        const int page = ExportNaming::pageIndexOfItem(row);
        if (page >= 0) {
            const QImage image = hooks.draw ? hooks.draw(page) : QImage();
            if (image.isNull()) {
                result.error = QStringLiteral("无法绘制页面 %1").arg(row);
                return result;
            }
            const QString path = ExportNaming::pictureFileName(request.folder, request.prefix, row, request.format);
            const QString error = hooks.write ? hooks.write(image, request.format, path)
                                              : PictureWriter::save(image, request.format, path);
            if (!error.isEmpty()) {
                result.error = error;
                return result;
            }
            result.written << path;
        }
        if (hooks.afterPage)
            hooks.afterPage();
    }
    return result;
}

} // namespace ExportRun
