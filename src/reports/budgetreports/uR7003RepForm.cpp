/*
 * Builds the tax registers of fixed and intangible assets, inventory movement, written-off
 * inventories, deferred expenses and debts. FormCreate prepares the filters and the lookup tables
 * that the current register needs. cmdGetReportExecute sends the four entry and stock registers
 * through RunRegister, while the two asset registers first check that the chosen object is of the
 * right kind. The fills gather cards, balances and entries into plain structures, pass them to
 * row-building functions or build the rows themselves, and then append the rows and set the index
 * that orders them.
 */
#include "reports/budgetreports/uR7003RepForm.h"

#include "reports/budgetreports/uTaxClassification.h"
#include "reports/budgetreports/uTaxStateRows.h"

#include "reports/ledger/uFoldedRowPlacement.h"
#include "reports/ledger/uParamCheckBoxes.h"
#include "reports/workbook/uDNReportCustom.h"
#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/data/uSqlText.h"
#include "core/util/uDates.h"
#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString kAssetKey = QStringLiteral("ОТЧЕТ.НР_ИНФОРМАЦИЯ_ОС");
const QString kIntangibleKey = QStringLiteral("ОТЧЕТ.НР_ИНФОРМАЦИЯ_НМА");
const QString kMovementKey = QStringLiteral("ОТЧЕТ.НР_ДВИЖЕНИЕ_МПЗ");
const QString kWrittenOffKey = QStringLiteral("ОТЧЕТ.НР_СПИСАННЫЕ_МПЗ");
const QString kDeferredKey = QStringLiteral("ОТЧЕТ.НР_РБП");
const QString kDebtsKey = QStringLiteral("ОТЧЕТ.НР_ДЕБ_КРЕД_ЗАДОЛЖЕННОСТЬ");
const QString kExpenseGroups = QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ");


}  // namespace

TR7003RepForm::TR7003RepForm(const TMDIFormParams& params, QWidget* parent) : TTaxRegisterForm(params, parent)
{
    FormCreate();
}

// Lays out the filters, restores the stored choices and builds the operation tables. The tables
// depend on the report key, so the key is read before anything that differs between the registers.
void TR7003RepForm::FormCreate()
{
    PrepareTaxForm();
    const QString key = ReportKey();
    // Both asset registers share this panel and the parameter IDNOM_; the book holds both kinds of
    // object, so only the caption differs here and the kind is checked when the register is run.
    ctRefChoiceFrameOSNMA = NewChoiceFrame(ctPanelOSNMA, "ctPanelOSNMA", "ctRefChoiceFrameOSNMA",
                                           key == kIntangibleKey ? QStringLiteral("НМА:") : QStringLiteral("ОС:"), QStringLiteral("IDNOM_"),
                                           QStringLiteral("СПРАВОЧНИК.ОС"));
    ctPanelMPZ = NewPanel(ctPanelMain, "ctPanelMPZ");
    const bool writtenOff = key == kWrittenOffKey;
    // The position in the list is what gets stored in PARAMS_, so the order is part of the data.
    // The four entries match the rows of the accounts table in FillWrittenOffStock, and the three
    // entries match the item kinds 0, 1 and 2 in FillStockMovement.
    ctComboBoxMPZType = NewLabelledCombo(ctPanelMPZ, "ctLabelMPZType", QStringLiteral("Тип МПЗ:"), "ctComboBoxMPZType",
                                         writtenOff ? QStringList{QStringLiteral("Материалы"), QStringLiteral("Продукция"),
                                                                  QStringLiteral("Полуфабрикаты"), QStringLiteral("Товар")}
                                                    : QStringList{QStringLiteral("Материалы"), QStringLiteral("Товары"), QStringLiteral("Продукция")},
                                         &ctLabelMPZType);
    // These positions are stored in REPTYPE_ and tested by number in FillStockMovement: 0 is the
    // warehouse, 1 shipped goods and 2 processing.
    ctComboBoxRepType = NewLabelledCombo(ctPanelMPZ, "ctLabelRepType", QStringLiteral("Тип регистра:"), "ctComboBoxRepType",
                                         {QStringLiteral("Информация по МПЗ на складе"), QStringLiteral("Информация по МПЗ отгруженным"),
                                          QStringLiteral("Информация по МПЗ в переработке")},
                                         &ctLabelRepType);
    // Hides the widget that holds the combo box, because the register of written-off inventories
    // has no register kinds.
    ctComboBoxRepType->parentWidget()->setVisible(!writtenOff);
    // Returns a stored position only if it fits the list, otherwise 0. A stored "3" is valid for
    // the four kinds of written-off inventories but falls back to 0 in the list of three.
    auto stored = [this](const QString& field, int count) {
        bool ok = false;
        const int i = ParamText(field).toInt(&ok);
        return ok && i >= 0 && i < count ? i : 0;
    };
    // The stored positions are set before the signals are connected, so restoring them does not
    // write the parameter record.
    ctComboBoxMPZType->setCurrentIndex(stored(QStringLiteral("_PARAMS_"), ctComboBoxMPZType->count()));
    ctComboBoxRepType->setCurrentIndex(stored(QStringLiteral("_REPTYPE_"), ctComboBoxRepType->count()));
    connect(ctComboBoxMPZType, &QComboBox::currentIndexChanged, this,
            [this](int i) { ChooseIndex(ctComboBoxMPZType, QStringLiteral("_PARAMS_"), i); });
    connect(ctComboBoxRepType, &QComboBox::currentIndexChanged, this,
            [this](int i) { ChooseIndex(ctComboBoxRepType, QStringLiteral("_REPTYPE_"), i); });
    if (auto* main = qobject_cast<QVBoxLayout*>(ctPanelMain->layout())) {
        main->addWidget(ctPanelOSNMA);
        main->addWidget(ctPanelMPZ);
        main->addStretch(1);
    }
    ctPanelOSNMA->setVisible(key == kAssetKey || key == kIntangibleKey);
    ctPanelMPZ->setVisible(key == kMovementKey || writtenOff);
    // The table is built once and kept with the form; FillWrittenOffStock looks up the debit
    // account and expense group of an entry in it.
    if (writtenOff)
        WrittenOffTable = WrittenOffStockTable(ChartIdsByCodes, [this](const QString& kind) { return GroupIdByKind(kind); });
    if (key == kDebtsKey) {
        // Debit and credit operations have separate tables, and DebtOperationText picks one by the
        // side on which the settlement account stands.
        DebitOperations = DebitOperationTable(ChartIdsByCodes);
        CreditOperations = CreditOperationTable(ChartIdsByCodes);
    }
    // An account object that is already there is kept, and a new one is made only if there is
    // none.
    if (!Account)
        Account = new TAccount(this);
}

