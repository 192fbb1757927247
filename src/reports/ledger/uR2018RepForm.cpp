/*
 * Builds a card with one amount column per correspondent account and КОСГУ element, debit and
 * credit apart. The columns are not known beforehand: AnalyseEntries finds them while it writes
 * the matching entry sides to ReportTable, and CreateCardTable then turns the two column lists
 * into fields of FCard. The link between the steps is the key made by AddColumn, which names the
 * amount's target in _FNAME_ as well as the field in the card. AddBalances comes last because it
 * needs the filled line totals.
 */
#include "reports/ledger/uR2018RepForm.h"

#include "reports/ledger/uAccountParamRecord.h"
#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uMultiColumnCard.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/data/uDataContext.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/workbook/uDNReportCustom.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace uR2018RepForm {

using TotalsFields::Int;
using TotalsFields::Money;
using TotalsFields::Text;

const QString kCard26Key = QStringLiteral("ОТЧ.ТАБЛИЦА.КАРТОЧКА_0512026");

// A text field of a book's element by its id (empty when the book or the element is missing), each
// asked once per run.
QString ElementText(QHash<QString, QString>& cache, const QString& book, int id, const QString& field)
{
    // One cache serves several books and fields, so all three parts make up the key, as in
    // "book/15/_CODE_".
    const QString key = book + QLatin1Char('/') + QString::number(id) + QLatin1Char('/') + field;
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QString text;
    TDnDataSet set(nullptr, book, -1);
    if (id != 0 && set.IsReady) {
        set.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
        if (set.Open() && set.RecordCount() > 0)
            text = set.GetFieldValue(field).toString().trimmed();
    }
    // An empty result is stored too, so a missing element does not open the book again.
    return *cache.insert(key, text);
}

}  // namespace uR2018RepForm

using namespace uR2018RepForm;

TR2018RepForm::TR2018RepForm(const TMDIFormParams& params, QWidget* parent) : TMultiColumnCardForm(params, parent)
{
    ctDBCheckBoxSS = new QCheckBox(QStringLiteral("Данные по субсчетам"), ctPanelMain);
    ctDBCheckBoxSS->setObjectName(QStringLiteral("ctDBCheckBoxSS"));
    connect(ctDBCheckBoxSS, &QCheckBox::toggled, this, [this] { StoreSettings(); });
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctDBCheckBoxSS);
        main->addStretch(1);
    }
    // The box is tied to _ISSS_, the flag that cmdGetReportExecute reads, inverted, as FRollUp.
    // The list is set before LoadSettings is called.
    FBoxes = {{ctDBCheckBoxSS, QStringLiteral("_ISSS_")}};
    LoadSettings();
    PlaceAnalitFilterPanels(*ctAnalitFrame, ctPanelFltr);
}

void TR2018RepForm::ApplicationEvents1Idle()
{
    HoldReportUntilAccountChosen(*this, [this] { SyncAccount(); });
    // A chosen account is not enough here: the button also stays off until DetailChosen() agrees.
    // The test comes after the account check so that its refusal stands.
    if (!Running && !DetailChosen()) {
        HoldReportDisabled = true;
        cmdGetReport->setEnabled(false);
    }
    TCustomReportForm::ApplicationEvents1Idle();
}

bool TR2018RepForm::Refuses() const
{
    // Off-balance accounts of every kind and groups.
    return !Account->IsElement || Account->IsOffBalance || Account->IsTechnical || IsTaxAccountingAccount(Account->AccountId);
}

// Finds or adds the column of a correspondent and returns its key, "<account id>_<kosgu id>". The
// result is empty when the chart lacks the account, and the caller then drops that side of the
// entry.
QString TR2018RepForm::AddColumn(int account, int kosgu, QStringList& list)
{
    TTotalsChart& chart = Totals->Chart();
    const TTotalsChartAccount* found = chart.Find(account);
    if (!found)
        return QString();
    // With the roll-up the correspondent's top-level account stands for it.
    for (int guard = 0; FRollUp && found->ParentId != 0 && guard < 100; ++guard) {
        // The climb ends at the account without a parent, or at the last one found if a parent is
        // missing from the chart. The limit of 100 steps keeps a chain of parents that loops from
        // hanging the run.
        const TTotalsChartAccount* parent = chart.Find(found->ParentId);
        if (!parent)
            break;
        found = parent;
    }
    // With accounts 57 under 12 under 3 and КОСГУ element 8, the roll-up gives "3_8" and the
    // detailed card "57_8". Rolled up, all accounts below 3 with that element share one column.
    const QString key = QString::number(found->Id) + QLatin1Char('_') + QString::number(kosgu);
    // The equals sign belongs to the comparison: "=3_8" does not match a line ending in "=13_8",
    // which a bare "3_8" would.
    const QString tail = QLatin1Char('=') + key;
    for (const QString& line : list)
        if (line.endsWith(tail))
            return key;
    QString code = ElementText(FTexts, QStringLiteral("СПРАВОЧНИК.КОСГУ"), kosgu, QStringLiteral("_CODE_"));
    // Entries without a КОСГУ element have id 0 and get "000" in the column title.
    if (code.isEmpty())
        code = QStringLiteral("000");
    QString number;
    Account->GetBudgetAccountNumber(found->Id, 0, 0, false, number);
    // A list line is a title of exactly 20 characters, cut or padded, followed by "=" and the key.
    // The title leads so that sorting the list orders the columns by account number; two equal
    // titles stay separate columns because their keys differ.
    list << (number.trimmed() + QLatin1Char('.') + code).left(20).leftJustified(20, QLatin1Char(' ')) + tail;
    return key;
}

