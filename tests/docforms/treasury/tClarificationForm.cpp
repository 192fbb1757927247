// The Treasury clarification offscreen over the documents configuration: source rows marked "ИСХ"
// and correcting rows made from them only, the row page closed to source rows, the controls that a
// basis document or a receipt of funds closes, and the fill from a payment order with its checks,
// budget codes and purpose.

#include "docforms/treasury/uD2601DocForm.h"

#include "tTreasuryFormsFixture.h"

#include "windows/journals/uDocChoiceFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QTabWidget>

using namespace tTreasuryFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;

namespace {

template <bool Dbf>
class ClarificationForm : public TTreasuryFormsSuite<Dbf>
{
public:
    QPointer<TD2601DocForm> Clarification(int entity)
    {
        return this->template NewForm<TD2601DocForm>(QStringLiteral("ФК_УТОЧНЕНИЕ_ВИДА"), entity);
    }
};
using ClarificationFormFb = ClarificationForm<false>;
using ClarificationFormDbf = ClarificationForm<true>;

QStringList Rows(TDnDataSet* rows, const QStringList& keys)
{
    QStringList lines;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    const int at = c->RecNo();
    for (c->First(); !c->Eof(); c->Next()) {
        QStringList values;
        for (const QString& k : keys)
            values << (k == QStringLiteral("_SUM_") ? QString::number(rows->GetFieldValue(k).toDouble(), 'f', 2)
                                                    : FormText(rows->GetFieldValue(k)));
        lines << values.join(QLatin1Char('|'));
    }
    c->SetRecNo(at);
    return lines;
}

}  // namespace

template <bool Dbf>
void SourceAndCorrectingRows(ClarificationForm<Dbf>& t)
{
    QPointer<TD2601DocForm> form = t.Clarification(t.Entity(QStringLiteral("УТЧ")));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    EXPECT_EQ(form->Commands->Action(QStringLiteral("cmdAddElement"))->text(), QStringLiteral("Новая исходная строка"));
    // The row commands act from the table page.
    auto tablePage = [&] { form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid); };
    for (int i = 0; i < 2; ++i) {
        tablePage();
        form->cmdAddElementExecute();
    }
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(Rows(rows, {"_NPP_", "_NPPOLD_"}), (QStringList{QStringLiteral("1|ИСХ"), QStringLiteral("2|ИСХ")}));
    // A source row cannot be edited on the row page.
    form->ctTabSheetGridElementEnter();
    EXPECT_FALSE(form->ctTabSheetGridElement->isEnabled());
    // A correcting row from source row 2 names it, and can be edited.
    tablePage();
    form->cmdAddKorElementExecute();
    ASSERT_EQ(rows->RecordCount(), 3);
    EXPECT_EQ(FormText(rows->GetFieldValue(QStringLiteral("_NPPOLD_"))), QStringLiteral("2"));
    form->ctTabSheetGridElementEnter();
    EXPECT_TRUE(form->ctTabSheetGridElement->isEnabled());
    // On a correcting row the command refuses.
    tablePage();
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->cmdAddKorElementExecute();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Формирование уточняющей строки возможно\rтолько по исходным строкам!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Режим корректировки"));
    }
    EXPECT_EQ(rows->RecordCount(), 3);
    // A receipt of funds closes the basis panel; a basis closes the receipt flag and the corrected
    // document's details.
    form->ctDBCheckBoxIsDebet->click();
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctPanelDocOsn->isEnabled());
    EXPECT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_ISDEBET_"))), QStringLiteral("1"));
    form->ctDBCheckBoxIsDebet->click();
    SetValue(form->Document->JournalRecord, "_IDDOCOSN_", cds::Value(12345));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctPanelDocOsn->isEnabled());
    EXPECT_FALSE(form->ctDBCheckBoxIsDebet->isEnabled());
    EXPECT_FALSE(form->ctGroupBoxKDoc->isEnabled());
    EXPECT_FALSE(form->Commands->Action(QStringLiteral("cmdAddElement"))->isEnabled());
}
TEST_F(ClarificationFormFb, CorrectingRowsAreMadeFromSourceRowsOnly) { SourceAndCorrectingRows(*this); }
TEST_F(ClarificationFormDbf, CorrectingRowsAreMadeFromSourceRowsOnly) { SourceAndCorrectingRows(*this); }