void TR7003RepForm::cmdGetReportClick()
{
    cmdGetReportExecute();
}

// Stores a chosen list position in the parameter record and posts it at once, so the next run sees
// it.
void TR7003RepForm::ChooseIndex(QComboBox* combo, const QString& field, int index)
{
    Q_UNUSED(combo);
    // Qt reports index -1 when a combo box has no current item; that is not a choice and must not
    // be stored.
    if (index < 0 || !ParamRecord)
        return;
    if (ParamRecord->ctClientDataSet1->State() == cds::DataSetState::Browse)
        ParamRecord->Edit();
    // PARAMS_ holds its position as text and REPTYPE_ as a number, which is how the fills read
    // them: ParamText for the one and ParamId for the other.
    if (field == QStringLiteral("_PARAMS_"))
        ParamRecord->SetFieldValue(field, cds::Value(QString::number(index)), true);
    else
        ParamRecord->SetFieldValue(field, cds::Value(index), true);
    ParamRecord->Post();
}

// Follows one of two paths. Four registers need no checks here and run through RunRegister; the
// asset registers open the run themselves, because the kind of the chosen object has to be
// verified before the fill.
void TR7003RepForm::cmdGetReportExecute()
{
    const QString key = ReportKey();
    // Pairs a report key with its fill method, so a further register of this sort needs one more
    // line here and no new branch.
    const std::pair<QString, void (TR7003RepForm::*)()> registers[] = {{kMovementKey, &TR7003RepForm::FillStockMovement},
                                                                       {kWrittenOffKey, &TR7003RepForm::FillWrittenOffStock},
                                                                       {kDeferredKey, &TR7003RepForm::FillDeferredExpenses},
                                                                       {kDebtsKey, &TR7003RepForm::FillDebts}};
    for (const auto& [registerKey, fill] : registers)
        if (key == registerKey) {
            EntryColumnsOnly = true;
            // The capture makes a copy under the same name, because a structured binding cannot be
            // captured directly before C++20. The method pointer is then called on this form.
            RunRegister([this, fill = fill] { (this->*fill)(); });
            return;
        }
    if (key != kAssetKey && key != kIntangibleKey)
        return;
    if (!StartRun())
        return;
    // The chosen object must be of the register's kind.
    const QString wanted = key == kAssetKey ? QStringLiteral("ОС") : QStringLiteral("НМА");
    // Stays empty when no object is chosen or the book has no such element. An empty kind differs
    // from both wanted kinds, so these cases end in the same message as an object of the wrong
    // kind.
    QString kind;
    if (const int object = ParamId(QStringLiteral("_IDNOM_")); object != 0) {
        TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"));
        book.AddCondition(book.IdTerm(QStringLiteral("ID_"), object), true);
        // The text is trimmed and put into upper case, so differences in padding or letter case do
        // not reject a suitable object.
        if (book.Open() && book.RecordCount() > 0)
            kind = book.GetFieldValue(QStringLiteral("_TYPENFA_")).toString().trimmed().toUpper();
    }
    if (kind != wanted) {
        ShowMessageBox(key == kAssetKey ? QStringLiteral("Выберите основное средство: регистр строится по одному объекту вида \"ОС\".")
                                        : QStringLiteral("Выберите нематериальный актив: регистр строится по одному объекту вида \"НМА\"."),
                       QStringLiteral("Отчет"), MB_ICONWARNING);
        return;
    }
    if (key == kAssetKey)
        FillFixedAssetInfo();
    else
        FillIntangibleInfo();
    // A stopped run leaves the rows without this order by row type and date.
    if (!Broken)
        ReportTable->SetIndexFields(QStringLiteral("_ROWTYPE_;DATE_"));
    FinishRun();
}

