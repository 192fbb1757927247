/*
 * Loads a text file or workbook into an interchange document and writes the documents made on the
 * way to the database. LoadFromFile drives it: it clears the state of the previous load, lets
 * ChooseReader pick a reader and fill Lines or Workbook, runs that reader, then writes through
 * WriteTogether. A reader gets the loader itself and works with its NextLine, ReadHeader,
 * ApplyHeader and ReferenceId, the last of which looks codes up in cached TCodeBook objects. New
 * documents stay in FNewDocuments, which owns them until a form or TakeLoadedDocument takes them
 * over.
 */
#include "engine/interchange/uLoadDocument.h"
#include "engine/interchange/uExchangeFileReader.h"
#include "engine/interchange/uStatementWorkbookReader.h"
#include "engine/interchange/uAppropriationsReader.h"
#include "engine/interchange/uSupplierDebtsReader.h"
#include "engine/interchange/uReportingFormsReader.h"
#include "engine/interchange/uTreasuryPaymentReader.h"

#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uDates.h"
#include "core/util/uFileUtils.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "engine/documents/uDocNumbering.h"
#include "engine/documents/uDocument.h"
#include "engine/documents/uJournalDoc.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uAppConsoleCustom.h"
#include "shell/mainwindow/uShellServices.h"
#include "platform/workbook/uF1Book.h"
#include "platform/xls/uXlsBinding.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QTime>

