/*
 * Turns a semicolon-separated text file into rows of a goods document, creating or updating
 * nomenclature items on the way. ReadLines yields the decoded lines, and ImportLines parses each
 * one, finds its item by code in an in-memory copy of the book, and appends a row with the item's
 * kind, accounts and analytics. Item changes are applied to the database line by line, while rows
 * and journal values are only posted to the document's sets. An item therefore stays changed even
 * if the document is never written. A failure on an item ends the import and leaves the rows
 * already appended.
 */
#include "docforms/goods/uGoodsImport.h"

#include "docforms/base/uDocFormCommands.h"
#include "engine/documents/uDocument.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "shell/console/uAppConsole.h"

#include <QFile>
#include <QStringDecoder>

#include <memory>

namespace GoodsImport {

namespace {

const QString kBook = QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
const QString kKinds = QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ");
const QString kUnits = QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ЕДИНИЦЫ_ИЗМЕРЕНИЯ");

double Number(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

QString Text(const cds::Value& v)
{
    return v.toString().trimmed();
}

// What the rows take of a record of the nomenclature.
struct TItem
{
    // Zero means "none" in Parent, Kind and Account; the climb to the top group and the fallbacks
    // in ImportLines rely on it.
    int Id = 0, Parent = 0, Kind = 0, Account = 0;
    QString Code, Name;
    bool Group = false;
};

// Holds the whole book, read once, with look-ups by id and by code. The open set is kept as well
// because ImportLines edits items through it, and after such an edit Remember must be called while
// the set still stands on that record, or the look-ups go stale.
class TNomenclature
{
public:
    bool Open()
    {
        FSet.reset(TDnDataSet::CreateForTable(nullptr, kBook));
        if (!FSet || !FSet->IsReady || !FSet->Open())
            return false;
        cds::ClientDataSet* c = FSet->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next())
            Remember();
        return true;
    }
    TDnDataSet* Set() const { return FSet.get(); }
    const TItem* ByCode(const QString& code) const
    {
        const auto it = FByCode.constFind(code);
        return it == FByCode.cend() ? nullptr : ById(*it);
    }
    const TItem* ById(int id) const
    {
        const auto it = FItems.constFind(id);
        return it == FItems.cend() ? nullptr : &*it;
    }
    // The item's top group (none for an item at the top level).
    const TItem* TopGroup(const TItem& item) const
    {
        const TItem* top = nullptr;
        int parent = item.Parent;
        // The guard ends the climb if the parent links form a loop. A parent that is not in the
        // book also ends it, and the last group found counts as the top.
        for (int guard = 0; parent != 0 && guard < 100000; ++guard) {
            const TItem* p = ById(parent);
            if (!p)
                break;
            top = p;
            parent = p->Parent;
        }
        return top;
    }
    // The current record of the set becomes known.
    const TItem* Remember()
    {
        TItem i;
        i.Id = RefIdOf(FSet->GetFieldValue(QStringLiteral("_ID_")));
        i.Parent = RefIdOf(FSet->GetFieldValue(QStringLiteral("_PARENT_")));
        i.Kind = RefIdOf(FSet->GetFieldValue(QStringLiteral("_IDVIDNOM_")));
        i.Account = RefIdOf(FSet->GetFieldValue(QStringLiteral("_IDACCNOM_")));
        i.Code = Text(FSet->GetFieldValue(QStringLiteral("_CODE_")));
        i.Name = Text(FSet->GetFieldValue(QStringLiteral("_DESCR_")));
        // Any value other than "1" makes the record a group, which is never found by code.
        i.Group = Text(FSet->GetFieldValue(QStringLiteral("_ELEMENT_"))) != QStringLiteral("1");
        // A known id has its entry replaced. An insertion may move the entries of the hash, so
        // pointers obtained earlier from ById or ByCode must not be used after this call.
        FItems.insert(i.Id, i);
        // Where several items share a code, the first one read keeps it.
        if (!i.Group && !FByCode.contains(i.Code))
            FByCode.insert(i.Code, i.Id);
        return &FItems[i.Id];
    }

private:
    std::unique_ptr<TDnDataSet> FSet;
    QHash<int, TItem> FItems;
    QHash<QString, int> FByCode;
};

// The units of measure are elements of the enumerations' book, linked to their enumeration.
bool UnitExists(int id)
{
    std::unique_ptr<TDnDataSet> units(TDnDataSet::CreateForTable(nullptr, QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ")));
    if (!units || !units->IsReady)
        return false;
    units->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
    // Without a console, or when the enumeration is unknown to it, the id alone decides.
    TAppConsole* console = AppConsole();
    if (const int book = console ? console->ReferenceIdByKind(kUnits) : 0; book != 0)
        units->AddFieldCondition(QStringLiteral("_CONNECT_"), cds::Value(book));
    return units->Open() && units->RecordCount() > 0;
}

}  // namespace

TLine ParseLine(const QString& line)
{
    QString text = line;
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    text.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    const QStringList f = text.split(QLatin1Char(';'));
    TLine l;
    // Exactly ten fields are required, that is nine semicolons. A blank line gives one field and a
    // line with an extra closing semicolon gives eleven; both come back with Ok unset and are
    // counted as skipped.
    if (f.size() != 10)
        return l;
    l.Ok = true;
    l.Code = f[0].trimmed();
    l.Name = f[1].trimmed();
    l.Col = Number(f[2]);
    l.Price = Number(f[3]);
    l.Sum = Number(f[4]);
    l.Rate = Number(f[5]);
    l.Vat = Number(f[6]);
    l.SumFull = Number(f[7]);
    l.Gtd = f[8].trimmed();
    l.Country = f[9].trimmed();
    return l;
}

TReadResult ReadLines(const QString& path, QStringList& lines)
{
    // Cleared before any check, so each failing result leaves the list empty.
    lines.clear();
    if (path.trimmed().isEmpty() || !QFile::exists(path))
        return TReadResult::Missing;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TReadResult::NotText;
    const QByteArray bytes = file.readAll();
    // A zero byte marks the file as something other than single-byte text; UTF-16 text with Latin
    // letters or semicolons is refused here too.
    if (bytes.contains('\0'))
        return TReadResult::NotText;
    QStringDecoder decode("windows-1251");
    if (!decode.isValid())
        return TReadResult::NotText;
    QString text = decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // "a\nb\n" splits into "a", "b" and an empty string, which is then removed. An empty file ends
    // as an empty list.
    lines = text.split(QLatin1Char('\n'));
    // The line break after the last line ends it, it does not begin another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return TReadResult::Ok;
}

TResult ImportLines(TDocument* document, const QStringList& lines, const TContext& context,
                    const std::function<void(int done, int total)>& progress)
{
    TResult result;
    TDnDataSet* rows = document ? document->Rows : nullptr;
    TDnDataSet* header = document ? document->Header : nullptr;
    TDnDataSet* journal = document ? document->JournalRecord : nullptr;
    if (!rows || !header || !journal)
        return result;
    TNomenclature book;
    if (!book.Open()) {
        result.Failed = true;
        return result;
    }
    TAppConsole* console = AppConsole();
    TDnDataSet* cached = console ? console->DataSetByName(QStringLiteral("NomDataSet")) : nullptr;
    const int nomBook = console ? console->ReferenceIdByKind(kBook) : 0;
    const int kindBook = console ? console->ReferenceIdByKind(kKinds) : 0;
    int newUnit = -1;
    // Here and in newUnit, -1 means not asked yet. The write right and the unit are looked up at
    // the first unknown code and the answer is kept for the remaining lines.
    int mayCreate = context.MayCreateItems ? -1 : 0;
    TDnDataSet* items = book.Set();
    // The column list has names without the leading underscore, hence mid(1). A value whose column
    // the rows lack is silently dropped by the setter below.
    auto has = [rows](const QString& key) { return rows->Columns.FindByName(key.mid(1)) != nullptr; };
    auto set = [rows, &has](const QString& key, const cds::Value& v) {
        if (has(key))
            rows->SetFieldValue(key, v);
    };
    // Without a callback the operation's values are empty, and so are the DS and NS columns copied
    // from them.
    auto operation = [&context](const QString& key) { return context.OperationValue ? context.OperationValue(key) : cds::Value(); };
    const cds::Value connect = journal->GetFieldValue(QStringLiteral("_ID_"));
    const int total = int(lines.size());
    // The rows are appended in order: their numbers follow the last one; the views follow once, at the end.
    int npp = document->NextRowNpp();
    // The destructor switches the controls back on however the function is left, including the
    // breaks on failure.
    struct THold
    {
        TDnDataSet* Set;
        ~THold() { Set->SetControlsEnabled(true); }
    } hold{rows};
    rows->SetControlsEnabled(false);
    // The line at index 0 is passed over and enters no counter. With three lines, progress reports
    // (1, 3) and (2, 3).
    for (int k = 1; k < total; ++k) {
        if (progress)
            progress(k, total);
        const TLine l = ParseLine(lines[k]);
        if (!l.Ok) {
            ++result.Skipped;
            continue;
        }
        // The item by its code (a typed look-up: nothing of the code reaches a statement).
        const TItem* item = book.ByCode(l.Code);
        bool changed = false, created = false;
        if (!item) {
            if (mayCreate < 0)
                mayCreate = CheckReferenceWriteRight(kBook) ? 1 : 0;
            if (mayCreate == 0) {
                ++result.ItemsRefused;
                continue;
            }
            if (newUnit < 0)
                newUnit = UnitExists(1) ? 1 : 0;
            // The new item goes to the top level and gets no kind or account here, so with those
            // left empty its row takes the default kind and the header's account.
            items->Insert();
            items->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
            items->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(l.Code));
            items->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(l.Name));
            items->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(0));
            items->SetFieldValue(QStringLiteral("_STNDS_"), cds::Value(18.0));
            items->SetFieldValue(QStringLiteral("_IDEIZM_"), cds::Value(newUnit));
            changed = created = true;
            ++result.ItemsCreated;
        } else if (!items->LocateRecord(QStringLiteral("_ID_"), cds::Value(item->Id), true, cds::LocateDefault)) {
            result.Failed = true;
            break;
        } else {
            // The look-up above used the in-memory copy; LocateRecord has now moved the set to the
            // same item, so the edit and the later Remember act on its record.
            items->Edit();
        }
        // Only differing values are written, which spares an unchanged item the database update.
        // An empty value in the line does clear the one stored in the item.
        for (const auto& [key, value] : {std::pair{QStringLiteral("_GTD_"), cds::Value(l.Gtd)},
                                         std::pair{QStringLiteral("_COUNTRY_"), cds::Value(l.Country)},
                                         std::pair{QStringLiteral("_ISINVIB_"), cds::Value(QStringLiteral("1"))}})
            if (Text(items->GetFieldValue(key)) != value.toString()) {
                items->SetFieldValue(key, value);
                changed = true;
            }
        if (!items->Post() || (changed && !items->ApplyUpdates())) {
            result.Failed = true;
            break;
        }
        // Remembering the item after the write lets a later line with the same new code find it
        // instead of creating it twice. It also renews the item pointer.
        if (changed) {
            item = book.Remember();
            if (cached && cached->ctClientDataSet1->Active()) {
                cached->MergeRecordFrom(items, false, true);
                // Folds the merged record into the cached set's data, so that it is not left there
                // as a pending change.
                cached->ctClientDataSet1->MergeChangeLog();
            }
            if (created)
                LogReferenceChange(kBook, item->Id, QStringLiteral("Импорт строк документа"));
        }
        ++result.Imported;

