/*
 * Turns a reference book or a plain grid into a spreadsheet shown in an editor window, and opens
 * information files in a table or text editor. Register puts the entry points into hooks, through
 * which the window classes reach them. Both print paths fill a DnF1Book, pass it to ShowInEditor
 * and run DnF1Book::Cleanup before the book is freed; information files are loaded by the editor
 * window itself.
 */
#include "windows/refprint/uReferencePrint.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uImages.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefInformationFile.h"
#include "windows/references/uRefListFilters.h"
#include "windows/references/uReferenceForm.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uDnDBGrid.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"
#include "reports/workbook/uTextEditorForm.h"

#include <memory>

namespace ReferencePrint {

namespace {

// A new spreadsheet editor window ("B" + the next window serial).
TTableEditorForm* NewTableEditor(QObject* owner, const QString& caption, int imageIndex)
{
    TMDIFormParams params;
    params.Owner = owner;
    params.Caption = caption;
    params.ImageIndex = imageIndex;
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorForm");
    // The cast gives null if the factory returns nothing or another kind of window, so callers
    // test the result.
    return qobject_cast<TTableEditorForm*>(MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params));
}

// Callers clean up and free the book right after this returns, so the editor must take what it
// needs during ShowBook.
QWidget* ShowInEditor(DnF1Book& book, QObject* owner, const QString& caption)
{
    book.SetShowTabs(false);
    book.SetSheet(1);
    // Excel allows at most 31 characters in a sheet name, so longer captions are cut.
    book.SetSheetName(1, caption.left(31));
    TTableEditorForm* editor = NewTableEditor(owner, caption, 51);
    if (editor)
        editor->ShowBook(book);
    return editor;
}

}  // namespace

// The type is compared exactly, as an upper-case extension with its dot: ".XLS" opens the table
// editor, while ".xls" or an unlisted type gives null.
QWidget* ShowInformationFile(QWidget* owner, const QString& path, const QString& type, bool dos, const QString& caption)
{
    if (type == QLatin1String(".VTS") || type == QLatin1String(".XLS")) {
        if (TShellServices* shell = ShellServices(); shell && !shell->CheckSheetFile(path))
            return nullptr;
        TTableEditorForm* editor = NewTableEditor(owner, caption, ImageIndexByName(QStringLiteral("TABLEXLS")));
        if (editor)
            editor->LoadFromFile(path);
        return editor;
    }
    if (type == QLatin1String(".RTF") || type == QLatin1String(".TXT")) {
        TMDIFormParams params;
        params.Owner = owner;
        params.Caption = caption;
        params.WindowName = QStringLiteral("T") + QString::number(WindowServices()->NextWindowSerial());
        params.SaveFormName = QStringLiteral("TextEditorForm");
        params.FileName = path;
        // The tag tells the text editor how to read the file: 3 for RTF, 5 for DOS text, 4 for
        // other text. The dos flag has no effect on RTF.
        params.Tag = type == QLatin1String(".RTF") ? 3 : (dos ? 5 : 4);
        return MDIFormFactory().CreateWindow(QStringLiteral("TTextEditorForm"), params);
    }
    return nullptr;
}

// The grid hook is filled only if nobody has set it yet; the other two are overwritten.
void Register()
{
    RefInformationFile::Viewer() = &ShowInformationFile;
    TReferenceForm::BookPrintHook() = [](TReferenceForm* form) { PrintBook(form); };
    if (!TCustomMDIGridForm::GridPrintHook())
        TCustomMDIGridForm::GridPrintHook() = [](TCustomMDIGridForm* form) { PrintGrid(form); };
}