// Loads the cards of the chosen object and their tax history into the two vectors, which it
// appends to and expects empty. It returns false when the object or entity is not chosen, when no
// card or no history is found, or when the run is stopped; the vectors may then be partly filled,
// so callers must not use them.
bool TR7003RepForm::OpenAssetRegister(std::vector<TAssetCardDates>& cards, std::vector<TAssetTaxState>& history)
{
    const int object = ParamId(QStringLiteral("_IDNOM_"));
    const int entity = ParamId(QStringLiteral("_IDURL_"));
    if (object == 0 || entity == 0)
        return false;
    TDnDataSet c(nullptr, QStringLiteral("РЕГИСТР.ОС"));
    if (!c.IsValid())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС не открывается."));
    // One object may have several cards in the register, so the history is read by a list of card
    // ids and each state keeps the id of its card.
    c.AddCondition(c.IdTerm(QStringLiteral("IDNOM_"), object));
    c.AddCondition(c.IdTerm(QStringLiteral("IDURL_"), entity));
    if (!c.Open())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС не открывается."));
    c.SetIndexFields(QStringLiteral("_ID_"));
    QList<int> ids;
    for (c.First(); !c.ctClientDataSet1->Eof(); c.ctClientDataSet1->Next()) {
        TAssetCardDates card;
        card.Id = RefIdOf(c.GetFieldValue(QStringLiteral("_ID_")));
        card.Accepted = DateOf(c, QStringLiteral("_DOCDATE0_"));
        card.InUse = DateOf(c, QStringLiteral("_DOCDATE1_"));
        card.Disposed = DateOf(c, QStringLiteral("_DOCDATE5_"));
        card.Condition = c.GetFieldValue(QStringLiteral("_CONDITION_")).toString().trimmed();
        card.DisposalDoc = c.GetFieldValue(QStringLiteral("_DOCCODE5_")).toString().trimmed();
        cards.push_back(card);
        ids.append(card.Id);
    }
    if (cards.empty())
        return false;
    TDnDataSet h(nullptr, QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"));
    h.AddCondition(IdInCondition(QStringLiteral("CONNECT_"), ids));
    // Only the end of the period limits the history. The begin date goes to the row builders
    // instead, which therefore also receive the states from before the period.
    if (const QDate end = ParamDate(QStringLiteral("_EDATE_")); end.isValid())
        h.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(end), QStringLiteral("<="));
    if (!h.Open())
        throw EDnError(QStringLiteral("Таблица РЕГИСТР.ОС_ОБОРОТЫ не открывается."));
    h.ctClientDataSet1->SetLogChanges(false);
    // The history is handed over grouped by card and in order of time, with ID_ deciding between
    // states of the same moment.
    h.SetIndexFields(QStringLiteral("_CONNECT_;DOCDATE_;DOCTIME_;ID_"));
    ProgressCount = 0;
    ProgressTotal = h.RecordCount();
    for (h.First(); !h.ctClientDataSet1->Eof(); h.ctClientDataSet1->Next()) {
        if (!StepProgress())
            return false;
        TAssetTaxState s;
        s.Card = RefIdOf(h.GetFieldValue(QStringLiteral("_CONNECT_")));
        s.Date = DateOf(h, QStringLiteral("_DOCDATE_"));
        s.DocNum = h.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed();
        s.DocId = RefIdOf(h.GetFieldValue(QStringLiteral("_IDDOC_")));
        s.BookValue = h.GetFieldValue(QStringLiteral("_SUMNUBS_")).toDouble();
        s.Depreciation = h.GetFieldValue(QStringLiteral("_SUMNUAM_")).toDouble();
        s.Coefficient = DecimalOf(h.GetFieldValue(QStringLiteral("_NSPECKF_")));
        // The flag is stored as text, and anything but "1", including an empty field, means not
        // excluded.
        s.Excluded = h.GetFieldValue(QStringLiteral("_ISNONAMOR_")).toString().trimmed() == QStringLiteral("1");
        s.ExpenseAccount = RefIdOf(h.GetFieldValue(QStringLiteral("_IDACCNZT_")));
        // The columns are numbered from 1 and the array from 0, so IDANL1NZT_ goes into element 0
        // and IDANL5NZT_ into element 4.
        for (int p = 1; p <= 5; ++p)
            s.Analytics[size_t(p - 1)] = RefIdOf(h.GetFieldValue(QStringLiteral("_IDANL%1NZT_").arg(p)));
        history.push_back(s);
    }
    return !history.empty();
}