void TR2018RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

void TR2018RepForm::cmdGetReportExecute()
{
    if (!BeginCardRun([this] { SyncAccount(); }))
        return;
    // The box asks for data by sub-account, so the roll-up is its opposite.
    FRollUp = !ParamFlag(ParamRecord, QStringLiteral("_ISSS_"));
    // This is the id of the book itself, compared later with the analytic kinds of the
    // correspondent. If the catalogue lacks the book it is 0, and the amounts then go to columns
    // with element 0.
    FKosgu = DataLayer::CatalogueValue(QStringLiteral("KIND_"), cds::Value(QStringLiteral("СПРАВОЧНИК.КОСГУ")), QStringLiteral("ID_")).toInt();
    const cds::FieldDefs work = {{QStringLiteral("TIME_"), cds::FieldType::String, 8},
                                 {QStringLiteral("IDCODE_"), cds::FieldType::Integer},
                                 {QStringLiteral("DOCNUM_"), cds::FieldType::String, 20}};
    if (!PrepareCardRun(work, FByEntry ? QStringLiteral("IDENT_") : QStringLiteral("DATE_")))
        return;
    // The column lists and the text cache belong to one run; columns left from an earlier one
    // would become empty fields of the new card.
    FDebitColumns.clear();
    FCreditColumns.clear();
    FTexts.clear();
    if (!AnalyseEntries())
        return;
    // Sorting comes before CreateCardTable, which adds the fields in list order. The keys do not
    // depend on position, so the _FNAME_ values already written still fit.
    FDebitColumns.sort();
    FCreditColumns.sort();
    CreateCardTable();
    // A line per entry or date: the debit columns add up in DITOG_, the credit ones in CITOG_.
    const bool filled = FillCardTable(
        [this](TDnDataSet& t) {
            TDnDataSet& card = *FCard;
            const QDate date = t.GetFieldValue(QStringLiteral("_DATE_")).toDate();
            // Type 1 marks a card line. It sorts between the opening balance (0) and the closing
            // balance (2), and AddBalances recalculates lines of this type alone.
            StartCardLine(cds::Value(1), date);
            card.SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
            // A line by date can stand for several documents, so it carries no document details.
            if (!FByEntry)
                return;
            for (const char* field : {"_DOCNUM_", "_TIME_", "_CODEJE_", "_DESCR_"})
                WriteClippedText(card, QString::fromLatin1(field), t.GetFieldValue(QString::fromLatin1(field)).toString().trimmed());
            // The document's kind and number; nothing when the kind is not known.
            const QString kind = ElementText(FTexts, QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"), t.GetFieldValue(QStringLiteral("_IDCODE_")).toInt(),
                                             QStringLiteral("_DESCR_"));
            if (!kind.isEmpty())
                WriteClippedText(card, QStringLiteral("_DOC_"),
                                 kind + QStringLiteral(" N ") + t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed());
            card.SetFieldValue(QStringLiteral("_IDENT_"), t.GetFieldValue(QStringLiteral("_IDENT_")));
        },
        [](const QString& column) { return QStringList{column.left(1) + QStringLiteral("ITOG_")}; });
    // The balances are added only to a completely filled card, as they build on the line totals.
    if (!filled || !AddBalances())
        return;
    BuildCard(&FDebitColumns, &FCreditColumns);
}

