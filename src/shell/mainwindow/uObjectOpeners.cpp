/*
 * Opens objects that are known only by a table key and an id, and builds the breakdown of a report
 * row. The openers share one course: find the kind or form factory, create the object, check it,
 * and hand it to a window, or else free it. A QPointer watches the object along the way, because a
 * window operation that fails may already have deleted it. The breakdown runs in two stages: an
 * algorithm text is expanded recursively into lines of text, and the lines are then written to a
 * workbook that a spreadsheet window shows. The expansion moves the cursor of the rows data set,
 * so code that needs a certain row afterwards has to locate it again.
 */
#include "shell/mainwindow/uObjectOpeners.h"

#include "core/data/uDnCustomAggregate.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uImages.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"

#include <QFile>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace uObjectOpeners {

// The variable is local to the function so that SetRefElementFormFactory can be called during
// static initialisation, before the other globals of this module exist.
TRefElementFormFactory& ElementFactory()
{
    static TRefElementFormFactory factory;
    return factory;
}

// BreakdownLine writes this character and ShowBreakdownSheet splits by it, so the two must agree.
// A control character is used because descriptions may contain ordinary punctuation.
const QChar FieldEnd = QChar(1);

} // namespace uObjectOpeners

// Returns the replaced factory, so a caller can put it back later. An empty factory makes
// ShowReferenceElement report the object as not available.
TRefElementFormFactory SetRefElementFormFactory(TRefElementFormFactory factory)
{
    TRefElementFormFactory previous = uObjectOpeners::ElementFactory();
    uObjectOpeners::ElementFactory() = std::move(factory);
    return previous;
}

void OpenReferenceElement(const QString& tableKey, int id, bool readOnly)
{
    const int catalogueId = ShellServices()->ReferenceIdByKind(tableKey);
    // An empty name ends the opening before anything is created. Otherwise the returned name is
    // given to the new window through the request.
    const QString name = ActivateOpenWindow(QStringLiteral("REF"), QString::number(catalogueId), QString(), QString());
    if (name.isEmpty())
        return;
    const TObjectKind* kind = ObjectKindOrReport(QStringLiteral("TReference"), tableKey);
    if (!kind)
        return;
    TOpenRequest request;
    request.Key = tableKey;
    request.WindowName = name;
    request.Id = id;
    request.ReadOnly = readOnly;
    // The pointer turns null if the object is deleted elsewhere, so the free helper below cannot
    // delete it a second time.
    QPointer<QObject> object = kind->Create(request);
    if (!object)
        return;
    auto free = [&object] {
        if (object)
            delete object.data();
    };
    auto* book = qobject_cast<TReferenceCustom*>(object);
    if (book) {
        if (!book->IsReady() || !book->MainDataSet) {
            free();
            return;
        }
        TDnDataSet* set = book->MainDataSet;
        if (!set->ctClientDataSet1->Active())
            set->ctClientDataSet1->Open();
        // The row must be located before _OWNER_ is read below, since fields come from the current
        // row. An id of 0 asks for no particular element and skips the search.
        if (id != 0 && !set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)))) {
            free();
            return;
        }
        const cds::Value owner = set->GetFieldValue(QStringLiteral("_OWNER_"));
        // Limits the list to rows with the same owner as the current one: owner 12 adds the filter
        // "OWNER_ = 12". An owner of 0 or null adds no filter.
        if (owner.toString() != QLatin1String("0") && !owner.isNull())
            set->SetFilter(QStringLiteral("OWNER_ = ") + QString::number(owner.toInt()), QStringLiteral("and"));
        if (readOnly)
            set->ctClientDataSet1->SetReadOnly(true);
        // When Execute succeeds the book lives on with its window; when it fails it has to be
        // freed here.
        if (!book->Execute(false, id))
            free();
        return;
    }
    // A kind registered in place of the reference books opens the window itself.
    if (!kind->Show || !kind->Show(object, request))
        free();
}