namespace Interchange {

namespace {

// Document kinds that ChooseReader compares with as exact text, against both the kind asked for
// and the kind of the target document.
const QString kAccountStatement = QStringLiteral("ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА");
const QString kPayments = QStringLiteral("ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ");
const QString kReportingForms = QStringLiteral("ДИ_ВНО");
const QString kSupplierDebts = QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ");
const QString kAppropriations = QStringLiteral("ДИ_АССИГНОВАНИЯ");

QString BaseName(const QString& file)
{
    return QFileInfo(file).fileName();
}

void Status(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

// The console's monitor comes first; the message list of the data context serves when there is no
// console, and with neither the text is dropped.
void Message(const QString& text)
{
    if (TAppConsole* console = AppConsole()) {
        console->AddMonitorMessage(text);
        console->ShowMonitor();
    } else if (TDnDataContext* ctx = DnDataContext()) {
        ctx->AddMessage(text);
    }
}

}  // namespace

// The debts kind is listed here too, so ChooseReader has to test for its ".XLS" workbook before it
// asks this function; otherwise the workbook would go to the exchange-file reader and be read as
// text.
bool IsExchangeKind(const QString& kind)
{
    static const QStringList kinds = {QStringLiteral("ДИ_ФР_СМЕТА"), kSupplierDebts, QStringLiteral("ДИ_КХ_ПРОЕКТ_ЛИМИТОВ"),
                                      QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ")};
    return kinds.contains(kind);
}

// ---------------------------------------------------------------------------------------------
// TCodeBook

TCodeBook::TCodeBook(const QString& tableKey) : TableKey(tableKey), FStoredKey(tableKey)
{
    // A filled SKIND_ means that the kind shares a table with others: the elements are then read
    // from that table, limited by the owner id in FOwner. An empty one means that the key names a
    // table of its own and FOwner stays -1.
    const QString shared = DataLayer::CatalogueValue(QStringLiteral("KIND_"), cds::Value(tableKey), QStringLiteral("SKIND_"))
                               .toString()
                               .trimmed();
    if (!shared.isEmpty()) {
        FStoredKey = shared;
        FOwner = RefIdOf(DataLayer::CatalogueValue(QStringLiteral("KIND_"), cds::Value(tableKey), QStringLiteral("ID_")));
        // Without an owner the values of other kinds in the shared table could not be told apart,
        // so the book stays not valid.
        if (FOwner <= 0)
            return;
    } else {
        TDnDataContext* ctx = DnDataContext();
        // The key is looked up in the dictionary under its substitute for the current budget mode,
        // while FStoredKey keeps the plain key for opening the set.
        if (!ctx || !ctx->Dictionary().FindTable(DataDictionary::SubstituteTableKey(tableKey, ctx->BudgetMode())))
            return;
    }
    TDnDataSet set(nullptr, FStoredKey, FOwner);
    if (!set.IsReady || !set.Open())
        return;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    cds::Field* id = c->FindField(QStringLiteral("ID_"));
    cds::Field* code = c->FindField(QStringLiteral("CODE_"));
    if (!id || !code)
        return;
    cds::Field* deleted = c->FindField(QStringLiteral("DEL_"));
    FIds.reserve(set.RecordCount());
    // A code held by several elements (of different owners or groups) names the first of them,
    // the one of the lowest id, as every other lookup by code of a book does; an element marked
    // for deletion gives way to a live one of the same code.
    QSet<QString> deletedOnly;
    // Example for one code: id 5 deleted, then 9 live, 7 live, 3 deleted. 5 goes in and is marked
    // in deletedOnly; 9 replaces it although it is higher, because it is live; 7 replaces 9 as the
    // lower live id; 3 is ignored because a live element already holds the code. Find answers 7,
    // whatever order the rows come in.
    for (c->First(); !c->Eof(); c->Next()) {
        const QString text = code->AsString().trimmed();
        if (text.isEmpty())
            continue;
        const int rowId = int(id->AsInteger());
        const bool gone = deleted && deleted->AsString().trimmed() == QLatin1String("1");
        const auto known = FIds.constFind(text);
        if (known == FIds.constEnd()) {
            FIds.insert(text, rowId);
            if (gone)
                deletedOnly.insert(text);
        } else if (gone) {
            if (deletedOnly.contains(text) && rowId < *known)
                FIds.insert(text, rowId);
        } else if (deletedOnly.remove(text) || rowId < *known) {
            FIds.insert(text, rowId);
        }
    }
    // Set only after the whole book has been read; each early return above leaves the book empty
    // and not valid, which BookOfColumn treats as no book.
    Valid = true;
}

TCodeBook::~TCodeBook() = default;

// Codes are stored trimmed and empty ones are skipped on reading, so spaces around the code do not
// matter and an empty code gives 0.
int TCodeBook::Find(const QString& code) const
{
    return FIds.value(code.trimmed(), 0);
}

// The new code is also put into the lookup, so a later line of the same file with this code finds
// the waiting element instead of adding it a second time.
int TCodeBook::Add(const QString& code, const QString& name)
{
    const int id = AddRecord({{QStringLiteral("_CODE_"), cds::Value(code.trimmed())}, {QStringLiteral("_DESCR_"), cds::Value(name.trimmed())}});
    if (id > 0)
        FIds.insert(code.trimmed(), id);
    return id;
}

// Collects the record in FNew, which is created on the first call and shared by the following
// ones. Nothing reaches the database until WriteAdded applies the set. Returns 0 when the set
// cannot be opened or the record cannot be posted, and such a record does not count in
// FAddedCount.
int TCodeBook::AddRecord(const QList<QPair<QString, cds::Value>>& fields)
{
    if (!FNew) {
        FNew = std::make_unique<TDnDataSet>(nullptr, FStoredKey);
        // The condition is there to open the set without existing elements: it serves for
        // inserting, and the book has been read by the constructor already.
        FNew->AddCondition(QStringLiteral("ID_ = 0"), true);
        if (!FNew->IsReady || !FNew->Open()) {
            // Dropping the set makes the next call try to open it again instead of inserting into
            // a closed one.
            FNew.reset();
            return 0;
        }
    }
    FNew->Insert();
    for (const auto& [name, value] : fields)
        FNew->SetFieldValue(name, value);
    // FNew is opened without the owner, so the link to the kind in a shared table is set by hand.
    // It comes after the caller's fields and therefore wins over a _CONNECT_ passed among them, as
    // _ELEMENT_ below does.
    if (FOwner > 0)
        FNew->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(FOwner));
    FNew->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
    if (!FNew->Post())
        return 0;
    const int id = RefIdOf(FNew->GetFieldValue(QStringLiteral("_ID_")));
    if (id > 0)
        ++FAddedCount;
    return id;
}

// A book with nothing added counts as written, so WriteTogether can call this for all books
// without asking first.
bool TCodeBook::WriteAdded()
{
    return !FNew || FAddedCount == 0 || FNew->ApplyUpdates(false);
}

QString TCodeBook::Title() const
{
    return TableKey;
}

// ---------------------------------------------------------------------------------------------
// TLoadDocument

TLoadDocument::TLoadDocument(QObject* owner) : QObject(owner), DocumentOwner(owner) {}

TLoadDocument::~TLoadDocument() = default;

// The route lives in a static of the function and is returned by reference: assigning to the
// result installs it for every loader in the process. The other routes and the step hook work the
// same way.
TLoadDocument::TOpenForm& TLoadDocument::OpenFormRoute()
{
    static TOpenForm route;
    return route;
}

TLoadDocument::TChooseCounterparty& TLoadDocument::ChooseCounterpartyRoute()
{
    static TChooseCounterparty route;
    return route;
}

// An installed route replaces the window completely. Otherwise the counterparties book is opened
// as a dialog, with -1 standing for no suggestion; a book that is not ready and a cancelled choice
// both give 0.
int TLoadDocument::ChooseCounterparty(const QString& captionAddition, int suggestedId)
{
    if (ChooseCounterpartyRoute())
        return ChooseCounterpartyRoute()(captionAddition, suggestedId);
    std::unique_ptr<TReferenceCustom> book(TReferenceCustom::CreateForTable(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ")));
    if (!book || !book->IsReady())
        return 0;
    book->ListMode = false;
    if (!book->Execute(true, suggestedId > 0 ? suggestedId : -1, captionAddition))
        return 0;
    return RefIdOf(book->MainDataSet->GetFieldValue(QStringLiteral("_ID_")));
}

TLoadDocument::TCheckRatios& TLoadDocument::CheckRatiosRoute()
{
    static TCheckRatios route;
    return route;
}

std::vector<TDocument*> TLoadDocument::NewDocuments() const
{
    std::vector<TDocument*> out;
    for (const auto& doc : FNewDocuments)
        out.push_back(doc.get());
    return out;
}

TLoadDocument::TStepHook& TLoadDocument::StepHook()
{
    static TStepHook hook;
    return hook;
}

namespace {

void Step(const char* name)
{
    if (TLoadDocument::StepHook())
        TLoadDocument::StepHook()(QString::fromLatin1(name));
}

}  // namespace

// The table is indexed by TReaderKind, and the slot of rkNone stays empty. Because a reference is
// returned, a caller can put another reader into a slot.
TLoadDocument::TReader& TLoadDocument::Reader(int kind)
{
    static TReader readers[9];
    static TReader none;
    // Initialising this static fills the table exactly once, on the first call. A reader installed
    // later through the returned reference is thus not overwritten by the next call.
    static const bool builtIn = [] {
        readers[rkStatementXls] = ReadStatementWorkbook;
        readers[rkStatementReceipts] = ReadStatementWorkbook;
        readers[rkStatementVts] = ReadStatementWorkbook;
        readers[rkTreasuryPayments] = ReadTreasuryPayments;
        readers[rkAppropriations] = ReadAppropriations;
        readers[rkSupplierDebts] = ReadSupplierDebts;
        readers[rkReportingForms] = ReadReportingForms;
        readers[rkExchangeFile] = ReadExchangeFile;
        return true;
    }();
    Q_UNUSED(builtIn);
    if (kind < 0 || kind > 8) {
        // Emptied on each such call, so that a reader assigned through an earlier out-of-range
        // reference does not stay.
        none = nullptr;
        return none;
    }
    return readers[kind];
}

// Only raises a flag. ProgressOf turns it into an error at its next call, and LoadFromFile looks
// at it once more after the reader has returned.
void TLoadDocument::RequestStop()
{
    StopRequested = true;
}

// Ownership passes to the caller. The slot stays in the list as a null pointer, so a second call
// gives null, as does a call after a form has taken the document.
TDocument* TLoadDocument::TakeLoadedDocument()
{
    return FNewDocuments.empty() ? nullptr : FNewDocuments.front().release();
}

// Each step runs only while ok holds, and LastError is set by the step that failed, with a general
// text as the last resort. A failed load destroys the documents it made; a successful one keeps
// those that no form took until they are fetched, the next load starts or the loader is freed.
bool TLoadDocument::LoadFromFile(TDocument* target, const QString& fileName, const QString& kind)
{
    FileName = fileName;
    TargetDocument = target;
    OpenAfterLoad = false;
    LastError.clear();
    LoadedDocumentId = 0;
    LoadedDocumentIds.clear();
    // Destroys documents of an earlier load that nobody took. The books go as well, so codes are
    // read afresh from the database for this load.
    FNewDocuments.clear();
    Workbook.reset();
    FBooks.clear();
    FListed.clear();
    // No percentage has this value, so that even 0 % counts as a change and is shown.
    FShownPercent = -1;
    bool ok = ChooseReader(kind);
    if (ok && ReaderKind == rkNone) {
        LastError = QStringLiteral("Файл \"%1\" не распознан: в документ вида \"%2\" такой файл не загружается")
                        .arg(BaseName(fileName), target ? target->Kind : kind);
        ok = false;
    }
    if (ok && !Reader(ReaderKind)) {
        LastError = QStringLiteral("Загрузка файла \"%1\" в документ вида \"%2\" в программе пока недоступна")
                        .arg(BaseName(fileName), TargetDocument ? TargetDocument->Kind : kind);
        ok = false;
    }
    if (ok)
        ok = Reader(ReaderKind)(*this);
    // A reader may finish before it notices the request; testing here, ahead of the write, still
    // keeps new documents out of the database.
    if (ok && StopRequested) {
        LastError = QStringLiteral("Процесс прерван пользователем!");
        ok = false;
    }
    // Documents in the list mean that the load made them and has to write them itself. With an
    // existing target the list is empty, and only the reference elements are written here.
    if (ok && !FNewDocuments.empty()) {
        Step("read");
        ok = WriteNewDocuments();
    }
    else if (ok)
        ok = WriteAddedElements();
    if (!ok && LastError.isEmpty())
        LastError = QStringLiteral("Файл \"%1\" не загружен").arg(BaseName(fileName));
    Status(QString());
    if (ok && OpenAfterLoad && OpenFormRoute()) {
        for (auto& doc : FNewDocuments) {
            QCoreApplication::processEvents();
            // Ownership leaves the list only when the form reports that it took the document;
            // otherwise the document stays here for TakeLoadedDocument.
            if (doc && OpenFormRoute()(doc.get()))
                doc.release();   // the form owns it now
            QCoreApplication::processEvents();
        }
    }
    if (!ok)
        FNewDocuments.clear();
    TargetDocument = nullptr;
    return ok;
}

// Picks the reader, then loads the file in the form that reader needs, and only then creates a
// document, so an unreadable file does not leave one behind. Returns true with rkNone, or with a
// kind that has no reader, because LoadFromFile words those two errors.
bool TLoadDocument::ChooseReader(const QString& kind)
{
    if (FileName.isEmpty()) {
        LastError = QStringLiteral("Не указан файл для загрузки");
        return false;
    }
    ReaderKind = rkNone;
    // The extension is compared in capitals with its dot: "report.xls" gives ".XLS", a name
    // without a suffix gives just ".".
    const QString ext = QLatin1Char('.') + QFileInfo(FileName).suffix().toUpper();
    // Without a target the kinds whose readers fill an open document get a new one (below).
    static const QStringList fillOpen = {kAccountStatement, kPayments, kAppropriations};
    const bool newTarget = !TargetDocument && fillOpen.contains(kind);
    // The kind the file is read for: that of the target if there is one, else the requested kind
    // when a new document is to be filled, else empty. An empty text matches none of the
    // comparisons below.
    const QString of = TargetDocument ? TargetDocument->Kind : (newTarget ? kind : QString());
    const bool hasTarget = TargetDocument || newTarget;
    bool lines = false;
    bool book = false;
    bool newExchange = false;
    // The order of the branches decides. A debts kind without a target goes to the workbook reader
    // for ".XLS" and to the exchange reader for other extensions; with a target of that kind the
    // exchange reader is taken whatever the extension. An account statement with another extension
    // matches no branch on its own and ends as not recognised.
    if (hasTarget && of == kAccountStatement && (ext == QLatin1String(".XLS") || ext == QLatin1String(".VTS"))) {
        ReaderKind = ext == QLatin1String(".XLS") ? rkStatementXls : rkStatementVts;
        book = true;
    } else if (hasTarget && of == kPayments) {
        ReaderKind = rkTreasuryPayments;
        lines = true;
    } else if (kind == kReportingForms || of == kReportingForms) {
        ReaderKind = rkReportingForms;
        lines = true;
    } else if (kind == kSupplierDebts && !hasTarget && ext == QLatin1String(".XLS")) {
        ReaderKind = rkSupplierDebts;
        book = true;
    } else if (!hasTarget && IsExchangeKind(kind)) {
        ReaderKind = rkExchangeFile;
        lines = true;
        newExchange = true;
    } else if (IsExchangeKind(of)) {
        ReaderKind = rkExchangeFile;
        lines = true;
    } else if (of == kAppropriations) {
        ReaderKind = rkAppropriations;
        book = true;
    }
    if (ReaderKind == rkNone || !Reader(ReaderKind))
        return true;
    if (lines && !LoadLines())
        return false;
    if (book && !LoadBook())
        return false;
    // The debts workbook and the reporting forms get no document here, since one such file can
    // give several.
    if (newExchange || (newTarget && ReaderKind != rkReportingForms)) {
        if (ReferenceServices() && !ReferenceServices()->HasWriteRight(kind)) {
            LastError = QStringLiteral("Вы не имеете прав изменения информации!");
            return false;
        }
        TDocument* doc = CreateInterchangeDocument(kind, QStringLiteral("Загружен из файла ") + BaseName(FileName),
                                                   QDate(), 0);
        if (!doc) {
            LastError = QStringLiteral("Не удалось создать документ вида \"%1\"").arg(kind);
            return false;
        }
        TargetDocument = doc;
        OpenAfterLoad = true;
    }
    return true;
}

// Fills Lines or refuses the whole file. The checks run from cheap to detailed: openable, not
// empty, free of binary bytes, not UTF-8, then line lengths and at least three lines.
bool TLoadDocument::LoadLines()
{
    Lines.clear();
    const QString name = BaseName(FileName);
    QFile file(FileName);
    if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        LastError = QStringLiteral("Файл \"%1\" не удается открыть").arg(name);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty()) {
        LastError = QStringLiteral("Файл \"%1\" пуст").arg(name);
        return false;
    }
    bool high = false;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Control characters other than CR, LF, tab and the end-of-file character 0x1A mark a
        // binary file. UTF-16 text with Latin letters is refused here as well, because of its zero
        // bytes.
        if (b >= 0x80)
            high = true;
        else if (b < 0x20 && b != '\r' && b != '\n' && b != '\t' && b != 0x1A) {
            LastError = QStringLiteral("Файл \"%1\" не является текстовым: в нем есть двоичные данные").arg(name);
            return false;
        }
    }
    // Pure ASCII reads the same in both encodings and needs no test. Windows-1251 Cyrillic seldom
    // forms valid UTF-8: "Да" is C4 E0, and E0 cannot follow the lead byte C4, so the decoder
    // reports an error and the file is accepted.
    if (high || bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoder does its work when the result is converted to QString, so this assignment
        // has to come before hasError is asked.
        const QString probe = utf8.decode(bytes);
        if (!utf8.hasError()) {
            LastError = QStringLiteral("Файл \"%1\" записан в кодировке UTF-8, а файлы обмена читаются в кодировке windows-1251")
                            .arg(name);
            return false;
        }
    }
    const QString text = Win1251ToStr(bytes);
    int start = 0;
    int number = 0;
    // The bound includes text.size() so that the end of the text is handled by the same code. For
    // "a\nb\nc\n" the last round starts at the end, finds an empty line and breaks, giving three
    // lines; "a\nb\nc" gives the same three.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        ++number;
        if (line.size() > MaxLineLength) {
            LastError = QStringLiteral("Файл \"%1\", строка %2: строка длиннее %3 символов, файл поврежден")
                            .arg(name)
                            .arg(number)
                            .arg(MaxLineLength);
            Lines.clear();
            return false;
        }
        if (end == text.size() && line.isEmpty())
            break;
        Lines << line;
        start = int(end) + 1;
    }
    // A trailing end-of-file character of old editors is no line.
    if (!Lines.isEmpty() && Lines.last() == QStringLiteral("\x1A"))
        Lines.removeLast();
    if (Lines.size() < 3) {
        LastError = QStringLiteral("Файл \"%1\" содержит меньше трех строк").arg(name);
        return false;
    }
    return true;
}

// Workbook is set only after the file has been read completely, so a failed read leaves it empty.
bool TLoadDocument::LoadBook()
{
    const QString name = BaseName(FileName);
    Workbook.reset();
    if (!QFileInfo(FileName).isFile()) {
        LastError = QStringLiteral("Файл \"%1\" не удается открыть").arg(name);
        return false;
    }
    // The checker reads the file in a process of its own first: a file that would bring the
    // program down is refused there.
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckSheetFile(FileName)) {
        LastError = QStringLiteral("Файл \"%1\" не прошел проверку книг и не загружается").arg(name);
        return false;
    }
    uXlsBinding::RegisterFileFormats();
    auto book = std::make_unique<TF1Book61>();
    try {
        book->Read(FileName);
    } catch (const EF1Error& e) {
        LastError = QStringLiteral("Файл \"%1\" не удается прочитать как книгу: %2").arg(name, e.Message());
        return false;
    } catch (const std::exception& e) {
        LastError = QStringLiteral("Файл \"%1\" не удается прочитать как книгу: %2").arg(name, QString::fromUtf8(e.what()));
        return false;
    }
    Workbook = std::move(book);
    return true;
}

