// A budget obligation entered on the basis of another document, offscreen over the documents
// configuration: a receipt's rows grouped by their first two analytics into the basis month, a
// receipt without rows, an earlier obligation that the new one changes, a contract breakdown, the
// counterparty check, the answer No, and the rows the obligation had before replaced.

#include "docforms/treasury/uD1101DocForm.h"

#include "tTreasuryFormsFixture.h"

#include "windows/journals/uDocChoiceFrame.h"

using namespace tTreasuryFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;

namespace {

// Checks what a new budget obligation takes from the document chosen as its basis. Basis writes a
// source document and returns its id; Fill opens an obligation holding one marker row of 999,
// stores that id, scripts the answers and calls DocOsnChosen. The scenarios then compare the rows,
// turned into text by RowsText, along with header fields and the messages asked. Whether 999 is
// still there tells if the rows were replaced. Each scenario is a function template run with two
// fixtures, one per database, and closes its form before opening the next.
template <bool Dbf>
class ObligationBasis : public TTreasuryFormsSuite<Dbf>
{
public:
    // One table row of a basis document: the ids of its first two BS analytics and its sum. The KS
    // side is not given, so KS values found later in an obligation were put there by the form.
    struct TRow
    {
        int Anl1, Anl2;
        double Sum;
    };
    // A written document of the kind with the header's counterparty and analytics and the rows given.
    int Basis(const QString& kind, int entity, int kag, const QDate& date, double docSum, const QList<TRow>& rows,
              const QList<std::pair<const char*, cds::Value>>& header = {})
    {
        auto doc = NewDocument(kind, date, QStringLiteral("О-1"), entity);
        // Basis returns a value, and gtest's ASSERT macros need a void function, so a failure is
        // recorded here and the helper runs on.
        EXPECT_TRUE(doc->Loaded);
        // The document sum is given apart from the rows, because a receipt without rows has no
        // other amount: the bare one passes 40 and is expected to give a row of 40.00.
        SetValue(doc->JournalRecord, "_DOCSUM_", cds::Value(docSum));
        SetValue(doc->Header, "_IDKAG_", cds::Value(kag));
        for (const auto& [key, value] : header)
            SetValue(doc->Header, key, value);
        int npp = 0;
        for (const TRow& r : rows) {
            AddRow(*doc, ++npp, r.Sum, 0, 0);
            // The analytics go to the current row, so they must be set right after the AddRow of
            // their own row and before the next one.
            SetValue(doc->Rows, "_IDANL1BS_", cds::Value(r.Anl1));
            SetValue(doc->Rows, "_IDANL2BS_", cds::Value(r.Anl2));
        }
        EXPECT_TRUE(doc->ApplyDocument());
        return RefIdOf(doc->JournalValue(QStringLiteral("_ID_")));
    }
    // A new obligation of the counterparty with one row of its own, the basis chosen and the answer
    // given.
    QPointer<TD1101DocForm> Fill(int entity, int kag, int basis, int answer, std::vector<TScriptedMessageBoxes::TAsked>* asked = nullptr)
    {
        QPointer<TD1101DocForm> form = this->template NewForm<TD1101DocForm>(QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), entity);
        if (!form)
            return form;
        // The obligation is dated May while the bases are dated February or March, so a sum found
        // in _SUM3_ shows that the month came from the basis and not from the obligation.
        SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 5, 20)));
        SetValue(form->Document->Header, "_IDKAG_", cds::Value(kag));
        AddRow(*form->Document, 1, 999, 0, 0);
        SetValue(form->Document->JournalRecord, "_IDDOCOSN_", cds::Value(basis));
        // The boxes must be scripted before DocOsnChosen asks. The first answer is for the
        // question, and IDOK is there for a message that may follow; when none does,
        // DiscardPending gives up the unused answer.
        TScriptedMessageBoxes boxes({answer, IDOK});
        form->DocOsnChosen();
        boxes.DiscardPending();
        if (asked)
            *asked = boxes.Asked();
        return form;
    }
};
using ObligationBasisFb = ObligationBasis<false>;
using ObligationBasisDbf = ObligationBasis<true>;