// Gives the account's code followed by the quoted names of its analytics. An account with books in
// positions 1 and 3 reads as its code, then the two names, each after a comma and in quotes.
QString TR7003RepForm::DescribeAccount(int account, const std::array<int, 5>& analytics)
{
    QString text = AccountCodeById(account).trimmed();
    for (int p = 1; p <= 5; ++p) {
        // A position without a book is not used by the account and is left out. A used position
        // whose id has no name still adds an empty pair of quotes, so the gap remains visible.
        const QString book = AnalyticBook(account, p);
        if (book.isEmpty())
            continue;
        text += QStringLiteral(", \"") + BookNames(book).value(analytics[size_t(p - 1)]) + QLatin1Char('"');
    }
    return text;
}

// Passes the loaded states to FixedAssetInfoRows together with two account lists and a callback,
// so the row builder can describe an expense account without access to the reference books.
void TR7003RepForm::FillFixedAssetInfo()
{
    std::vector<TAssetCardDates> cards;
    std::vector<TAssetTaxState> history;
    if (!OpenAssetRegister(cards, history))
        return;
    // This list names particular subaccounts, while the next one names the wider accounts, three
    // of which carry the same leading digits. The two go to the row builder as separate arguments,
    // so their order in the call matters.
    const QList<int> direct = ChartIdsByCodes(CodeList({"Н20.01", "Н23.01", "Н25.01", "Н29.01"}));
    const QList<int> indirect = ChartIdsByCodes(CodeList({"Н20", "Н23", "Н25", "Н26", "Н29", "Н44"}));
    WriteRows(FixedAssetInfoRows(cards, history, ParamDate(QStringLiteral("_BDATE_")), direct, indirect,
                                 [this](int account, const std::array<int, 5>& analytics) { return DescribeAccount(account, analytics); }));
}

void TR7003RepForm::FillIntangibleInfo()
{
    std::vector<TAssetCardDates> cards;
    std::vector<TAssetTaxState> history;
    if (!OpenAssetRegister(cards, history))
        return;
    WriteRows(IntangibleInfoRows(cards, history, ParamDate(QStringLiteral("_BDATE_"))));
}

// Writes prepared rows into the report table and leaves out the fields a row does not have. It
// checks for a stopped run before each insert, so no row is left half filled.
void TR7003RepForm::WriteRows(const std::vector<TTaxInfoRow>& rows)
{
    TDnDataSet& t = *ReportTable;
    auto set = [&t](const QString& key, const cds::Value& value) { t.SetFieldValue(key, value, true); };
    for (const TTaxInfoRow& r : rows) {
        if (Broken)
            return;
        t.Insert();
        set(QStringLiteral("_ROWTYPE_"), cds::Value(QString::number(r.Kind)));
        if (r.Date.isValid())
            set(QStringLiteral("_DATE_"), cds::Value(r.Date));
        if (r.DopDate.isValid())
            set(QStringLiteral("_DOPDATE_"), cds::Value(r.DopDate));
        WriteClippedText(t, QStringLiteral("_REASON_"), r.Reason);
        WriteClippedText(t, QStringLiteral("_DESCR_"), r.Descr);
        // The sum is optional and its presence is what is tested, so a sum of 0 is written. The
        // four numbered sums below have no such mark, and a 0 among them leaves the column unset.
        if (r.Sum)
            set(QStringLiteral("_SUM_"), cds::Value(*r.Sum));
        for (int n = 1; n <= 4; ++n)
            if (r.Sums[size_t(n - 1)] != 0)
                set(QStringLiteral("_SUM%1_").arg(n), cds::Value(r.Sums[size_t(n - 1)]));
        if (r.Col)
            set(QStringLiteral("_COL_"), cds::Value(*r.Col));
        // The reference to the source document is written as a pair, or not at all.
        if (r.DocId) {
            set(QStringLiteral("_FORMPARAM_"), cds::Value(QStringLiteral("IDDOC")));
            set(QStringLiteral("_FORMVALUE_"), cds::Value(*r.DocId));
        }
        t.Post();
    }
}