// Builds the document in memory and hands it to FNewDocuments; the returned pointer is borrowed
// and stays valid while the list grows, because the list holds pointers. Null when the kind cannot
// be set up or the journal record gets no id. Its presence in the list is what later makes
// LoadFromFile write it.
TDocument* TLoadDocument::CreateInterchangeDocument(const QString& kind, const QString& description, const QDate& date,
                                                    int counterpartyId)
{
    auto doc = std::make_unique<TDocument>(nullptr, kind, 0, false, false);
    if (!doc->Loaded || !doc->JournalRecord || !doc->Header)
        return nullptr;
    doc->JournalDoc = qobject_cast<TJournalDoc*>(DocumentOwner);
    TDnDataSet* j = doc->JournalRecord;
    TAppConsole* console = AppConsole();
    // The legal entity comes from the filter of the journal that owns the loader, when there is
    // one, then from the console's default, then from the data context, and is 0 without any of
    // them.
    int entity = doc->JournalDoc && doc->JournalDoc->LegalEntityFilter > 0 ? doc->JournalDoc->LegalEntityFilter : -1;
    if (entity <= 0)
        entity = console ? console->DefaultLegalEntityId : (DnDataContext() ? DnDataContext()->DefaultLegalEntity() : 0);
    const QTime now = QTime::currentTime();
    j->Insert();
    j->SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(doc->KindId));
    j->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->KindJournalId));
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
    j->SetFieldValue(QStringLiteral("_IDUSER_"), cds::Value(DnDataContext() ? DnDataContext()->CurrentUserId() : 0));
    // A document without a date would stand outside every period of the journal: the day of the
    // load until the file dates it.
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date.isValid() ? date : QDate::currentDate()));
    j->SetFieldValue(QStringLiteral("_DOCTIME_"), cds::Value(FormatTimeText(now)));
    j->SetFieldValue(QStringLiteral("_INPDATE_"), cds::Value(QDate::currentDate()));
    j->SetFieldValue(QStringLiteral("_INPTIME_"), cds::Value(FormatTimeText(now)));
    j->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(counterpartyId));
    j->SetFieldValue(QStringLiteral("_DOCDESCR_"), cds::Value(description));
    j->SetFieldValue(QStringLiteral("_ISPOST_"), cds::Value(QStringLiteral("0")));
    j->Post();
    // The id exists after the first Post, and the header and row sets below are tied to it. The
    // number is proposed only now, when the record already carries its kind, legal entity and
    // date.
    const int id = RefIdOf(j->GetFieldValue(QStringLiteral("_ID_")));
    j->Edit();
    j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(j->PadValue(QStringLiteral("_DOCNUM_"), ProposeDocNumber(doc.get()))));
    j->Post();
    doc->ConnectId = id;
    doc->Header->Insert();
    doc->Header->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(id));
    doc->Header->Post();
    // Rows appended later belong to the new document through this id; a kind need not have all
    // four sets.
    for (TDnDataSet* set : {doc->Rows, doc->Extra1, doc->Extra2, doc->Extra3})
        if (set)
            set->ConnectId = id;
    if (id == 0) {
        Message(QStringLiteral("При создании документа №") +
                DataLayer::ValueText(j->GetFieldValue(QStringLiteral("_DOCNUM_"))).trimmed() +
                QStringLiteral(") произошла ошибка"));
        return nullptr;
    }
    FNewDocuments.push_back(std::move(doc));
    return FNewDocuments.back().get();
}

