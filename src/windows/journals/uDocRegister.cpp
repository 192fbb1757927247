/*
 * Prints the documents a journal lists into a spreadsheet template the user chooses and shows the
 * result in an editor window. PrintDocumentRegister gets the template code, BuildDocumentRegister
 * fills a book by setting named values and then outputting the section that shows them, and the
 * editor receives the finished book. The template itself decides between the plain list and the
 * debts layout, for which FillDebtRows first copies the journal's records into a working table
 * ordered by manager. The passes move the journal's own cursor, so it has to stand on the first
 * record before each of them.
 */
#include "windows/journals/uDocRegister.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataDictionary.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uDates.h"
#include "core/util/uImages.h"
#include "engine/documents/uJournalDoc.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QMap>

#include <map>

namespace uDocRegister {

const QString kRegisterKey = QStringLiteral("ЖУРНАЛ.РЕЕСТР_ДОКУМЕНТОВ");
const QString kTitle = QStringLiteral("Реестр документов");

// Trimmed, so that flag fields compare reliably with "1" and "0" and names can be joined with one
// space.
QString DrText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// Does nothing without a data context, so callers can report progress without testing for one.
void DrStatus(const QString& text)
{
    if (TDnDataContext* ctx = DnDataContext())
        ctx->SetStatusText(text);
}

// Takes at most the first ten characters, which cuts off a closing quote or a time behind the
// date: "01.02.2024'" is read as "01.02.2024". Text that does not fit DnShortDateFormat gives an
// invalid date, which the callers treat as no date.
QDate DrReadDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed().left(10), DnShortDateFormat);
    return d.isValid() ? d : QDate();
}

}  // namespace uDocRegister

using namespace uDocRegister;

// Scans for the key without regard to case and handles the conditions from left to right, a later
// one overwriting an earlier one for the same side. In "(DOCDATE_ >= '01.02.2024') and (DOCDATE_
// <= '29.02.2024')" the first pass sets start and the second sets end. Both dates are in-out: a
// side the filter does not mention keeps the caller's value.
void FilterPeriodOf(const QString& filter, QDate& start, QDate& end)
{
    QString text = filter;
    const QString key = QStringLiteral("DOCDATE_");
    for (int at = text.indexOf(key, 0, Qt::CaseInsensitive); at >= 0; at = text.indexOf(key, 0, Qt::CaseInsensitive)) {
        // Cutting the text behind the key just found is what moves the loop forward and ends it.
        // At most 1000 characters are kept, so conditions further on are not seen.
        text = text.mid(at + key.size(), 1000);
        // The condition runs to the next closing bracket. Without one indexOf gives -1, and
        // left(-1) takes the whole rest.
        const QString condition = text.left(text.indexOf(QLatin1Char(')'))).trimmed();
        auto dateAfter = [&condition](int skip) {
            QString t = condition.mid(skip).trimmed();
            if (t.startsWith(QLatin1Char('\'')))
                t = t.mid(1);
            return DrReadDate(t);
        };
        // A strict < or > fits none of these branches and is ignored, and a date that cannot be
        // read leaves the period as it was.
        if (condition.startsWith(QStringLiteral(">="))) {
            if (const QDate d = dateAfter(2); d.isValid())
                start = d;
        } else if (condition.startsWith(QStringLiteral("<="))) {
            if (const QDate d = dateAfter(2); d.isValid())
                end = d;
        } else if (condition.startsWith(QLatin1Char('='))) {
            if (const QDate d = dateAfter(1); d.isValid())
                start = end = d;
        }
    }
}

// Later sources override earlier ones: the user's options, then the dates of the filter, then
// today for an end still missing. The start may come back invalid, when neither the options nor
// the filter give one.
void GetFilterPeriod(TJournalDoc& journal, QDate& start, QDate& end)
{
    TDnDataContext* ctx = DnDataContext();
    start = ctx ? ctx->UserOptionDate(QStringLiteral("_BDATEJUR_")) : QDate();
    end = ctx ? ctx->UserOptionDate(QStringLiteral("_EDATEJUR_")) : QDate();
    if (IsZeroDate(start))
        start = QDate();
    // Made a null date, so that the check for a missing end below recognises it.
    if (IsZeroDate(end))
        end = QDate();
    cds::ClientDataSet* rows = journal.MainDataSet->ctClientDataSet1;
    // A filter that is set but switched off does not limit the list, so its dates must not count.
    if (rows->Filtered())
        FilterPeriodOf(rows->Filter(), start, end);
    if (!end.isValid())
        end = QDate::currentDate();
}