// Prints the book through a template, reading the rows into an object of its own so that the
// list's cursor and filter stay untouched.
QWidget* PrintBook(TReferenceForm* form)
{
    TAppConsole* console = AppConsole();
    if (!form || !form->Book || !console)
        return nullptr;
    TReferenceCustom* shown = form->Book;
    QString key, code;
    console->ChoosePrintTemplate(shown->BookId, 0, QStringLiteral("REF"), key, code);
    // Without a template code there is nothing to print by.
    if (code.isEmpty())
        return nullptr;
    // A second object over the table with the names of every referenced element; it reads the
    // table itself, never the console's copy of the chart.
    TReferenceServices* services = ReferenceServices();
    // The switch is saved before it is turned off and put back as soon as the object is
    // constructed.
    const bool snapshot = console->ChartSnapshot;
    services->SetChartSnapshotOn(false);
    std::unique_ptr<TReference> rows(new TReference(nullptr, shown->RightsKey, QString(), false, true));
    services->SetChartSnapshotOn(snapshot);
    if (!rows->IsReady())
        return nullptr;
    rows->DefinePrintValues(key);
    // The user's conditions of the list, without the clause that keeps every folder visible.
    cds::ClientDataSet* list = shown->MainDataSet->ctClientDataSet1;
    // The filter text counts only while filtering is on. The owner restriction is set before Open,
    // the user's filter on the opened set.
    const QString filter = RefListFilters::PrintFilterText(list->Filtered() ? list->Filter() : QString());
    if (shown->OwnerId != 0)
        rows->SetOwnerFilter(shown->OwnerId);
    if (!rows->Open())
        return nullptr;
    if (!filter.isEmpty())
        rows->MainDataSet->SetFilter(filter, QStringLiteral("and"));
    std::unique_ptr<DnF1Book> book(DnF1Book::Create1(form, code, rows.get(), true, false));
    // Cleanup is needed even for a book that was not created successfully.
    if (!book->Created) {
        DnF1Book::Cleanup(book.get());
        return nullptr;
    }
    book->RemoveSettingsColumns({QStringLiteral("Шапка"), QStringLiteral("Секция")});
    book->SetValue(QStringLiteral("Заголовок"), cds::Value(form->windowTitle()));
    book->OutputTree(QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Секция"));
    QWidget* editor = ShowInEditor(*book, form, form->windowTitle());
    DnF1Book::Cleanup(book.get());
    return editor;
}

// Lays out the window title in row 1, the column titles in row 3 and the data from row 4. The
// caller owns the returned book; null means there is no open data set.
DnF1Book* BuildGridBook(TCustomMDIGridForm* form)
{
    if (!form || !form->ctDBGrid || !form->ctDBGrid->DataSet() || !form->ctDBGrid->DataSet()->Active())
        return nullptr;
    TDnDBGrid* grid = form->ctDBGrid;
    auto* book = DnF1Book::Create1(form, QString(), nullptr, true, false);
    book->SetTextRC(1, 1, form->windowTitle());
    book->SetSelection(1, 1, 1, 1);
    book->SetFontBold(true);
    const int columns = grid->ColumnCount();
    for (int c = 1; c <= columns; ++c) {
        book->SetTextRC(3, c, grid->ColumnTitle(c));
        // A grid width of 140 becomes 20; a width of 30 would give 4 and is raised to 6.
        book->SetColWidth(c, c, qMax(6, grid->ColumnWidth(c) / 7));
    }
    if (columns > 0) {
        book->SetSelection(3, 1, 3, columns);
        book->SetFontBold(true);
    }
    cds::ClientDataSet* set = grid->DataSet();
    // The walk moves the cursor of the set the user is looking at. Controls are disabled so the
    // grid does not follow, and the bookmark brings the cursor back before they are enabled again.
    set->DisableControls();
    const cds::Bookmark mark = set->GetBookmark();
    int row = 4;
    for (set->First(); !set->Eof(); set->Next(), ++row)
        for (int c = 1; c <= columns; ++c)
            if (cds::Field* f = grid->FieldOfIndex(c))
                book->SetTextRC(row, c, f->DisplayText().trimmed());
    if (set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    set->EnableControls();
    book->SetSelection(1, 1, 1, 1);
    return book;
}

QWidget* PrintGrid(TCustomMDIGridForm* form)
{
    // Takes ownership of the book, which is freed on return after Cleanup.
    std::unique_ptr<DnF1Book> book(BuildGridBook(form));
    if (!book)
        return nullptr;
    QWidget* editor = ShowInEditor(*book, form, form->windowTitle());
    DnF1Book::Cleanup(book.get());
    return editor;
}

}  // namespace ReferencePrint