// Replaces the number proposed at creation. It has to run under the numbering lock that
// WriteNewDocuments takes.
bool TLoadDocument::NumberNewDocument(TDocument* doc)
{
    TDnDataSet* j = doc->JournalRecord;
    auto setNumber = [j](const QString& number) {
        j->Edit();
        j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(j->PadValue(QStringLiteral("_DOCNUM_"), number)));
        j->Post();
    };
    setNumber(ProposeDocNumber(doc));
    {
        // A number a process wrote and was cut off before its numerator moved is passed over.
        TMessagesSuppressor quiet;
        const int legalEntity = RefIdOf(j->GetFieldValue(QStringLiteral("_IDURL_")));
        // Each round reads the taken number back and tries the one after it: if the text reads
        // back as 57, the text for 58 comes next. The limit of 100 keeps the loop finite.
        for (int tries = 0; tries < 100 && !CheckDocNumberUnique(doc); ++tries) {
            const QString taken = DataLayer::ValueText(j->GetFieldValue(QStringLiteral("_DOCNUM_"))).trimmed();
            setNumber(uDocNumbering::NumberText(legalEntity, uDocNumbering::ReadBack(legalEntity, taken) + 1));
        }
    }
    // As a document form writes a numbered document: the numerator moves before the document is
    // written under the lock, so that a write cut short leaves a number unused, never one used twice.
    AdvanceDocNumerator(doc);
    return true;
}