// Shows one element in its own form instead of in the book's window. The window name is asked for
// with both ids, for example "REF_12_" and "345", so two elements of one book do not count as the
// same window.
void ShowReferenceElement(const QString& tableKey, int id)
{
    const int catalogueId = ShellServices()->ReferenceIdByKind(tableKey);
    const QString name = ActivateOpenWindow(QStringLiteral("REF_") + QString::number(catalogueId) + QLatin1Char('_'),
                                            QString::number(id), QString(), QString());
    if (name.isEmpty())
        return;
    // Tested before the book is created, so that this exit has nothing to free.
    if (!uObjectOpeners::ElementFactory()) {
        ShowObjectNotAvailable(tableKey);
        return;
    }
    QPointer<TReference> book = new TReference(nullptr, tableKey, name, false, false);
    if (!book->IsReady()) {
        delete book.data();
        return;
    }
    try {
        // Narrows the book to the single record with this id, so the caption read from _DESCR_
        // below is that element's description.
        book->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)), QStringLiteral("="),
                                QStringLiteral("and"), true);
        book->NextInGroup(true);
        QString kind;
        book->ElementFormName(QStringLiteral("1"), kind);
        // Set before the form is created, so the form meets a data set that is already read-only.
        book->MainDataSet->ctClientDataSet1->SetReadOnly(true);
        QWidget* form = uObjectOpeners::ElementFactory()(kind, book, book->GetFieldValue(QStringLiteral("_DESCR_")).toString(), 0);
        if (!form) {
            delete book.data();
            return;
        }
        form->show();
    } catch (...) {
        // The exception stops here and the caller is not told. The book is deleted only if it
        // still exists, as the failing call may have freed it.
        if (book)
            delete book.data();
    }
}

// The key "РЕГИСТР.ОС" selects the class TRegisterOSElement and the REGISTEROSELEMENT_ window
// name; a different key selects TRegisterElement and REGISTERELEMENT_. The two choices must stay
// in step.
void OpenRegisterElement(const QString& registerKey, int id)
{
    const bool fixedAssets = registerKey == QStringLiteral("РЕГИСТР.ОС");
    const QString className = fixedAssets ? QStringLiteral("TRegisterOSElement") : QStringLiteral("TRegisterElement");
    const TObjectKind* kind = ObjectKindOrReport(className, registerKey);
    if (!kind)
        return;
    TOpenRequest request;
    request.Owner = AppConsole();
    request.Key = registerKey;
    request.Id = id;
    QPointer<QObject> card = kind->Create(request);
    if (!card)
        return;
    const QString windowName = fixedAssets ? QStringLiteral("REGISTEROSELEMENT_") : QStringLiteral("REGISTERELEMENT_");
    // The card already exists at this point, so an empty name must free it before leaving.
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), windowName).isEmpty()) {
        delete card.data();
        return;
    }
    auto* aggregate = qobject_cast<TDnCustomAggregate*>(card);
    // The kind's own IsReady decides when there is one. Otherwise an aggregate is ready when it is
    // Valid, and an object that is no aggregate counts as ready.
    const bool ready = kind->IsReady ? kind->IsReady(card) : (!aggregate || aggregate->Valid);
    // The card's own operation may free it when it fails inside: freed exactly once.
    if (!ready || !kind->Show || !kind->Show(card, request)) {
        if (card)
            delete card.data();
    }
}

void OpenRegisterAtRecord(const QString& registerKey, int id)
{
    const TObjectKind* kind = ObjectKindOrReport(QStringLiteral("TRegister"), registerKey);
    if (!kind)
        return;
    TOpenRequest request;
    request.Owner = AppConsole();
    request.Key = registerKey;
    request.Id = id;   // the register lists only the row with that id
    QPointer<QObject> reg = kind->Create(request);
    if (!reg)
        return;
    // The result of Show decides who keeps the register: true leaves it to its window, while false
    // or a missing Show has it deleted here if it still exists.
    if (!kind->Show || !kind->Show(reg, request)) {
        if (reg)
            delete reg.data();
    }
}

// ---- the breakdown ----

QString BreakdownLine(const QString& description, const QString& total, const QString& id, const QString& account)
{
    using uObjectOpeners::FieldEnd;
    return description + FieldEnd + total + FieldEnd + id + FieldEnd + account + FieldEnd;
}

// The C locale keeps "." as the separator whatever the user's settings. Fifteen significant digits
// hide binary rounding noise, so 0.1 + 0.2 is written as "0.3".
QString BreakdownNumber(double value)
{
    return QLocale::c().toString(value, 'g', 15);
}