// Gathers cards and turnovers of one entity for the accounts that the register kind and item kind
// select, and lets StockMovementRows build the rows. Without an entity the register stays empty.
void TR7003RepForm::FillStockMovement()
{
    const int entity = ParamId(QStringLiteral("_IDURL_"));
    if (entity == 0)
        return;
    const int registerKind = ParamId(QStringLiteral("_REPTYPE_"));
    const int itemKind = ParamText(QStringLiteral("_PARAMS_")).toInt();
    // The accounts, register and item book of the register kind and the kind of inventories.
    QStringList codes;
    // Materials and other items live in different registers and books, so this flag later chooses
    // both keys together.
    bool materials = true;
    // Processing is tested first because it has a single account and always concerns materials,
    // whatever item kind is stored. The leading space belongs to these codes and stands where the
    // tax accounts have "Н".
    if (registerKind == 2)
        codes = CodeList({" 10.07"});
    else if (itemKind == 1) {
        codes = registerKind == 1 ? CodeList({" 45.01"}) : CodeList({" 41"});
        materials = false;
    } else if (itemKind == 2) {
        codes = registerKind == 1 ? CodeList({" 45.02"}) : CodeList({" 43"});
        materials = false;
    } else
        codes = registerKind == 1 ? CodeList({" 45.03"})
                                  : CodeList({" 10.01", " 10.02", " 10.03", " 10.04", " 10.05", " 10.06", " 10.08", " 10.09", " 10.10"});
    const QString registerKey = materials ? QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ") : QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА");
    TStockMovementInput in;
    in.ItemBook = materials ? QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ") : QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА");
    in.Begin = ParamDate(QStringLiteral("_BDATE_"));
    in.RegisterKind = registerKind;
    // The shipment account follows the item kind even when the register kind is not shipment:
    // goods use 45.01, products 45.02 and materials 45.03.
    in.Shipment = AccountIdByCode(itemKind == 1 ? QStringLiteral(" 45.01") : itemKind == 2 ? QStringLiteral(" 45.02") : QStringLiteral(" 45.03"));
    in.Processing = AccountIdByCode(QStringLiteral(" 10.07"));
    in.Commission = AccountIdByCode(QStringLiteral(" 76.02"));

    TDnDataSet cards(nullptr, registerKey);
    if (!cards.IsValid())
        throw EDnError(QStringLiteral("Таблица ") + registerKey + QStringLiteral(" не открывается."));
    // Limits the cards to the columns that are read or filtered on here.
    cards.FieldList = QStringLiteral("ID_,IDNOM_,IDACC_,IDURL_,BCOL_,BSNUSEB_");
    cards.AddCondition(IdInCondition(QStringLiteral("IDACC_"), ChartIdsByCodes(codes)));
    cards.AddCondition(cards.IdTerm(QStringLiteral("IDURL_"), entity));
    if (!cards.Open())
        throw EDnError(QStringLiteral("Таблица ") + registerKey + QStringLiteral(" не открывается."));
    QList<int> ids;
    {
        // The fields are looked up once before the loop instead of by name in each row, which
        // matters for a register with many cards.
        cds::ClientDataSet* c = cards.ctClientDataSet1;
        cds::Field *id = c->FindField(QStringLiteral("ID_")), *item = c->FindField(QStringLiteral("IDNOM_")),
                   *col = c->FindField(QStringLiteral("BCOL_")), *cost = c->FindField(QStringLiteral("BSNUSEB_"));
        for (cards.First(); !c->Eof(); c->Next()) {
            // Opening quantity and cost count as 0 if the register has no such column. The cost is
            // kept in whole kopecks, so 15.50 becomes 1550.
            TStockCard card{RefIdOf(id->AsValue()), RefIdOf(item->AsValue()), col ? col->AsValue().toDouble() : 0,
                            cost ? qRound64(cost->AsValue().toDouble() * 100) : 0};
            in.Cards.push_back(card);
            ids.append(card.Id);
        }
    }
    if (ids.isEmpty())
        return;
    TDnDataSet moves(nullptr, registerKey + QStringLiteral("_ОБОРОТЫ"));
    if (!moves.IsValid())
        throw EDnError(QStringLiteral("Таблица ") + moves.TableKey + QStringLiteral(" не открывается."));
    // Only the columns the register reads: a turnover row has some two hundred.
    moves.FieldList = QStringLiteral("ID_,CONNECT_,DOCDATE_,DEBCOL_,CREDCOL_,SNUSEB_,SNUEDSEB_,ISCREDIT_,ISVNPER_,IDACCKS_,IDHOPER_,DOCNUM_,IDDOC_");
    // The cards' turnovers up to the end of the period (the whole history when no end is given).
    if (const QDate end = ParamDate(QStringLiteral("_EDATE_")); end.isValid())
        moves.AddFieldCondition(QStringLiteral("_DOCDATE_"), cds::Value(end), QStringLiteral("<="));
    // A list of up to 1000 ids goes into the condition; with 1001 it is left out and the turnovers
    // of other cards are read as well. StockMovementRows may therefore receive turnovers whose
    // card is not among the cards passed to it.
    if (ids.size() <= 1000)
        moves.AddCondition(IdInCondition(QStringLiteral("CONNECT_"), ids));
    // There may be no data context, and the status text is then simply not shown.
    if (TDnDataContext* context = DnDataContext())
        context->SetStatusText(QStringLiteral("Открывается ") + moves.TableKey);
    if (!moves.Open())
        throw EDnError(QStringLiteral("Таблица ") + moves.TableKey + QStringLiteral(" не открывается."));
    {
        cds::ClientDataSet* m = moves.ctClientDataSet1;
        auto f = [m](const char* name) { return m->FindField(QString::fromUtf8(name)); };
        cds::Field *card = f("CONNECT_"), *date = f("DOCDATE_"), *in1 = f("DEBCOL_"), *out = f("CREDCOL_"), *cost = f("SNUSEB_"),
                   *unit = f("SNUEDSEB_"), *credit = f("ISCREDIT_"), *internal = f("ISVNPER_"), *corr = f("IDACCKS_"),
                   *operation = f("IDHOPER_"), *number = f("DOCNUM_"), *document = f("IDDOC_");
        // These two helpers accept a missing column: a flag then reads as false and a number as 0.
        auto flag = [](cds::Field* field) { return field && field->AsValue().toString().trimmed() == QStringLiteral("1"); };
        auto number_ = [](cds::Field* field) { return field ? field->AsValue().toDouble() : 0.0; };
        for (moves.First(); !m->Eof(); m->Next()) {
            TStockTurnover t;
            t.Card = RefIdOf(card->AsValue());
            const QDate d = date->AsValue().toDate();
            // A stored zero date is turned into a null QDate, so later code needs only isValid to
            // recognise a turnover without a date.
            t.Date = IsZeroDate(d) ? QDate() : d;
            t.In = number_(in1);
            t.Out = number_(out);
            t.Cost = qRound64(number_(cost) * 100);
            t.UnitCost = number_(unit);
            t.Credit = flag(credit);
            t.Internal = flag(internal);
            t.Corr = corr ? RefIdOf(corr->AsValue()) : 0;
            t.Operation = operation ? RefIdOf(operation->AsValue()) : 0;
            t.DocNum = number ? number->AsValue().toString().trimmed() : QString();
            t.Document = document ? RefIdOf(document->AsValue()) : 0;
            in.Turnovers.push_back(std::move(t));
        }
    }
    const QHash<int, QString>& names = BookNames(in.ItemBook);
    const QHash<int, cds::Value>& itemCodes = BookColumn(in.ItemBook, QStringLiteral("_CODE_"));
    // Gives the item's code and name separated by a space, or an empty text for an item the book
    // does not have. The maps are captured by reference, so the function may only be used while
    // they exist, as it is in the call below.
    in.ItemText = [&names, &itemCodes](int item) {
        if (!names.contains(item))
            return QString();
        return itemCodes.value(item).toString().trimmed() + QLatin1Char(' ') + names.value(item);
    };
    // The item names are still in use after this second call to BookNames, so the maps it returns
    // by reference must stay in place when another book is loaded.
    const QHash<int, QString>& operations = BookNames(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"));
    in.OperationText = [&operations](int operation) { return operations.value(operation); };
    // The index is set only after the rows have been appended in full; a false result leaves the
    // method without it.
    if (!AppendRows(StockMovementRows(in)))
        return;
    ReportTable->SetIndexFields(QStringLiteral("_IDNOM_;DATE_;ROWTYPE_"));
}

