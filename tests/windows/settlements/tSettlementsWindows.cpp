// The windows offscreen: the register in the pay mode opened by a stand-in document window (1127
// fills it, only the amount to pay edits, "В документ" answers 1128, a closed document gets
// nothing), the analysis mode, a refused fill that leaves the window closable, and the act sending
// a line to its document (1133) after the question.

#include "engine/settlements/tSettlementsFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "core/references/uReference.h"
#include "windows/references/uInitDateFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "reports/fill/uCounterpartyRegisters.h"
#include "engine/settlements/uRegisterKAG.h"
#include "windows/settlements/uRegisterKAGForm.h"
#include "engine/settlements/uRegisterKAGSverka.h"
#include "windows/settlements/uRegisterKAGSverkaForm.h"
#include "windows/settlements/uSettlementsRegistration.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uTableEditorForm.h"
#include "platform/workbook/uF1Book.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QApplication>
#include <QGroupBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

using namespace tSettlements;

namespace {

// A document window as far as the registers see it: it records the messages it receives and
// takes the rows to pay from the register window that answered.
class TStandInDocument : public QWidget
{
public:
    // Codes are kept in arrival order and the tests compare the whole vector, so a repeated or
    // extra message fails as surely as a missing one.
    std::vector<int> Received;
    std::vector<TKagRow> Paid;
    // Zero means no act line has arrived yet.
    int ActLineDocument = 0;

protected:
    bool event(QEvent* e) override
    {
        if (auto* m = dynamic_cast<TSettlementMessage*>(e)) {
            Received.push_back(m->Code);
            // qobject_cast gives null for a null pointer or for another class, so a message with
            // no such sender is still recorded above and only the reading of rows is skipped.
            if (auto* reg = qobject_cast<TRegisterKAGForm*>(m->Sender.data()); reg && reg->Register_)
                Paid = reg->Register_->RowsToPay();
            // The grid's row number is used directly as the index into Lines, so a current row
            // must be set in the act before it sends.
            if (auto* act = qobject_cast<TRegisterKAGSverkaForm*>(m->Sender.data()); act && act->Act)
                ActLineDocument = act->Act->Lines[size_t(act->ctDBGrid->currentRow())].IdDoc;
            // Returning true tells Qt the event was recognised and handled here.
            return true;
        }
        return QWidget::event(e);
    }
};

void Deliver()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

// Saves a picture only on request. With DN_SCREENSHOT_DIR empty the window is neither resized nor
// shown, so no check after a call may rely on either. With /tmp/p and "act" the picture is
// /tmp/p/settle-act.png.
void Grab(QWidget* w, const char* name)
{
    const QByteArray dir = qgetenv("DN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w->resize(1100, 520);
    w->show();
    // show() leaves layout and similar work queued, so it is delivered before the window is
    // painted into the picture.
    Deliver();
    w->grab().save(QString::fromUtf8(dir) + QStringLiteral("/settle-") + QString::fromLatin1(name) + QStringLiteral(".png"));
}

}  // namespace

class SettlementsWindows : public TSettlementsSuite<false>
{
protected:
    // Any message box that a test does not expect is a failure, not a wait.
    TScriptedMessageBoxes Unexpected;
    // The headless configuration's catalogue knows the counterparties, contracts, taxes and
    // employees but not the legal entities, sectors, КБК and currencies: each of those four frames
    // says "Нет такого справочника!" once and stays empty; the window works on.
    static constexpr int MissingBooks = 4;
    // Has to run before the windows are built, because the boxes come up while the frames are
    // being created. One window needs 4 queued answers, two windows need 4 * 2 = 8.
    void ExpectMissingBooks(int windows = 1)
    {
        for (int i = 0; i < MissingBooks * windows; ++i)
            Unexpected.Queue(IDOK);
    }
};

TEST_F(SettlementsWindows, RegisterInPayModeTalksToItsDocument)
{
    // Both entries debit 62 for the same counterparty on the same day and differ in the second
    // part of the analytics, 13 against 0. They must stay two rows, 500 and 250, and not merge
    // into one of 750.
    TEntry a, b;
    a.Date = b.Date = QDate(2024, 2, 1);
    a.Debit = Acc62, a.DtAnl = KD(3, 13), a.Credit = Acc90, a.Sum = 500, a.Doc = 1;
    b.Debit = Acc62, b.DtAnl = KD(3, 0), b.Credit = Acc90, b.Sum = 250, b.Doc = 2;
    ASSERT_TRUE(Db->Post({a, b}));
    // Created without a parent, because the test itself deletes it halfway through to play a
    // document closed before its register.
    auto* document = new TStandInDocument;
    auto* reg = new TRegisterKAG(document);
    reg->FltrType = QStringLiteral("2");
    reg->ChooseMode = true;
    reg->IdKag = 3;
    reg->EDate = QDate(2024, 2, 29);
    reg->ETime = QStringLiteral("12:00:00");
    reg->DocSum = 600;
    // The filter gets the same FltrType as the register and is saved before the window is built.
    // The account list is checked straight after construction, before any fill, and must already
    // show this choice.
    reg->Filter.FltrType = reg->FltrType;
    reg->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62});
    ASSERT_TRUE(reg->SaveFilter());
    ExpectMissingBooks();
    auto* form = new TRegisterKAGForm(reg, reg->Title, 0, QStringLiteral("DOC_REGISTER_KAG"), QString(), QString(), 0);
    // Positions matter in the checks that follow: item 0 is 60.01 and item 1 is the account put
    // into the filter above.
    EXPECT_EQ(form->ctCheckListBoxAccount->count(), 3);
    EXPECT_EQ(form->ctCheckListBoxAccount->item(0)->checkState(), Qt::Unchecked);   // 60.01 is not in "_4_"
    EXPECT_EQ(form->ctCheckListBoxAccount->item(1)->checkState(), Qt::Checked);
    // True means the message was queued for a live window. The rows appear only once Deliver() has
    // run.
    ASSERT_TRUE(PostSettlementMessage(form, kMsgSettlementsFill, document));
    Deliver();
    ASSERT_EQ(form->ctDBGrid->rowCount(), 2);
    EXPECT_TRUE(form->cmdFillDocument->isEnabled());
    // isHidden() is used because the form has not been shown: isVisible() would be false for its
    // child widgets in either mode and would prove nothing.
    EXPECT_FALSE(form->ctPanelTotalPay->isHidden());
    EXPECT_TRUE(form->ctGroupBoxChk->isHidden());
    EXPECT_FALSE(form->ctRefChoiceFrameKAG->ctSpeedButton->isEnabled());
    // The total is 500 + 250 = 750. Nothing is marked for payment yet, so the unpaid rest equals
    // the whole document sum of 600. The document sum is written with a point and the counted
    // totals with a comma, and the checks keep that difference.
    EXPECT_EQ(form->ctEditTotalDebet->text(), QStringLiteral("750,00"));
    EXPECT_EQ(form->ctEditTotalDocument->text(), QStringLiteral("600.00"));
    EXPECT_EQ(form->ctEditTotalNotPay->text(), QStringLiteral("600,00"));
    // Only the amount to pay edits.
    const int pay = int(TRegisterKAGForm::Columns().indexOf(QStringLiteral("SUMPAY_")));
    // Columns are looked up by name, so a change in their order does not make the checks below
    // read the wrong cell.
    const int pod = int(TRegisterKAGForm::Columns().indexOf(QStringLiteral("SUMPOD_")));
    EXPECT_TRUE(form->ctDBGrid->item(0, pay)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(form->ctDBGrid->item(0, pod)->flags() & Qt::ItemIsEditable);
    // Setting the item's text makes the table report a change, as typing would, so the totals are
    // recounted with no Deliver() in between: 200 to pay leaves 600 - 200 = 400.
    form->ctDBGrid->item(0, pay)->setText(QStringLiteral("200"));
    EXPECT_EQ(form->ctEditTotalSumPay->text(), QStringLiteral("200,00"));
    EXPECT_EQ(form->ctEditTotalNotPay->text(), QStringLiteral("400,00"));
    Grab(form, "register-pay");
    form->cmdFillDocument->trigger();
    Deliver();
    ASSERT_EQ(document->Received, std::vector<int>{kMsgSettlementsToDocument});
    // The grid shows two rows but only the one with an amount to pay is handed over. Its 200 is
    // compared as 20000, in hundredths.
    ASSERT_EQ(document->Paid.size(), 1u);
    EXPECT_EQ(document->Paid[0].SumPay, Kop(20000));
    // The document closes: the answer is dropped.
    delete document;
    // The register still has its CallerWindow member, but the window behind it is gone, so posting
    // must report false. The command is then triggered once more to show that the user can still
    // press it without harm.
    EXPECT_FALSE(PostSettlementMessage(reg->CallerWindow, kMsgSettlementsToDocument, form));
    form->cmdFillDocument->trigger();
    Deliver();
    // The stored table was never touched.
    EXPECT_EQ(Db->CountRows(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ")), 0);
    delete form;
}

TEST_F(SettlementsWindows, AnalysisModeAndARefusedFill)
{
    // No document is passed and no mode is set, which gives the analysis mode: nothing to send to,
    // so the command that fills a document is off and the payment panel is hidden.
    auto* reg = new TRegisterKAG();
    ExpectMissingBooks();
    auto* form = new TRegisterKAGForm(reg, reg->Title, 0, QStringLiteral("REGISTER_KAG"), QString(), QString(), 0);
    EXPECT_FALSE(form->cmdFillDocument->isEnabled());
    EXPECT_TRUE(form->ctPanelTotalPay->isHidden());
    EXPECT_FALSE(form->cmdCountTotal->isVisible());
    // An empty period end: the message, and the window can close again.
    form->FilterSet->Edit();
    // A default-constructed value clears the date. The change is bracketed by Edit() and Post(),
    // so the fill finds it in the filter record.
    form->FilterSet->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value());
    form->FilterSet->Post();
    {
        // A script of its own for this block, so Asked() holds just the box raised by the refused
        // fill and not the ones from opening the window.
        TScriptedMessageBoxes answers({IDOK});
        form->cmdSetFormFilter->trigger();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Не заполнена дата окончания периода!"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Ошибка"));
    }
    EXPECT_TRUE(form->CanClose);
    EXPECT_TRUE(form->cmdExit->isEnabled());
    EXPECT_TRUE(form->cmdSetFormFilter->isEnabled());
    // "Сброс" puts today as the end again.
    form->cmdClearFormFilter->trigger();
    EXPECT_EQ(reg->Filter.EDate, QDate::currentDate());
    // Checking an item writes the whole ids.
    form->ctCheckListBoxAccount->item(2)->setCheckState(Qt::Checked);
    // The expected text is the id of item 2 alone between underscores, so it also shows that no
    // other account is still checked. trimmed() keeps padding in the field from mattering.
    EXPECT_EQ(form->FilterSet->GetFieldValue(QStringLiteral("_STRACC_")).toString().trimmed(),
              QStringLiteral("_%1_").arg(Acc68));
    delete form;
}

