/*
 * Runs bulk operations on reference books: a text export of counterparties, the rebuilding of two
 * mapping books, the copying of a rights template, and the filling of one column over many rows.
 * The commands that change rows share a pattern: open a book, walk its client data set, post edits
 * as pending changes, then let WriteInOneTransaction apply them. Results are row counts, with -1
 * for a failure whose reason goes through an optional pointer. The two mapping fills supply only a
 * callback that produces rows, and Refill deletes, calls it and writes. Dialogs sit behind
 * replaceable function objects.
 */
#include "windows/references/uRefDataCommands.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/references/uRefValues.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <QSaveFile>
#include <QSet>

namespace RefDataCommands {

namespace {
QString CounterpartyExportField(const QString& value)
{
    // As the readers of ";"-separated text take it: a value holding the separator, a quote or a
    // line break goes in quotes, its quotes doubled; others as they are.
    static const QRegularExpression special(QStringLiteral("[;\"\r\n]"));
    if (!value.contains(special))
        return value;
    // The value is copied first, because replace changes its string in place. A name such as ООО
    // "Луч" comes out as "ООО ""Луч""".
    return QLatin1Char('"') + QString(value).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}
}  // namespace

QString CounterpartyExportLine(const QDate& supportedUntil, const QString& inn, const QString& name)
{
    // The name is followed by a separator too: 15 December 2026, 7701 and Луч give
    // 15.12.2026;7701;Луч; in full. Trimming comes before quoting, so outer blanks never end up
    // inside the quotes.
    return supportedUntil.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(';') + CounterpartyExportField(inn.trimmed())
           + QLatin1Char(';') + CounterpartyExportField(name.trimmed()) + QLatin1Char(';');
}

QString CounterpartyExportFileName(const QDate& today)
{
    // No extension is added here; the save dialog below has txt as its default suffix for a name
    // without one.
    return QStringLiteral("КАГ_") + today.toString(QStringLiteral("dd.MM.yyyy")).replace(QLatin1Char('.'), QLatin1Char('_'));
}

// The whole text is built in memory and the file is opened only after the walk, so a closed set or
// a missing column is reported before the disk is touched.
int WriteCounterpartyExport(TDnDataSet* counterparties, const QString& fileName, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (!counterparties)
        return fail(QStringLiteral("Справочник контрагентов не загружен"));
    // The refresh comes before the Active check and the field lookups, so all of them see the set
    // as the refresh leaves it.
    counterparties->Refresh();
    cds::ClientDataSet* set = counterparties->ctClientDataSet1;
    if (!set->Active())
        return fail(QStringLiteral("Справочник контрагентов не открыт"));
    // ELEMENT_ is optional: without that column each row counts as an element. The other three are
    // required and checked together below.
    cds::Field* element = set->FindField(QStringLiteral("ELEMENT_"));
    cds::Field* date = set->FindField(QStringLiteral("DATEESOPR_"));
    cds::Field* inn = set->FindField(QStringLiteral("INN_"));
    cds::Field* name = set->FindField(QStringLiteral("DESCR_"));
    if (!date || !inn || !name)
        return fail(QStringLiteral("В справочнике контрагентов нет колонок DATEESOPR_, INN_, DESCR_"));
    QByteArray bytes;
    int lines = 0;
    // The loop moves the cursor of a set that controls may be showing, so they are held still and
    // the current row is remembered for the way back.
    set->DisableControls();
    const cds::Bookmark mark = set->GetBookmark();
    for (set->First(); !set->Eof(); set->Next()) {
        if (element && !RefFlagOf(element->AsValue()))
            continue;
        // A null field becomes an invalid QDate, which the test below drops along with 30.12.1899
        // and anything earlier; 31.12.1899 is the first date that would be exported.
        const QDate until = date->IsNull() ? QDate() : date->AsValue().toDate();
        // The zero date of the stored files counts as no date.
        if (!until.isValid() || until <= QDate(1899, 12, 30))
            continue;
        bytes += StrToWin1251(CounterpartyExportLine(until, inn->AsString(), name->AsString()));
        bytes += "\r\n";
        ++lines;
    }
    // The cursor goes back to the remembered row before the controls are enabled again, so they do
    // not end up on the end of the walk.
    if (set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    set->EnableControls();
    // Without a commit QSaveFile discards what was written and leaves an existing target as it
    // was. A write of fewer bytes than asked counts as a failure. When no row qualifies, an empty
    // file is still committed and the result is 0.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(file.errorString());
    return lines;
}

// The flag own records whether StartTransaction returned true here. Only then is FinishTransaction
// called here; otherwise a failure is just marked, and finishing is left to whoever started the
// running transaction.
bool WriteInOneTransaction(TReferenceCustom* book)
{
    TDnDataContext* ctx = DnDataContext();
    bool own = false;
    try {
        own = ctx && ctx->StartTransaction();
        const bool ok = book->ApplyUpdatesLogged();
        if (!ok && ctx)
            ctx->MarkTransactionFailed();
        // FinishTransaction must stand first: with ok on the left, a failed write would
        // short-circuit the expression and leave the transaction unfinished.
        return own ? ctx->FinishTransaction() && ok : ok;
    } catch (const std::exception&) {
        // An exception takes the same road as a refused write, marked first and finished second,
        // and becomes false, so callers have one kind of failure to handle. This needs own to be
        // declared outside the try block.
        if (ctx)
            ctx->MarkTransactionFailed();
        if (own)
            ctx->FinishTransaction();
        return false;
    }
}

namespace {

// Deletes every row of the mapping book and fills it again through fill (which inserts and posts
// the rows and counts them), the deletions and the new rows written in one transaction.
int Refill(TReferenceCustom* mapping, const QString& order, const std::function<void(TDnDataSet*, int&)>& fill, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (!mapping)
        return fail(QStringLiteral("Справочник не найден"));
    // The work is done on a local book opened by the mapping's RightsKey, not on the caller's
    // object. Pending deletions and insertions therefore go away with it on an early return.
    std::unique_ptr<TReference> rows(new TReference(nullptr, mapping->RightsKey, QString(), false, false));
    if (!rows->IsReady())
        return fail(QStringLiteral("Справочник не найден"));
    // The logging setting is carried over, because the rows are written through this local book
    // and not through mapping.
    rows->LogEdits = mapping->LogEdits;
    rows->SetIndexFields(order);
    if (!rows->Open())
        return fail(QStringLiteral("Справочник не прочитан"));
    TDnDataSet* set = rows->MainDataSet;
    cds::ClientDataSet* cds = set->ctClientDataSet1;
    int written = 0;
    cds->DisableControls();
    try {
        cds->First();
        // There is no Next here: the loop relies on each MarkDeleted taking the current row out of
        // the set, and ends when none is left.
        while (!cds->IsEmpty())
            set->MarkDeleted(QStringLiteral("1"), true);
        fill(set, written);
    } catch (const std::exception& e) {
        // The write has not started when the fill throws, so the stored mapping keeps its rows.
        // The controls are enabled on this path as well as on the normal one.
        cds->EnableControls();
        return fail(QString::fromUtf8(e.what()));
    }
    cds->EnableControls();
    if (!WriteInOneTransaction(rows.get()))
        return fail(QStringLiteral("Ошибка записи информации!"));
    return written;
}

// Turns a refused insert or post into an exception, since the fill callbacks return nothing.
// Refill catches it, abandons the whole fill and passes the text on as the error.
void InsertRow(TDnDataSet* set, const QList<QPair<QString, cds::Value>>& values)
{
    if (!set->Insert())
        throw std::runtime_error("insert refused");
    for (const auto& [key, value] : values)
        set->SetFieldValue(key, value, true);
    if (!set->Post())
        throw std::runtime_error("post refused");
}

}  // namespace

int FillChartMapping(TReferenceCustom* mapping, QString* error)
{
    // The budget chart as stored, never the console's snapshot of it.
    TDnDataContext* ctx = DnDataContext();
    TReferenceServices* services = ReferenceServices();
    // The snapshot switch is held by the shared services, so its state is remembered and put back
    // right after Open, before the result is tested. A failed open therefore does not leave it
    // off. Having no context counts as off.
    const bool snapshot = ctx && ctx->ChartSnapshotOn();
    services->SetChartSnapshotOn(false);
    TDnDataSet accounts(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"));
    accounts.SetIndexFields(QStringLiteral("_CODE_"));
    const bool accountsRead = accounts.Open();
    services->SetChartSnapshotOn(snapshot);
    if (!accountsRead) {
        if (error)
            *error = QStringLiteral("План счетов не прочитан");
        return -1;
    }
    // The local accounts set is captured by reference, which works because Refill calls the
    // callback before it returns.
    return Refill(mapping, QStringLiteral("_CODE_"), [&accounts](TDnDataSet* set, int& written) {
        cds::ClientDataSet* chart = accounts.ctClientDataSet1;
        for (chart->First(); !chart->Eof(); chart->Next()) {
            // Account 101.11 gives a row with code 101.11, description "101.11 ->" and 101.11
            // again in _ACCSR_, while _IDACCSR_ takes the id of the account. No _ELEMENT_ test is
            // made: each row of the opened chart yields one mapping row.
            const QString code = accounts.GetFieldValue(QStringLiteral("_CODE_")).toString();
            InsertRow(set, {{QStringLiteral("_CODE_"), cds::Value(code)},
                            {QStringLiteral("_DESCR_"), cds::Value(code + QStringLiteral(" ->"))},
                            {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                            {QStringLiteral("_IDACCSR_"), accounts.GetFieldValue(QStringLiteral("_ID_"))},
                            {QStringLiteral("_ACCSR_"), cds::Value(code)}});
            ++written;
        }
    }, error);
}

int FillResponsibilityMapping(TReferenceCustom* mapping, QString* error)
{
    TDnDataSet assets(nullptr, QStringLiteral("РЕГИСТР.ОС"));
    if (!assets.IsReady) {
        if (error)
            *error = QStringLiteral("Регистр НФА не найден");
        return -1;
    }
    // The sort order decides in which order new combinations are met, and with it which running
    // code each one gets.
    assets.SetIndexFields(QStringLiteral("_IDURL_;IDSCLAD_;IDMOL_"));
    if (!assets.Open()) {
        if (error)
            *error = QStringLiteral("Регистр НФА не прочитан");
        return -1;
    }
    TDnDataContext* ctx = DnDataContext();
    // No context, no cached set and a null result all give an empty name, so the row is still
    // written: a warehouse "Склад 1" with an unknown person becomes "Склад 1 []".
    auto nameOf = [ctx](const char* cache, const cds::Value& id) {
        TDnDataSet* set = ctx ? ctx->CachedDataSet(QString::fromLatin1(cache)) : nullptr;
        if (!set)
            return QString();
        const cds::Value v = set->LookupFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("_ID_"), id);
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    return Refill(mapping, QStringLiteral("_IDURLNFA_;IDSCLDNFA_;IDMOLNFA_"), [&](TDnDataSet* set, int& written) {
        // Holds the combinations already written, as ids joined by slashes. The slash keeps them
        // apart: 1, 23, 4 and 12, 3, 4 would both read 1234 without it.
        QSet<QString> seen;
        cds::ClientDataSet* rows = assets.ctClientDataSet1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            const cds::Value url = assets.GetFieldValue(QStringLiteral("_IDURL_"));
            const cds::Value sclad = assets.GetFieldValue(QStringLiteral("_IDSCLAD_"));
            const cds::Value mol = assets.GetFieldValue(QStringLiteral("_IDMOL_"));
            // One row per legal entity, warehouse and person.
            const QString key = QString::number(RefIdOf(url)) + QLatin1Char('/') + QString::number(RefIdOf(sclad)) + QLatin1Char('/')
                                + QString::number(RefIdOf(mol));
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // Counted before the insertion because the count is also the code: the first row is
            // 001, the twelfth 012. Padding does not cut, so row 1000 gets the four-digit code
            // 1000.
            ++written;
            InsertRow(set, {{QStringLiteral("_CODE_"), cds::Value(QString::number(written).rightJustified(3, QLatin1Char('0')))},
                            {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                            {QStringLiteral("_IDURLNFA_"), url},
                            {QStringLiteral("_IDSCLDNFA_"), sclad},
                            {QStringLiteral("_IDMOLNFA_"), mol},
                            {QStringLiteral("_DESCR_"), cds::Value(nameOf("ScladOSDataSet", sclad) + QStringLiteral(" [")
                                                                   + nameOf("MOLOSDataSet", mol) + QLatin1Char(']'))}});
        }
    }, error);
}

std::function<QString(const QString& startFile)>& ExportFileChooser()
{
    // The function object is created once and returned by reference, so an assignment to the
    // result replaces the dialog for later callers.
    static std::function<QString(const QString&)> chooser = [](const QString& startFile) {
        QFileDialog dialog(nullptr, QString(), startFile, QStringLiteral("Текстовый файл (*.txt)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.selectFile(startFile);
        // A cancelled dialog and an accepted one without a file both give an empty string, so the
        // caller needs a single test.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
    };
    return chooser;
}

namespace {

// Returns -1 so that a command can report its reason and leave in one return statement; a null
// error pointer just drops the text.
int Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return -1;
}

// Takes the column name without its leading underscore, as FindField uses it, and puts the
// underscore back for GetFieldValue. A missing column, a null and plain blanks all give empty
// text, so comparisons treat them alike.
QString TextOf(TDnDataSet* set, const QString& column)
{
    if (!set->ctClientDataSet1->FindField(column))
        return {};
    const cds::Value v = set->GetFieldValue(QLatin1Char('_') + column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

std::function<bool(const QString&, const QString&, QString&)>& PropertyGroupAsker()
{
    static std::function<bool(const QString&, const QString&, QString&)> asker =
        [](const QString& title, const QString& prompt, QString& answer) {
            // The text in answer goes in as the initial value and comes back as what was typed. On
            // cancel getText gives a null string, so answer is emptied and only the returned flag
            // tells the two cases apart.
            bool ok = false;
            answer = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, answer, &ok);
            return ok;
        };
    return asker;
}

// One walk over the template, each row matched to the group's rights by code. Edits gather in the
// local rights book and are applied together at the end, so an early return loses nothing but
// pending changes.
int CopyRightsTemplate(int userGroupId, QString* error)
{
    std::unique_ptr<TReference> templ(new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА_ШАБЛОН")));
    std::unique_ptr<TReference> rights(new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА")));
    if (!templ->IsReady() || !rights->IsReady())
        return Fail(error, QStringLiteral("Справочник прав доступа или его шаблон не найден"));
    // With folders and shallow levels first, a parent already has its rights row by the time its
    // children look for it.
    templ->SetIndexFields(QStringLiteral("_ELEMENT_;LVL_;CODE_"));
    if (!templ->Open())
        return Fail(error, QStringLiteral("Шаблон прав доступа не открыт"));
    // The filter is set before Open and limits the rows to this group, so a code lookup cannot
    // land on the right of another group.
    rights->SetOwnerFilter(userGroupId);
    rights->SetIndexFields(QStringLiteral("_CODE_"));
    if (!rights->Open())
        return Fail(error, QStringLiteral("Права доступа не открыты"));
    TDnDataSet* t = templ->MainDataSet;
    TDnDataSet* r = rights->MainDataSet;
    cds::ClientDataSet* rows = t->ctClientDataSet1;
    int changed = 0;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const QString code = TextOf(t, QStringLiteral("CODE_"));
        if (r->LocateRecord(QStringLiteral("_CODE_"), cds::Value(code), true, 0)) {
            // A row that already agrees is neither edited nor counted. TextOf trims, so a
            // difference in outer blanks alone is no difference.
            if (TextOf(r, QStringLiteral("KIND_")) == TextOf(t, QStringLiteral("KIND_"))
                && TextOf(r, QStringLiteral("DESCR_")) == TextOf(t, QStringLiteral("DESCR_")))
                continue;
            r->Edit();
            r->SetFieldValue(QStringLiteral("_KIND_"), t->GetFieldValue(QStringLiteral("_KIND_")));
            r->SetFieldValue(QStringLiteral("_DESCR_"), t->GetFieldValue(QStringLiteral("_DESCR_")));
            r->Post();
            ++changed;
            continue;
        }
        // The parent: the rights row of the template parent's code.
        int parent = 0;
        if (const int templateParent = RefIdOf(t->GetFieldValue(QStringLiteral("_PARENT_"))); templateParent != 0) {
            // The search for the parent moves the cursor of the very set the loop is walking.
            // Without going back, the copy below would take the parent's row and Next would
            // continue from there.
            const cds::Bookmark here = rows->GetBookmark();
            QString parentCode;
            if (t->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(templateParent)), true))
                parentCode = TextOf(t, QStringLiteral("CODE_"));
            rows->GotoBookmark(here);
            // Ids differ between the two tables, so the code is the link: template parent 7 with
            // code 10 leads to the rights row with code 10, say id 52, and 52 is stored. If no
            // such row is found, parent stays 0.
            if (!parentCode.isEmpty() && r->LocateRecord(QStringLiteral("_CODE_"), cds::Value(parentCode), true, 0))
                parent = RefIdOf(r->GetFieldValue(QStringLiteral("_ID_")));
        }
        if (!r->CopyRecordFrom(t))
            return Fail(error, QStringLiteral("Не удалось добавить право \"") + code + QStringLiteral("\""));
        // The new row may already be back in Browse state after the copy; it must then be reopened
        // for editing before the fields below can be set.
        if (r->ctClientDataSet1->State() == cds::DataSetState::Browse)
            r->Edit();
        // The template's parent and owner ids have no meaning among the rights, so both are
        // replaced here whatever the copy brought along.
        r->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(qint64(parent)));
        r->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(qint64(userGroupId)));
        // The template's own read and write values.
        for (const char* c : {"_ISREAD_", "_ISWRITE_"}) {
            const QString column = QString::fromLatin1(c);
            if (!r->ctClientDataSet1->FindField(column.mid(1)))
                continue;
            // Only the text "1" grants the right. A blank, another value or a column the template
            // lacks is stored as "0".
            const QString value = t->ctClientDataSet1->FindField(column.mid(1)) ? TextOf(t, column.mid(1)) : QString();
            r->SetFieldValue(column, cds::Value(value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0")));
        }
        r->Post();
        ++changed;
    }
    if (changed > 0 && !WriteInOneTransaction(rights.get())) {
        r->CancelUpdates();
        return Fail(error, QStringLiteral("Права доступа не записаны"));
    }
    return changed;
}

int SetRightInFolder(const QString& tableKey, int ownerId, int folderId, const QString& column, const QString& value,
                     QString* error)
{
    std::unique_ptr<TReference> book(new TReference(nullptr, tableKey));
    if (!book->IsReady())
        return Fail(error, QStringLiteral("Справочник не найден"));
    // An owner id of 0 means that no owner filter is set.
    if (ownerId != 0)
        book->SetOwnerFilter(ownerId);
    // Folders are loaded too, so that subfolders receive the value along with the elements.
    book->IncludeGroups(true);
    if (!book->Open())
        return Fail(error, QStringLiteral("Справочник не открыт"));
    TDnDataSet* set = book->MainDataSet;
    int changed = 0;
    for (set->ctClientDataSet1->First(); !set->ctClientDataSet1->Eof(); set->ctClientDataSet1->Next()) {
        // The folder itself is left alone; only rows that IsCurrentInGroup places inside it go on.
        if (RefIdOf(set->GetFieldValue(QStringLiteral("_ID_"))) == folderId || !book->IsCurrentInGroup(folderId))
            continue;
        // Compared as text, so a null right is not equal to "0": setting "0" fills it in and
        // counts the row.
        if (TextOf(set, column) == value)
            continue;
        set->Edit();
        set->SetFieldValue(QLatin1Char('_') + column, cds::Value(value));
        set->Post();
        ++changed;
    }
    if (changed > 0 && !WriteInOneTransaction(book.get())) {
        set->CancelUpdates();
        return Fail(error, QStringLiteral("Изменения не записаны"));
    }
    return changed;
}

int AmortisationYears(int months)
{
    // Floor of x + 0.5 does the rounding, and the extra 0.49 lifts a started year to a whole one.
    // 13 months: 1.083 + 0.99 = 2.073, so 2 years; 12 months: 1.99, so 1. One month adds 0.083,
    // more than the 0.01 still lacking.
    return int(std::floor(months / 12.0 + 0.49 + 0.5));
}

int AssignAmortisationGroups(QString* error)
{
    std::unique_ptr<TReference> groups(new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.АМОРТИЗАЦИОННЫЕ_ГРУППЫ")));
    std::unique_ptr<TReference> assets(new TReference(nullptr, QStringLiteral("СПРАВОЧНИК.ОС")));
    if (!groups->IsReady() || !assets->IsReady())
        return Fail(error, QStringLiteral("Справочник амортизационных групп или основных средств не найден"));
    groups->SetIndexFields(QStringLiteral("_ID_"));
    if (!groups->Open())
        return Fail(error, QStringLiteral("Справочник амортизационных групп не открыт"));
    // The ranges of the groups, in id order.
    struct TRange
    {
        int Id;
        double From, To;
    };
    QList<TRange> ranges;
    TDnDataSet* g = groups->MainDataSet;
    for (g->ctClientDataSet1->First(); !g->ctClientDataSet1->Eof(); g->ctClientDataSet1->Next()) {
        if (!RefFlagOf(g->GetFieldValue(QStringLiteral("_ELEMENT_"))))
            continue;
        // A blank bound reads as 0, so a group without EYEAR_ cannot take a life of more than one
        // year.
        ranges << TRange{RefIdOf(g->GetFieldValue(QStringLiteral("_ID_"))), TextOf(g, QStringLiteral("BYEAR_")).toDouble(),
                         TextOf(g, QStringLiteral("EYEAR_")).toDouble()};
    }
    if (ranges.isEmpty())
        return 0;
    // The condition has to be added before Open, so that only assets with a useful life are
    // loaded.
    assets->AddCondition(QStringLiteral("(SROKPI_ <> 0)"));
    assets->SetIndexFields(QStringLiteral("_ID_"));
    if (!assets->Open())
        return Fail(error, QStringLiteral("Справочник основных средств не открыт"));
    TDnDataSet* a = assets->MainDataSet;
    int changed = 0;
    for (a->ctClientDataSet1->First(); !a->ctClientDataSet1->Eof(); a->ctClientDataSet1->Next()) {
        if (RefIdOf(a->GetFieldValue(QStringLiteral("_IDAMGROUP_"))) != 0)
            continue;
        // The conversion to int cuts the fraction: 0.5 passes the condition SROKPI_ <> 0 but
        // becomes 0 months and is skipped below.
        const int months = int(TextOf(a, QStringLiteral("SROKPI_")).toDouble());
        if (months == 0)
            continue;
        const int years = AmortisationYears(months);
        for (const TRange& range : ranges) {
            // The lower bound is excluded, so touching ranges do not compete: with 3 to 5 and 5 to
            // 7, 60 months are 5 years and go to the first, 61 months are 6 years and go to the
            // second. One year needs its own test, as 1 > 1 would fail for the group beginning at
            // 1.
            const bool fits = years == 1 ? range.From == 1 : (years > range.From && years <= range.To);
            if (!fits)
                continue;
            a->Edit();
            a->SetFieldValue(QStringLiteral("_IDAMGROUP_"), cds::Value(qint64(range.Id)));
            a->Post();
            ++changed;
            // The first fitting range in id order wins. An asset that fits none stays without a
            // group and is not counted.
            break;
        }
    }
    if (changed > 0 && !WriteInOneTransaction(assets.get())) {
        a->CancelUpdates();
        return Fail(error, QStringLiteral("Амортизационные группы не записаны"));
    }
    return changed;
}

bool PropertyGroupAllowed(const QString& tableKey, const QString& answer)
{
    bool ok = false;
    // Blank or non-numeric text leaves ok false and is refused; " 3 " passes thanks to the
    // trimming, "2.5" does not.
    const int group = answer.trimmed().toInt(&ok);
    const int from = tableKey == QStringLiteral("СПРАВОЧНИК.ОС") ? 1 : 2;
    return ok && group >= from && group <= 4;
}

// Works on the caller's open book rather than on one of its own, so the rows in view are the ones
// filled, and the cursor, the controls and any unwritten edits have to be put right before
// returning.
int FillPropertyGroups(TReferenceCustom* book, const QString& group, QString* error)
{
    if (!book || !book->MainDataSet)
        return Fail(error, QStringLiteral("Справочник не найден"));
    TDnDataSet* set = book->MainDataSet;
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    if (!rows->FindField(QStringLiteral("GRUPIMU_")))
        return Fail(error, QStringLiteral("В справочнике нет колонки GRUPIMU_"));
    const cds::Bookmark mark = rows->GetBookmark();
    int changed = 0;
    set->SetControlsEnabled(false);
    for (rows->First(); !rows->Eof(); rows->Next()) {
        if (!RefFlagOf(set->GetFieldValue(QStringLiteral("_ELEMENT_"))))
            continue;
        const QString current = TextOf(set, QStringLiteral("GRUPIMU_"));
        if (!current.isEmpty() && current != QLatin1String("0"))
            continue;
        set->Edit();
        // The group is written as given apart from trimming; testing it with PropertyGroupAllowed
        // is up to the caller.
        set->SetFieldValue(QStringLiteral("_GRUPIMU_"), cds::Value(group.trimmed()));
        set->Post();
        ++changed;
    }
    set->SetControlsEnabled(true);
    if (rows->BookmarkValid(mark))
        rows->GotoBookmark(mark);
    if (changed > 0 && !WriteInOneTransaction(book)) {
        // The book outlives this call, so its pending edits must be dropped here; otherwise they
        // would stay in the caller's set after a reported failure.
        set->CancelUpdates();
        return Fail(error, QStringLiteral("Группы имущества не записаны"));
    }
    return changed;
}

}  // namespace RefDataCommands