// Gives one text per row, the values joined by a bar, with two decimals for a key containing SUM.
// Sorting makes the result independent of the row order; it is a sort of text, so a row 10 would
// stand before a row 2. The loop leaves the dataset at its end.
QStringList RowsText(TDnDataSet* rows, const QStringList& keys)
{
    QStringList lines;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next()) {
        QStringList values;
        for (const QString& k : keys)
            values << (k.contains(QStringLiteral("SUM")) ? QString::number(rows->GetFieldValue(k).toDouble(), 'f', 2)
                                                         : FormText(rows->GetFieldValue(k)));
        lines << values.join(QLatin1Char('|'));
    }
    lines.sort();
    return lines;
}

}  // namespace

template <bool Dbf>
void FromReceipt(ObligationBasis<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ПОС"));
    const int kag = t.Counterparty(QStringLiteral("Поставщик ПОС"), QString(), QString());
    const int ls = t.Element(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QStringLiteral("03"), QStringLiteral("Л/с 03"), entity);
    // The pair 11/21 occurs twice, 100 + 50 = 150, and 12/21 once with 25.5, so three rows become
    // two. The account in the header's _IDLS_ is expected as the third KS analytic of both.
    const int receipt = t.Basis(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), entity, kag, QDate(2024, 3, 15), 175.5,
                                {{11, 21, 100}, {12, 21, 25.5}, {11, 21, 50}}, {{"_IDLS_", cds::Value(ls)}});
    std::vector<TScriptedMessageBoxes::TAsked> asked;
    QPointer<TD1101DocForm> form = t.Fill(entity, kag, receipt, IDYES, &asked);
    ASSERT_TRUE(form);
    // One box means that only the question was asked and no refusal followed it.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, QStringLiteral("Ввести информацию по документу?"));
    // The row of the obligation's own is gone; two rows of the same pair add up in March.
    EXPECT_EQ(RowsText(form->Document->Rows, {"_NPP_", "_IDANL1BS_", "_IDANL2BS_", "_IDANL1KS_", "_IDANL2KS_", "_IDANL3KS_",
                                              "_SUM3_", "_SUM4_", "_SUM_", "_SUMALL_"}),
              (QStringList{QStringLiteral("1|11|21|11|21|%1|150.00|0.00|150.00|150.00").arg(ls),
                           QStringLiteral("2|12|21|12|21|%1|25.50|0.00|25.50|25.50").arg(ls)}));
    // The sum is 150 + 25.5; the replaced row of 999 has no part in it.
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 175.5);
    tFormsFixture::CloseForms();

    // A receipt without rows gives one row of its sum in its month.
    const int bare = t.Basis(QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ"), entity, kag, QDate(2024, 3, 15), 40,
                             {}, {{"_IDANL1BS_", cds::Value(31)}, {"_IDANL2BS_", cds::Value(32)}});
    form = t.Fill(entity, kag, bare, IDYES);
    ASSERT_TRUE(form);
    // With no rows to group, the analytics come from the receipt's header: 31 arrives as the first
    // on the BS side and 32 as the second on the KS side.
    EXPECT_EQ(RowsText(form->Document->Rows, {"_NPP_", "_IDANL1BS_", "_IDANL2KS_", "_SUM3_", "_SUM_", "_SUMALL_"}),
              QStringList{QStringLiteral("1|31|32|40.00|40.00|40.00")});
}
TEST_F(ObligationBasisFb, AReceiptsRowsAddUpByTheirAnalyticsInTheBasisMonth) { FromReceipt(*this); }
TEST_F(ObligationBasisDbf, AReceiptsRowsAddUpByTheirAnalyticsInTheBasisMonth) { FromReceipt(*this); }

