// Invoices end to end, on embedded Firebird and on a dBASE folder: a received and an issued invoice
// of two lines are typed into the invoice form, written, posted from the journal of documents
// with the VAT entries their operation's template gives (written out below by hand), printed
// through the invoice printed form of their direction (the lines and the totals read back with
// xlrd) and unposted from the journal again.

#include "docforms/invoices/uD1401DocForm.h"
#include "docforms/invoices/uInvoiceFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"
#include "tFormsPosting.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "engine/documents/uDocument.h"

using namespace tDocumentFixture;
using namespace tFormsFixture;
using namespace tFormsPosting;

namespace {

template <bool Dbf>
class InvoiceEndToEnd : public TEndToEndSuite<Dbf>
{
protected:
    void SetUp() override
    {
        TEndToEndSuite<Dbf>::SetUp();
        RegisterInvoiceForms();
    }
};
using InvoiceEndToEndFb = InvoiceEndToEnd<false>;
using InvoiceEndToEndDbf = InvoiceEndToEnd<true>;

// One direction: the kind, its operation's VAT entry and the printed form with the lines it prints
// ("%1" the counterparty's name).
struct TInvoiceCase
{
    const char* Kind;
    const char* Debit;
    const char* Credit;
    const char* Print;
    std::initializer_list<const char*> Lines;
};

const TInvoiceCase kInvoiceCases[] = {
    {"СФ_ПОЛУЧЕННЫЙ", "19.03", "60.01", "СФ_ПОЛУЧЕННЫЙ",
     {"Продавец: %1|||||||||(2)", "Бумага офисная|4.00|50.00|200.00|0.00|0.20|40.00|240.00|Россия",
      "Доставка|2.00|30.00|60.00|0.00|0.10|6.00|66.00", "Всего к оплате|||260.00|X||46.00|306.00"}},
    {"СФ_ВЫДАННЫЙ", "90.03", "68.02", "СФ_ВЫДАННЫЙ",
     {"Покупатель: %1|||||||||(6)", "Бумага офисная|4.00|50.00|200.00|0.00|0.20|40.00|240.00|Россия",
      "Доставка|2.00|30.00|60.00|0.00|0.10|6.00|66.00", "Всего к оплате|||260.00|X||46.00|306.00"}},
};

int Acc(const char* code)
{
    return AccountIdByCode(QLatin1Char(' ') + QString::fromUtf8(code));
}

// A line typed into the row page of the form: the quantity, price and rate run the chain to the
// amount, VAT and total.
void TypeLine(TD1401DocForm* form, const QString& text, const char* quantity, const char* price, const char* rate,
              const QString& country)
{
    NewRow(form);
    Type(form, "ctDBEditEltDescr", text);
    Type(form, "ctDBEditEltSumEd", QString::fromLatin1(price));
    Type(form, "ctDBEditEltStNDS", QString::fromLatin1(rate));
    Type(form, "ctDBEditEltCol", QString::fromLatin1(quantity));
    if (!country.isEmpty())
        Type(form, "ctDBEditEltCountry", country);
}

template <bool Dbf>
void InvoicesEndToEnd(InvoiceEndToEnd<Dbf>& t)
{
    const QString tag = Dbf ? QStringLiteral("д") : QStringLiteral("ф");
    const QString partyName = QStringLiteral("ООО Партнер ") + tag;
    const int party = t.Element(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СФК-") + tag, partyName,
                                {{QStringLiteral("DESCRFULL_"), partyName}, {QStringLiteral("DESCRPRNT_"), partyName}});
    ASSERT_GT(party, 0);
    QList<int> accounts;
    for (const TInvoiceCase& c : kInvoiceCases)
        for (const char* code : {c.Debit, c.Credit}) {
            ASSERT_GT(Acc(code), 0) << code;
            accounts << Acc(code);
        }
    const std::map<int, qint64> before = Totals(accounts);
    QList<std::pair<const TInvoiceCase*, int>> posted;
    for (const TInvoiceCase& c : kInvoiceCases) {
        SCOPED_TRACE(c.Kind);
        const QString kind = QString::fromUtf8(c.Kind);
        const int operation = AddOperation(t.Host(), kind, QStringLiteral("НДС по ") + kind + QLatin1Char(' ') + tag, {}, "ДОК.НДС.",
                                           c.Debit, c.Credit);
        const QString number = QStringLiteral("СФ-") + tag + QString::number(posted.size() + 1);
        QPointer<TD1401DocForm> form = NewForm<TD1401DocForm>(t, kind, number, operation);
        ASSERT_TRUE(form);
        SetValue(form->Document->JournalRecord, "_IDKAG_", cds::Value(party));
        SetValue(form->Document->Header, "_IDKAG_", cds::Value(party));
        SetValue(form->Document->JournalRecord, "_ISNDS_", cds::Value(QStringLiteral("1")));
        form->ShowValues();
        TypeLine(form, QStringLiteral("Бумага офисная"), "4", "50", "20", QStringLiteral("Россия"));
        TypeLine(form, QStringLiteral("Доставка"), "2", "30", "10", QString());
        const int id = WriteAndClose(form);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(EntriesOf(id).isEmpty()) << "no entries before posting";
        PostFromJournal(id, {IDYES}, {QStringLiteral("Провести документ?")});
        // The template's VAT, entered line by line under the line's text.
        const QString entry = QStringLiteral("%1>%2:%3:P:%4").arg(QString::fromUtf8(c.Debit), QString::fromUtf8(c.Credit));
        EXPECT_EQ(EntriesOf(id), (QStringList{entry.arg(QStringLiteral("40.00"), QStringLiteral("Бумага офисная")),
                                              entry.arg(QStringLiteral("6.00"), QStringLiteral("Доставка"))}));
        {
            TDocument stored(nullptr, QString(), id);
            EXPECT_EQ(FormText(stored.JournalValue(QStringLiteral("_SFNUM_"))), number);
            EXPECT_DOUBLE_EQ(stored.JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 260);
            EXPECT_DOUBLE_EQ(stored.JournalValue(QStringLiteral("_DOCNDS_")).toDouble(), 46);
            EXPECT_EQ(FormText(stored.JournalValue(QStringLiteral("_SFTYPE_"))),
                      kind == QStringLiteral("СФ_ВЫДАННЫЙ") ? QStringLiteral("Р") : QStringLiteral("П"));
        }

        // Printed through the invoice form of the direction: the number and date, the parties, each
        // line and the totals to pay.
        const QStringList sheet = PrintThroughForm<TD1401DocForm>(t, kind, id, c.Print);
        QStringList lines{QStringLiteral("СЧЕТ-ФАКТУРА № %1 от 20.05.2024|||||||||(1)").arg(number)};
        for (const char* l : c.Lines)
            lines << QString::fromUtf8(l).replace(QStringLiteral("%1"), partyName);
        EXPECT_EQ(Among(sheet, lines), lines) << sheet.join(QLatin1Char('\n')).toStdString();
        posted << std::pair{&c, id};
    }
    // Unposted from the journal: no entries, the totals back.
    for (const auto& [c, id] : posted) {
        SCOPED_TRACE(c->Kind);
        PostFromJournal(id, {IDYES}, {QStringLiteral("Отменить проведение документа?")});
        EXPECT_TRUE(EntriesOf(id).isEmpty());
    }
    EXPECT_EQ(Totals(accounts), before);
}
TEST_F(InvoiceEndToEndFb, InvoicesAreWrittenPostedPrintedAndUnposted) { InvoicesEndToEnd(*this); }
TEST_F(InvoiceEndToEndDbf, InvoicesAreWrittenPostedPrintedAndUnposted) { InvoicesEndToEnd(*this); }

}  // namespace
