// The payment order, the payment request and the acceptance offscreen over the documents
// configuration: the purpose kept in its three parts and the tax requisites brought into their
// stored form on writing, the code builder handing its code only to the open order that asked, the
// request's acceptance switch and the acceptance's sums.

#include "docforms/bank/uD0601DocForm.h"
#include "docforms/bank/uD0602DocForm.h"
#include "docforms/bank/uD0603DocForm.h"
#include "docforms/bank/uSetKBKForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include "tBankFormsFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace tBankFormsFixture;
using namespace tDocumentFixture;
using tFormsFixture::FormText;

template <bool Dbf>
class BankForms : public TBankFormsSuite<Dbf>
{
public:
    // The stored header of a written document.
    QString Stored(TCustomDocumentForm* form, const char* key)
    {
        TDnDataSet stored(nullptr, form->Document->Header->TableKey);
        stored.AddFieldCondition(QStringLiteral("_CONNECT_"), form->Document->JournalValue(QStringLiteral("_ID_")), QStringLiteral("="),
                                 QStringLiteral("and"), true);
        return stored.RecordCount() > 0 ? FormText(stored.GetFieldValue(QString::fromLatin1(key))) : QStringLiteral("<none>");
    }
    // A new payment order of a legal entity of its own, and the code builder its "Заполнить КБК"
    // opened.
    QPointer<TSetKBKForm> OrderWithBuilder(const QString& entity, QPointer<TD0601DocForm>& form)
    {
        form = this->template NewForm<TD0601DocForm>(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), this->Entity(entity));
        if (!form)
            return nullptr;
        form->cmdSetKBKExecute();
        return form->KbkBuilder;
    }
};
using BankFormsFb = BankForms<false>;
using BankFormsDbf = BankForms<true>;

template <bool Dbf>
void OrderPurposeAndTaxRequisites(BankForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ПЛП"));
    QPointer<TD0601DocForm> form = t.template NewForm<TD0601DocForm>(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 4, 10)));
    // A purpose over two parts: the blank at the end of the first part survives the write.
    const QString purpose = QString(249, QLatin1Char('a')) + QStringLiteral(" b");
    form->ctMemoNaznPl->setPlainText(purpose);
    EXPECT_EQ(form->ctLabelLel->text(), QString::number(purpose.size()));
    // A tax payment: the empty requisites are stored as "0".
    SetValue(header, "_ISNALOG_", cds::Value(QStringLiteral("1")));
    SetValue(header, "_KBK_", cds::Value(QStringLiteral("18210102010011000110")));
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdWriteExecute());
    EXPECT_EQ(t.Stored(form, "_NAZNPL01_").size(), 249);   // the blank goes with the storage's padding
    EXPECT_EQ(t.Stored(form, "_NAZNPL02_"), QStringLiteral("b"));
    for (const char* key : {"_STATUS_", "_OKATO_", "_OKTMO_", "_OSNOVAN_", "_DECLNUM_", "_TYPEPL_"})
        EXPECT_EQ(t.Stored(form, key), QStringLiteral("0")) << key;
    EXPECT_EQ(t.Stored(form, "_KBK_"), QStringLiteral("18210102010011000110"));
    // Not a tax: the requisites go, the code stays.
    SetValue(header, "_ISNALOG_", cds::Value(QStringLiteral("0")));
    SetValue(header, "_PERIODD_", cds::Value(QStringLiteral("МС")));
    form->Modified = true;
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdWriteExecute());
    for (const char* key : {"_STATUS_", "_OKATO_", "_PERIODD_", "_TYPEPL_"})
        EXPECT_EQ(t.Stored(form, key), QString()) << key;
    EXPECT_EQ(t.Stored(form, "_KBK_"), QStringLiteral("18210102010011000110"));
    // Loaded again, the memo shows the purpose as typed.
    const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
    form->close();
    QApplication::processEvents();
    QPointer<TD0601DocForm> again = t.template OpenForm<TD0601DocForm>(new TDocument(nullptr, QString(), id, true, false), domEdit);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ctMemoNaznPl->toPlainText(), purpose);
    EXPECT_FALSE(again->Modified);
}
TEST_F(BankFormsFb, AnOrderKeepsItsPurposeAndStoresItsTaxRequisitesNormalised) { OrderPurposeAndTaxRequisites(*this); }
TEST_F(BankFormsDbf, AnOrderKeepsItsPurposeAndStoresItsTaxRequisitesNormalised) { OrderPurposeAndTaxRequisites(*this); }