        const TItem* top = book.TopGroup(*item);
        // The item's own kind comes first, then that of its top group, then the context's default.
        // Groups in between are not consulted: with item 0 and top group 7 the row gets 7.
        int kind = item->Kind != 0 ? item->Kind : top ? top->Kind : 0;
        if (kind == 0)
            kind = context.DefaultItemKind;
        // The same order as for the kind, with the header's account as the last resort.
        int account = item->Account != 0 ? item->Account : top ? top->Account : 0;
        if (account == 0)
            account = RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCBS_")));

        rows->Insert();
        set(QStringLiteral("_CONNECT_"), connect);
        set(QStringLiteral("_FROMREF_"), cds::Value(QStringLiteral("1")));
        set(QStringLiteral("_NPP_"), cds::Value(npp++));
        set(QStringLiteral("_COL_"), cds::Value(l.Col));
        // With VAT included the unit price is derived from the full sum: 118 for a quantity of 4
        // gives 29.5, and a zero quantity gives 0. The two FREE columns take the line's price and
        // sum in either case.
        if (context.VatIncluded) {
            set(QStringLiteral("_SUMED_"), cds::Value(l.Col != 0 ? l.SumFull / l.Col : 0.0));
            set(QStringLiteral("_SUM_"), cds::Value(l.SumFull));
        } else {
            set(QStringLiteral("_SUMED_"), cds::Value(l.Price));
            set(QStringLiteral("_SUM_"), cds::Value(l.Sum));
        }
        set(QStringLiteral("_NDS_"), cds::Value(l.Vat));
        set(QStringLiteral("_STNDS_"), cds::Value(l.Rate));
        set(QStringLiteral("_SUMEDFREE_"), cds::Value(l.Price));
        set(QStringLiteral("_SUMFREE_"), cds::Value(l.Sum));
        set(QStringLiteral("_GTD_"), cds::Value(l.Gtd));
        set(QStringLiteral("_COUNTRY_"), cds::Value(l.Country));
        set(QStringLiteral("_IDNOM_"), cds::Value(item->Id));
        set(QStringLiteral("_NNOMNAME_"), cds::Value(item->Code));
        set(QStringLiteral("_NOMNAME_"), cds::Value(item->Name));
        set(QStringLiteral("_GROUPNAME_"), cds::Value(top ? top->Name : QString()));
        set(QStringLiteral("_IDVNOM_"), cds::Value(kind));
        set(QStringLiteral("_IDACC_"), cds::Value(account));
        // The BS side is copied from the header, DS and NS from the operation; the keys are built
        // per side, such as "_IDACCDS_" and "_IDANL3DS_".
        for (const QString& side : {QStringLiteral("BS"), QStringLiteral("DS"), QStringLiteral("NS")}) {
            const bool fromHeader = side == QStringLiteral("BS");
            auto source = [&](const QString& key) { return fromHeader ? header->GetFieldValue(key) : operation(key); };
            const QString accountKey = QStringLiteral("_IDACC%1_").arg(side);
            set(accountKey, source(accountKey));
            for (int n = 1; n <= 5; ++n) {
                const QString key = QStringLiteral("_IDANL%1%2_").arg(n).arg(side);
                set(key, source(key));
            }
            // The analytics of the item and of its kind, where the side's account keeps them.
            const int sideAccount = has(accountKey) ? RefIdOf(rows->GetFieldValue(accountKey)) : 0;
            if (!console || sideAccount == 0)
                continue;
            // This must follow the copying loop because it overrides one of its values: with slot
            // 2 on side DS, the item's id replaces what was copied into "_IDANL2DS_".
            if (const int slot = nomBook != 0 ? console->AccountSubcontoSlot(sideAccount, nomBook) : 0; slot >= 1 && slot <= 5)
                set(QStringLiteral("_IDANL%1%2_").arg(slot).arg(side), cds::Value(item->Id));
            if (const int slot = kindBook != 0 ? console->AccountSubcontoSlot(sideAccount, kindBook) : 0; slot >= 1 && slot <= 5)
                set(QStringLiteral("_IDANL%1%2_").arg(slot).arg(side), cds::Value(kind));
        }
        rows->Post();
        // The document without an invoice number takes its own number and date for it.
        if (Text(journal->GetFieldValue(QStringLiteral("_SFNUM_"))).isEmpty()) {
            // Done inside the loop, so an import that adds no row leaves the journal record alone.
            // After the first row the number is normally filled and later rows pass by.
            journal->Edit();
            journal->SetFieldValue(QStringLiteral("_SFNUM_"), journal->GetFieldValue(QStringLiteral("_DOCNUM_")));
            journal->SetFieldValue(QStringLiteral("_SFDATE_"), journal->GetFieldValue(QStringLiteral("_DOCDATE_")));
            journal->Post();
        }
    }
    return result;
}

}  // namespace GoodsImport
