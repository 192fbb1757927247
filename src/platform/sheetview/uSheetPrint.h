#pragma once
// Printing a sheet of a book: its pages laid out by the page set-up, drawn into any paint
// device (the preview, a printer, a PDF file).

#include "platform/sheetview/uSheetPageLayout.h"
#include "platform/workbook/uF1Book.h"

#include <QDateTime>

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace uSheetPrint {

class TSheetPrinter {
public:
    // Sheet is 1-based; 0 means the book's current sheet.
    TSheetPrinter(const TF1Book61& book, int sheet = 0);

    // Lays the pages out again (after the book or its page set-up changed).
    void Update();
    const uSheetPageLayout::TPageLayout& Layout() const { return FLayout; }
    int PageCount() const { return FLayout.PageCount(); }
    QSizeF PaperTwips() const { return FLayout.Paper; }

    // The moment shown by &D and &T (now, unless set).
    void SetNow(const QDateTime& now) { FNow = now; }

    // Draws page n (1-based) so that the whole paper fills target (in the painter's units).
    void RenderPage(QPainter& painter, const QRectF& target, int page) const;
    // The control's page rendering: page n into a paint device inside rect; returns the
    // number of pages.
    int RenderPage(QPaintDevice* device, const QRect& rect, int page) const;

    // Writes every page into a PDF file; false when the file cannot be written.
    bool PrintToPdf(const QString& path) const;
    // Prints every page (or the printer's page range) on a printer already set up.
    bool Print(QPrinter& printer) const;

private:
    const TF1Book61& FBook;
    int FSheet;
    QDateTime FNow;
    // The pages of every area of the print area, one after the other (FLayout), and each
    // area's own layout (its scale may differ when fitted to pages).
    uSheetPageLayout::TPageLayout FLayout;
    std::vector<uSheetPageLayout::TPageLayout> FAreaLayouts;
    uSheetPageLayout::TLayoutInput FInput;
};

// Sets a printer's paper and orientation from a page set-up.
void SetupPrinter(QPrinter& printer, const TF1PageSetup& setup);

// The control's print operation: the print dialog (titled "Печать") for the book's
// current sheet; false when cancelled. Errors of the printer are not raised.
bool PrintWithDialog(const TF1Book61& book, QWidget* parent);
// Prints the book's current sheet on the default printer without a dialog.
bool PrintDefault(const TF1Book61& book);

} // namespace uSheetPrint