// Lists the tax entries that write off one kind of inventory, one row per entry, with the purpose
// of the write-off taken from WrittenOffTable.
void TR7003RepForm::FillWrittenOffStock()
{
    // The inventory account of the kind and its shipment account.
    static const char* const accounts[][2] = {{"Н10", "Н45.01"}, {"Н43", "Н45.02"}, {"Н21", "Н45.03"}, {"Н41", "Н45.01"}};
    // A text that is not a number reads as 0, and the clamp keeps any other value inside the four
    // rows of the accounts table.
    const int kind = std::clamp(ParamText(QStringLiteral("_PARAMS_")).toInt(), 0, 3);
    const QList<int> stock = ChartIdsByCodes(CodeList({accounts[kind][0]})), shipped = ChartIdsByCodes(CodeList({accounts[kind][1]}));
    // A transfer from stock to shipped goods is not yet a write-off. For products, an entry that
    // debits "Н45.02" and credits "Н43" is left out here, and the later credit of "Н45.02" is
    // taken by the condition below, so the same goods are not counted twice.
    QString c = QStringLiteral("(") + IdInCondition(QStringLiteral("IDACCCT_"), stock) + QStringLiteral("and not")
                + IdInCondition(QStringLiteral("IDACCDT_"), shipped) + QLatin1Char(')');
    // Kind 0, materials, takes only the credits of its stock account.
    if (kind != 0)
        c += QStringLiteral("or") + IdInCondition(QStringLiteral("IDACCCT_"), shipped);
    if (!OpenTaxEntries(c))
        return;
    std::vector<TTaxEntry> entries = ReadEntries();
    // Puts the entries in order of their ids, so the rows are appended in the same order on each
    // run.
    std::sort(entries.begin(), entries.end(), [](const TTaxEntry& a, const TTaxEntry& b) { return a.Id < b.Id; });
    std::vector<TRegisterRow> rows;
    rows.reserve(entries.size());
    for (const TTaxEntry& e : entries) {
        // The expense group is derived from the debit account and its analytics, so an entry
        // without a debit account has group 0.
        const int group = e.Debit == 0 ? 0 : DebitExpenseGroup(e.Debit, e.DebitAnalytics);
        const int index = FindWrittenOffRow(WrittenOffTable, e.Debit, group);
        // An entry that matches no row of the table gets an empty one; it still appears in the
        // register, but without a description from the table.
        const TVRDDS row = index >= 0 && size_t(index) < WrittenOffTable.size() ? WrittenOffTable[size_t(index)] : TVRDDS{};
        QString detail;
        // The table row decides what explains the write-off: the name of the expense group for
        // "GVR", otherwise the name of the debit analytic at the given position. Positions count
        // from 1, so position 2 reads element 1.
        if (row.Extra == QStringLiteral("GVR"))
            detail = BookNames(kExpenseGroups).value(group);
        else if (row.AnalyticPos != 0)
            detail = BookNames(AnalyticBook(e.Debit, row.AnalyticPos)).value(e.DebitAnalytics[size_t(row.AnalyticPos - 1)]);
        TRegisterRow r{{QStringLiteral("_IDNOM_"), cds::Value(e.CreditAnalytics[0])},
                       {QStringLiteral("_ROWTYPE_"), cds::Value(QStringLiteral("0"))},
                       {QStringLiteral("_DESCR_"), cds::Value(row.Descr)},
                       {QStringLiteral("_STRING_"), cds::Value(detail)},
                       {QStringLiteral("_REASON_"), cds::Value(EntryDocumentText(e))},
                       {QStringLiteral("_COL_"), cds::Value(e.Quantity)},
                       {QStringLiteral("_SUM1_"), MoneyValue(e.Kopecks)}};
        if (e.Date.isValid())
            r.append({QStringLiteral("_DATE_"), cds::Value(e.Date)});
        // The unit price is the sum divided by the quantity: 1500.00 for 4 units gives 375.00.
        // Without a quantity there is no price, and the column is left out instead of dividing by
        // zero.
        if (e.Quantity != 0)
            r.append({QStringLiteral("_SUM_"), cds::Value(double(e.Kopecks) / 100.0 / e.Quantity)});
        // Only an entry with a document id above 0 gets a reference to its document.
        if (e.Document > 0) {
            r.append({QStringLiteral("_FORMPARAM_"), cds::Value(QStringLiteral("IDDOC"))});
            r.append({QStringLiteral("_FORMVALUE_"), cds::Value(e.Document)});
        }
        rows.push_back(r);
    }
    if (!AppendRows(rows))
        return;
    ReportTable->SetIndexFields(QStringLiteral("_IDNOM_;DATE_;ROWTYPE_"));
}