QString TDataSetBreakdownSource::CurrentRowCode()
{
    return FRows->GetFieldValue(QStringLiteral("_CODE_")).toString();
}

// Moves the cursor of the rows data set, so the other row methods answer for the row found here.
bool TDataSetBreakdownSource::LocateRow(const QString& code)
{
    return FRows->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), false, cds::LocateCaseInsensitive);
}

QString TDataSetBreakdownSource::CurrentRowAlgorithm()
{
    return FRows->GetFieldValue(QStringLiteral("_ALGORITM_")).toString();
}

double TDataSetBreakdownSource::CurrentRowTotal()
{
    return FRows->GetFieldValue(QStringLiteral("_ITOG_")).toDouble();
}

// Moves only the variables data set, which leaves the current row alone. When the code is not
// found, line keeps its old content.
bool TDataSetBreakdownSource::VariableLine(const QString& code, QString& line)
{
    if (!FVariables->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), false, cds::LocateCaseInsensitive))
        return false;
    line = BreakdownLine(FVariables->GetFieldValue(QStringLiteral("_DESCR_")).toString(),
                         BreakdownNumber(FVariables->GetFieldValue(QStringLiteral("_ITOG_")).toDouble()),
                         QString::number(FVariables->GetFieldValue(QStringLiteral("_ID_")).toInt()),
                         QString::number(FVariables->GetFieldValue(QStringLiteral("_IDACCBS_")).toInt()));
    return true;
}

// Starts the chain with the current row, so the source must already stand on the row that the
// algorithm belongs to; otherwise a reference back to that row would not be recognised at once.
void ExpandBreakdownAlgorithm(const QString& algorithm, QStringList& lines, TBreakdownSource& source)
{
    QStringList expanding{source.CurrentRowCode().toUpper()};
    ExpandBreakdownAlgorithm(algorithm, lines, source, expanding);
}

// Scans the text once from left to right and calls itself for "<code>". With B defined as
// "[C]-[D]", the text "[A]+<B>" gives five lines in this order: A, plus, C, minus, D, provided the
// codes are found. The calling chain is held in expanding, upper-cased because codes are compared
// without regard to case.
void ExpandBreakdownAlgorithm(const QString& algorithm, QStringList& lines, TBreakdownSource& source,
                              QStringList& expanding)
{
    static const QHash<QChar, QString> operators = {
        {QLatin1Char('-'), QStringLiteral("- минус")},
        {QLatin1Char('+'), QStringLiteral("+ плюс")},
        {QLatin1Char('*'), QStringLiteral("* умножить")},
        {QLatin1Char('/'), QStringLiteral("/ поделить")},
    };
    int i = 0;
    while (i < algorithm.size()) {
        const QChar c = algorithm.at(i);
        if (c == QLatin1Char('<')) {
            const int end = algorithm.indexOf(QLatin1Char('>'), i + 1);
            // An opening bracket without its closing one is skipped alone, so operators and
            // references after it are still read.
            if (end < 0) {
                ++i;
                continue;
            }
            const QString code = algorithm.mid(i + 1, end - i - 1);
            const QString key = code.toUpper();
            // A row being expanded (the current one or any of the chain) is not expanded again.
            if (key != source.CurrentRowCode().toUpper() && !expanding.contains(key) && source.LocateRow(code)) {
                // The code is on the list only while its row is being expanded. If A contains
                // "<B>" and B contains "<A>", the list is A, B when "<A>" is met, and the
                // reference is skipped.
                expanding << key;
                ExpandBreakdownAlgorithm(source.CurrentRowAlgorithm(), lines, source, expanding);
                expanding.removeLast();
            }
            // Jumps past the whole reference, found or not, so a "-" inside a code is not taken
            // for an operator.
            i = end + 1;
        } else if (c == QLatin1Char('[')) {
            const int end = algorithm.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) {
                ++i;
                continue;
            }
            QString line;
            if (source.VariableLine(algorithm.mid(i + 1, end - i - 1), line))
                lines << line;
            i = end + 1;
        } else {
            if (operators.contains(c))
                lines << BreakdownLine(operators.value(c), QString(), QString(), QString());
            ++i;
        }
    }
}

