/*
 * Builds a reconciliation act for a counterparty, a tax or a whole account. BuildAct checks the
 * filter, reloads the books, settles the subject and has the totals calculated with their entries.
 * Rolled-up totals make the opening, turnover and closing lines, entries make the document lines,
 * and a sorted map puts them in order. The two sources are then compared, and turnovers are netted
 * on request before Lines is replaced. InvoiceText describes a document's invoice from tables that
 * InvoiceTable reads once per build. TaxAccount and ChooseTax look into Books, so they depend on
 * it being loaded.
 */
#include "engine/settlements/uRegisterKAGSverka.h"

#include "core/data/uDataContext.h"
#include "core/references/uRefValues.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

const QString kActContracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
const QString kActTaxes = QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ");
const QString kActKinds = QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ");

QString Text(const cds::Field* f)
{
    return f ? f->AsValue().toString().trimmed() : QString();
}

QDate DateOf(const cds::Field* f)
{
    if (!f || f->AsValue().isNull())
        return {};
    // Years up to 1900 count as an unfilled date.
    const QDate d = f->AsValue().toDate();
    return d.isValid() && d.year() > 1900 ? d : QDate();
}

QString DateText(const QDate& d)
{
    // An invalid date gives an empty text, as QDate formats it.
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

using TLineKey = std::tuple<QDate, QString, int, int>;

}  // namespace

TRegisterKAGSverka::TRegisterKAGSverka(QObject* owner, const QString& tableKey)
    : TSettlementAggregate(owner, tableKey, QStringLiteral("REGISTER_KAGSVERKA"), QString::fromUtf8(kFilterTable))
{
    Title = QStringLiteral("Акты сверок с контрагентами");
}

void TRegisterKAGSverka::TakeParameters()
{
    TakeCallerParameters();
    SaveFilter();
}

// Gives 0 both for no tax and for a tax the loaded books do not have, so callers test one value.
int TRegisterKAGSverka::TaxAccount(int taxId)
{
    if (taxId == 0)
        return 0;
    const TSettlementBookItem* tax = Books.Item(kActTaxes, taxId);
    return tax ? tax->Account : 0;
}

void TRegisterKAGSverka::ChooseTax(int taxId)
{
    Filter.IdNalog = taxId;
    const int account = TaxAccount(taxId);
    // A tax without an account leaves the account filter as it was. Otherwise the account is also
    // switched on as a filter, which BuildAct checks when it decides between a tax act and an act
    // of the whole account.
    if (account != 0) {
        Filter.IdAcc = account;
        Filter.IsFltrAcc = true;
    }
}

bool TRegisterKAGSverka::CanSendToDocument(int lineIndex) const
{
    // The index is checked before the line is read. Opening, turnover and closing lines are
    // created with document 0, so the last test keeps them from being sent.
    return ChooseMode && CallerWindow && lineIndex >= 0 && lineIndex < int(Lines.size())
           && Lines[size_t(lineIndex)].IdDoc != 0;
}

// Reads a whole table into a hash by document id and keeps it under the table key alone, so calls
// for one table must name the same columns. Adding another table may invalidate the returned
// reference; InvoiceText copies the value out before it asks for the next.
const QHash<int, TRegisterKAGSverka::TInvoice>& TRegisterKAGSverka::InvoiceTable(const QString& tableKey,
                                                                                   const QString& keyColumn,
                                                                                   const QString& numberColumn,
                                                                                   const QString& dateColumn)
{
    auto it = FInvoiceTables.find(tableKey);
    if (it != FInvoiceTables.end())
        return *it;
    // The entry is made before the table is opened, so a table that cannot be read is remembered
    // as empty and not tried again until BuildAct clears the cache.
    QHash<int, TInvoice>& table = FInvoiceTables[tableKey];
    TDnDataSet set(nullptr, tableKey);
    if (!set.IsReady || !set.Open())
        return table;
    cds::ClientDataSet* c = set.ctClientDataSet1;
    cds::Field* key = c->FindField(keyColumn);
    cds::Field* number = c->FindField(numberColumn);
    cds::Field* date = c->FindField(dateColumn);
    if (!key)
        return table;
    for (c->First(); !c->Eof(); c->Next())
        table.insert(FieldId(key), TInvoice{Text(number), DateOf(date)});
    return table;
}