// Holds the lock of the kind from numbering until the transaction has ended, so that other users
// who take the same lock cannot number documents in between. Without a console no lock is taken.
bool TLoadDocument::WriteNewDocuments()
{
    TAppConsole* console = AppConsole();
    // The numbers are taken again under the kind's numbering lock: another user may have used the
    // proposals while the file was read.
    const int kindId = FNewDocuments.front()->KindId;
    const bool locked = console && console->AcquireDocumentLock(kindId);
    if (console && !locked) {
        LastError = QStringLiteral("Документы этого вида сейчас нумерует другой пользователь, повторите загрузку позже");
        return false;
    }
    std::vector<TDocument*> documents;
    for (const auto& doc : FNewDocuments) {
        // Numbering moves the numerator before the next document of the load asks for its
        // proposal, so several documents of one file get successive numbers.
        NumberNewDocument(doc.get());
        documents.push_back(doc.get());
    }
    const bool ok = WriteTogether(documents);
    if (ok)
        Step("committed");
    if (locked)
        console->ReleaseDocumentLock(kindId);
    if (!ok) {
        LastError = FNewDocuments.size() == 1
                        ? QStringLiteral("Загруженный документ не удалось записать в базу данных; ничего не записано")
                        : QStringLiteral("Загруженные документы не удалось записать в базу данных; ничего не записано");
        return false;
    }
    for (const auto& doc : FNewDocuments)
        LoadedDocumentIds << RefIdOf(doc->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    // The first id in creation order, or 0 for an empty list.
    LoadedDocumentId = LoadedDocumentIds.value(0);
    return true;
}

bool TLoadDocument::AddedElements() const
{
    for (const auto& book : FBooks)
        if (book->AddedCount() > 0)
            return true;
    return false;
}

// After a failure the remaining writes are skipped through ok instead of an early return, because
// the batch flag must still be restored and the transaction ended.
bool TLoadDocument::WriteTogether(const std::vector<TDocument*>& documents)
{
    TDnDataContext* ctx = DnDataContext();
    bool own = false;
    bool ok = true;
    try {
        // True when a transaction was started here; then it is also ended here. When one is
        // already running, the writes join it and its owner ends it.
        own = ctx && ctx->StartTransaction();
    } catch (const std::exception&) {
        ok = false;
    }
    // The document's own write joins this transaction instead of committing its parts one by one.
    auto* console = own ? dynamic_cast<TAppConsoleCustom*>(ctx) : nullptr;
    // The old value is kept and put back below, so a flag that was set before this call survives
    // it.
    const bool batch = console && std::exchange(console->BatchTransaction, true);
    // Elements go before documents, since the rows of a document can refer to ids drawn for new
    // elements.
    for (const auto& book : FBooks)
        if (ok && !book->WriteAdded())
            ok = false;
    if (ok && !documents.empty()) {
        Step("elements");
        for (TDocument* document : documents)
            if (ok)
                ok = document->ApplyDocument(false);
        if (ok)
            Step("document");
    }
    if (console)
        console->BatchTransaction = batch;
    if (!ok && ctx)
        ctx->MarkTransactionFailed();
    if (own)
        ok = ctx->FinishTransaction() && ok;
    // New elements are in the database now, so the cached reference sets are refreshed to show
    // them; without additions this is spared.
    if (ok && AddedElements())
        if (TAppConsole* console = AppConsole())
            console->RefreshCachedDataSets();
    return ok;
}

// For a load into an existing target. When nothing was added, no transaction is opened.
bool TLoadDocument::WriteAddedElements()
{
    if (!AddedElements() || WriteTogether({}))
        return true;
    LastError = QStringLiteral("Новые элементы справочников не удалось записать в базу данных");
    return false;
}

// The index moves before the line is read, so a walk starts from -1, and index + 1 is the line
// number for messages. At the end the three current texts are cleared, and no line of the file is
// left in them.
bool TLoadDocument::NextLine(int& index)
{
    ++index;
    const bool inside = index < Lines.size();
    if (inside) {
        CurrentLine = Lines.at(index).trimmed();
        // Split at the first "=" only: "Имя = a=b" gives the key "ИМЯ" and the value "a=b". The
        // key is put in capitals, so comparisons with it must use capitals.
        const qsizetype eq = CurrentLine.indexOf(QLatin1Char('='));
        if (eq < 0) {
            CurrentKey.clear();
            CurrentValue.clear();
        } else {
            CurrentKey = CurrentLine.left(eq).trimmed().toUpper();
            CurrentValue = CurrentLine.mid(eq + 1).trimmed();
        }
    } else {
        CurrentLine.clear();
        CurrentKey.clear();
        CurrentValue.clear();
    }
    // The result is not passed on: a stop sets LastError and StopRequested, but NextLine still
    // returns true inside the file. A loop over the lines therefore has to test StopRequested
    // itself, as ReadHeader does.
    Progress(index);
    return inside;
}

bool TLoadDocument::Progress(int index)
{
    return ProgressOf(index, Lines.size());
}

bool TLoadDocument::ProgressOf(qint64 position, qint64 total)
{
    if (total > 0) {
        // With 200 lines, index 1 gives 0 and index 2 gives 1. The smaller of the two values is
        // taken because NextLine also reports the position past the last line, which shows 100.
        // The product is formed in 64 bits.
        const int percent = int(std::min(position, total) * 100 / total);
        if (percent != FShownPercent) {
            FShownPercent = percent;
            Status((ProgressPrefix.isEmpty() ? QStringLiteral("Загрузка - ") : ProgressPrefix) + QString::number(percent) +
                   QLatin1Char('%'));
            QCoreApplication::processEvents();
        }
    }
    // Tested after the events were processed, since that is when a stop request can arrive.
    if (StopRequested) {
        LastError = QStringLiteral("Процесс прерван пользователем!");
        return false;
    }
    return true;
}

// The versions must match as text; otherwise the user decides, and a refusal ends the load with
// LastError set.
bool TLoadDocument::CheckVersion(const QString& version)
{
    TAppConsole* console = AppConsole();
    QString own = console ? console->ProgramVersion.trimmed() : QString();
    if (own.isEmpty())
        own = ProgramVersionText();
    if (version == own)
        return true;
    const int answer = ShowMessageBox(QStringLiteral("Не совпадают версии программы!\r\nСформирован в версии ") + version +
                                          QStringLiteral(", текущая версия ") + own + QStringLiteral("\r\n") +
                                          QStringLiteral("Продолжить загрузку?"),
                                      QStringLiteral("Внимание!"), MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES)
        return true;
    LastError = QStringLiteral("Загрузка файла \"%1\" отменена: он сформирован в версии программы %2").arg(BaseName(FileName), version);
    return false;
}

// Stops with index on the "&&&" line, so the next NextLine gives the first line after the header.
// A malformed date ends the load, whereas an unknown institution code is only listed and leaves
// InstitutionId at 0. Unknown keys are passed over.
bool TLoadDocument::ReadHeader(int& index)
{
    InstitutionId = 0;
    InstitutionCode.clear();
    HeaderDate = QDate();
    while (NextLine(index)) {
        if (StopRequested)
            return false;
        if (CurrentLine.startsWith(QLatin1String("&&&")))
            return true;
        // This marker ahead of "&&&" means that the file ends without a body.
        if (CurrentLine.startsWith(QLatin1String("$$$")))
            return LineError(index + 1, QStringLiteral("файл кончается в заголовке, строк документа в нем нет"));
        if (CurrentKey == QStringLiteral("ОТЧДАТА") && !CurrentValue.isEmpty()) {
            HeaderDate = QDate::fromString(CurrentValue, QStringLiteral("dd.MM.yyyy"));
            if (!HeaderDate.isValid())
                return LineError(index + 1, QStringLiteral("дата отчета \"%1\" не является датой вида дд.мм.гггг").arg(CurrentValue));
        } else if (CurrentKey == QStringLiteral("КОДУЧР") && !CurrentValue.isEmpty()) {
            InstitutionCode = CurrentValue;
            TDnDataSet* parties = DnDataContext() ? DnDataContext()->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr;
            if (parties && parties->LocateRecord(QStringLiteral("_CODE_"), cds::Value(CurrentValue), false, cds::LocateDefault))
                InstitutionId = RefIdOf(parties->GetFieldValue(QStringLiteral("_ID_")));
            else
                LineMessage(index + 1, QStringLiteral("учреждение с кодом \"%1\" не найдено в справочнике контрагентов").arg(CurrentValue));
        } else if (CurrentKey == QStringLiteral("ВЕРСИЯ") && !CurrentValue.isEmpty()) {
            if (!CheckVersion(CurrentValue))
                return false;
        }
    }
    // A stop that arrives during the last NextLine ends the loop with its own error already set;
    // it must not be replaced by the one about the missing marker.
    if (!LastError.isEmpty())
        return false;
    return LineError(Lines.size(), QStringLiteral("нет строки \"&&&\", которой кончается заголовок файла"));
}

// The report date replaces the date in the journal, including the day of the load given to a new
// document; a file without a date leaves it alone.
void TLoadDocument::ApplyHeader()
{
    TDnDataSet* journal = TargetDocument ? TargetDocument->JournalRecord : nullptr;
    if (!journal)
        return;
    if (HeaderDate.isValid()) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(HeaderDate));
        journal->Post();
    }
    // An institution already set stays.
    if (InstitutionId > 0 && RefIdOf(journal->GetFieldValue(QStringLiteral("_IDKAG_"))) == 0) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(InstitutionId));
        journal->Post();
    }
}