TEST_F(BankFormsFb, TheCodeBuilderHandsItsCodeOnlyToTheOpenOrderThatAsked)
{
    QPointer<TD0601DocForm> form;
    QPointer<TSetKBKForm> builder = OrderWithBuilder(QStringLiteral("КБК"), form);
    ASSERT_TRUE(form && builder);
    // The first use chooses no kind and shows no code, also when a part is looked at; with the kind
    // chosen, nothing chosen gives zeros.
    EXPECT_EQ(builder->Code(), QString());
    EXPECT_EQ(builder->VidKlassButtons->checkedButton(), nullptr);
    for (const char* panel : {"ctPanelFKR", "ctPanelVidDoh", "ctPanelInFin", "ctPanelOutFin"})
        EXPECT_FALSE(builder->findChild<QWidget*>(QString::fromLatin1(panel))->isVisibleTo(builder)) << panel;
    builder->ctRefChoiceFrameMainctDBEditChange();
    EXPECT_EQ(builder->Code(), QString());
    builder->findChild<QRadioButton*>(QStringLiteral("ctRadioVidKlass0"))->click();
    EXPECT_TRUE(builder->ctPanelFKR->isVisibleTo(builder));
    EXPECT_EQ(builder->Code(), QString(20, QLatin1Char('0')));
    // "Закрыть" hands nothing over.
    builder->cmdCloseExecute();
    QApplication::processEvents();
    EXPECT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_KBK_"))), QString());
    form->cmdSetKBKExecute();
    builder = form->KbkBuilder;
    ASSERT_TRUE(builder);
    builder->ctStaticTextKBK->setText(QStringLiteral("18210102010011000110"));
    builder->cmdSaveExecute();
    QApplication::processEvents();
    EXPECT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_KBK_"))), QStringLiteral("18210102010011000110"));
    // The last code is remembered for the next use.
    form->cmdSetKBKExecute();
    builder = form->KbkBuilder;
    ASSERT_TRUE(builder);
    EXPECT_EQ(builder->Code(), QStringLiteral("18210102010011000110"));
    // The order closes while the builder is open: "Применить" touches nothing.
    {
        TScriptedMessageBoxes answers({IDNO});
        form->close();
        QApplication::processEvents();
    }
    ASSERT_FALSE(form);
    QApplication::processEvents();
    ASSERT_TRUE(builder);
    builder->ctStaticTextKBK->setText(QStringLiteral("1"));
    builder->cmdSaveExecute();
    QApplication::processEvents();
    EXPECT_FALSE(builder);
}

