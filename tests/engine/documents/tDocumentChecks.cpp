// The checks before posting, one table of cases over documents built in code: every kind rule and
// every message, on both storage kinds.
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uRefValues.h"

#include <functional>

namespace tDocumentChecks {

using namespace tDocumentFixture;

// The first account of the chart that asks for an analytic at level 1.
int AccountWithAnalytics(tDocumentsHost::TDocumentsHost& host)
{
    // Walks the chart's client set in its current order, which leaves the chart's cursor on the
    // found account, or at the end when none fits. Rows whose _ELEMENT_ flag is off are passed
    // over even if _IDSC1_ is filled.
    TDnDataSet* chart = host.ChartOfAccountsBook->MainDataSet;
    cds::ClientDataSet* c = chart->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        if (RefIdOf(chart->GetFieldValue(QStringLiteral("_IDSC1_"))) != 0 && RefFlagOf(chart->GetFieldValue(QStringLiteral("_ELEMENT_"))))
            return RefIdOf(chart->GetFieldValue(QStringLiteral("_ID_")));
    // 0 stands for not found, which the caller has to rule out before it uses the id.
    return 0;
}

// T is one of the two suites at the end, so the same table runs once on each storage kind. The
// function returns void because the ASSERT macros leave it with a plain return.
template <typename T>
void EveryRule(T& t)
{
    auto& host = t.Host();
    const int url = host.AddLegalEntity(QStringLiteral("П-"), QString());
    const int account = AccountWithAnalytics(host);
    ASSERT_NE(account, 0);
    // No template row is added under this operation. Cases use it to get past the rule that an
    // operation must be chosen, without making either side of the rows count as used.
    const int plain = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                  {{QStringLiteral("CODE_"), QStringLiteral("1")}, {QStringLiteral("DESCR_"), QStringLiteral("Без проводок")},
                                   {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("ISUSLUGA_"), QStringLiteral("0")}});
    // This operation gets one template below, with КСчТЧ on the credit side and an empty debit
    // side. That decides the two cases on the rows' accounts: the credit side is checked, the
    // debit side is not.
    const int creditRows = host.AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"),
                                       {{QStringLiteral("CODE_"), QStringLiteral("2")}, {QStringLiteral("DESCR_"), QStringLiteral("Кредит строк")},
                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("ISUSLUGA_"), QStringLiteral("0")}});
    host.AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), creditRows}, {QStringLiteral("CODE_"), QStringLiteral("1")},
                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                       {QStringLiteral("SHACCDT_"), QString()}, {QStringLiteral("SHACCCT_"), QStringLiteral("КСчТЧ")}});
    // A posted estimate of the same month, legal entity and counterparty.
    {
        // Dated 3 August 2024 for counterparty 55 and written, since the check of a later estimate
        // has to find it. The case of 31 August falls in the same month and is refused with this
        // number and date, while the one of 1 September passes.
        auto posted = NewDocument(QStringLiteral("ДИ_ФР_СМЕТА"), QDate(2024, 8, 3), QStringLiteral("СМ-1"), url);
        SetValue(posted->JournalRecord, "_IDKAG_", cds::Value(55));
        SetValue(posted->JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
        ASSERT_TRUE(posted->ApplyDocument(false));
    }

    // Both texts are only the first line of a message; the cases add a line break and the place of
    // the gap, with the row number for rows.
    const QString noAnalyticsHeader = QStringLiteral("Не заполнена аналитика в заголовочной части документа!");
    const QString noAnalyticsRows = QStringLiteral("Не заполнена аналитика в табличной части документа!");
    struct TCase
    {
        const char* Name;
        const char* Kind;
        QDate Date;
        std::function<void(TDocument&)> Fill;   // after number, date, legal entity
        QString Expected;                        // the message, or empty when the check passes
    };
    // The helpers return functions that keep their value by copy, because a fill runs later,
    // inside the loop, on a document that does not exist yet.
    auto sum = [](double v) { return [v](TDocument& d) { SetValue(d.JournalRecord, "_DOCSUM_", cds::Value(v)); }; };
    auto operation = [](int id) { return [id](TDocument& d) { SetValue(d.JournalRecord, "_IDHOPER_", cds::Value(id)); }; };
    // Runs a and then b, and nests for three steps: both(both(sum(10), operation(plain)), x) sets
    // the sum, the operation and then x.
    auto both = [](std::function<void(TDocument&)> a, std::function<void(TDocument&)> b) {
        return [a, b](TDocument& d) { a(d); b(d); };
    };
    // Row number 1, sum 10, quantity 1, no VAT. The row stays current in the set, so a later
    // SetValue on d.Rows edits it, and its number is the 1 in the row messages.
    auto row = [](TDocument& d) { AddRow(d, 1, 10, 1, 0); };
    const QDate day(2024, 8, 15);
    // A refused case must produce one message, so its fill satisfies the rules that would answer
    // earlier. The first case shows the order: it also lacks a sum and an operation, yet only the
    // message about the document's details is expected. Pairs bracket a limit, as with the budget
    // obligations of 31 December 2008, refused, and 1 January 2009, accepted.
    const TCase cases[] = {
        {"no number", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", day,
         [](TDocument& d) { SetValue(d.JournalRecord, "_DOCNUM_", cds::Value(QString())); }, QStringLiteral("Неверно заполнены реквизиты документа!")},
        {"no legal entity", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", day, [](TDocument& d) { SetValue(d.JournalRecord, "_IDURL_", cds::Value(0)); },
         QStringLiteral("Неверно заполнены реквизиты документа!")},
        {"payment of 0", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", day, operation(plain), QStringLiteral("Сумма документа не должна быть равной 0!")},
        {"goods receipt of 0", "ПОСТУПЛЕНИЕ_ТОВАРОВ", day, operation(plain), QString()},
        {"bank statement of 0 with a debit turnover", "БАНКОВСКАЯ_ВЫПИСКА", day,
         both(operation(plain), [](TDocument& d) { SetValue(d.Header, "_DTSUM_", cds::Value(5.0)); }), QString()},
        {"bank statement of 0", "БАНКОВСКАЯ_ВЫПИСКА", day, operation(plain), QStringLiteral("Сумма документа не должна быть равной 0!")},
        {"no operation", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", day, sum(10), QStringLiteral("У документа не выбрана хоз.операция!")},
        {"acceptance needs no operation", "АКЦЕПТ", day, sum(10), QString()},
        {"refund request needs no operation", "ФК_ЗАЯВКА_НА_ВОЗВРАТ", day, sum(10), QString()},
        {"refund request of 0", "ФК_ЗАЯВКА_НА_ВОЗВРАТ", day, [](TDocument&) {}, QStringLiteral("Сумма документа не должна быть равной 0!")},
        {"annulment request of 0 needs no operation", "ФК_АННУЛИРОВАНИЕ_ЗАЯВКИ", day, [](TDocument&) {}, QString()},
        {"payment clarification needs no operation", "ФК_УТОЧНЕНИЕ_ВИДА", day, sum(10), QString()},
        {"header account without its analytic", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", day,
         both(both(sum(10), operation(plain)), [account](TDocument& d) { SetValue(d.Header, "_IDACCKS_", cds::Value(account)); }),
         noAnalyticsHeader + QStringLiteral("\r\nКорр. счет Аналитика 1")},
        {"header side switched off", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", day,
         both(both(sum(10), operation(plain)),
              [account](TDocument& d) {
                  SetValue(d.Header, "_IDACCKS_", cds::Value(account));
                  // The fill is that of the refused case before it apart from this flag, so the
                  // pass comes from the flag.
                  d.CheckHeaderKS = false;
              }),
         QString()},
        {"header analytic filled", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", day,
         both(both(sum(10), operation(plain)),
              [account](TDocument& d) {
                  SetValue(d.Header, "_IDACCKS_", cds::Value(account));
                  // The account asks for an analytic at level 1 and the header now has one. No
                  // record with id 3 is made here, so the case is about the field being filled.
                  SetValue(d.Header, "_IDANL1KS_", cds::Value(3));
              }),
         QString()},
        {"rows credit side used by the templates", "ПОСТУПЛЕНИЕ_ТОВАРОВ", day,
         both(both(operation(creditRows), row),
              [account](TDocument& d) {
                  // The warehouse is given in the header so that the rule on stock rows stays
                  // quiet and cannot answer in place of the one tested.
                  SetValue(d.Header, "_IDSCLAD_", cds::Value(1));
                  SetValue(d.Rows, "_IDACCKS_", cds::Value(account));
                  d.CheckRowsKS = true;
              }),
         noAnalyticsRows + QStringLiteral("\r\n(Корр. счет Аналитика 1 № п/п 1)")},
        {"rows debit side not used by the templates", "ПОСТУПЛЕНИЕ_ТОВАРОВ", day,
         both(both(operation(creditRows), row),
              [account](TDocument& d) {
                  SetValue(d.Header, "_IDSCLAD_", cds::Value(1));
                  SetValue(d.Rows, "_IDACCBS_", cds::Value(account));
                  // The flag is on here too, yet the check passes, since the operation's only
                  // template leaves the debit side empty.
                  d.CheckRowsBS = true;
              }),
         QString()},
        {"stock row without a warehouse", "ПОСТУПЛЕНИЕ_ТОВАРОВ", day, both(operation(plain), row),
         QStringLiteral("Не заполнен реквизит cклад! (№ п/п 1)")},
        {"stock row without a responsible person", "ВЫБЫТИЕ_МПЗ", day,
         both(both(operation(plain), row), [](TDocument& d) { SetValue(d.Rows, "_IDSCLAD_", cds::Value(4)); }),
         QStringLiteral("Не заполнен реквизит МОЛ! (№ п/п 1)")},
        {"warehouse in the header", "ПОСТУПЛЕНИЕ_ТОВАРОВ", day,
         both(both(operation(plain), row), [](TDocument& d) { SetValue(d.Header, "_IDSCLAD_", cds::Value(4)); }), QString()},
        {"budget obligation of 2008 without its obligation", "БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО", QDate(2008, 12, 31),
         both(sum(10), operation(plain)), QStringLiteral("Не заполнен реквизит 'Бюджетное обязательство'!")},
        {"budget obligation of 2009", "БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО", QDate(2009, 1, 1), both(sum(10), operation(plain)), QString()},
        {"second estimate of the month", "ДИ_ФР_СМЕТА", QDate(2024, 8, 31),
         [](TDocument& d) { SetValue(d.JournalRecord, "_IDKAG_", cds::Value(55)); },
         QStringLiteral("За данный месяц проведен документ № \"СМ-1\" от 03/08/2024")},
        {"estimate of the next month", "ДИ_ФР_СМЕТА", QDate(2024, 9, 1),
         [](TDocument& d) { SetValue(d.JournalRecord, "_IDKAG_", cds::Value(55)); }, QString()},
        {"debt row without a counterparty", "ДИ_ДК_ЗАДОЛЖЕННОСТЬ", day, row,
         QStringLiteral("Не заполнен реквизит Контрагент! (№ п/п 1)")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh document per case, never written, keeps the fill of one case out of the next, so
        // all cases can share the number Ч-1.
        auto doc = NewDocument(QString::fromUtf8(c.Kind), c.Date, QStringLiteral("Ч-1"), url);
        // NewDocument returns before inserting any record when the kind did not load, so Fill must
        // not run on such a document.
        ASSERT_TRUE(doc->Loaded);
        c.Fill(*doc);
        // Made after the fill, so the script covers just the boxes of CheckBeforePost. One OK is
        // enough, because a refusal shows a single message.
        TScriptedMessageBoxes boxes({IDOK});
        const bool passed = doc->CheckBeforePost();
        if (c.Expected.isEmpty()) {
            EXPECT_TRUE(passed);
            EXPECT_TRUE(boxes.Asked().empty()) << (boxes.Asked().empty() ? std::string() : boxes.Asked()[0].Text.toStdString());
            // A passing check asks nothing and leaves the scripted OK unused, so the answer is
            // dropped before the script object ends.
            boxes.DiscardPending();
        } else {
            EXPECT_FALSE(passed);
            // Stops here unless there is one box, as the next lines read the first entry. The
            // count also shows that the check does not go on to report further rules.
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, c.Expected);
            EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим проведения"));
        }
    }
}

using FbChecks = TDocumentsSuite<false>;
using DbfChecks = TDocumentsSuite<true>;

TEST_F(FbChecks, EveryRuleBeforePostingWithItsMessage) { EveryRule(*this); }
TEST_F(DbfChecks, EveryRuleBeforePostingWithItsMessage) { EveryRule(*this); }

}  // namespace tDocumentChecks