template <bool Dbf>
void FromObligationAndBreakdown(ObligationBasis<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ИЗМ"));
    const int kag = t.Counterparty(QStringLiteral("Поставщик ИЗМ"), QString(), QString());
    const int element = t.Element(ObligationBook, QStringLiteral("0300-1"), QStringLiteral("БО 1"), entity);
    const int earlier = t.Basis(QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО"), entity, kag, QDate(2024, 2, 1), 300, {{41, 42, 300}},
                                {{"_IDBO_", cds::Value(element)}, {"_BONUM_", cds::Value(QStringLiteral("0300-1"))},
                                 {"_PROCAP_", cds::Value(10.0)}, {"_SPOSOB_", cds::Value(QStringLiteral("запрос котировок"))}});
    QPointer<TD1101DocForm> form = t.Fill(entity, kag, earlier, IDYES);
    ASSERT_TRUE(form);
    EXPECT_EQ(RowsText(form->Document->Rows, {"_NPP_", "_IDANL1BS_", "_SUM_", "_SUMDOP_"}),
              QStringList{QStringLiteral("1|41|300.00|300.00")});
    // The book element that the earlier obligation holds in _IDBO_ arrives in _IDIZMBO_ of the new
    // one, the link to the obligation being changed.
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDIZMBO_"))), element);
    EXPECT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_BONUM_"))), QStringLiteral("0300-1"));
    EXPECT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_SPOSOB_"))), QStringLiteral("запрос котировок"));
    tFormsFixture::CloseForms();

    // A breakdown's debit side becomes the obligation's credit side, and its budget code and КОСГУ
    // the debit's too.
    const int breakdown = t.Basis(QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ"), entity, kag, QDate(2024, 2, 1), 80, {{51, 52, 80}});
    form = t.Fill(entity, kag, breakdown, IDYES);
    ASSERT_TRUE(form);
    // Basis filled only the BS side with 51 and 52, so their presence on the KS side shows the
    // copy across.
    EXPECT_EQ(RowsText(form->Document->Rows, {"_NPP_", "_IDANL1KS_", "_IDANL2KS_", "_IDANL1BS_", "_IDANL2BS_", "_SUM_"}),
              QStringList{QStringLiteral("1|51|52|51|52|80.00")});
}
TEST_F(ObligationBasisFb, AnEarlierObligationIsChangedAndABreakdownGivesItsRows) { FromObligationAndBreakdown(*this); }
TEST_F(ObligationBasisDbf, AnEarlierObligationIsChangedAndABreakdownGivesItsRows) { FromObligationAndBreakdown(*this); }

template <bool Dbf>
void RefusedOrDeclined(ObligationBasis<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ОТК"));
    const int kag = t.Counterparty(QStringLiteral("Поставщик ОТК"), QString(), QString());
    const int other = t.Counterparty(QStringLiteral("Другой ОТК"), QString(), QString());
    const int receipt = t.Basis(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), entity, other, QDate(2024, 3, 15), 10, {{1, 2, 10}});
    std::vector<TScriptedMessageBoxes::TAsked> asked;
    QPointer<TD1101DocForm> form = t.Fill(entity, kag, receipt, IDYES, &asked);
    ASSERT_TRUE(form);
    // The question comes first and is answered Yes; the counterparty is compared only after that,
    // so the refusal is the second box.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].Caption, QStringLiteral("Режим ввода на основании"));
    EXPECT_TRUE(asked[1].Text.endsWith(QStringLiteral("Несовпадение реквизита 'контрагент!'")));
    // A refusal also clears the chosen basis, unlike the answer No below, which keeps it.
    EXPECT_EQ(RefIdOf(form->Document->JournalValue(QStringLiteral("_IDDOCOSN_"))), 0);
    EXPECT_EQ(RowsText(form->Document->Rows, {"_SUM_"}), QStringList{QStringLiteral("999.00")});
    tFormsFixture::CloseForms();

    // No: nothing changes, the basis stays chosen.
    const int own = t.Basis(QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ"), entity, kag, QDate(2024, 3, 15), 10, {{1, 2, 10}});
    form = t.Fill(entity, kag, own, IDNO);
    ASSERT_TRUE(form);
    EXPECT_EQ(RefIdOf(form->Document->JournalValue(QStringLiteral("_IDDOCOSN_"))), own);
    EXPECT_EQ(RowsText(form->Document->Rows, {"_SUM_"}), QStringList{QStringLiteral("999.00")});
    tFormsFixture::CloseForms();

    // A basis that cannot be opened changes nothing.
    form = t.Fill(entity, kag, 987654, IDYES);
    // The id 987654 belongs to no document written in this scenario. Only the rows are compared
    // here, not the messages or the basis field.
    ASSERT_TRUE(form);
    EXPECT_EQ(RowsText(form->Document->Rows, {"_SUM_"}), QStringList{QStringLiteral("999.00")});
}
TEST_F(ObligationBasisFb, ABasisOfAnotherCounterpartyIsRefusedAndNoChangesNothing) { RefusedOrDeclined(*this); }
TEST_F(ObligationBasisDbf, ABasisOfAnotherCounterpartyIsRefusedAndNoChangesNothing) { RefusedOrDeclined(*this); }