bool TR2018RepForm::AnalyseEntries()
{
    TTotalsChart& chart = Totals->Chart();
    TDnDataSet& t = *ReportTable;
    return WalkKeptEntries(*this, *Totals, QStringLiteral("Анализ данных - "), [&](cds::ClientDataSet* entries) {
        auto field = [entries](const QString& name) { return entries->FindField(name); };
        const TMoney sum = Money(field(QStringLiteral("SUM_")));
        // Leaving zero sums out before AddColumn is called keeps them from creating columns
        // without amounts.
        if (sum == 0)
            return;
        const int debitAccount = Int(field(QStringLiteral("IDACCDT_"))), creditAccount = Int(field(QStringLiteral("IDACCCT_")));
        int journal = 0;
        QString journalCode;
        GetEntryJournal(debitAccount, creditAccount, journal, journalCode);
        // Only the account itself: an entry on a sub-account of it is not on the card.
        for (const bool credit : {false, true}) {
            // The own side decides whether the entry belongs to the card and passes the filter;
            // the other side supplies the correspondent. An entry with the chosen account on both
            // sides passes through the loop twice and gives one debit and one credit row.
            const QString own = credit ? QStringLiteral("CT_") : QStringLiteral("DT_");
            const QString other = credit ? QStringLiteral("DT_") : QStringLiteral("CT_");
            if ((credit ? creditAccount : debitAccount) != FChosen)
                continue;
            std::array<int, 5> values{};
            for (int n = 1; n <= 5; ++n)
                values[size_t(n - 1)] = Int(field(QStringLiteral("IDANL%1").arg(n) + own));
            if (!FFilter.Passes(values))
                continue;
            const int correspondent = credit ? debitAccount : creditAccount;
            int kosgu = 0;
            // Looks for the analytic level at which the correspondent keeps the КОСГУ book and
            // takes the value from the same level of the entry. If its second kind matches on a
            // debit pass, the value comes from IDANL2CT_. The kinds are those of the entry's own
            // account, read before AddColumn rolls it up.
            if (const TTotalsChartAccount* acc = chart.Find(correspondent))
                for (int j = 1; j <= 5 && kosgu == 0; ++j)
                    if (FKosgu != 0 && acc->Kinds[size_t(j - 1)] == FKosgu)
                        kosgu = Int(field(QStringLiteral("IDANL%1").arg(j) + other));
            const QString key = AddColumn(correspondent, kosgu, credit ? FCreditColumns : FDebitColumns);
            if (key.isEmpty())
                continue;
            t.Insert();
            t.SetFieldValue(QStringLiteral("_DATE_"), field(QStringLiteral("DOCDATE_"))->AsValue());
            // The side letter and the key together are the name of the card field that takes the
            // amount: key "3_8" gives "D3_8" or "C3_8".
            t.SetFieldValue(QStringLiteral("_FNAME_"), cds::Value((credit ? QStringLiteral("C") : QStringLiteral("D")) + key));
            t.SetFieldValue(QStringLiteral("_SUM_"), cds::Value(MoneyToDouble(sum)));
            if (FByEntry) {
                WriteClippedText(t, QStringLiteral("_TIME_"), Text(field(QStringLiteral("DOCTIME_"))));
                t.SetFieldValue(QStringLiteral("_IDENT_"), cds::Value(Int(field(QStringLiteral("ID_")))));
                t.SetFieldValue(QStringLiteral("_IDCODE_"), cds::Value(Int(field(QStringLiteral("IDCODE_")))));
                WriteClippedText(t, QStringLiteral("_DOCNUM_"), Text(field(QStringLiteral("DOCNUM_"))));
                WriteClippedText(t, QStringLiteral("_DESCR_"), Text(field(QStringLiteral("DESCR_"))));
                WriteClippedText(t, QStringLiteral("_CODEJE_"), journalCode);
            }
            t.Post();
        }
    });
}