// A book is read once per load and then reused, also when it turned out not valid, so callers have
// to look at Valid. The pointer stays good while more books are added and ends when the next load
// clears FBooks.
TCodeBook* TLoadDocument::Book(const QString& tableKey)
{
    for (const auto& book : FBooks)
        if (book->TableKey == tableKey)
            return book.get();
    FBooks.push_back(std::make_unique<TCodeBook>(tableKey));
    return FBooks.back().get();
}

TCodeBook* TLoadDocument::BookOfColumn(const QString& column)
{
    if (!TargetDocument || !TargetDocument->Rows)
        return nullptr;
    // The column's TYPETXT property holds the key of the table it refers to.
    const QString key = TargetDocument->Rows->GetFieldProperty(QStringLiteral("TYPETXT"), column).trimmed();
    if (key.isEmpty())
        return nullptr;
    TCodeBook* book = Book(key);
    return book->Valid ? book : nullptr;
}

int TLoadDocument::ReferenceId(const QString& column, const QString& code, int line)
{
    const QString text = code.trimmed();
    if (text.isEmpty())
        return 0;
    TCodeBook* book = BookOfColumn(column);
    if (!book)
        return 0;
    const int id = book->Find(text);
    if (id == 0) {
        // The table key is part of the entry, so one code missing from two books is listed for
        // both, while its repetition on later lines for the same book stays silent.
        const QString listed = book->TableKey + QLatin1Char('|') + text;
        if (!FListed.contains(listed)) {
            FListed.insert(listed);
            LineMessage(line, QStringLiteral("код \"%1\" не найден в справочнике \"%2\"").arg(text, book->Title()));
        }
    }
    return id;
}

