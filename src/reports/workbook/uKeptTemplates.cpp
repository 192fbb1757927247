/*
 * Keeps a short list of parsed template books, keyed by file path and by the exact bytes they were
 * parsed from. Take moves a book out of the list and GiveBack puts it at the end, so a book in use
 * is not in the list. The list has no lock: both methods first ask Available, which confines it to
 * the application's thread.
 */
#include "reports/workbook/uKeptTemplates.h"

#include "platform/workbook/uF1Book.h"

#include <QCoreApplication>
#include <QThread>

namespace {

struct TKept {
    QString Path;
    QByteArray Bytes;
    std::unique_ptr<TF1Book61> Book;
};

// The templates kept, the one used last at the end. Made once and never destroyed: books outlive
// no part of the workbook's own statics at the program's end.
std::vector<TKept>& Kept()
{
    static auto* kept = new std::vector<TKept>;
    return *kept;
}

constexpr std::size_t kKeptAtMost = 8;

} // namespace

bool TKeptTemplates::Available()
{
    // Without an application object nothing is kept either.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::unique_ptr<TF1Book61> TKeptTemplates::Take(const QString& path, const QByteArray& bytes)
{
    if (!Available())
        return nullptr;
    std::vector<TKept>& kept = Kept();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->Path != path)
            continue;
        // Stays null when the bytes differ, so the caller has to parse the new version.
        std::unique_ptr<TF1Book61> book;
        if (it->Bytes == bytes)
            book = std::move(it->Book);
        // taken out, or parsed from another version of the file: either way no longer kept
        kept.erase(it);
        return book;
    }
    return nullptr;
}

void TKeptTemplates::GiveBack(const QString& path, const QByteArray& bytes, std::unique_ptr<TF1Book61> book,
                              const std::vector<int>& view)
{
    // ViewOf comes last because it walks through the sheets of the book; a refused book is
    // destroyed with the parameter.
    if (!book || !Available() || book->Modified() || ViewOf(*book) != view)
        return;
    std::vector<TKept>& kept = Kept();
    // Keeps each path in the list once, which lets Take stop at the first match.
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->Path == path) {
            kept.erase(it);
            break;
        }
    // The front entry was given back longest ago, so a ninth template pushes it out.
    if (kept.size() >= kKeptAtMost)
        kept.erase(kept.begin());
    kept.push_back(TKept{path, bytes, std::move(book)});
}

std::vector<int> TKeptTemplates::ViewOf(TF1Book61& book)
{
    // Each sheet adds its number of areas, four numbers per area, then the active cell, top row
    // and left column: nine numbers for a sheet with one area.
    std::vector<int> view;
    const int current = book.Sheet();
    for (int sheet = 1; sheet <= book.NumSheets(); ++sheet) {
        book.SetSheet(sheet);
        const int areas = book.SelectionCount();
        view.push_back(areas);
        for (int i = 0; i < areas; ++i) {
            int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
            book.GetSelection(i, r1, c1, r2, c2);
            view.insert(view.end(), {r1, c1, r2, c2});
        }
        int row = 0, col = 0;
        book.GetActiveCell(row, col);
        view.insert(view.end(), {row, col, book.TopRow(), book.LeftCol()});
    }
    book.SetSheet(current);
    return view;
}