void TR2018RepForm::CreateCardTable()
{
    cds::FieldDefs defs = {{QStringLiteral("TYPE_"), cds::FieldType::Integer},
                           {QStringLiteral("DATE_"), cds::FieldType::Date},
                           {QStringLiteral("TIME_"), cds::FieldType::String, 8},
                           // The date and number of the line's document as the card's form shows them.
                           {QStringLiteral("DOCDATE_"), cds::FieldType::Date},
                           {QStringLiteral("DOCNUM_"), cds::FieldType::String, 20}};
    // The names are defined here without the leading underscore with which the code reads and
    // writes them, so CODEJE_ is reached as _CODEJE_. These three fields are filled only on a card
    // by entry.
    if (FByEntry) {
        defs.push_back({QStringLiteral("CODEJE_"), cds::FieldType::String, 20});
        defs.push_back({QStringLiteral("DOC_"), cds::FieldType::String, 100});
        defs.push_back({QStringLiteral("DESCR_"), cds::FieldType::String, 200});
    }
    for (int n = 1; n <= 5; ++n)
        defs.push_back({QStringLiteral("IDANL%1_").arg(n), cds::FieldType::Integer});
    // IDENT_ and TIME_ exist on a card by date as well, because the index set in AddBalances names
    // both.
    defs.push_back({QStringLiteral("IDENT_"), cds::FieldType::Integer});
    for (const auto& [prefix, list] : {std::pair{QStringLiteral("D"), &FDebitColumns}, std::pair{QStringLiteral("C"), &FCreditColumns}}) {
        // The part after the last "=" is the key, so a list line for "3_8" makes the field D3_8 on
        // the debit side, matching _FNAME_. Each side then gets its line total, DITOG_ or CITOG_,
        // and its balance, ESALDOD_ or ESALDOC_.
        for (const QString& column : *list)
            defs.push_back({prefix + column.section(QLatin1Char('='), -1), cds::FieldType::Float, 0, 2});
        defs.push_back({prefix + QStringLiteral("ITOG_"), cds::FieldType::Float, 0, 2});
        defs.push_back({QStringLiteral("ESALDO") + prefix + QLatin1Char('_'), cds::FieldType::Float, 0, 2});
    }
    TMultiColumnCardForm::CreateCardTable(kCard26Key, defs);
}

bool TR2018RepForm::AddBalances()
{
    std::array<TMoney, 4> sums{};
    const bool walked = WalkFoldedRows(*this, Totals->MainDataSet, QStringLiteral("Сальдо - "), [&](const TRegisterFields& f) {
        std::array<int, 5> values{};
        for (int i = 0; i < 5; ++i)
            values[size_t(i)] = Int(f.IdAnl[size_t(i)]);
        // The rows pass the same filter as the entries, so the opening balance and the amounts
        // added to it cover the same analytic values.
        if (!FFilter.Passes(values))
            return;
        sums[0] += Money(f.RSaldoBDt);
        sums[1] += Money(f.RSaldoBCt);
        sums[2] += Money(f.RSaldoEDt);
        sums[3] += Money(f.RSaldoECt);
    });
    if (!walked)
        return false;
    double openingDt = MoneyToDouble(sums[0]), openingCt = MoneyToDouble(sums[1]);
    double closingDt = MoneyToDouble(sums[2]), closingCt = MoneyToDouble(sums[3]);
    Account->CollapseBalance(openingDt, openingCt);
    Account->CollapseBalance(closingDt, closingCt);
    TDnDataSet& card = *FCard;
    // The opening line gets type 0 and the closing line type 2. Neither is given a date, so the
    // type alone puts them before and after the card lines.
    for (const auto& [type, debit, credit] : {std::tuple{0, openingDt, openingCt}, std::tuple{2, closingDt, closingCt}}) {
        card.Insert();
        card.SetFieldValue(QStringLiteral("_TYPE_"), cds::Value(type));
        card.SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(debit));
        card.SetFieldValue(QStringLiteral("_ESALDOC_"), cds::Value(credit));
        card.Post();
    }
    // The balance after each line, collapsed by the account's activity.
    card.ctClientDataSet1->SetIndexFieldNames(QStringLiteral("TYPE_;DATE_;TIME_;IDENT_"));
    // The walk starts from the collapsed opening balance and carries both sides from line to line.
    // The closing line keeps the figures from the totals and is not replaced by the result of the
    // walk.
    double debit = openingDt, credit = openingCt;
    const int count = card.RecordCount();
    int number = 0;
    for (card.First(); !card.ctClientDataSet1->Eof(); card.Next()) {
        if (!ShowWalkProgress(*this, QStringLiteral("Пересчет - "), ++number, count))
            return false;
        if (card.GetFieldValue(QStringLiteral("_TYPE_")).toInt() != 1)
            continue;
        // Each total is added to its own side before collapsing: a balance of 100 debit and a line
        // with credit 30 go into CollapseBalance as 100 and 30. The collapsed pair is written to
        // the line and is also the start for the next one.
        debit = MoneyToDouble(MoneyOf(debit) + MoneyOf(card.GetFieldValue(QStringLiteral("_DITOG_"))));
        credit = MoneyToDouble(MoneyOf(credit) + MoneyOf(card.GetFieldValue(QStringLiteral("_CITOG_"))));
        Account->CollapseBalance(debit, credit);
        // The two balance fields are not in the index, so posting them leaves the line in its
        // place during the walk.
        card.Edit();
        card.SetFieldValue(QStringLiteral("_ESALDOD_"), cds::Value(debit));
        card.SetFieldValue(QStringLiteral("_ESALDOC_"), cds::Value(credit));
        card.Post();
    }
    return true;
}