template <bool Dbf>
void FillFromPaymentOrder(ClarificationForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("УПП"));
    const int kag = t.Counterparty(QStringLiteral("Получатель УПП"), QString(), QString());
    const int ls = t.Element(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QStringLiteral("07"), QStringLiteral("Л/с 07"), entity);
    const int otherLs = t.Element(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), QStringLiteral("08"), QStringLiteral("Л/с 08"), entity);
    auto order = NewDocument(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QDate(2024, 6, 3), QStringLiteral("412"), entity);
    SetValue(order->JournalRecord, "_DOCSUM_", cds::Value(2500.0));
    const std::pair<const char*, cds::Value> header[] = {
        {"_IDLS_", cds::Value(ls)},        {"_IDKAG_", cds::Value(kag)},         {"_IDANL1BS_", cds::Value(71)},
        {"_IDANL2BS_", cds::Value(72)},    {"_IDACCDS_", cds::Value(5)},         {"_IDANL1DS_", cds::Value(81)},
        {"_OKATO_", cds::Value(QStringLiteral("45286"))}, {"_NAZNPL01_", cds::Value(QStringLiteral("A"))},
        {"_NAZNPL02_", cds::Value(QStringLiteral("B"))},  {"_NAZNPL03_", cds::Value(QStringLiteral("C"))}};
    for (const auto& [key, value] : header)
        SetValue(order->Header, key, value);
    ASSERT_TRUE(order->ApplyDocument());
    const int orderId = RefIdOf(order->JournalValue(QStringLiteral("_ID_")));

    // Another personal account: refused even though the counterparty agrees.
    QPointer<TD2601DocForm> form = t.Clarification(entity);
    ASSERT_TRUE(form);
    SetValue(form->Document->Header, "_IDLS_", cds::Value(otherLs));
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(kag));
    SetValue(form->Document->JournalRecord, "_IDDOCOSN_", cds::Value(orderId));
    {
        TScriptedMessageBoxes boxes({IDYES, IDOK});
        form->DocOsnChosen();
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_TRUE(boxes.Asked()[1].Text.endsWith(QStringLiteral("Несовпадение реквизита 'Лицевой счет!'")));
    }
    EXPECT_EQ(RefIdOf(form->Document->JournalValue(QStringLiteral("_IDDOCOSN_"))), 0);
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
    tFormsFixture::CloseForms();

    // The order without rows gives one source row: its sum, the additional analytic as the budget
    // code, the debit's second as КОСГУ, and the purpose of its three parts.
    form = t.Clarification(entity);
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_IDDOCOSN_", cds::Value(orderId));
    {
        TScriptedMessageBoxes boxes({IDYES});
        form->DocOsnChosen();
    }
    TDnDataSet* rows = form->Document->Rows;
    EXPECT_EQ(Rows(rows, {"_NPP_", "_SUM_", "_IDKBK_", "_IDKOSGU_", "_OKATO_", "_NPPOLD_"}),
              QStringList{QStringLiteral("1|2500.00|81|72|45286|ИСХ")});
    EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_PURPOSE_")).toString().trimmed(),
              QStringLiteral("A") + QString(249, QLatin1Char(' ')) + QStringLiteral("B") + QString(249, QLatin1Char(' ')) + QStringLiteral("C"));
    EXPECT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_TYPEKDOC_"))), QStringLiteral("Заявка на кассовый расход"));
    EXPECT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_NUMKDOC_"))), QStringLiteral("412"));
    EXPECT_EQ(RefIdOf(form->Document->HeaderValue(QStringLiteral("_IDKAG_"))), kag);
    EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), 2500);
    // The source row is written with its mark and can be clarified.
    form->ctPageControl->setCurrentWidget(form->ctTabSheetGrid);
    form->cmdAddKorElementExecute();
    EXPECT_EQ(Rows(rows, {"_NPP_", "_NPPOLD_"}), (QStringList{QStringLiteral("1|ИСХ"), QStringLiteral("2|1")}));
    EXPECT_TRUE(form->cmdWriteExecute());
}
TEST_F(ClarificationFormFb, APaymentOrderBasisGivesSourceRowsAfterItsChecks) { FillFromPaymentOrder(*this); }
TEST_F(ClarificationFormDbf, APaymentOrderBasisGivesSourceRowsAfterItsChecks) { FillFromPaymentOrder(*this); }