// Gives a text only for the listed document kinds. Receipts look for the received invoice in their
// own table first; the journal then supplies what is still absent.
QString TRegisterKAGSverka::InvoiceText(int kindId, int documentId)
{
    const TSettlementBookItem* kind = Books.Item(kActKinds, kindId);
    if (!kind)
        return {};
    static const QStringList withInvoice = {
        QStringLiteral("ПОСТУПЛЕНИЕ_ОС"), QStringLiteral("РЕАЛИЗАЦИЯ_ОС"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),
        QStringLiteral("ВЫБЫТИЕ_МПЗ"), QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ")};
    static const QStringList receipts = {QStringLiteral("ПОСТУПЛЕНИЕ_ОС"), QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"),
                                         QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ")};
    if (!withInvoice.contains(kind->Kind))
        return {};
    QString number;
    QDate date;
    if (receipts.contains(kind->Kind)) {
        const TInvoice received = InvoiceTable(QStringLiteral("ДОКУМЕНТ.") + kind->Kind, QStringLiteral("CONNECT_"),
                                               QStringLiteral("SFPNUM_"), QStringLiteral("SFPDATE_"))
                                      .value(documentId);
        // An unknown document id yields an empty invoice from value(), so the code goes on to the
        // journal without a separate test.
        number = received.Number;
        date = received.Date;
        if (!number.isEmpty() && date.isValid())
            return QStringLiteral("СФ N ") + number + QStringLiteral(" от ") + DateText(date) + QStringLiteral(" г.");
    }
    const TInvoice issued = InvoiceTable(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_"),
                                         QStringLiteral("SFNUM_"), QStringLiteral("SFDATE_"))
                                .value(documentId);
    // Number and date are completed separately: a received number 15 without a date keeps 15 and
    // takes the date from the journal.
    if (number.isEmpty())
        number = issued.Number;
    if (!date.isValid())
        date = issued.Date;
    QString text;
    if (!number.isEmpty())
        text = QStringLiteral("N ") + number;
    if (date.isValid())
        text += QStringLiteral(" от ") + DateText(date) + QStringLiteral(" г.");
    // A date without a number leaves a leading space, which has to go before the prefix is added.
    text = text.trimmed();
    return text.isEmpty() ? text : QStringLiteral("СФ ") + text;
}

// Lines is assigned only at the very end, so a refusal or an exception keeps the lines of the
// previous act, although both messages have been cleared by then.
bool TRegisterKAGSverka::BuildAct()
{
    LastMessage.clear();
    ControlMessage.clear();
    if (!Filter.BDate.isValid()) {
        LastMessage = QStringLiteral("Не заполнена дата начала периода!");
        return false;
    }
    if (!Filter.EDate.isValid()) {
        LastMessage = QStringLiteral("Не заполнена дата окончания периода!");
        return false;
    }
    // Either subject is enough; the message names the counterparty only when the tax is missing as
    // well.
    if (Filter.IdKag == 0 && Filter.IdNalog == 0) {
        LastMessage = QStringLiteral("Не заполнен реквизит 'контрагент'!");
        return false;
    }
    if (Filter.BDate > Filter.EDate) {
        LastMessage = QStringLiteral("Дата начала периода больше даты окончания!");
        return false;
    }
    try {
        Books = TSettlementBooks();
        Books.Load();
        // The invoice cache goes together with the old books, so an act shows invoices as they are
        // stored now.
        FInvoiceTables.clear();
        const bool budget = Books.BudgetMode;
        TBookkeepingTotals totals(nullptr, false, false);
        if (!totals.Loaded) {
            LastMessage = QStringLiteral("Не удалось открыть бухгалтерские итоги.");
            return false;
        }
        totals.Quiet = true;
        TTotalsChart& chart = totals.Chart();
        // The chart is needed at once, to see which analytics the tax's account keeps, before the
        // totals are calculated.
        if (!chart.Loaded())
            chart.Load();

        // The subject: the counterparty, or the tax; a tax chosen with its own account that keeps
        // no tax analytic gives the act of the whole account.
        int subjectId = 0, subjectKind = 0;
        // The counterparty wins when both it and a tax are set.
        if (Filter.IdKag != 0) {
            subjectId = Filter.IdKag;
            subjectKind = Books.CounterpartyKind;
        } else {
            subjectId = Filter.IdNalog;
            subjectKind = Books.TaxKind;
            if (Filter.IsFltrAcc && Filter.IdAcc != 0 && Filter.IdAcc == TaxAccount(Filter.IdNalog)) {
                const TTotalsChartAccount* acc = chart.Find(Filter.IdAcc);
                const bool keepsTax = acc && std::find(acc->Kinds.begin(), acc->Kinds.end(), subjectKind) != acc->Kinds.end();
                // Subject 0 switches the restriction off in both places: SelectTotals gets an
                // empty list and matches accepts every row of the chosen accounts.
                if (!keepsTax)
                    subjectId = subjectKind = 0;
            }
        }
        // Finds the first analytic of the account that holds the subject's kind. With kinds 5, 8,
        // 0, 0, 0 and subject kind 8 the answer is 1; -1 means the account does not keep it.
        auto slotOf = [&chart, subjectKind](int accountId) {
            const TTotalsChartAccount* acc = chart.Find(accountId);
            if (!acc || subjectKind == 0)
                return -1;
            for (int k = 0; k < 5; ++k)
                if (acc->Kinds[k] == subjectKind)
                    return k;
            return -1;
        };
        auto matches = [&](int accountId, const std::array<int, 5>& anl) {
            if (subjectId == 0)
                return true;
            const int slot = slotOf(accountId);
            // An account without the subject's analytic matches nothing, so its balances stay out
            // of the act even though it is in the list.
            return slot >= 0 && anl[size_t(slot)] == subjectId;
        };

        const QList<int> accounts = Filter.AccountList(Books, chart);
        QHash<int, bool> inList;
        QStringList ids;
        for (int id : accounts) {
            inList.insert(id, true);
            ids << QString::number(id);
        }
        int dogId = Filter.IdDog;
        QString dogList;
        if (dogId != 0 && Books.IsGroup(kActContracts, dogId)) {
            const QList<int> elements = Books.ElementsUnder(kActContracts, dogId);
            // As in the register, a contract group becomes the list of its elements, and an empty
            // group becomes [-1] so that it is not taken for no filter.
            dogList = elements.isEmpty() ? QStringLiteral("[-1]") : BracketList(elements);
            dogId = 0;
        } else if (dogId != 0) {
            dogList = BracketList({dogId});
        }

        // The subject at its analytic (3 in budget mode, else 1) and the contracts after it: only the
        // subject's rows are calculated and only their entries gathered.
        SelectTotals(totals, ids, subjectId != 0 ? BracketList({subjectId}) : QString(), dogList);
        totals.CalculateTotals(false, true);
        totals.RollUp(true, true, !budget, true, true, true, false);

        // The key order, by date, time, document and contract, is the order of the finished act. A
        // map also keeps references to lines valid while others are inserted.
        std::map<TLineKey, TActLine> lines;
        // Finds or adds the line of a key. The created flag tells the caller to fill in the
        // description and type once, while the sums are added on each call.
        auto line = [&lines](const QDate& d, const QString& t, int doc, int dog, bool& created) -> TActLine& {
            auto [it, inserted] = lines.try_emplace(TLineKey{d, t, doc, dog});
            created = inserted;
            if (inserted) {
                it->second.EntrDate = d;
                it->second.EntrTime = t;
                it->second.IdDoc = doc;
                it->second.IdDog = dog;
            }
            return it->second;
        };
        // The opening balance, debit and credit turnover and closing balance by the totals, kept
        // for the control below.
        TMoney B = 0, TD = 0, TC = 0, E = 0;
        if (accounts.isEmpty() == false && totals.RollUpResult && totals.RollUpResult->ctClientDataSet1->Active()) {
            cds::ClientDataSet* r = totals.RollUpResult->ctClientDataSet1;
            TRegisterFields f;
            if (f.Bind(r)) {
                for (r->First(); !r->Eof(); r->Next()) {
                    const int acc = FieldId(f.IdAcc);
                    if (!inList.contains(acc))
                        continue;
                    std::array<int, 5> anl{};
                    for (int k = 0; k < 5; ++k)
                        anl[k] = FieldId(f.IdAnl[k]);
                    if (!matches(acc, anl))
                        continue;
                    bool created = false;
                    // The empty time puts the opening line ahead of documents of the same day that
                    // have a time. If no totals row matches, none of the three balance lines is
                    // created.
                    TActLine& open = line(Filter.BDate, QString(), 0, 0, created);
                    if (created) {
                        open.Descr = QStringLiteral("Сальдо на ") + DateText(Filter.BDate);
                        // TypeRec codes as set here: 0 opening, 1 document, 2 turnover, 3 closing.
                        // The netting at the end depends on them.
                        open.TypeRec = QLatin1Char('0');
                    }
                    open.SumDt += MoneyOf(f.RSaldoBDt->AsValue());
                    open.SumCt += MoneyOf(f.RSaldoBCt->AsValue());
                    // Assigned from the running sums, not accumulated: rows of 100/0 and 20/50
                    // give 100 and then 70.
                    B = open.SumDt - open.SumCt;
                    // Turnover and closing lines share the end date and document 0, so their time
                    // texts are what keeps them apart and places them in the day.
                    TActLine& turn = line(Filter.EDate, QString::fromLatin1(kTurnoverTime), 0, 0, created);
                    if (created) {
                        turn.Descr = QStringLiteral("Оборот за период ");
                        turn.TypeRec = QLatin1Char('2');
                    }
                    turn.SumDt += MoneyOf(f.ROborotDt->AsValue());
                    turn.SumCt += MoneyOf(f.ROborotCt->AsValue());
                    TD = turn.SumDt;
                    TC = turn.SumCt;
                    TActLine& close = line(Filter.EDate, QString::fromLatin1(kClosingTime), 0, 0, created);
                    if (created) {
                        close.Descr = QStringLiteral("Сальдо на ") + DateText(Filter.EDate);
                        close.TypeRec = QLatin1Char('3');
                    }
                    close.SumDt += MoneyOf(f.RSaldoEDt->AsValue());
                    close.SumCt += MoneyOf(f.RSaldoECt->AsValue());
                    E = close.SumDt - close.SumCt;
                }
            }
        }

        TMoney ED = 0, EC = 0;
        cds::ClientDataSet* entries = totals.CollectedEntries && totals.CollectedEntries->IsReady
                                          ? totals.CollectedEntries->ctClientDataSet1 : nullptr;
        if (!accounts.isEmpty() && entries && entries->Active()) {
            // Entries of one line share date and time, so ID_ decides which comes first, and that
            // entry supplies the line's id and description.
            entries->SetIndexFieldNames(QStringLiteral("DOCDATE_;DOCTIME_;ID_"));
            auto field = [entries](const QString& name) { return entries->FindField(name); };
            cds::Field *fId = field(QStringLiteral("ID_")), *fDt = field(QStringLiteral("IDACCDT_")),
                       *fCt = field(QStringLiteral("IDACCCT_")), *fSum = field(QStringLiteral("SUM_")),
                       *fDate = field(QStringLiteral("DOCDATE_")), *fTime = field(QStringLiteral("DOCTIME_")),
                       *fNum = field(QStringLiteral("DOCNUM_")), *fConnect = field(QStringLiteral("CONNECT_")),
                       *fCode = field(QStringLiteral("IDCODE_")), *fDescr = field(QStringLiteral("DESCR_"));
            std::array<cds::Field*, 5> aDt{}, aCt{};
            for (int k = 0; k < 5; ++k) {
                aDt[k] = field(QStringLiteral("IDANL%1DT_").arg(k + 1));
                aCt[k] = field(QStringLiteral("IDANL%1CT_").arg(k + 1));
            }
            auto analytics = [](const std::array<cds::Field*, 5>& fields) {
                std::array<int, 5> a{};
                for (int k = 0; k < 5; ++k)
                    a[k] = FieldId(fields[k]);
                return a;
            };
            auto contractOf = [&chart, this](int accountId, const std::array<int, 5>& a) {
                const TTotalsChartAccount* acc = chart.Find(accountId);
                // Without a contract kind the result is 0; otherwise kind 0 would match the unused
                // analytics of an account.
                if (!acc || Books.ContractKind == 0)
                    return 0;
                int dog = 0;
                // Contracts are looked for in the second and fourth analytics, the places after
                // the counterparty outside and in budget mode. The fourth wins if both hold one.
                if (acc->Kinds[1] == Books.ContractKind)
                    dog = a[1];
                if (acc->Kinds[3] == Books.ContractKind)
                    dog = a[3];
                return dog;
            };
            for (entries->First(); !entries->Eof(); entries->Next()) {
                if (FaultHook)
                    FaultHook();
                const int accDt = FieldId(fDt), accCt = FieldId(fCt);
                // A cheap test first: the ten analytics are read only for entries that touch a
                // chosen account.
                if (!inList.contains(accDt) && !inList.contains(accCt))
                    continue;
                const std::array<int, 5> anlDt = analytics(aDt), anlCt = analytics(aCt);
                // The sides are judged separately. An entry of 100 between two matching accounts
                // counts in both, adding 100 to the line's debit and 100 to its credit.
                const bool D = inList.contains(accDt) && matches(accDt, anlDt);
                const bool C = inList.contains(accCt) && matches(accCt, anlCt);
                if (!D && !C)
                    continue;
                // The debit side's contract is preferred; the credit side is asked only when it
                // matches and the debit gave none.
                int dog = D ? contractOf(accDt, anlDt) : 0;
                if (dog == 0 && C)
                    dog = contractOf(accCt, anlCt);
                const QDate date = DateOf(fDate);
                const int doc = FieldId(fConnect);
                bool created = false;
                // Entries of one document with the same date, time and contract add up in one
                // line. Two contracts in one document give two lines.
                TActLine& l = line(date, Text(fTime), doc, dog, created);
                if (created) {
                    l.IdEntr = FieldId(fId);
                    l.TypeRec = QLatin1Char('1');
                    const int kindId = FieldId(fCode);
                    l.SfDescr = InvoiceText(kindId, doc);
                    const TSettlementBookItem* kind = Books.Item(kActKinds, kindId);
                    const QString entryText = Text(fDescr);
                    QString descr = QStringLiteral("Док.№ ") + Text(fNum) + QStringLiteral(" от ") + DateText(date);
                    if (kind && kind->Kind == QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА") && entryText.startsWith(QLatin1Char('['))) {
                        // Six is the length of the prefix put in just above, its space included;
                        // the two have to change together.
                        descr.replace(0, 6, QStringLiteral("Б.выписка "));
                        descr += QLatin1Char(' ');
                        // The mark is added only when the entry text does not already contain it,
                        // so it is not doubled.
                        if (!entryText.contains(QStringLiteral("ПП")))
                            descr += QStringLiteral("ПП: ");
                        descr += entryText;
                        descr.remove(QStringLiteral("[Платежное поручение]"));
                    } else {
                        descr += QStringLiteral(" (") + (kind ? kind->Descr : QString()) + QLatin1Char(')');
                    }
                    l.Descr = descr;
                }
                const TMoney sum = MoneyOf(fSum->AsValue());
                if (D) {
                    l.SumDt += sum;
                    ED += sum;
                }
                if (C) {
                    l.SumCt += sum;
                    EC += sum;
                }
            }
        }

        // The entries against the totals.
        QString control;
        // Differences are rounded to kopecks before the comparison with zero, so a smaller residue
        // raises no message.
        const TMoney dTurn = RoundToKopecks(TD - ED), cTurn = RoundToKopecks(TC - EC);
        // The opening balance plus turnovers must give the closing one: 100 + 50 - 30 agrees with
        // 120, while a closing balance of 110 reports 10.
        const TMoney dEnd = RoundToKopecks(B + TD - TC - E);
        if (dTurn != 0)
            control += QStringLiteral("Обороты по дебету не совпадают на: ") + GroupedAmountText(dTurn) + QLatin1Char('\r');
        if (cTurn != 0)
            control += QStringLiteral("Обороты по кредиту не совпадают на: ") + GroupedAmountText(cTurn) + QLatin1Char('\r');
        if (dEnd != 0)
            control += QStringLiteral("Сальдо на конец периода не совпадает на: ") + GroupedAmountText(dEnd);
        // A mismatch does not refuse the act; the lines are still delivered and the message stands
        // beside them. It is empty when the figures agree.
        ControlMessage = control;

        std::vector<TActLine> result;
        result.reserve(lines.size());
        for (auto& [key, l] : lines)
            result.push_back(std::move(l));

        // Turnovers netted per document line.
        if (Filter.IsSvOborot) {
            TMoney td = 0, tc = 0;
            for (TActLine& l : result) {
                // The turnover line is left for the second pass, where it is rebuilt from the
                // netted documents.
                if (l.TypeRec == QLatin1Char('2'))
                    continue;
                const TMoney n = RoundToKopecks(l.SumDt - l.SumCt);
                // Lines already on the proper side stay as they are. Others are moved to one side:
                // 100/30 becomes 70/0, 30/100 becomes 0/70, and a lone debit of -50 becomes a
                // credit of 50.
                if (!(l.SumCt == 0 && n > 0) && !(l.SumDt == 0 && n <= 0)) {
                    if (n > 0) {
                        l.SumDt = n;
                        l.SumCt = 0;
                    } else {
                        l.SumCt = RoundToKopecks(-n);
                        l.SumDt = 0;
                    }
                }
                // Opening and closing balances are netted too, but only document lines count
                // towards the turnover.
                if (l.TypeRec == QLatin1Char('1')) {
                    td += l.SumDt;
                    tc += l.SumCt;
                }
            }
            std::vector<TActLine> kept;
            // A second pass is needed because the new turnover is known only after the last
            // document line has been netted.
            for (TActLine& l : result) {
                if (l.TypeRec == QLatin1Char('2')) {
                    l.SumDt = RoundToKopecks(td);
                    l.SumCt = RoundToKopecks(tc);
                }
                // Documents that cancel out, such as 40/40, disappear; balance and turnover lines
                // stay even at zero.
                if (l.TypeRec == QLatin1Char('1') && l.SumDt == 0 && l.SumCt == 0)
                    continue;
                kept.push_back(std::move(l));
            }
            result = std::move(kept);
        }
        Lines = std::move(result);
        return true;
    } catch (...) {
        LastMessage = ExceptionText(std::current_exception());
        return false;
    }
}
