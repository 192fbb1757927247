// The bank statement offscreen over the documents configuration: a row's direction follows its
// sub-operation, a new row takes the current row's sub-operation, the header's totals follow the
// rows, and a payment order imported into an outgoing row replaces it by its rows (or fills it when
// it has one), refused for an incoming row or another account of the organisation.

#include "docforms/bank/uD0701DocForm.h"

#include "tBankFormsFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uAccount.h"
#include "engine/settlements/uRegisterKAG.h"

#include <QApplication>
#include <QTabWidget>

using namespace tBankFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;

template <bool Dbf>
class BankStatement : public TBankFormsSuite<Dbf>
{
public:
    int SubOperation(const QString& name, bool outgoing)
    {
        return this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ_ТАБЛИЦА"),
                                   {{QStringLiteral("DESCR_"), name}, {QStringLiteral("ISCREDIT_"), outgoing ? QStringLiteral("1") : QStringLiteral("0")}});
    }
    // A written payment order of the account to the counterparty with rows of the sums (none: the
    // journal's sum only).
    int Order(int entity, int account, int party, const QList<double>& sums)
    {
        auto order = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 6, 3), QStringLiteral("П-") + QString::number(sums.size()), entity);
        EXPECT_TRUE(order->Loaded);
        SetValue(order->Header, "_IDLS_", cds::Value(account));
        SetValue(order->Header, "_IDKAG_", cds::Value(party));
        double total = 0;
        for (int i = 0; i < sums.size(); ++i) {
            AddRow(*order, i + 1, sums.at(i), 0, 0);
            total += sums.at(i);
        }
        SetValue(order->JournalRecord, "_DOCSUM_", cds::Value(sums.isEmpty() ? 777.0 : total));
        EXPECT_TRUE(order->ApplyDocument());
        return RefIdOf(order->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    }
};
using BankStatementFb = BankStatement<false>;
using BankStatementDbf = BankStatement<true>;

namespace {

QList<double> RowSums(TDnDataSet* rows)
{
    QList<double> sums;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
        sums << rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    std::sort(sums.begin(), sums.end());
    return sums;
}

}  // namespace

template <bool Dbf>
void DirectionAndImport(BankStatement<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ВЫП"));
    const int incoming = t.SubOperation(QStringLiteral("Поступление от покупателя"), false);
    const int outgoing = t.SubOperation(QStringLiteral("Оплата поставщику"), true);
    const int party = t.Counterparty(QStringLiteral("ООО Поставщик"), QString(), QString());
    const int account = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"), {{QStringLiteral("DESCR_"), QStringLiteral("р/с 1")}});
    const int otherAccount = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"), {{QStringLiteral("DESCR_"), QStringLiteral("р/с 2")}});
    const int threeRows = t.Order(entity, account, party, {100, 200, 300});
    const int noRows = t.Order(entity, account, party, {});
    const int foreign = t.Order(entity, otherAccount, party, {50, 60});

    QPointer<TD0701DocForm> form = t.template NewForm<TD0701DocForm>(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    SetValue(form->Document->Header, "_IDLS_", cds::Value(account));
    // The sub-operation decides the direction; a new row takes the current row's sub-operation.
    AddRow(*form->Document, 1, 10, 0, 0);
    SetValue(rows, "_IDPOPER_", cds::Value(outgoing));
    form->POperChanged(true);
    EXPECT_TRUE(form->RowIsOutgoing());
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    form->cmdAddElementExecute();
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_"))), outgoing);
    EXPECT_TRUE(form->RowIsOutgoing());
    SetValue(rows, "_IDPOPER_", cds::Value(incoming));
    form->POperChanged(false);
    EXPECT_FALSE(form->RowIsOutgoing());
    // A payment document on an incoming row is refused.
    SetValue(rows, "_IDPPOSN_", cds::Value(threeRows));
    {
        TScriptedMessageBoxes answers({IDOK});
        EXPECT_FALSE(form->ImportPaymentDocument());
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked().front().Text, QStringLiteral("Операция должна быть операцией ВЫБЫТИЯ денежных средств!"));
    }
    SetValue(rows, "_IDPOPER_", cds::Value(outgoing));
    form->POperChanged(false);
    // "No" keeps the link and changes nothing else.
    {
        TScriptedMessageBoxes answers({IDNO});
        EXPECT_FALSE(form->ImportPaymentDocument());
    }
    EXPECT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPPOSN_"))), threeRows);
    // An order of another account is refused and the link removed.
    SetValue(rows, "_IDPPOSN_", cds::Value(foreign));
    {
        TScriptedMessageBoxes answers({IDYES, IDOK});
        EXPECT_FALSE(form->ImportPaymentDocument());
        EXPECT_TRUE(answers.Asked().back().Text.endsWith(QStringLiteral("Несовпадение реквизита 'лицевой счет!'")));
    }
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPPOSN_"))), 0);
    EXPECT_EQ(rows->RecordCount(), 2);
    // Three rows of the order replace the current row, with its links and sub-operation.
    SetValue(rows, "_IDPPOSN_", cds::Value(threeRows));
    {
        TScriptedMessageBoxes answers({IDYES});
        EXPECT_TRUE(form->ImportPaymentDocument());
    }
    ASSERT_EQ(rows->RecordCount(), 4);
    EXPECT_EQ(RowSums(rows), (QList<double>{10, 100, 200, 300}));
    int imported = 0;
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPPOSN_"))) != threeRows)
            continue;
        ++imported;
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))), party);
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_"))), outgoing);
        EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_ISCREDIT_"))), QStringLiteral("1"));
    }
    EXPECT_EQ(imported, 3);
    // An order without rows fills the current row from its journal sum.
    rows->First();
    SetValue(rows, "_IDPPOSN_", cds::Value(noRows));
    {
        TScriptedMessageBoxes answers({IDYES});
        EXPECT_TRUE(form->ImportPaymentDocument());
    }
    EXPECT_EQ(rows->RecordCount(), 4);
    EXPECT_EQ(RowSums(rows), (QList<double>{100, 200, 300, 777}));
    // The header's totals follow the rows: all four are outgoing.
    form->cmdCheckSumInDocumentExecute();
    EXPECT_DOUBLE_EQ(form->Document->HeaderValue(QStringLiteral("_CTSUM_")).toDouble(), 1377);
    EXPECT_DOUBLE_EQ(form->Document->HeaderValue(QStringLiteral("_DTSUM_")).toDouble(), 0);
    // Written in one go with the replaced row gone.
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdWriteExecute());
    TDnDataSet stored(nullptr, rows->TableKey);
    ASSERT_TRUE(stored.AddFieldCondition(QStringLiteral("_CONNECT_"), form->Document->JournalValue(QStringLiteral("_ID_")),
                                         QStringLiteral("="), QStringLiteral("and"), true));
    EXPECT_EQ(stored.RecordCount(), 4);
}
TEST_F(BankStatementFb, DirectionFollowsTheSubOperationAndAnOrderReplacesItsRow) { DirectionAndImport(*this); }
TEST_F(BankStatementDbf, DirectionFollowsTheSubOperationAndAnOrderReplacesItsRow) { DirectionAndImport(*this); }