// Elements of the classifiers chosen in the builder's frames as a user does (the code typed into a
// frame's find box, the one match offered taken from its list): the code is made of the elements'
// codes, each frame showing its element as the book presents it (with the shipped catalogue: code
// and name) and the element's name beside it; "Применить" hands that code to the order.
TEST_F(BankFormsFb, TheCodeBuilderJoinsTheCodesOfTheChosenElements)
{
    struct TPartCase
    {
        const char* Frame;
        const char* Book;
        const char* Code;
        const char* Name;
    };
    // Codes the budget configuration (which other tests of this program switch on) does not
    // make, so that each find box offers this test's element alone.
    const TPartCase parts[] = {{"ctRefChoiceFramePPP", "СПРАВОЧНИК.ППП", "182", "Федеральная налоговая служба"},
                               {"ctRefChoiceFrameRazdel", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ", "0106", "Обеспечение деятельности финансовых органов"},
                               {"ctRefChoiceFrameCelSt", "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ", "0012345", "Руководство и управление"},
                               {"ctRefChoiceFrameVidR", "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ", "244", "Прочая закупка товаров"},
                               {"ctRefChoiceFrameKOSGU", "СПРАВОЧНИК.КОСГУ", "225", "Работы, услуги по содержанию имущества"}};
    for (const TPartCase& p : parts)
        Host().AddRow(QString::fromUtf8(p.Book), {{QStringLiteral("CODE_"), QString::fromUtf8(p.Code)},
                                                  {QStringLiteral("DESCR_"), QString::fromUtf8(p.Name)},
                                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    QPointer<TD0601DocForm> form;
    QPointer<TSetKBKForm> builder = OrderWithBuilder(QStringLiteral("КБЭ"), form);
    ASSERT_TRUE(form && builder);
    builder->findChild<QRadioButton*>(QStringLiteral("ctRadioVidKlass0"))->click();
    for (const TPartCase& p : parts) {
        SCOPED_TRACE(p.Frame);
        auto* frame = builder->findChild<TRefChoiceFrame*>(QString::fromLatin1(p.Frame));
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->FieldValue(), 0);
        frame->ShowFindBox();
        QLineEdit* find = frame->ctComboBoxFind->lineEdit();
        ASSERT_NE(find, nullptr);
        QTest::keyClicks(find, QString::fromUtf8(p.Code));
        ASSERT_EQ(frame->FoundIDs.size(), 1);
        // The one match offered is taken as the list's activation gives it.
        emit frame->ctComboBoxFind->activated(0);
        EXPECT_NE(frame->FieldValue(), 0);
        // The frame shows the element as its book presents it; the name stands beside it.
        EXPECT_EQ(frame->ctDBEdit->text(), frame->DisplayText());
        EXPECT_TRUE(frame->ctDBEdit->text().startsWith(QString::fromUtf8(p.Code)));
        auto* name = builder->findChild<QLabel*>(QString::fromLatin1(p.Frame).replace(QStringLiteral("ctRefChoiceFrame"), QStringLiteral("ctStaticText")));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QString::fromUtf8(p.Name));
    }
    const QString code = QStringLiteral("18201060012345244225");
    EXPECT_EQ(builder->ctStaticTextKBK->text(), code);
    builder->DnButton1->click();
    QApplication::processEvents();
    EXPECT_FALSE(builder);
    EXPECT_EQ(FormText(form->Document->HeaderValue(QStringLiteral("_KBK_"))), code);
    {
        TScriptedMessageBoxes answers({IDNO});
        form->close();
        QApplication::processEvents();
    }
}

template <bool Dbf>
void RequestAndAcceptance(BankForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("АКЦ"));
    QPointer<TD0602DocForm> request = t.template NewForm<TD0602DocForm>(QStringLiteral("ПЛАТЕЖНОЕ_ТРЕБОВАНИЕ"), entity);
    ASSERT_TRUE(request);
    request->ApplicationEvents1Idle();
    EXPECT_FALSE(request->ctDBEditAcceptSr->isEnabled());
    EXPECT_TRUE(request->ctDBEditUslOpl->isEnabled());
    request->ctDBCheckBoxAccept->click();
    request->ApplicationEvents1Idle();
    EXPECT_TRUE(request->ctDBEditAcceptSr->isEnabled());
    EXPECT_FALSE(request->ctDBEditUslOpl->isEnabled());
    EXPECT_EQ(FormText(request->Document->HeaderValue(QStringLiteral("_ACCEPT_"))), QStringLiteral("1"));
    // A purpose of exactly 250 characters fills the first part alone.
    request->ctMemoNaznPl->setPlainText(QString(250, QLatin1Char('z')));
    request->ctMemoNaznPlExit();
    EXPECT_EQ(FormText(request->Document->HeaderValue(QStringLiteral("_NAZNPL01_"))).size(), 250);
    EXPECT_EQ(FormText(request->Document->HeaderValue(QStringLiteral("_NAZNPL02_"))), QString());
    // The memo stops at 750 characters.
    request->ctMemoNaznPl->setPlainText(QString(760, QLatin1Char('y')));
    EXPECT_EQ(request->ctMemoNaznPl->toPlainText().size(), 750);

    QPointer<TD0603DocForm> form = t.template NewForm<TD0603DocForm>(QStringLiteral("АКЦЕПТ"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    const struct
    {
        const char* Answer;
        double Requested, Accepted, Refused, DocSum;
    } cases[] = {{"0", 1000, 600, 400, 600}, {"1", 1000, 600, 400, 400}, {"0", 1000, 1200, -200, 1200}};
    for (const auto& c : cases) {
        SetValue(header, "_ISACCEPT_", cds::Value(QString::fromLatin1(c.Answer)));
        SetValue(header, "_PPSUM_", cds::Value(c.Requested));
        SetValue(header, "_YESSUM_", cds::Value(c.Accepted));
        form->ctDBEditYesSumExit();
        EXPECT_DOUBLE_EQ(header->GetFieldValue(QStringLiteral("_NOSUM_")).toDouble(), c.Refused) << c.Answer << c.Accepted;
        EXPECT_DOUBLE_EQ(form->Document->JournalValue(QStringLiteral("_DOCSUM_")).toDouble(), c.DocSum) << c.Answer << c.Accepted;
    }
}
TEST_F(BankFormsFb, ARequestsAcceptanceTermsAndAnAcceptancesSums) { RequestAndAcceptance(*this); }
TEST_F(BankFormsDbf, ARequestsAcceptanceTermsAndAnAcceptancesSums) { RequestAndAcceptance(*this); }

namespace {

// While it lives, the order's choice from a book answers the text given and remembers the books asked.
class TChosenElement
{
public:
    explicit TChosenElement(QString answer) : Answer(std::move(answer))
    {
        Saved = TD0601DocForm::ChooseElementHook();
        TD0601DocForm::ChooseElementHook() = [this](const QString& book, const QString&) {
            Books << book;
            return Answer;
        };
    }
    ~TChosenElement() { TD0601DocForm::ChooseElementHook() = Saved; }
    QString Answer;
    QStringList Books;

private:
    std::function<QString(const QString&, const QString&)> Saved;
};

}  // namespace

// A note chosen from the book of notes goes in at the cursor, by the button or by Ctrl+Space in
// the memo: "$" starts a new line, the contract's note replaces its mark; the typed text stays.
template <bool Dbf>
void NoteInsertion(BankForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ПРМ"));
    const int contract = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("CODE_"), QStringLiteral("Д-9")},
                                                                              {QStringLiteral("DESCR_"), QStringLiteral("Договор поставки")},
                                                                              {QStringLiteral("PRIMPP_"), QStringLiteral("по договору Д-9")},
                                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    QPointer<TD0601DocForm> form = t.template NewForm<TD0601DocForm>(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), entity);
    ASSERT_TRUE(form);
    SetValue(form->Document->Header, "_IDDOG_", cds::Value(contract));
    form->ctPageControl->setCurrentWidget(form->ctTabSheetPP);
    form->ctMemoNaznPl->setPlainText(QStringLiteral("Оплата счета 12 "));
    form->ctMemoNaznPl->moveCursor(QTextCursor::End);
    TChosenElement chosen(QStringLiteral("[ПРИМДОГ]$НДС не облагается"));
    form->ctSpeedButtonPrimPp->click();
    EXPECT_EQ(form->ctMemoNaznPl->toPlainText(), QStringLiteral("Оплата счета 12 по договору Д-9\nНДС не облагается"));
    EXPECT_EQ(chosen.Books, QStringList{QStringLiteral("СПРАВОЧНИК.ПРИМЕЧАНИЯ_ПП")});
    // Ctrl+Space in the memo: the same choice, at the start of the text this time.
    chosen.Answer = QStringLiteral("Срочно. ");
    form->ctMemoNaznPl->moveCursor(QTextCursor::Start);
    QTest::keyClick(form->ctMemoNaznPl, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(form->ctMemoNaznPl->toPlainText(), QStringLiteral("Срочно. Оплата счета 12 по договору Д-9\nНДС не облагается"));
    EXPECT_EQ(chosen.Books.size(), 2);
    // Nothing chosen: nothing changes.
    chosen.Answer.clear();
    form->ctSpeedButtonPrimPp->click();
    EXPECT_EQ(form->ctMemoNaznPl->toPlainText(), QStringLiteral("Срочно. Оплата счета 12 по договору Д-9\nНДС не облагается"));
}
TEST_F(BankFormsFb, ANoteFromItsBookGoesInAtTheCursorByButtonOrCtrlSpace) { NoteInsertion(*this); }
TEST_F(BankFormsDbf, ANoteFromItsBookGoesInAtTheCursorByButtonOrCtrlSpace) { NoteInsertion(*this); }

// The tax kind fills the status, ОКТМО, period indicator, order of payment and the tax office with
// its default account; requisites it does not have are left as typed.
template <bool Dbf>
void TaxKind(BankForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("НВД"));
    const int officeAccount = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"), {{QStringLiteral("DESCR_"), QStringLiteral("р/с ИФНС")}});
    const int office = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"),
                                       {{QStringLiteral("DESCR_"), QStringLiteral("ИФНС № 5")}, {QStringLiteral("IDDEFLS_"), officeAccount}});
    const int tax = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.НАЛОГИ_И_ОТЧИСЛЕНИЯ"),
                                    {{QStringLiteral("DESCR_"), QStringLiteral("Налог на имущество")}, {QStringLiteral("STATUSPL_"), QStringLiteral("01")},
                                     {QStringLiteral("OKTMO_"), QStringLiteral("28701000")}, {QStringLiteral("PERIOD_"), 1},
                                     {QStringLiteral("OTER_"), 5}, {QStringLiteral("IDKAG_"), office}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    QPointer<TD0601DocForm> form = t.template NewForm<TD0601DocForm>(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    SetValue(header, "_ISNALOG_", cds::Value(QStringLiteral("1")));
    SetValue(header, "_OKATO_", cds::Value(QStringLiteral("28401000000")));
    SetValue(header, "_IDNALOG_", cds::Value(tax));
    form->ApplyTaxKind();
    auto h = [&](const char* key) { return FormText(header->GetFieldValue(QString::fromLatin1(key))); };
    EXPECT_EQ(h("_STATUS_"), QStringLiteral("01"));
    EXPECT_EQ(h("_OKTMO_"), QStringLiteral("28701000"));
    EXPECT_EQ(h("_OKATO_"), QStringLiteral("28401000000")) << "the tax kind has none: the typed one stays";
    EXPECT_EQ(h("_PERIODD_"), QStringLiteral("КВ"));
    EXPECT_EQ(h("_OTERPL_"), QStringLiteral("5"));
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_"))), office);
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAGLS_"))), officeAccount);
    EXPECT_TRUE(form->Modified);
}
TEST_F(BankFormsFb, TheTaxKindFillsTheTaxRequisitesAndTheRecipient) { TaxKind(*this); }
TEST_F(BankFormsDbf, TheTaxKindFillsTheTaxRequisitesAndTheRecipient) { TaxKind(*this); }

// The basis, the period indicator and the payment type of a tax payment are chosen from their
// enumerations by the button or by Space in the edit; the two letters of the choice are stored.
TEST_F(BankFormsFb, TheTwoLetterRequisitesTakeTheFirstTwoLettersOfTheChoice)
{
    const int entity = Entity(QStringLiteral("ДВБ"));
    QPointer<TD0601DocForm> form = NewForm<TD0601DocForm>(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), entity);
    ASSERT_TRUE(form);
    form->ctPageControl->setCurrentWidget(form->ctTabSheetPP);
    SetValue(form->Document->Header, "_ISNALOG_", cds::Value(QStringLiteral("1")));
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->ctGroupBoxNalog->isEnabled());
    const struct
    {
        QLineEdit* Edit;
        QToolButton* Button;
        const char* Book;
        const char* Column;
        const char* Choice;
        const char* Stored;
    } cases[] = {
        {form->ctDBEditOsnovan, form->ctSpeedButtonOsnovan, "ПЕРЕЧИСЛЕНИЕ.ОСНОВАНИЯ_ПЛАТЕЖА", "_OSNOVAN_", "ТП - платежи текущего года", "ТП"},
        {form->ctDBEditPeriodDay, form->ctSpeedButtonPeriod, "ПЕРЕЧИСЛЕНИЕ.ПОКАЗАТЕЛИ_НП", "_PERIODD_", "КВ - квартальный", "КВ"},
        {form->ctDBEditTypePl, form->ctSpeedButtonTypePl, "ПЕРЕЧИСЛЕНИЕ.ТИПЫ_ПЛАТЕЖА", "_TYPEPL_", "ПЕ - пени", "ПЕ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Column);
        TChosenElement chosen(QString::fromUtf8(c.Choice));
        c.Button->click();
        EXPECT_EQ(FormText(form->Document->HeaderValue(QString::fromLatin1(c.Column))), QString::fromUtf8(c.Stored));
        EXPECT_EQ(c.Edit->text(), QString::fromUtf8(c.Stored));
        // Space in the edit asks again.
        SetValue(form->Document->Header, c.Column, cds::Value(QString()));
        QTest::keyClick(c.Edit, Qt::Key_Space);
        EXPECT_EQ(FormText(form->Document->HeaderValue(QString::fromLatin1(c.Column))), QString::fromUtf8(c.Stored));
        EXPECT_EQ(chosen.Books, (QStringList{QString::fromUtf8(c.Book), QString::fromUtf8(c.Book)}));
        // Nothing chosen leaves the value.
        chosen.Answer.clear();
        c.Button->click();
        EXPECT_EQ(FormText(form->Document->HeaderValue(QString::fromLatin1(c.Column))), QString::fromUtf8(c.Stored));
    }
}