void TLoadDocument::Message(const QString& text)
{
    // The qualified name is needed: a plain Message would find this method again and call itself
    // without end.
    Interchange::Message(text);
}

void TLoadDocument::LineMessage(int line, const QString& text)
{
    Message(QStringLiteral("Файл \"%1\", строка %2: %3").arg(BaseName(FileName)).arg(line).arg(text));
}

// Returns false so that a reader can end with "return LineError(...)". Unlike LineMessage it shows
// nothing itself; the text goes to the caller in LastError.
bool TLoadDocument::LineError(int line, const QString& text)
{
    LastError = QStringLiteral("Файл \"%1\", строка %2: %3").arg(BaseName(FileName)).arg(line).arg(text);
    return false;
}

bool TLoadDocument::RowsHave(const QString& column) const
{
    return TargetDocument && TargetDocument->Rows && TargetDocument->Rows->Columns.FindByName(column);
}

// Takes the largest number instead of counting rows, so gaps do no harm: 1, 2 and 5 give 6.
// Without rows or without an NPP_ field the answer is 1. The scan leaves the rows set at its end,
// so a caller that needs its position must restore it.
int TLoadDocument::NextRowNumber()
{
    if (!TargetDocument || !TargetDocument->Rows)
        return 1;
    cds::ClientDataSet* c = TargetDocument->Rows->ctClientDataSet1;
    cds::Field* npp = c && c->Active() ? c->FindField(QStringLiteral("NPP_")) : nullptr;
    if (!npp)
        return 1;
    qint64 last = 0;
    for (c->First(); !c->Eof(); c->Next())
        last = std::max(last, npp->AsInteger());
    return int(last) + 1;
}

}  // namespace Interchange