template <bool Dbf>
void SettlementsFill(BankStatement<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("РСЧ"));
    const int outgoing = t.SubOperation(QStringLiteral("Оплата по расчетам"), true);
    const int party = t.Counterparty(QStringLiteral("ООО Кредитор"), QString(), QString());
    QPointer<TD0701DocForm> form = t.template NewForm<TD0701DocForm>(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    SetValue(form->Document->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
    AddRow(*form->Document, 1, 5, 0, 0);
    SetValue(rows, "_IDPOPER_", cds::Value(outgoing));
    SetValue(rows, "_IDKAG_", cds::Value(party));
    form->POperChanged(true);
    auto record = [](int account, double pay) {
        TKagRow r;
        r.IdAcc = account;
        r.SumPay = MoneyOf(pay);
        return r;
    };
    // Nothing to pay: the row stays as it was.
    form->WMFillFromRegister({record(11, 0)});
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 5);
    // Three settlements: the current row takes the first, two rows are added like it.
    form->WMFillFromRegister({record(11, 500), record(12, 0), record(13, 250.5), record(14, 100)});
    ASSERT_EQ(rows->RecordCount(), 3);
    EXPECT_EQ(RowSums(rows), (QList<double>{100, 250.5, 500}));
    for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next()) {
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDPOPER_"))), outgoing);
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))), party);
        EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_ISCREDIT_"))), QStringLiteral("1"));
    }
    // The totals follow: all of it goes out.
    EXPECT_DOUBLE_EQ(form->Document->HeaderValue(QStringLiteral("_CTSUM_")).toDouble(), 850.5);
}
TEST_F(BankStatementFb, ChosenSettlementsFillTheRowAndAddRowsLikeIt) { SettlementsFill(*this); }
TEST_F(BankStatementDbf, ChosenSettlementsFillTheRowAndAddRowsLikeIt) { SettlementsFill(*this); }