// "Заполнить" on an order: the own account's template with the contract, the sum and the VAT in the
// account's kopeck signs; the user's words after "$" kept; asked first when a purpose exists.
template <bool Dbf>
void FillPurpose(BankForms<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ЗПЛ"));
    const int own = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"),
                                    {{QStringLiteral("DESCR_"), QStringLiteral("р/с основной")}, {QStringLiteral("STHET_"), QStringLiteral("40702810000000000001")},
                                     {QStringLiteral("VIDKOP_"), QStringLiteral("-00")}, {QStringLiteral("DECSEP_"), QStringLiteral("-")},
                                     {QStringLiteral("MEMOSH_"), QStringLiteral("Оплата по дог.<Номер договора> от <Дата договора> сумма <Сумма> <Сумма НДС> $ без примечаний")}});
    const int contract = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), {{QStringLiteral("CODE_"), QStringLiteral("Д-7")},
                                                                              {QStringLiteral("DOGDATE_"), QDate(2024, 2, 1)},
                                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    QPointer<TD0601DocForm> form = t.template NewForm<TD0601DocForm>(QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    SetValue(form->Document->Header, "_IDLS_", cds::Value(own));
    SetValue(form->Document->Header, "_IDDOG_", cds::Value(contract));
    SetValue(journal, "_DOCSUM_", cds::Value(1500.5));
    SetValue(journal, "_DOCNDS_", cds::Value(250.08));
    SetValue(journal, "_ISNDS_", cds::Value(QStringLiteral("1")));
    SetValue(journal, "_ISVTCNDS_", cds::Value(QStringLiteral("1")));
    form->ctMemoNaznPl->setPlainText(QStringLiteral("старый текст $ по счету 15"));
    {
        TScriptedMessageBoxes answers({IDNO});
        form->cmdFillNaznPlExecute();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Заполнить поле 'Назначение платежа'?"));
    }
    EXPECT_EQ(form->ctMemoNaznPl->toPlainText(), QStringLiteral("старый текст $ по счету 15")) << "No keeps the text";
    {
        TScriptedMessageBoxes answers({IDYES});
        form->cmdFillNaznPlExecute();
    }
    EXPECT_EQ(form->ctMemoNaznPl->toPlainText().toStdString(),
              QStringLiteral("Оплата по дог.Д-7 от 01.02.2024 сумма 1500-50 В т.ч.НДС=250-08 $ по счету 15").toStdString());
}
TEST_F(BankFormsFb, FillBuildsThePurposeFromTheOwnAccountsTemplate) { FillPurpose(*this); }
TEST_F(BankFormsDbf, FillBuildsThePurposeFromTheOwnAccountsTemplate) { FillPurpose(*this); }
