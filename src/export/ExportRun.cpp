/*
 * Saves the chosen pages as pictures, one per step. The rows are sorted once at construction; each
 * step then reports progress, draws the page, writes it and records the path. A stored error makes
 * done() true, which stops both run() and a caller that steps by itself.
 */
#include "export/ExportRun.h"

#include "export/ExportNaming.h"
#include "export/PictureWriter.h"

#include <algorithm>

namespace ExportRun {

// Rows without a page index get -1 and come first; the stable sort keeps rows of equal index in
// their given order.
QStringList sortedRows(const QStringList &rows)
{
    QStringList sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return ExportNaming::pageIndexOfItem(a) < ExportNaming::pageIndexOfItem(b);
    });
    return sorted;
}

// The rows come from m_request because request has been moved from; this needs m_request declared
// before m_rows.
Stepper::Stepper(Request request, Hooks hooks)
    : m_request(std::move(request)), m_hooks(std::move(hooks)), m_rows(sortedRows(m_request.rows))
{
}

void Stepper::step()
{
    if (done())
        return;
    const int n = int(m_rows.size());
    const int k = int(++m_next);
    const QString &row = m_rows[k - 1];
    if (m_hooks.progress)
        m_hooks.progress(k, n);
    const int page = ExportNaming::pageIndexOfItem(row);
    // A row that names no page writes nothing but still counts in the progress and reaches
    // afterPage.
    if (page >= 0) {
        const QImage image = m_hooks.draw ? m_hooks.draw(page) : QImage();
        if (image.isNull()) {
            m_result.error = QStringLiteral("无法绘制页面 %1").arg(row);
            return;
        }
        const QString path = ExportNaming::pictureFileName(m_request.folder, m_request.prefix, row, m_request.format);
        const QString error = m_hooks.write ? m_hooks.write(image, m_request.format, path)
                                            : PictureWriter::save(image, m_request.format, path);
        if (!error.isEmpty()) {
            m_result.error = error;
            return;
        }
        m_result.written << path;
    }
    if (m_hooks.afterPage)
        m_hooks.afterPage();
}

Result run(const Request &request, const Hooks &hooks)
{
    Stepper stepper(request, hooks);
    while (!stepper.done())
        stepper.step();
    return stepper.result();
}

} // namespace ExportRun