TEST_F(SettlementsWindows, ActSendsADocumentLineAfterTheQuestion)
{
    const QDate d(2024, 4, 2);
    TEntry e;
    e.Date = d;
    e.Debit = Acc51, e.Credit = Acc62, e.CtAnl = KD(5, 15), e.Sum = 90, e.Doc = 31, e.Kind = KindBank;
    e.Descr = QStringLiteral("[Платежное поручение] аванс");
    // The sale starts as a copy of the payment to share its date. Every field that must differ is
    // then set, and the credit analytics and the description are emptied, or they would carry over
    // from the payment.
    TEntry s = e;
    s.Debit = Acc62, s.DtAnl = KD(5, 15), s.Credit = Acc90, s.CtAnl = {}, s.Sum = 120, s.Doc = 32, s.Kind = KindSale;
    s.Descr.clear();
    ASSERT_TRUE(Db->Post({e, s}));
    auto* document = new TStandInDocument;
    auto* act = new TRegisterKAGSverka(document);
    act->FltrType = QStringLiteral("1");
    act->ChooseMode = true;
    act->IdKag = 5;
    act->BDate = QDate(2024, 1, 1);
    act->EDate = QDate(2024, 12, 31);
    act->Filter.FltrType = act->FltrType;
    act->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62});
    ASSERT_TRUE(act->SaveFilter());
    ExpectMissingBooks();
    auto* form = new TRegisterKAGSverkaForm(act, act->Title, 0, QStringLiteral("DOC_REGISTER_KAGSVERKA"), QString(), QString(), 0);
    ASSERT_TRUE(PostSettlementMessage(form, kMsgSettlementsFill, document));
    Deliver();
    // Two documents give five rows. Row 0 is a balance line and row 1 is the payment, and the
    // steps below pick them by these numbers.
    ASSERT_EQ(form->ctDBGrid->rowCount(), 5);
    // The bracketed words at the start of the description come out as the short "ПП:". The two
    // spaces after it are part of the expected text.
    EXPECT_EQ(form->ctDBGrid->item(1, 1)->text(), QStringLiteral("Б.выписка 31 от 02.04.2024 ПП:  аванс"));
    Grab(form, "act");
    // A balance line sends nothing; a document line asks and sends.
    form->ctDBGrid->setCurrentCell(0, 0);
    // No answer is queued for this press, so a question asked about a balance line would count as
    // an unexpected box and fail the test.
    form->cmdFillDocument->trigger();
    Deliver();
    EXPECT_TRUE(document->Received.empty());
    form->ctDBGrid->setCurrentCell(1, 0);
    {
        // Answers are used in order: the first press is refused and must send nothing, the second
        // is confirmed and sends.
        TScriptedMessageBoxes answers({IDNO, IDYES});
        form->cmdFillDocument->trigger();
        Deliver();
        EXPECT_TRUE(document->Received.empty());
        form->cmdFillDocument->trigger();
        Deliver();
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Перенести информацию в документ?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Контроль"));
    }
    // Three presses in all, on the balance line, refused and confirmed, leave exactly one message.
    ASSERT_EQ(document->Received, std::vector<int>{kMsgSettlementsActLine});
    // 31 is the payment's document number, so the line read is the selected one and not the sale,
    // whose number is 32.
    EXPECT_EQ(document->ActLineDocument, 31);
    EXPECT_EQ(Db->CountRows(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ_СВЕРКА")), 0);
    delete form;
    delete document;
}

TEST_F(SettlementsWindows, MenuCommandsOpenBothWindows)
{
    RegisterSettlementWindows();
    // The commands return no window to the test, so the open ones are counted by class among the
    // application's top-level widgets.
    auto openWindows = [] {
        int kag = 0, act = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            kag += qobject_cast<TRegisterKAGForm*>(w) ? 1 : 0;
            act += qobject_cast<TRegisterKAGSverkaForm*>(w) ? 1 : 0;
        }
        return std::make_pair(kag, act);
    };
    ExpectMissingBooks(2);
    OpenCounterpartyRegister(nullptr, 101, 0);
    OpenReconciliationRegister(nullptr, 102, 0);
    EXPECT_EQ(openWindows(), std::make_pair(1, 1));
    // The windows are collected first and deleted afterwards, because deleting changes the set of
    // top-level widgets. QPointer turns null if a window goes away along with an earlier one, and
    // the check then skips it.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TSettlementsWindow*>(w))
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        if (w)
            delete w.data();
}