template <bool Dbf>
void RowBasis(BankStatement<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ОСН"));
    const int buyer = t.Counterparty(QStringLiteral("ООО Покупатель"), QString(), QString());
    const int other = t.Counterparty(QStringLiteral("ООО Другой"), QString(), QString());
    auto sale = NewDocument(QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ"), QDate(2024, 6, 1), QStringLiteral("Р-1"), entity);
    ASSERT_TRUE(sale->Loaded);
    SetValue(sale->Header, "_IDKAG_", cds::Value(buyer));
    SetValue(sale->JournalRecord, "_DOCSUM_", cds::Value(1000.0));
    SetValue(sale->JournalRecord, "_DOCNDS_", cds::Value(180.0));
    SetValue(sale->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("0")));
    ASSERT_TRUE(sale->ApplyDocument());
    const int saleId = RefIdOf(sale->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    QPointer<TD0701DocForm> form = t.template NewForm<TD0701DocForm>(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    SetValue(form->Document->JournalRecord, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
    AddRow(*form->Document, 1, 0, 0, 0);
    // A basis of another counterparty is refused and its link removed.
    SetValue(rows, "_IDKAG_", cds::Value(other));
    SetValue(rows, "_IDDOCOSN_", cds::Value(saleId));
    {
        TScriptedMessageBoxes answers({IDOK});
        form->ImportRowBasisDocument();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_TRUE(answers.Asked().front().Text.endsWith(QStringLiteral("Несовпадение реквизита 'контрагент!'")));
    }
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDOCOSN_"))), 0);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 0);
    // The buyer's sale fills an empty sum (its VAT added, the statement's VAT being included) and VAT.
    SetValue(rows, "_IDKAG_", cds::Value(buyer));
    SetValue(rows, "_IDDOCOSN_", cds::Value(saleId));
    {
        TScriptedMessageBoxes none;
        form->ImportRowBasisDocument();
        EXPECT_TRUE(none.Asked().empty());
    }
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 1180);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_NDS_")).toDouble(), 180);
    // A sum already there is never overwritten.
    SetValue(rows, "_SUM_", cds::Value(50.0));
    form->ImportRowBasisDocument();
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 50);
}
TEST_F(BankStatementFb, ARowsBasisOfItsCounterpartyFillsItsEmptySums) { RowBasis(*this); }
TEST_F(BankStatementDbf, ARowsBasisOfItsCounterpartyFillsItsEmptySums) { RowBasis(*this); }

// "СФ (аванс)" from a row: an advance paid out (an outgoing sub-operation) looks for a received
// advance invoice in the row's counter account, an advance received for an issued one; off the row
// page nothing happens.
template <bool Dbf>
void RowAdvanceInvoice(BankStatement<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("АВС"));
    const int outgoing = t.SubOperation(QStringLiteral("Аванс поставщику"), true);
    const int incoming = t.SubOperation(QStringLiteral("Аванс от покупателя"), false);
    const QString book = QStringLiteral("СПРАВОЧНИК.АВАНСОВЫЕ_СФ_ПОЛУЧЕННЫЕ");
    const int invoice = t.Host().AddRow(book, {{QStringLiteral("CODE_"), QStringLiteral("АВ-5")},
                                               {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                               {QStringLiteral("DATESF_"), QDate(2024, 6, 3)},
                                               {QStringLiteral("ISNOSF_"), QStringLiteral("0")}});
    ASSERT_GT(invoice, 0);
    // 84.02 keeps the received advance invoices as its first analytic for the time of the test.
    const int advances = AccountIdByCode(QStringLiteral(" 84.02"));
    ASSERT_GT(advances, 0);
    TAccountAnalyticForAWhile invoices(advances, 1, book);
    ASSERT_TRUE(invoices.Ok);

    QPointer<TD0701DocForm> form = t.template NewForm<TD0701DocForm>(QStringLiteral("БАНКОВСКАЯ_ВЫПИСКА"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    AddRow(*form->Document, 1, 100, 0, 0);
    SetValue(rows, "_IDPOPER_", cds::Value(outgoing));
    form->POperChanged(true);
    SetValue(rows, "_IDACCKS_", cds::Value(advances));
    SetValue(rows, "_IDANL1KS_", cds::Value(invoice));
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    form->ApplicationEvents1Idle();
    {
        TScriptedMessageBoxes none;
        form->cmdCheckAvSFExecute();
        EXPECT_TRUE(none.Asked().empty()) << "off the row page";
    }
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->ApplicationEvents1Idle();
    {
        TScriptedMessageBoxes answers({IDNO});
        form->cmdCheckAvSFExecute();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked().front().Text, QStringLiteral("Сформировать авансовую СФ?"));
    }
    SetValue(rows, "_IDPOPER_", cds::Value(incoming));
    form->POperChanged(true);
    SetValue(rows, "_IDACCKS_", cds::Value(advances));
    SetValue(rows, "_IDANL1KS_", cds::Value(invoice));
    {
        TScriptedMessageBoxes answers({IDOK});
        form->cmdCheckAvSFExecute();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked().front().Text, QStringLiteral("Нет данных для формирования авансовой СФ!"))
            << "an advance received looks for an issued invoice";
    }
}
TEST_F(BankStatementFb, ARowsAdvanceInvoiceFollowsTheDirection) { RowAdvanceInvoice(*this); }
TEST_F(BankStatementDbf, ARowsAdvanceInvoiceFollowsTheDirection) { RowAdvanceInvoice(*this); }