// Reads from the journal's current record to the end and does not rewind, so the caller must call
// First beforehand. The working table must already be open, as a row is inserted and posted for
// each document kept.
void FillDebtRows(TDnDataSet* journal, TDnDataSet* work)
{
    TDnDataContext* ctx = DnDataContext();
    const bool budget = ctx && ctx->BudgetMode();
    // One calculation per legal entity: each document's debt is that of its own legal entity.
    std::map<int, std::unique_ptr<TBookkeepingTotals>> totalsByEntity;
    // Makes the calculation on the first request for an entity and keeps it: ten documents of two
    // entities cost two calculations. It covers the first day of the current month up to today,
    // whatever period the journal shows. The map owns the objects, so the references hold until
    // the function returns.
    auto totalsOf = [&](int entity) -> TBookkeepingTotals& {
        auto& t = totalsByEntity[entity];
        if (!t) {
            t = std::make_unique<TBookkeepingTotals>(nullptr, false, false);
            t->Quiet = true;
            t->ClearParams();
            t->LegalEntityId = entity;
            const QDate today = QDate::currentDate();
            t->PeriodStart = QDate(today.year(), today.month(), 1);
            t->PeriodEnd = today;
            t->CalculateTotals(false, false);
        }
        return *t;
    };
    // The counterparty's manager where the counterparties book has one (asked once, silently).
    bool noManager = true;
    {
        // When the book does not open, noManager keeps its initial true; the manager is then left
        // empty in all rows and they form a single group.
        TDnDataSet parties(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
        if (parties.IsReady)
            DataDictionary::ResolveFieldKey(parties.Columns, QStringLiteral("МЕНЕДЖЕР"), &noManager);
    }
    // The sector's name from the console's book of sectors.
    TAppConsole* console = AppConsole();
    TDnDataSet* sectors = console ? console->DataSetByName(QStringLiteral("UADataSet")) : nullptr;
    // Gives an empty name for id 0, for an id the book does not have, and when there is no book.
    auto sectorName = [sectors](int id) {
        if (!sectors || id == 0 || !sectors->LocateRecord(QStringLiteral("_ID_"), cds::Value(id), true))
            return QString();
        return DrText(sectors->GetFieldValue(QStringLiteral("_DESCR_")));
    };
    cds::ClientDataSet* rows = journal->ctClientDataSet1;
    while (!rows->Eof()) {
        const bool deleted = DrText(journal->GetFieldValue(QStringLiteral("_DEL_"))) == QLatin1String("1");
        const bool paid = DrText(journal->GetFieldValue(QStringLiteral("_ISOPL_"))) == QLatin1String("1");
        const bool act = DrText(journal->GetFieldValue(QStringLiteral("_ISAKTPOL_"))) == QLatin1String("1");
        // A document drops out when it is deleted, or when it is both paid and has its act. One
        // that is paid but lacks the act stays in the list with a debt of 0.
        if (!deleted && !(paid && act)) {
            work->Insert();
            work->SetFieldValue(QStringLiteral("_SOTR_"),
                                cds::Value(noManager ? QString()
                                                     : DrText(journal->GetDisplayValue(
                                                           QStringLiteral("КОНТРАГЕНТ[МЕНЕДЖЕР][Ф.И.О.]")))));
            work->SetFieldValue(QStringLiteral("_KAG_"),
                                cds::Value(DrText(journal->GetDisplayValue(QStringLiteral("КОНТРАГЕНТ[КОД]"))) + QLatin1Char(' ') +
                                           DrText(journal->GetDisplayValue(QStringLiteral("КОНТРАГЕНТ[НАИМЕНОВАНИЕ]")))));
            work->SetFieldValue(QStringLiteral("_UA_"),
                                cds::Value(sectorName(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDUA_"))))));
            work->SetFieldValue(QStringLiteral("_DOCNUM_"), journal->GetFieldValue(QStringLiteral("_DOCNUM_")));
            work->SetFieldValue(QStringLiteral("_DOCDATE_"), journal->GetFieldValue(QStringLiteral("_DOCDATE_")));
            work->SetFieldValue(QStringLiteral("_ISAKT_"), cds::Value(act ? QStringLiteral("1") : QStringLiteral("0")));
            if (!paid) {
                // The document's own sum is the fallback. The accounting balance replaces it when
                // the document is not marked "0" in _ISPOST_, its account, counterparty, contract
                // and sector are all filled in, and the chart of the entity knows the account.
                double debt = journal->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble();
                const int account = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDACCKAG_")));
                const int party = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDKAG_")));
                const int contract = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDDOG_")));
                const int sector = RefIdOf(journal->GetFieldValue(QStringLiteral("_IDUA_")));
                if (DrText(journal->GetFieldValue(QStringLiteral("_ISPOST_"))) != QLatin1String("0") && account != 0
                    && party != 0 && contract != 0 && sector != 0) {
                    TBookkeepingTotals& totals = totalsOf(RefIdOf(journal->GetFieldValue(QStringLiteral("_IDURL_"))));
                    if (const TTotalsChartAccount* acc = totals.Chart().Find(account)) {
                        // The position in the list matters: in budget mode the counterparty and
                        // the contract come third and fourth, behind two zeros, otherwise first
                        // and second. Counterparty 15 with contract 7 gives {0, 0, 15, 7} or {15,
                        // 7}.
                        const QList<int> analytics =
                            budget ? QList<int>{0, 0, party, contract} : QList<int>{party, contract};
                        debt = totals.ValueByIndicator(QStringLiteral("СКД"), {acc->Code}, analytics, false, sector,
                                                       QString());
                    }
                }
                work->SetFieldValue(QStringLiteral("_DOLG_"), cds::Value(debt));
            } else {
                work->SetFieldValue(QStringLiteral("_DOLG_"), cds::Value(0.0));
            }
            work->Post();
        }
        rows->Next();
    }
}

// Joins the names of both layouts and must agree with the OutputSection calls below. "Шапка" and
// "Итого" belong to the plain list, "Итог" to the debts; the others serve both.
QStringList DocumentRegisterSections()
{
    return {QStringLiteral("Заголовок"), QStringLiteral("Шапка"), QStringLiteral("Таблица"), QStringLiteral("Итого"),
            QStringLiteral("Итог"), QStringLiteral("ДокИсполнитель")};
}

// Returns null when the template does not load, otherwise a book the caller owns. Values have to
// be set before the section that shows them is output, because the next record reuses the same
// names.
std::unique_ptr<DnF1Book> BuildDocumentRegister(TJournalDoc& journal, const QString& templateCode)
{
    auto book = std::make_unique<DnF1Book>(nullptr, templateCode, &journal, false, false);
    if (!book->Created)
        return nullptr;
    TDnDataSet* set = journal.MainDataSet;
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    // Zeroed first, since the list below adds to it with "+".
    book->SetValue(QStringLiteral("СуммаИтого"), cds::Value(0.0));
    QDate start, end;
    GetFilterPeriod(journal, start, end);
    book->SetValue(QStringLiteral("Период"), cds::Value(FormatPeriodText(start, end)));
    rows->First();
    bool executor = false;
    // The legal entity of the first document decides for the whole register whether an executor
    // line is printed. An empty list has no record to ask and gets none.
    if (!rows->Eof())
        if (TAppConsole* console = AppConsole()) {
            const int entity = RefIdOf(set->GetFieldValue(QStringLiteral("_IDURL_")));
            if (DrText(console->LegalEntityOptionByKey(entity, QStringLiteral("_ISPINDOC_"))) == QLatin1String("1")) {
                book->SetValue(QStringLiteral("ДокИсполнитель"),
                               cds::Value(QStringLiteral("Исполнитель  ______________________  ") +
                                          ShellServices()->UserField(QStringLiteral("_DESCR_")).trimmed()));
                executor = true;
            }
        }
    QString definition;
    book->TemplateNameDefinition(QStringLiteral("Велорс"), definition);
    // The layout depends on the template: a non-empty definition of this name selects the debts, a
    // missing or empty one the plain list.
    const bool debts = !definition.isEmpty();
    if (!debts) {
        book->OutputSection(QStringLiteral("Заголовок"));
        book->OutputSection(QStringLiteral("Шапка"), false, true);
        const int count = rows->RecordCount();
        int i = 0, shown = -1;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            ++i;
            // The status text is renewed only when the whole percent changes: of 200 records the
            // first gives 0, the second and third give 1. Starting shown at -1 lets 0 be reported
            // too, and the test of count avoids dividing by zero.
            const int percent = count > 0 ? int(double(i) / count * 100) : 100;
            if (percent != shown) {
                shown = percent;
                DrStatus(QStringLiteral("Обработка журнала - ") + QString::number(percent) + QLatin1Char('%'));
            }
            QString info = DrText(set->GetFieldValue(QStringLiteral("_JINFO_")));
            if (RefIdOf(set->GetFieldValue(QStringLiteral("_IDKAG_"))) != 0) {
                const QString name = DrText(set->GetDisplayValue(QStringLiteral("КОНТРАГЕНТ[НАИМЕНОВАНИЕ]")));
                // Skipped when the information is already exactly this name, which would otherwise
                // be printed twice.
                if (name != info)
                    info += QLatin1Char(' ') + name;
            }
            book->SetValue(QStringLiteral("Информация"), cds::Value(info));
            book->SetValue(QStringLiteral("Номер_пп"), cds::Value(qint64(i)));
            QString remark;
            if (DrText(set->GetFieldValue(QStringLiteral("_ISPOST_"))) == QLatin1String("0"))
                remark = QStringLiteral("не проведен");
            // Tested after the posting flag, so a document that is both unposted and deleted is
            // marked as deleted. Such documents stay in the list and their sums enter the total.
            if (DrText(set->GetFieldValue(QStringLiteral("_DEL_"))) == QLatin1String("1"))
                remark = QStringLiteral("удален");
            book->SetValue(QStringLiteral("Примечание"), cds::Value(remark));
            // Added in kopecks, so that a long list sums exactly.
            qint64 sum = std::llround(set->GetFieldValue(QStringLiteral("_DOCSUM_")).toDouble() * 100);
            // VAT is added unless the document says its sum includes it: 100.10 with VAT of 20.02
            // gives 10010 + 2002 = 12012 kopecks, printed as 120.12. With the flag at "1" the sum
            // stays 100.10.
            if (DrText(set->GetFieldValue(QStringLiteral("_ISVTCNDS_"))) != QLatin1String("1"))
                sum += std::llround(set->GetFieldValue(QStringLiteral("_DOCNDS_")).toDouble() * 100);
            book->SetValue(QStringLiteral("Сумма"), cds::Value(double(sum) / 100));
            book->SetValue(QStringLiteral("СуммаИтого"), cds::Value(double(sum) / 100), QStringLiteral("+"));
            book->OutputSection(QStringLiteral("Таблица"));
        }
        book->OutputSection(QStringLiteral("Итого"));
    } else {
        TDnDataSet work(nullptr, QStringLiteral("ОТЧЕТ_СЧЕТА"));
        if (work.IsReady) {
            // The grouping below compares a row only with the one before it, so it relies on this
            // order. Unsorted rows would give one manager several headings and split subtotals.
            work.SetIndexFields(QStringLiteral("_SOTR_;KAG_;UA_;DOCDATE_"));
            work.AddCondition(QStringLiteral("ID_ = -1"), true);
            work.Open();
            rows->First();
            FillDebtRows(set, &work);
            // Stands for "no group yet". An empty string could not, because rows without a manager
            // have an empty name and need a heading as well.
            QString manager = QStringLiteral("##");
            QList<QPair<QString, qint64>> subtotals;
            // Prints a line per sector and empties the list for the next manager. It writes to the
            // same named values as the table lines, so it has to run before the values of the next
            // row are set.
            auto outputSubtotals = [&] {
                for (const auto& [sector, amount] : subtotals) {
                    book->SetValue(QStringLiteral("Сектор"), cds::Value(sector));
                    book->SetValue(QStringLiteral("Оплата"),
                                   cds::Value(FormatNumberPlain(2, false, double(amount) / 100)));
                    book->OutputSection(QStringLiteral("Итог"));
                }
                subtotals.clear();
            };
            cds::ClientDataSet* w = work.ctClientDataSet1;
            for (w->First(); !w->Eof(); w->Next()) {
                const QString sotr = DrText(work.GetFieldValue(QStringLiteral("_SOTR_")));
                if (manager != sotr) {
                    if (manager != QStringLiteral("##"))
                        outputSubtotals();
                    subtotals.clear();
                    manager = sotr;
                    book->SetValue(QStringLiteral("Сотрудник"), cds::Value(manager));
                    book->OutputSection(QStringLiteral("Заголовок"));
                }
                const QString sector = DrText(work.GetFieldValue(QStringLiteral("_UA_")));
                const double debt = work.GetFieldValue(QStringLiteral("_DOLG_")).toDouble();
                book->SetValue(QStringLiteral("Контрагент"), work.GetFieldValue(QStringLiteral("_KAG_")));
                book->SetValue(QStringLiteral("Дата"),
                               cds::Value(work.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(DnShortDateFormat)));
                book->SetValue(QStringLiteral("Номер"), cds::Value(DrText(work.GetFieldValue(QStringLiteral("_DOCNUM_")))));
                book->SetValue(QStringLiteral("Сектор"), cds::Value(sector));
                book->SetValue(QStringLiteral("Оплата"), cds::Value(debt));
                // Whole kopecks keep the subtotal exact: 100.10 and 200.20 add up as 10010 + 20020
                // = 30030 and print as 300.30. A zero debt starts no line, so a sector with
                // nothing but zero debts has no subtotal. Sectors keep the order in which they
                // first appear.
                const qint64 cents = std::llround(debt * 100);
                if (cents != 0) {
                    bool found = false;
                    for (auto& line : subtotals)
                        if (line.first == sector) {
                            line.second += cents;
                            found = true;
                        }
                    if (!found)
                        subtotals.append({sector, cents});
                }
                book->SetValue(QStringLiteral("Акт"),
                               cds::Value(DrText(work.GetFieldValue(QStringLiteral("_ISAKT_"))) == QLatin1String("1")
                                              ? QStringLiteral("ДА")
                                              : QStringLiteral("НЕТ")));
                book->OutputSection(QStringLiteral("Таблица"));
            }
            // A group is closed when the next manager begins, so the last one must be closed here.
            // With no rows the mark is unchanged and nothing is printed.
            if (manager != QStringLiteral("##"))
                outputSubtotals();
        }
    }
    // Output last, below either layout, and skipped for a template without this section.
    if (executor && book->SectionExists(QStringLiteral("ДокИсполнитель")))
        book->OutputSection(QStringLiteral("ДокИсполнитель"));
    DrStatus(QString());
    return book;
}

void PrintDocumentRegister(TJournalDoc& journal)
{
    TAppConsole* console = AppConsole();
    if (!console)
        return;
    QString key = kRegisterKey, code;
    console->ChoosePrintTemplate(0, 0, QStringLiteral("REP"), key, code);
    // No code means no template to fill, so the command ends quietly.
    if (code.isEmpty())
        return;
    std::unique_ptr<DnF1Book> book = BuildDocumentRegister(journal, code);
    if (!book)
        return;
    book->SetShowTabs(false);
    book->SetSheet(1);
    book->SetSheetName(1, kTitle);
    TMDIFormParams params;
    params.Owner = &journal;
    params.Caption = kTitle;
    params.ImageIndex = ImageIndexByName(QStringLiteral("TABLEXLS"));
    // The serial number keeps the window names of several open registers apart.
    params.WindowName = QStringLiteral("B") + QString::number(WindowServices()->NextWindowSerial());
    params.SaveFormName = QStringLiteral("TableEditorForm");
    // The book is destroyed when this function returns, so ShowBook must take what it needs during
    // the call. If the factory gives no window, or one of another class, the cast yields null and
    // nothing is shown.
    if (auto* editor = qobject_cast<TTableEditorForm*>(MDIFormFactory().CreateWindow(QStringLiteral("TTableEditorForm"), params)))
        editor->ShowBook(*book);
}
