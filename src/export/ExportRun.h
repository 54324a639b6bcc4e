#pragma once

#include "export/PictureFormat.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

// The run of the save-as-pictures dialog without its widgets: every chosen row, in ascending page
// order, is drawn and written; the first error ends the run and the pictures written stay.
namespace ExportRun {

struct Request
{
    QString folder; // a trailing separator is added when missing
    QString prefix;
    PictureFormat format = PictureFormat::Jpeg;
    QStringList rows; // row texts such as 第03页, in any order
};

struct Hooks
{
    // Called with k of n before page k is drawn and written (k counts from 1).
    std::function<void(int k, int n)> progress;
    // Draws the page of a 0-based index; a null image is an error.
    std::function<QImage(int pageIndex)> draw;
    // Writes a picture; empty on success, otherwise the message. PictureWriter::save when unset.
    std::function<QString(const QImage &image, PictureFormat format, const QString &path)> write;
    // Called after each page, to let pending events run.
    std::function<void()> afterPage;
};

struct Result
{
    QStringList written; // full paths, in the order written
    QString error;       // empty when every page was written
    bool ok() const
    {
        return error.isEmpty();
    }
};

// The rows sorted by page index (rows of the same length sort as text; this does not rely on it).
QStringList sortedRows(const QStringList &rows);

Result run(const Request &request, const Hooks &hooks);

// The same run a page at a time, for a caller that goes back to its event loop between pages.
class Stepper
{
public:
    Stepper(Request request, Hooks hooks);
    bool done() const
    {
        return m_next >= m_rows.size() || !m_result.ok();
    }
    // Draws and writes the next page; nothing once done.
    void step();
    const Result &result() const
    {
        return m_result;
    }

private:
    Request m_request;
    Hooks m_hooks;
    QStringList m_rows;
    qsizetype m_next = 0;
    Result m_result;
};

} // namespace ExportRun