TEST_F(SettlementsWindows, PrintShowsTheRowsInTheTableEditorAndTheFilterKeepsSectorAndSource)
{
    TTableEditorForm::Register();
    RegisterCounterpartyRegisters();   // what the program's report registration installs
    // The report's template is copied alone into a temporary folder, so the print depends on this
    // one form and not on what is installed on the machine.
    QTemporaryDir forms;
    ASSERT_TRUE(QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/РЕГИСТР_КОНТРАГЕНТЫ.vts"),
                            QDir(forms.path()).filePath(QStringLiteral("РЕГИСТР_КОНТРАГЕНТЫ.vts"))));
    TDnF1BookEnvironment e;
    // The lambda holds a reference to the temporary folder. The folder is declared before the
    // scope object, so it is destroyed after it and the path stays valid while this environment is
    // in use.
    e.FormsDir = [&forms] { return forms.path() + QLatin1Char('/'); };
    // A fixed separator makes the "500.00" expected below independent of the machine's locale.
    e.DecimalSeparator = [] { return QChar(u'.'); };
    TDnF1BookEnvironmentScope scope(e);
    // The hook is static and so shared by the whole program. The old value is kept here and put
    // back at the end.
    const auto previousChoice = TDNReportCustom::ChooseTemplateHook;
    QStringList asked;
    // Answers the choice of template in place of the user: it records which report asked and
    // returns the name of the copied file without its extension.
    TDNReportCustom::ChooseTemplateHook = [&asked](const QString& key, QString& code) {
        asked << key;
        code = QStringLiteral("РЕГИСТР_КОНТРАГЕНТЫ");
    };
    TEntry a;
    a.Date = QDate(2024, 2, 1);
    a.Debit = Acc62, a.DtAnl = KD(3, 13), a.Credit = Acc90, a.Sum = 500, a.Doc = 1;
    ASSERT_TRUE(Db->Post({a}));
    auto* reg = new TRegisterKAG();
    reg->Filter.EDate = QDate(2024, 2, 29);
    reg->Filter.StrAcc = TSettlementFilter::CheckedText({Acc62});
    reg->Filter.PrntType = QStringLiteral("2");
    ASSERT_TRUE(reg->SaveFilter());
    ExpectMissingBooks();
    auto* form = new TRegisterKAGForm(reg, reg->Title, 0, QStringLiteral("REGISTER_KAG"), QString(), QString(), 0);
    // Without sectors and outside budget mode the sector and the source of finance are switched off.
    auto* sector = form->findChild<TRefChoiceFrame*>(QStringLiteral("ctEnumChoiceFrameUA"));
    auto* source = form->findChild<QComboBox*>(QStringLiteral("ctDBComboBoxIFin"));
    ASSERT_TRUE(sector && source);
    EXPECT_FALSE(sector->isEnabled());
    EXPECT_FALSE(source->isEnabled());
    // A source typed goes into the user's filter record, and back out with "Сброс".
    source->setCurrentText(QStringLiteral("ВБ"));
    EXPECT_EQ(form->FilterSet->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed(), QStringLiteral("ВБ"));
    // Emptied again before the fill, as the entry posted above names no source of finance.
    source->setCurrentText(QString());
    EXPECT_EQ(form->FilterSet->GetFieldValue(QStringLiteral("_IFIN_")).toString().trimmed(), QString());
    // In this mode the rows are asked for by the window's own command, where the pay mode is
    // filled by a message from the document.
    form->cmdSetFormFilter->trigger();
    Deliver();
    ASSERT_EQ(form->ctDBGrid->rowCount(), 1);
    form->cmdPrint->trigger();
    Deliver();
    EXPECT_EQ(asked, QStringList{QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ")});
    // Printing gives back no pointer to the editor it opens, so it is searched for among the
    // top-level widgets. The assertion after the loop guards the use of the pointer.
    TTableEditorForm* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<TTableEditorForm*>(w))
            editor = t;
    ASSERT_NE(editor, nullptr);
    QStringList rows;
    const TF1Book61& book = editor->Book();
    // Rows and columns of the book count from 1. The name in column 1 and the sum in column 4 are
    // joined with "|", so one text proves that both stand in the same row.
    for (int r = 1; r <= book.LastRow(); ++r)
        rows << book.TextRC(r, 1) + QLatin1Char('|') + book.TextRC(r, 4);
    EXPECT_TRUE(rows.contains(QStringLiteral("Контрагент 3|500.00"))) << rows.join(QLatin1Char('\n')).toStdString();
    // With a single row the total repeats its sum.
    EXPECT_TRUE(rows.contains(QStringLiteral("Итого|500.00"))) << rows.join(QLatin1Char('\n')).toStdString();
    // No start date: the balance on the period's end.
    EXPECT_TRUE(rows.contains(QStringLiteral("на 29.02.2024|"))) << rows.join(QLatin1Char('\n')).toStdString();
    // The rows went to the report in memory: the stored table stays empty, the window keeps its filter record.
    EXPECT_EQ(Db->CountRows(QStringLiteral("РЕГИСТР.КОНТРАГЕНТЫ")), 0);
    EXPECT_EQ(form->FilterSet->RecordCount(), 1);
    delete editor;
    delete form;
    // The installed lambda refers to the local list of asked keys, so it must not stay in the hook
    // after this test ends.
    TDNReportCustom::ChooseTemplateHook = previousChoice;
}