// Combines the opening balances of "Н97.01", grouped by deferred expense, with the period's
// entries on that account, and lets DeferredExpenseRows build the rows.
void TR7003RepForm::FillDeferredExpenses()
{
    const QList<int> ids = ChartIdsByCodes(CodeList({"Н97.01"}));
    TBookkeepingTotals* totals = OpenTaxTotals(IdInCondition(QStringLiteral("IDACC_"), ids));
    if (!totals)
        return;
    // Both conditions use the mark of the debit side, including the one that selects write-offs by
    // their credit account.
    const QString taxDebit = QStringLiteral("(VIDUCHDT_ = ") + SqlText::Quote(QStringLiteral("НУ")) + QLatin1Char(')');
    // The write-offs of the period, and the expenses added in it (they raise the balance).
    if (!OpenTaxEntries(IdInCondition(QStringLiteral("IDACCCT_"), ids) + QStringLiteral("and") + taxDebit,
                        IdInCondition(QStringLiteral("IDACCDT_"), ids) + QStringLiteral("and") + taxDebit))
        return;
    // The totals are rolled up to one row per first analytic, and the result is read from
    // CurrentResult, so this call must come before the loop.
    if (totals->GroupTotals(CodeList({"Н97.01"}), {QStringLiteral("IDANL1")}) == 0 || !totals->CurrentResult)
        return;
    const QString book = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ");
    const QHash<int, QString>& names = BookNames(book);
    const QHash<int, cds::Value>& begins = BookColumn(book, QStringLiteral("_BDATE_"));
    const QHash<int, cds::Value>& ends = BookColumn(book, QStringLiteral("_EDATE_"));
    std::vector<TDeferredExpense> expenses;
    TDnDataSet& rolled = *totals->CurrentResult;
    for (rolled.First(); !rolled.ctClientDataSet1->Eof(); rolled.ctClientDataSet1->Next()) {
        const int id = RefIdOf(rolled.GetFieldValue(QStringLiteral("_IDANL1_")));
        // A balance whose analytic is not in the book is passed over, as there is no name or term
        // to show for it.
        if (!names.contains(id))
            continue;
        // Gives a null date for an empty or zero value, so an expense without a begin or end is
        // recognised by isValid.
        auto date = [](const cds::Value& v) {
            const QDate d = v.toDate();
            return IsZeroDate(d) ? QDate() : d;
        };
        // The opening balance is debit minus credit in kopecks: 1200.00 against 200.00 gives
        // 100000. A credit balance comes out negative.
        expenses.push_back({id, names.value(id), date(begins.value(id)), date(ends.value(id)),
                            qRound64((rolled.GetFieldValue(QStringLiteral("_RSALDOBDT_")).toDouble()
                                      - rolled.GetFieldValue(QStringLiteral("_RSALDOBCT_")).toDouble()) * 100)});
    }
    std::sort(expenses.begin(), expenses.end(), [](const TDeferredExpense& a, const TDeferredExpense& b) { return a.Id < b.Id; });
    std::vector<TTaxEntry> entries = ReadEntries();
    // The register is about write-offs. If no entry of the period credits the account, nothing is
    // written, even when there are balances or new expenses.
    const bool writtenOff = std::any_of(entries.begin(), entries.end(), [&ids](const TTaxEntry& e) { return ids.contains(e.Credit); });
    if (!writtenOff)
        return;
    if (!AppendRows(DeferredExpenseRows(expenses, entries, AccountKeyList(ids))))
        return;
    ReportTable->SetIndexFields(QStringLiteral("_IDRBP_;ROWTYPE_;DATE_"));
}