// The class is tested by name, so its header is not needed here. The two data sets are found among
// the report's child objects by their table keys, and a report that lacks one of them shows
// nothing.
void ShowExternalReportBreakdown(QObject* report, const QString& code)
{
    if (!report || !report->inherits("TVNOReport"))
        return;
    TDnDataSet* rows = nullptr;
    TDnDataSet* variables = nullptr;
    for (TDnDataSet* set : report->findChildren<TDnDataSet*>()) {
        if (set->TableKey == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_АЛГОРИТМЫ"))
            rows = set;
        else if (set->TableKey == QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧ_ПЕРЕМЕННЫЕ"))
            variables = set;
    }
    if (!rows || !variables)
        return;
    TDataSetBreakdownSource source(rows, variables);
    // Locating the row comes first, because the expansion below starts from the current row. A
    // report without variables has nothing to break down.
    if (!source.LocateRow(code) || variables->RecordCount() == 0)
        return;
    QStringList lines;
    ExpandBreakdownAlgorithm(source.CurrentRowAlgorithm(), lines, source);
    if (!lines.isEmpty())
        ShowBreakdownSheet(lines, source, code, variables->TableKey);
}

// Writes one sheet row per line, the description in column 1 and the number in column 2, and the
// row's own total below them. The id and account fields of a line are not written.
void ShowBreakdownSheet(const QStringList& lines, TBreakdownSource& source, const QString& code,
                        const QString& variablesTableKey)
{
    Q_UNUSED(variablesTableKey);
    TF1Book61 book;
    book.InitializeControl();
    book.SetShowTabs(0);
    // Numbers arrive with "." and are entered with the system's separator, so "1234.5" becomes
    // "1234,5" where the comma is used. Descriptions are left as they are.
    const QChar separator = QLocale::system().decimalPoint().at(0);
    auto entry = [&](int row, int col, QString text, bool number) {
        if (text.isEmpty())
            return;
        if (number)
            text.replace(QLatin1Char('.'), separator);
        book.SetEntryRC(row, col, text);
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(uObjectOpeners::FieldEnd);
        entry(i + 1, 1, f.value(0), false);
        entry(i + 1, 2, f.value(1), true);
    }
    const int n = int(lines.size());
    // The expansion may have left the cursor on another row, so the row is located again before
    // its total is read. With three lines the total goes to row 4.
    if (source.LocateRow(code))
        entry(n + 1, 2, BreakdownNumber(source.CurrentRowTotal()), true);
    book.SetSelection(1, 2, n + 1, 2);
    book.SetNumberFormat(QStringLiteral("#,##0.00;-[Red]#,##0.00"));

    TMDIFormParams params;
    params.Owner = AppConsole();
    params.Caption = QStringLiteral("Расшифровка");
    params.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
    // The serial number in the name lets several breakdowns be open side by side.
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorFormExp");
    params.Tag = 0;
    QPointer<QWidget> editor;
    try {
        editor = MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params);
        if (!editor)
            return;
        QString folder = ShellServices()->ProgramFolder();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        book.WriteEx(folder + QStringLiteral("BookFile.vts"), 12);
        // Called by name through the meta-object system, so the editor's class need not be known
        // here.
        QMetaObject::invokeMethod(editor, "LoadFromFile", Q_ARG(QString, QString()));
        editor->resize(400, editor->height());
    } catch (...) {
        if (editor)
            delete editor.data();
    }
    book.ReleaseControl();
}

// The lambdas capture nothing, so the hooks depend on no object's lifetime. Reference elements
// opened through the console are editable, since readOnly is passed as false.
void InstallObjectOpeningHooks(TAppConsole& console)
{
    console.OpenReferenceElementHook = [](const QString& key, int id) { OpenReferenceElement(key, id, false); };
    console.ShowReferenceElementHook = [](const QString& key, int id) { ShowReferenceElement(key, id); };
    console.OpenRegisterElementHook = [](const QString& key, int id) { OpenRegisterElement(key, id); };
    console.RunReportAlgorithmHook = [](QObject* report, const QString& code) {
        ShowExternalReportBreakdown(report, code);
    };
}