// "Комиссия" shows the commission panel: the register's chairman and three members, the act's
// signers and place and date of signing, each bound to the user's filter record; the employees
// offered are those of the filter's legal entity.
TEST_F(SettlementsWindows, CommissionPanelKeepsTheSignersInTheFilterRecord)
{
    auto* reg = new TRegisterKAG();
    ExpectMissingBooks();
    auto* form = new TRegisterKAGForm(reg, reg->Title, 0, QStringLiteral("REGISTER_KAG"), QString(), QString(), 0);
    EXPECT_TRUE(form->ctPanelComission->isHidden());
    form->cmdComission->trigger();
    EXPECT_FALSE(form->ctPanelComission->isHidden());
    // The order is significant: pair i belongs to the frame named with number i and to element i
    // of ComissionFrames. A frame gives its field as "IDLK0_", while the filter's data set is
    // addressed with a leading underscore, "_IDLK0_".
    const std::pair<const char*, const char*> frames[] = {{"Председатель:", "IDLK0_"},
                                                          {"Чл.комиссии:", "IDLK1_"},
                                                          {"Чл.комиссии:", "IDLK2_"},
                                                          {"Чл.комиссии:", "IDLK3_"}};
    ASSERT_EQ(form->ComissionFrames.size(), 4);
    for (int i = 0; i < 4; ++i) {
        TRefChoiceFrame* f = form->findChild<TRefChoiceFrame*>(QStringLiteral("ctRefChoiceFrameComItem%1").arg(i));
        ASSERT_TRUE(f);
        EXPECT_EQ(f, form->ComissionFrames[i]);
        EXPECT_EQ(f->ctLabel->text(), QString::fromUtf8(frames[i].first));
        EXPECT_EQ(f->DataField(), QString::fromLatin1(frames[i].second));
        EXPECT_TRUE(form->ctPanelComission->isAncestorOf(f));
        ASSERT_TRUE(f->Reference) << "the employees' book";
    }
    // Entering a frame (its edit or its button) narrows the choice to the legal entity's employees.
    form->FilterSet->Edit();
    form->FilterSet->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(2));
    form->FilterSet->Post();
    // The focus event is sent directly to the edit, so the check needs no active window. Frame 1
    // is tried through its edit and frame 0 through its button, which covers both ways in.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(form->ComissionFrames[1]->ctDBEdit, &in);
    EXPECT_EQ(form->ComissionFrames[1]->Reference->OwnerId, 2);
    emit form->ComissionFrames[0]->ctSpeedButton->pressed();
    EXPECT_EQ(form->ComissionFrames[0]->Reference->OwnerId, 2);
    // The members are kept in the user's filter record and shown by name.
    form->FilterSet->Edit();
    // Members 0 and 2 are filled and 1 and 3 left empty, so a shifted or swapped position shows up
    // in the array read back below.
    form->FilterSet->SetFieldValue(QStringLiteral("_IDLK0_"), cds::Value(Emp33));
    form->FilterSet->SetFieldValue(QStringLiteral("_IDLK2_"), cds::Value(Emp31));
    form->FilterSet->Post();
    ASSERT_TRUE(form->CommitFilter());
    // The values were put into the record and not typed into the frames, so the frames have to be
    // refreshed before their text is compared.
    form->SyncFrames();
    EXPECT_TRUE(form->ComissionFrames[0]->ctDBEdit->text().contains(QStringLiteral("Кузнецов К.К.")))
        << form->ComissionFrames[0]->ctDBEdit->text().toStdString();
    TSettlementFilter stored;
    // The type is set before Load(), and the record is read for the same user as the window's. A
    // fresh object shows what was really stored, not what the window still holds in memory.
    stored.FltrType = reg->FltrType;
    ASSERT_TRUE(stored.Load(QString::fromUtf8(TRegisterKAG::kFilterTable), reg->UserId));
    EXPECT_EQ(stored.IdLk, (std::array<int, 4>{Emp33, 0, Emp31, 0}));
    Grab(form, "register-commission");
    form->cmdComission->trigger();
    EXPECT_TRUE(form->ctPanelComission->isHidden());
    delete form;

    auto* act = new TRegisterKAGSverka();
    ExpectMissingBooks();
    auto* actForm = new TRegisterKAGSverkaForm(act, act->Title, 0, QStringLiteral("REGISTER_KAGSVERKA"), QString(), QString(), 0);
    // The act has one employee frame, for the organisation's side. The counterparty's signer and
    // his position are plain text edits, checked below.
    ASSERT_EQ(actForm->ComissionFrames.size(), 1);
    EXPECT_EQ(actForm->ComissionFrames[0]->ctLabel->text(), QStringLiteral("От организации:"));
    EXPECT_EQ(actForm->ComissionFrames[0]->DataField(), QStringLiteral("IDLK0_"));
    EXPECT_EQ(actForm->ctInitDateFrameAktDate->ctLabel->text(), QStringLiteral("Дата подписания:"));
    // The casts give the list one element type, which the loop over a braced list needs.
    for (QWidget* w : {static_cast<QWidget*>(actForm->ComissionFrames[0]), static_cast<QWidget*>(actForm->ctInitDateFrameAktDate),
                       static_cast<QWidget*>(actForm->ctDBEditAktPlace), static_cast<QWidget*>(actForm->ctDBEditOtKagFio),
                       static_cast<QWidget*>(actForm->ctDBEditOtKagDlj)})
        EXPECT_TRUE(actForm->ctPanelComission->isAncestorOf(w));
    actForm->cmdComission->trigger();
    actForm->ctDBEditAktPlace->setText(QStringLiteral("г. Тверь"));
    actForm->ctDBEditOtKagFio->setText(QStringLiteral("Петров П.П."));
    actForm->ctDBEditOtKagDlj->setText(QStringLiteral("Директор"));
    actForm->ctInitDateFrameAktDate->ctDBEdit->setText(QStringLiteral("05.04.2024"));
    // setText() resets the edit's modified flag, so the flag has to be set after the text and
    // before FieldSetText().
    actForm->ctInitDateFrameAktDate->ctDBEdit->setModified(true);   // as typed
    actForm->ctInitDateFrameAktDate->FieldSetText();
    ASSERT_TRUE(actForm->CommitFilter());
    TSettlementFilter actStored;
    actStored.FltrType = act->FltrType;
    ASSERT_TRUE(actStored.Load(QString::fromUtf8(TRegisterKAGSverka::kFilterTable), act->UserId));
    EXPECT_EQ(actStored.AktPlace, QStringLiteral("г. Тверь"));
    EXPECT_EQ(actStored.OtKagFio, QStringLiteral("Петров П.П."));
    EXPECT_EQ(actStored.OtKagDlj, QStringLiteral("Директор"));
    // The typed text is read day first: 05.04.2024 is 5 April.
    EXPECT_EQ(actStored.AktDate, QDate(2024, 4, 5));
    Grab(actForm, "act-commission");
    // A typed text longer than its column is not taken.
    EXPECT_EQ(actForm->ctDBEditAktPlace->maxLength(), 50);
    delete actForm;
}