// Gives the ids of the settlement accounts. The two subaccounts of 76 are removed afterwards,
// because the list is built from whole accounts; removing an id that is not in the list does
// nothing.
QList<int> TR7003RepForm::SettlementAccounts()
{
    QList<int> ids = ChartIdsByCodes(CodeList({" 60", " 62", " 66", " 67", " 76"}));
    for (int excluded : ChartIdsByCodes(CodeList({" 76.АВ", " 76.Н0"})))
        ids.removeAll(excluded);
    return ids;
}

// Describes an entry as seen from the settlement account, which is the debit account when debit is
// true and the credit account otherwise. The other account of the entry is the corresponding one.
QString TR7003RepForm::DebtOperationText(const TTaxEntry& e, bool debit)
{
    const int own = debit ? e.Debit : e.Credit, corr = debit ? e.Credit : e.Debit;
    const TVRDDSTable& table = debit ? DebitOperations : CreditOperations;
    const int index = FindDebtOperationRow(table, own, corr);
    // Without a matching table row, the entry's own description is used.
    if (index < 0)
        return e.Descr;
    // Works on a copy, so the wording in the table keeps its placeholder for the next entry.
    QString text = table[size_t(index)].Descr;
    if (text.contains(QStringLiteral("IDANL1"))) {
        // The placeholder stands for the first analytic of the corresponding account, so the value
        // is taken from the opposite side of the entry: from the credit analytics when the
        // settlement account is debited.
        const int analytic = debit ? e.CreditAnalytics[0] : e.DebitAnalytics[0];
        text.replace(QStringLiteral("IDANL1"), BookNames(AnalyticBook(corr, 1)).value(analytic));
    }
    return text;
}

// Passes the opening balances and the period's entries of the settlement accounts to DebtRows,
// along with callbacks for the texts.
void TR7003RepForm::FillDebts()
{
    const QList<int> settlement = SettlementAccounts();
    TBookkeepingTotals* totals = OpenTaxTotals(IdInCondition(QStringLiteral("IDACC_"), settlement), QString());
    if (!totals)
        return;
    TDebtInput in;
    in.Settlement = AccountKeyList(settlement);
    TDnDataSet& rows = *totals->MainDataSet;
    // Each totals row becomes one group of first and second analytic with its opening balance,
    // debit minus credit, in kopecks. A debt owed to the entity is positive and a debt it owes is
    // negative.
    for (rows.First(); !rows.ctClientDataSet1->Eof(); rows.ctClientDataSet1->Next())
        in.Groups.push_back({RefIdOf(rows.GetFieldValue(QStringLiteral("_IDANL1_"))), RefIdOf(rows.GetFieldValue(QStringLiteral("_IDANL2_"))),
                             qRound64((rows.GetFieldValue(QStringLiteral("_RSALDOBDT_")).toDouble()
                                       - rows.GetFieldValue(QStringLiteral("_RSALDOBCT_")).toDouble()) * 100)});
    // An entry is taken if a settlement account stands on either side. When no entries can be
    // opened, the list stays empty and the rows are still built from the opening balances, unlike
    // in the two registers above.
    if (OpenTaxEntries(IdInCondition(QStringLiteral("IDACCDT_"), settlement) + QStringLiteral("or") + IdInCondition(QStringLiteral("IDACCCT_"), settlement)))
        in.Entries = ReadEntries();
    // The row builder says which side it is looking at, so an entry between two settlement
    // accounts can be described once from each side.
    in.Operation = [this](const TTaxEntry& e, bool debit) { return DebtOperationText(e, debit); };
    in.Document = [this](const TTaxEntry& e) { return EntryDocumentText(e); };
    if (!AppendRows(DebtRows(in)))
        return;
    ReportTable->SetIndexFields(QStringLiteral("_IDKAG_;IDDOG_;ROWTYPE_"));
}
