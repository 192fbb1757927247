// The fixed-asset operation form offscreen over the documents configuration (embedded Firebird and
// dBASE): the pages and panels of the seven kinds, the row rules reached through the edits, the
// checks of a new row and of posting, and "Заполнить" of depreciation, write-off and revaluation
// from register cards with a history, every row written to the database at once.

#include "docforms/assets/uAssetFills.h"

#include "tAssetFormFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "core/references/uAccount.h"
#include "engine/registers/uRegister.h"
#include "core/references/uRefValues.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "docforms/cash/uCashFormKit.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <stdexcept>

using namespace tCashFormsFixture;
using namespace tDocumentFixture;
using tAssetFormFixture::AssetForm;

namespace {

using AssetFormFb = AssetForm<false>;
using AssetFormDbf = AssetForm<true>;

// Counts a document's rows through a data set of its own, so the number comes from the database
// and not from the rows the form holds in memory. It returns -1 when the table cannot be opened,
// which keeps a failed read apart from an empty document's 0.
int StoredRows(const QString& kind, int documentId)
{
    // The table is named by the document kind and the rows are picked by the document's id, so the
    // caller needs the id of a document that has already been written.
    TDnDataSet stored(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + kind, documentId);
    if (!stored.Open())
        return -1;
    return stored.RecordCount();
}

template <bool Dbf>
void PagesAndPanelsOfTheSevenKinds(AssetForm<Dbf>& t)
{
    // What should show is taken from AssetLayoutOf for each kind, not from a table written out
    // here. The test therefore holds the form to its layout rules; a changed rule changes the
    // expectation with it.
    const int entity = t.Entity(QStringLiteral("ОСФ"));
    for (const TAssetKindInfo& k : AssetKinds()) {
        const QString kind = QString::fromUtf8(k.Key);
        SCOPED_TRACE(k.Key);
        // QPointer turns null once the form is destroyed, so ASSERT_TRUE(form) covers a form that
        // was not made. Each pass makes its own form and deletes it at the end, so no widget state
        // passes from one kind to the next.
        QPointer<TD0102DocForm> form = t.template NewForm<TD0102DocForm>(kind, entity);
        ASSERT_TRUE(form);
        QStringList pages;
        for (int i = 0; i < form->ctPageControl->count(); ++i)
            pages << form->ctPageControl->tabText(i);
        // The order matters as much as the texts: the check just below addresses the commission
        // page by its index 5, the last of these six.
        EXPECT_EQ(pages, (QStringList{QStringLiteral("Заголовок"), QStringLiteral("Таблица"), QStringLiteral("Элемент"),
                                      QStringLiteral("Дополнительно"), QStringLiteral("Информация"), QStringLiteral("Комиссия")}));
        // The commission page shows its tab only while "Комиссия" is ticked.
        EXPECT_FALSE(form->ctPageControl->isTabVisible(5));
        // The kind is the one input set here; the other three stay false, and the result is
        // compared with a form just opened in which nothing has been chosen.
        const TAssetLayout l = AssetLayoutOf({k.Kind, false, false, false});
        // isHidden() reads the widget's own flag. isVisible() would also be false under a page or
        // form that is not on screen, and every panel would then look hidden in an offscreen run.
        EXPECT_EQ(!form->ctGroupBoxVNA->isHidden(), l.Offset);
        EXPECT_EQ(!form->ctGroupBoxKoef->isHidden(), l.Coefficients);
        EXPECT_EQ(!form->ctGroupBoxEltDocSumAm->isHidden(), l.DepreciationSums);
        EXPECT_EQ(!form->ctGroupBoxEltDocSum->isHidden(), l.RowSums);
        EXPECT_EQ(!form->ctDBCheckBoxIsInExpl->isHidden(), l.InExpl);
        EXPECT_EQ(!form->ctDBCheckBoxIsEntAmm->isHidden(), l.EntAmm);
        EXPECT_EQ(!form->ctPanelAccOp->isHidden(), l.PanelAccOp);
        EXPECT_EQ(!form->ctPanelSclad->isHidden(), l.PanelSclad);
        EXPECT_TRUE(form->ctPanelNaSclad->isHidden()) << "no operation chosen: no receiving panel";
        QAction* fill = form->Commands->Action(QStringLiteral("cmdCountAm"));
        ASSERT_TRUE(fill);
        // An action has no parent that could hide it, so isVisible() can be used here, unlike for
        // the panels above.
        EXPECT_EQ(fill->isVisible(), l.FillCommand);
        EXPECT_TRUE(form->Commands->Action(QStringLiteral("cmdCheckAnalit")));
        EXPECT_EQ(form->Commands->Action(QStringLiteral("cmdSelection"))->shortcut(), QKeySequence(Qt::Key_F8));
        // A new row needs a warehouse and a person, except for the fills' kinds.
        {
            // The script holds an answer where the kind's layout demands a warehouse and is empty
            // for the other kinds, where no box is expected.
            TScriptedMessageBoxes boxes(l.RowNeedsWarehouse ? std::initializer_list<int>{IDOK} : std::initializer_list<int>{});
            // The count is taken before the command so that a refusal can be shown to add nothing.
            // For kinds that need no warehouse the test does not look at the count; it just runs
            // the command.
            const int before = form->Document->Rows->RecordCount();
            form->cmdAddElementExecute();
            if (l.RowNeedsWarehouse) {
                ASSERT_EQ(boxes.Asked().size(), 1u);
                EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("В документе не определен склад или МОЛ!"));
                EXPECT_EQ(form->Document->Rows->RecordCount(), before);
            }
            // Drops whatever row the command may have put in, so that the form is deleted without
            // pending row changes.
            form->Document->Rows->CancelUpdates();
        }
        delete form.data();
    }
}

// Typing into the row's edits keeps the sums of both accountings together, and "Ввести в
// эксплуатацию" with its question and undoing.
template <bool Dbf>
void RowEditsAndCommissioning(AssetForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ОСР"));
    // Account codes are looked up with the leading space they carry in the chart. Where this file
    // prints codes it trims them first, so " 01" here and "01" in a printed entry are the same
    // account.
    const int account = AccountIdByCode(QStringLiteral(" 01"));
    // The two strings are the depreciation methods, bookkeeping first and tax second. "2" in both
    // means that the whole cost is depreciated when the asset goes into operation, which the
    // checkbox steps below rely on.
    const int asset = t.Asset(QStringLiteral("Р-1"), "2", "2", AccountIdByCode(QStringLiteral(" 02")));
    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), entity, QDate(2024, 5, 20), QStringLiteral("П-1"));
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    TDnDataSet* rows = form->Document->Rows;
    // The row is put in directly instead of through the add command, which would ask for a
    // warehouse and a person. The link to the journal record and the row number therefore have to
    // be set by hand.
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), journal->GetFieldValue(QStringLiteral("_ID_")));
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(asset));
    rows->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(account));
    // Condition "0" is an asset in stock. The commissioning step below turns it into "1", and
    // undoing that step has to bring "0" back.
    rows->SetFieldValue(QStringLiteral("_CONDITION_"), cds::Value(QStringLiteral("0")));
    rows->SetFieldValue(QStringLiteral("_COL_"), cds::Value(4.0));
    rows->SetFieldValue(QStringLiteral("_ECOL_"), cds::Value(4.0));
    // Cost, balance cost and residual all start at 1000.00, so nothing is depreciated yet. The tax
    // fields get 800.00 in the same way; the different figure shows whether an edit scales each
    // accounting from its own sums.
    for (const char* k : {"_SUM_", "_SUMBS_", "_SUMOS_"})
        rows->SetFieldValue(QString::fromLatin1(k), cds::Value(1000.0));
    for (const char* k : {"_SUMNU_", "_SUMNUBS_", "_SUMNUOS_"})
        rows->SetFieldValue(QString::fromLatin1(k), cds::Value(800.0));
    rows->Post();
    // The order counts: the values are put into the form, the row page is brought up, and the idle
    // handler is called by hand so that the state it sets does not depend on when the event loop
    // falls idle.
    form->ShowValues();
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->ApplicationEvents1Idle();

    // Quantity 4 → 2 halves the sums of both accountings.
    form->ctDBEditEltDocCol->setEnabled(true);
    // The edit gets real focus before the typing is imitated, and the events are run so that any
    // focus handling is over before the old quantity is set on the next line.
    form->ctDBEditEltDocCol->setFocus();
    QApplication::processEvents();
    // The old quantity is the divisor for the new sums. With 4 remembered and 2 typed the factor
    // is 2 / 4 = 0.5, so 1000.00 becomes 500.00 and the tax 800.00 becomes 400.00. It is set after
    // the focus events so that they cannot overwrite it.
    form->FOldQuantity = 4;
    form->ctDBEditEltDocCol->setText(QStringLiteral("2"));
    // QLineEdit::setText clears the modified flag and does not emit editingFinished. Both are
    // therefore supplied by hand, the flag after the text, or the edit would look untouched to its
    // handler.
    form->ctDBEditEltDocCol->setModified(true);
    emit form->ctDBEditEltDocCol->editingFinished();
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_ECOL_")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMBS_")).toDouble(), 500);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMNUBS_")).toDouble(), 400);
    // The edit must show the recalculated sum with two decimals, which proves that the new value
    // reached the screen as well as the row.
    EXPECT_EQ(form->ctDBEditBS->text(), QStringLiteral("500.00"));

    // Into operation for a card of "100 % at commissioning": asked, then fully depreciated.
    {
        TScriptedMessageBoxes boxes({IDYES});
        // click() does nothing on a disabled button, so the box is enabled first. This is repeated
        // before each later click, because the form may have changed the state in between.
        form->ctDBCheckBoxIsInExpl->setEnabled(true);
        form->ctDBCheckBoxIsInExpl->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Пересчитать суммы по документу?"));
    }
    // The "Yes" moves the row to condition "1", dated by the document. The halved cost of 500.00
    // becomes depreciation in full, 400.00 in tax accounting, which leaves a residual of 500 - 500
    // = 0.
    EXPECT_EQ(DataLayer::ValueText(rows->GetFieldValue(QStringLiteral("_CONDITION_"))).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_DOCDATE1_")).toDate(), QDate(2024, 5, 20));
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMAM_")).toDouble(), 500);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMNUAM_")).toDouble(), 400);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMOS_")).toDouble(), 0);
    // Undone: back in stock, nothing depreciated.
    {
        // The same checkbox asks again on the way back, so one "Yes" is scripted for the undoing
        // too.
        TScriptedMessageBoxes boxes({IDYES});
        form->ctDBCheckBoxIsInExpl->setEnabled(true);
        form->ctDBCheckBoxIsInExpl->click();
    }
    // Undoing restores the condition and moves the whole amount back: depreciation 500.00 to 0.00,
    // residual 0.00 to 500.00. The quantity edit stays in force, so the residual returns to the
    // halved cost and not to 1000.00.
    EXPECT_EQ(DataLayer::ValueText(rows->GetFieldValue(QStringLiteral("_CONDITION_"))).trimmed(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMAM_")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMOS_")).toDouble(), 500);
    // A "No" leaves the row as it was.
    {
        TScriptedMessageBoxes boxes({IDNO});
        form->ctDBCheckBoxIsInExpl->setEnabled(true);
        form->ctDBCheckBoxIsInExpl->click();
    }
    EXPECT_EQ(DataLayer::ValueText(rows->GetFieldValue(QStringLiteral("_CONDITION_"))).trimmed(), QStringLiteral("0"));

    // Capital investments above a tenth of the tax cost warn and keep the value.
    {
        TScriptedMessageBoxes boxes({IDOK});
        // The tax cost is 400.00 after the halving, so a tenth of it is 40.00 and 40.01 is the
        // smallest amount in kopecks that goes over. It is written straight into the row, and the
        // edit's signal then sets off the check.
        CashFormKit::WriteValue(rows, QStringLiteral("_SUMNUKZ_"), cds::Value(40.01));
        emit form->ctDBEditKZ->editingFinished();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Сумма превышает 10% от налоговой стоимости ОС!"));
    }
    // The box is a warning and not a refusal: the typed amount has to survive it unchanged.
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMNUKZ_")).toDouble(), 40.01);
    rows->CancelUpdates();
    delete form.data();
}

// Posting refuses a document any row of which on the balance lacks the cost account, not only the
// current one; writing only warns.
template <bool Dbf>
void CostAccountOfEveryRow(AssetForm<Dbf>& t)
{
    const int entity = t.Entity(QStringLiteral("ОСЗ"));
    const int asset = t.Asset(QStringLiteral("З-1"), "1", "1", AccountIdByCode(QStringLiteral(" 02")));
    QPointer<TD0102DocForm> form = t.template NewForm<TD0102DocForm>(QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"), entity);
    ASSERT_TRUE(form);
    form->ctAnalitFrameEltZt->setVisible(true);
    TDnDataSet* rows = form->Document->Rows;
    const int cost = AccountIdByCode(QStringLiteral(" 20"));
    // Row 1 is on the balance with a cost account, row 2 is on the balance without one, and row 3
    // has condition "7", off the balance. Row 2 is thus the one that should be found.
    for (int n = 1; n <= 3; ++n) {
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(n));
        rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(asset));
        rows->SetFieldValue(QStringLiteral("_CONDITION_"), cds::Value(n == 3 ? QStringLiteral("7") : QStringLiteral("1")));
        rows->SetFieldValue(QStringLiteral("_IDACCZT_"), cds::Value(n == 2 ? 0 : cost));
        rows->Post();
    }
    rows->First();  // the current row has its account; the second has none
    // The result is the number of the first such row, with 0 for none, as the last check of this
    // test shows. The current row has its account, so a check of that row alone would let the
    // document through.
    EXPECT_EQ(form->RowWithoutCostAccount(), 2);
    {
        TScriptedMessageBoxes boxes({IDOK});
        // The posting command returns false after showing its message, so a caller can tell a
        // refusal from a posted document without looking at the box.
        EXPECT_FALSE(form->cmdMakeActionsExecute());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("В документе не определен счет списания ОС!"));
    }
    // Leaving the cost account of a row on the balance without one reminds of it; off the balance not
    // (nor when the focus went to the bottom buttons).
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    // The last row is the one off the balance. The handler is then called under an empty script,
    // since no reminder is expected there.
    rows->Last();
    {
        TScriptedMessageBoxes none;
        form->CostAccountLeft();
    }
    rows->First();
    // First and Next bring the cursor to the second row, the one without an account.
    // CostAccountLeft looks at the current row, so the same call now has to ask.
    rows->Next();
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->CostAccountLeft();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Вы забыли заполнить затратный счет!"));
    }
    // Off the balance needs none: with the second row's account set the document passes the check.
    CashFormKit::WriteValue(rows, QStringLiteral("_IDACCZT_"), cds::Value(cost));
    // Zero means that no row lacks its account. Row 3 stays at condition "7" during this check.
    EXPECT_EQ(form->RowWithoutCostAccount(), 0);
    rows->CancelUpdates();
    delete form.data();
}

// "Заполнить" of a depreciation document: one row per card in operation commissioned before the
// month, the month's amounts of both accountings from the card's state at the document's moment,
// every row in the database at once; a card whose depreciation is above its cost is reported.
template <bool Dbf>
void DepreciationFill(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСА"));
    // Both accounts are shared by the cards below: the first is the account the assets stand on,
    // the second goes to each asset as its depreciation account. The two assertions stop the test
    // early if either was not found.
    const int fixed = t.Fixed(), depreciation = t.Depreciation();
    ASSERT_GT(fixed, 0);
    ASSERT_GT(depreciation, 0);
    const QDate accepted(2023, 3, 10);
    const int a1 = t.Asset(QStringLiteral("А-1"), "1", "1", depreciation);
    const int a2 = t.Asset(QStringLiteral("А-2"), "1", "0", depreciation);
    const int a3 = t.Asset(QStringLiteral("А-3"), "3", "3", depreciation);   // not straight-line: none
    const int a4 = t.Asset(QStringLiteral("А-4"), "1", "1", depreciation);
    // Builds a card's values for both accountings: cost, useful life in months and depreciation so
    // far. The tax residual is worked out here as cost less depreciation. These keys have no
    // leading underscore, unlike the field names used on a data set.
    const auto money = [](double bs, double life, double am, double nubs, double nlife, double nuam) {
        return QVariantMap{{QStringLiteral("SUMBS_"), bs},     {QStringLiteral("SROKPI_"), life},  {QStringLiteral("SUMAM_"), am},
                           {QStringLiteral("SUMNUBS_"), nubs}, {QStringLiteral("NSROKPI_"), nlife}, {QStringLiteral("SUMNUAM_"), nuam},
                           {QStringLiteral("SUMNUOS_"), nubs - nuam}};
    };
    // Straight-line gives 120000 / 60 = 2000.00 a month in bookkeeping and 100000 / 50 = 2000.00
    // in tax accounting. The lives differ, so equal amounts still come from two separate
    // divisions.
    const int c1 = t.Card(entity, a1, fixed, accepted, money(120000, 60, 0, 100000, 50, 0));
    // Here 1300.00 is already depreciated against a cost of 1200.00. The fill is expected to give
    // the difference, 1200 - 1300 = -100.00, and not the regular 1200 / 12 = 100.00.
    const int c2 = t.Card(entity, a2, fixed, accepted, money(1200, 12, 1300, 0, 0, 0));
    t.Card(entity, a3, fixed, accepted, money(5000, 10, 0, 5000, 10, 0));
    t.Card(entity, a4, fixed, QDate(2024, 6, 1), money(6000, 6, 0, 6000, 6, 0));  // commissioned this month

    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("АМОРТИЗАЦИЯ_ОС"), entity, QDate(2024, 6, 30), QStringLiteral("А-6"));
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    {
        // One "Yes" is scripted and the whole list of questions is compared below, so a second box
        // of any sort would fail the test even if it did no harm to the rows.
        TScriptedMessageBoxes boxes({IDYES});
        form->cmdCountAmExecute();
        QStringList asked;
        for (const auto& a : boxes.Asked())
            asked << a.Text;
        EXPECT_EQ(asked, QStringList{QStringLiteral("Сформировать табличную часть документа?")});
    }
    TDnDataSet* rows = form->Document->Rows;
    // The order of the keys is the order of the cells in the expected lines. Ids are numbers too
    // and are printed with two decimals, which is why the expected text has "%1.00" in place of a
    // bare id.
    const QStringList keys{QStringLiteral("_NNOMNAME_"), QStringLiteral("_IDREG_"), QStringLiteral("_SUM_"),    QStringLiteral("_SUMNU_"), QStringLiteral("_SUMAM_"),
                           QStringLiteral("_SUMNUAM_"),  QStringLiteral("_SUMOS_"),  QStringLiteral("_SUMPR_"), QStringLiteral("_SUMVR_"),
                           QStringLiteral("_IDACCBS_")};
    // А-1 has 0 + 2000 = 2000.00 depreciated and 120000 - 2000 = 118000.00 left. А-2 comes back
    // from 1300 to 1200.00 with nothing left. А-3 and А-4 have no line, as their method or
    // commissioning month rules them out. In each pattern %1 is the account at the end and %2 the
    // card near the start.
    EXPECT_EQ(t.RowsText(rows, keys),
              (QStringList{QStringLiteral("А-1|%2.00|2000.00|2000.00|2000.00|2000.00|118000.00|400.00|-400.00|%1.00").arg(fixed).arg(c1),
                           QStringLiteral("А-2|%2.00|-100.00|0.00|1200.00|0.00|0.00|0.00|0.00|%1.00").arg(fixed).arg(c2)}));
    EXPECT_EQ(form->LastNegativeDepreciation, QStringList{QStringLiteral("А-2 Станок А-2: -100.00")});
    // The id is read after the fill because the fill writes the document before its rows. Nothing
    // else in this test saves it.
    const int id = RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")));
    ASSERT_GT(id, 0);
    EXPECT_EQ(StoredRows(QStringLiteral("АМОРТИЗАЦИЯ_ОС"), id), 2) << "rows are written as they are made";
    // The first row on the row pages: the month's amounts and the card's sums of both accountings.
    rows->First();
    form->ShowValues();
    EXPECT_EQ(form->ctDBEditAmSum->text(), QStringLiteral("2000.00"));
    EXPECT_EQ(form->ctDBEditAmSumNU->text(), QStringLiteral("2000.00"));
    EXPECT_EQ(form->ctDBEditAM->text(), QStringLiteral("2000.00"));
    // The tax residual on the page is 100000 - 2000 = 98000.00. It differs from the bookkeeping
    // 118000.00, so a mix-up of the two accountings would show.
    EXPECT_EQ(form->ctDBEditNuOS->text(), QStringLiteral("98000.00"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ctRefChoiceFrameNom->ctDBEdit->text(), QStringLiteral("А-1 Станок А-1"));
    // Pictures are taken when the variable names a directory, and for the Firebird run alone: both
    // runs would otherwise write the same file names. The form is shown first, and events are run
    // after each page change so that the page is painted before it is grabbed.
    if (const QString pictures = qEnvironmentVariable("DN_SCREENSHOT_DIR"); !pictures.isEmpty() && !Dbf) {
        form->resize(900, 640);
        form->show();
        for (int page : {1, 2, 3}) {
            form->ctPageControl->setCurrentIndex(page);
            QApplication::processEvents();
            EXPECT_TRUE(form->grab().save(pictures + QStringLiteral("/assetforms-depreciation_%1.png").arg(page)));
        }
    }
    delete form.data();
}

// Write-off from the register: the card's state at the document's moment, the residual written
// off; a card accepted after the document's date is left out.
template <bool Dbf>
void WriteOffFill(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСС"));
    const int fixed = t.Fixed(), depreciation = t.Depreciation();
    // The department and the person are rows of two reference books. Their ids go on the cards
    // and, further down, into the header, so that both sides name the same place.
    const int place = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Цех")}});
    const int person = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Иванов")}});
    const int a1 = t.Asset(QStringLiteral("С-1"), "1", "1", depreciation);
    const int a2 = t.Asset(QStringLiteral("С-2"), "1", "1", depreciation);
    // Both cards get the same values, so that the acceptance date alone decides which of them
    // enters the document.
    const QVariantMap where{{QStringLiteral("IDSCLAD_"), place},      {QStringLiteral("IDMOL_"), person},
                            {QStringLiteral("SUMBS_"), 1000.0},       {QStringLiteral("SUMAM_"), 400.0},
                            {QStringLiteral("SUMNUBS_"), 900.0},      {QStringLiteral("SUMNUAM_"), 300.0},
                            {QStringLiteral("SUMNUKZKR_"), 20.0},     {QStringLiteral("SUMSE_"), 1000.0}};
    t.Card(entity, a1, fixed, QDate(2023, 1, 10), where);
    // Accepted on 1 September 2024, after the document's 30 June 2024, so this card gives no row.
    t.Card(entity, a2, fixed, QDate(2024, 9, 1), where);
    // The operation names the account the assets stand on, the same one the cards were made with.
    const int operation = t.Operation(QStringLiteral("СПИСАНИЕ_ОС"), {{QStringLiteral("IDACCFBS_"), fixed}});
    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("СПИСАНИЕ_ОС"), entity, QDate(2024, 6, 30), QStringLiteral("С-6"), operation);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    // These are set before the fill, which reads the header when it looks for cards; values put in
    // afterwards would not affect the rows.
    SetValue(form->Document->Header, "_IDSCLAD_", cds::Value(place));
    SetValue(form->Document->Header, "_IDMOL_", cds::Value(person));
    t.Fill(form);
    TDnDataSet* rows = form->Document->Rows;
    // 1000 - 400 = 600.00 is written off in bookkeeping and 900 - 300 = 600.00 in tax accounting,
    // leaving 0.00 and 900 - 300 - 600 - 20 = -20.00. The document's number goes into the field
    // whose digit is the row's new condition: "5" and _DOCCODE5_, as "0" and _DOCCODE0_ on
    // acceptance.
    EXPECT_EQ(t.RowsText(rows, {QStringLiteral("_NNOMNAME_"), QStringLiteral("_CONDITION_"), QStringLiteral("_DOCCODE5_"),
                                QStringLiteral("_SUM_"), QStringLiteral("_SUMSP_"), QStringLiteral("_SUMNUSP_"), QStringLiteral("_SUMNUKZ_"),
                                QStringLiteral("_SUMOS_"), QStringLiteral("_SUMNUOS_")}),
              QStringList{QStringLiteral("С-1|5|С-6|1000.00|600.00|600.00|20.00|0.00|-20.00")});
    delete form.data();
}


// Acceptance takes the card of the fixed-asset book into the row; an asset already accepted is
// refused, and so is any asset while the register cannot say whether it was.
template <bool Dbf>
void AcceptanceFromTheBook(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСП"));
    const int run = entity;  // names of their own in every run
    const int fixed = AccountIdByCode(QStringLiteral(" 01"));
    // The initial values are set on the asset's card in the book, with different costs and lives
    // for the two accountings. The row checked below starts without any of them, so each figure
    // found there came from this card.
    const int fresh = t.Asset(QStringLiteral("Н-%1").arg(run), "1", "1", AccountIdByCode(QStringLiteral(" 02")),
                              {{QStringLiteral("SROKPI_"), 60}, {QStringLiteral("NSROKPI_"), 50}, {QStringLiteral("COLPS_"), 1.0},
                               {QStringLiteral("SUMPS_"), 120000.0}, {QStringLiteral("SUMNUPS_"), 100000.0},
                               {QStringLiteral("IDACCNOM_"), fixed}});
    const int old = t.Asset(QStringLiteral("Б-%1").arg(run), "1", "1", AccountIdByCode(QStringLiteral(" 02")));
    // The card in the register is what makes this asset already accepted. The first asset has
    // none, and that is the difference ApplyCardToRow has to notice.
    t.Card(entity, old, fixed, QDate(2023, 1, 10), {{QStringLiteral("SUMBS_"), 500.0}});
    QPointer<TD0102DocForm> form = t.template NewForm<TD0102DocForm>(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), entity);
    ASSERT_TRUE(form);
    int reopened = 0;
    // The callback that would offer the book again is replaced by a counter. No window opens, and
    // the test can tell that it was called once on refusal and not at all on success.
    form->ReopenAssetChoice = [&reopened] { ++reopened; };
    TDnDataSet* journal = form->Document->JournalRecord;
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 5, 20)));
    SetValue(journal, "_DOCNUM_", cds::Value(QStringLiteral("П-7")));
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    rows->SetFieldValue(QStringLiteral("_FROMREF_"), cds::Value(QStringLiteral("1")));
    rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(fresh));
    rows->Post();
    // The asset id is already in the row; this call looks it up and copies the rest: names,
    // quantity, both costs and both lives. The card's one account lands in both _IDACC_ and
    // _IDACCBS_, and the document's number and date become the acceptance details.
    ASSERT_TRUE(form->ApplyCardToRow());
    EXPECT_EQ(t.RowsText(rows, {QStringLiteral("_NNOMNAME_"), QStringLiteral("_NOMNAME_"), QStringLiteral("_COL_"), QStringLiteral("_SUM_"),
                                QStringLiteral("_SUMOS_"), QStringLiteral("_SUMNU_"), QStringLiteral("_SROKPI_"), QStringLiteral("_NSROKPI_"),
                                QStringLiteral("_DOCCODE0_"), QStringLiteral("_IDACC_"), QStringLiteral("_IDACCBS_")}),
              QStringList{QStringLiteral("Н-%1|Станок Н-%1|1.00|120000.00|120000.00|100000.00|60.00|50.00|П-7|%2.00|%2.00").arg(run).arg(fixed)});
    EXPECT_EQ(rows->GetFieldValue(QStringLiteral("_DOCDATE0_")).toDate(), QDate(2024, 5, 20));
    EXPECT_EQ(reopened, 0);
    // The asset in the register already: refused, the book offered again, the row as it was.
    CashFormKit::WriteValue(rows, QStringLiteral("_IDNOM_"), cds::Value(old));
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(form->ApplyCardToRow());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Данное ОС уже принято на учет!"));
    }
    EXPECT_EQ(reopened, 1);
    // The test itself put the other asset's id into the row, but the name is still that of the
    // first asset. The refusal therefore came before anything was copied from the second card.
    EXPECT_EQ(DataLayer::ValueText(rows->GetFieldValue(QStringLiteral("_NNOMNAME_"))).trimmed(), QStringLiteral("Н-%1").arg(run));
    rows->CancelUpdates();
    delete form.data();
}

// A fill stops at the first row it cannot write and says so; the rows written before it stay in
// the database.
template <bool Dbf>
void AFillStopsAtTheRowItCannotWrite(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСО"));
    const int fixed = t.Fixed(), depreciation = t.Depreciation();
    // Three like cards, each 1200 / 12 = 100.00 a month in bookkeeping and with no tax method. The
    // failure falls on the middle one, so that there is a row before it to keep and a row after it
    // that must not be tried.
    for (int n = 1; n <= 3; ++n)
        t.Card(entity, t.Asset(QStringLiteral("О-%1").arg(n), "1", "0", depreciation), fixed, QDate(2023, 1, 10),
               {{QStringLiteral("SUMBS_"), 1200.0}, {QStringLiteral("SROKPI_"), 12}});
    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("АМОРТИЗАЦИЯ_ОС"), entity, QDate(2024, 6, 30), QStringLiteral("О-6"));
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    // The hook is called with the row number, and an exception from it stands for a write that
    // failed. It is shared by all fills in the process, so the former hook is kept and put back
    // once the fill has run.
    const TAssetFillFaultHook previous = SetAssetFillFaultHook([](int row) {
        if (row == 2)
            throw std::runtime_error("the disk is full");
    });
    {
        // The first answer starts the fill and the second closes the message that it stopped. That
        // message names the row's number and its asset, so the user knows where to go on.
        TScriptedMessageBoxes boxes({IDYES, IDOK});
        form->cmdCountAmExecute();
        ASSERT_EQ(boxes.Asked().size(), 2u);
        EXPECT_EQ(boxes.Asked()[1].Text, QStringLiteral("Заполнение остановлено. Строка 2 не записана: О-2 Станок О-2"));
    }
    SetAssetFillFaultHook(previous);
    // The failed row is gone from the form's rows too, so the table and the database agree on the
    // one row. The third card was not reached.
    EXPECT_EQ(t.RowsText(form->Document->Rows, {QStringLiteral("_NNOMNAME_"), QStringLiteral("_SUM_")}),
              QStringList{QStringLiteral("О-1|100.00")});
    EXPECT_EQ(StoredRows(QStringLiteral("АМОРТИЗАЦИЯ_ОС"), RefIdOf(journal->GetFieldValue(QStringLiteral("_ID_")))), 1);
    // The busy state is undone: the fill can run again.
    form->ctPageControl->setCurrentIndex(0);
    form->ApplicationEvents1Idle();
    // While a fill runs its command is held and the form may not close. Both have to be released
    // on the failing path as well, or one bad row would lock the user in the form.
    EXPECT_FALSE(form->Commands->Held(form->Commands->Action(QStringLiteral("cmdCountAm"))));
    EXPECT_TRUE(form->CanClose);
    delete form.data();
}

// The journal of documents files an acceptance under the supplier and contract of its header and
// a write-off under its counterparty: no account side of the header names them. Taken out of the
// header, they leave the journal record on the next write.
template <bool Dbf>
void TheJournalRecordTakesTheHeadersParty(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСЖ"));
    const int supplier = t.Counterparty(QStringLiteral("Поставщик станков"), QString(), QString());
    // The contract belongs to the supplier through OWNER_, so the pair used in the header is a
    // consistent one.
    const int contract = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"),
                                         {{QStringLiteral("OWNER_"), supplier}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                          {QStringLiteral("DESCR_"), QStringLiteral("Договор поставки станков")}});
    ASSERT_GT(contract, 0);
    // Reads the journal record back from the database as "party/contract". If the record is not
    // found exactly once the text says so, and the comparison then fails with a readable reason
    // instead of comparing zeros.
    auto stored = [](int id) {
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), -1);
        journal.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
        if (!journal.Open() || journal.RecordCount() != 1)
            return std::string("no journal record");
        return QStringLiteral("%1/%2").arg(RefIdOf(journal.GetFieldValue(QStringLiteral("_IDKAG_"))))
            .arg(RefIdOf(journal.GetFieldValue(QStringLiteral("_IDDOG_")))).toStdString();
    };
    // The acceptance carries both a party and a contract, the write-off a party alone with
    // contract 0. So the second expected text ends in "/0".
    const struct
    {
        const char* Kind;
        int Contract;
    } cases[] = {{"ПРИНЯТИЕ_К_УЧЕТУ_ОС", contract}, {"СПИСАНИЕ_ОС", 0}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        // The counter gives the two documents different numbers, ОСЖ-1 and ОСЖ-2.
        QPointer<TD0102DocForm> form = t.Form(QString::fromUtf8(c.Kind), entity, QDate(2024, 2, 5), QStringLiteral("ОСЖ-%1").arg(++n));
        ASSERT_TRUE(form);
        TDnDataSet* header = form->Document->Header;
        SetValue(header, "_IDKAG_", cds::Value(supplier));
        SetValue(header, "_IDDOG_", cds::Value(c.Contract));
        {
            // The script is empty and the list of questions is checked, so writing the document
            // must not ask or warn about anything.
            TScriptedMessageBoxes unexpected;
            ASSERT_TRUE(form->cmdWriteExecute());
            EXPECT_TRUE(unexpected.Asked().empty());
        }
        // A new document gets its id when it is written, so this has to follow the write command.
        // The same id is used again after the second write, which shows that the record was
        // updated in place.
        const int id = RefIdOf(form->Document->JournalValue(QStringLiteral("_ID_")));
        ASSERT_GT(id, 0);
        EXPECT_EQ(stored(id), QStringLiteral("%1/%2").arg(supplier).arg(c.Contract).toStdString());
        SetValue(form->Document->Header, "_IDKAG_", cds::Value(0));
        SetValue(form->Document->Header, "_IDDOG_", cds::Value(0));
        {
            TScriptedMessageBoxes unexpected;
            ASSERT_TRUE(form->cmdWriteExecute());
        }
        // An emptied field must overwrite the stored one. If the write passed over zeros, the
        // former supplier and contract would still be here.
        EXPECT_EQ(stored(id), std::string("0/0"));
        delete form.data();
    }
}

// Revaluation: the coefficient of the asset's classifier group for its acceptance year; an asset
// without a coefficient keeps its values and is marked.
template <bool Dbf>
void RevaluationFill(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСВ"));
    const int fixed = t.Fixed(), depreciation = t.Depreciation();
    // One coefficient, 1.5, is filled in for the group. It is the factor expected on the row of
    // the asset whose classifier leads here.
    const int group = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"),
                                      AssetForm<Dbf>::Known(QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"),
                                                            {{QStringLiteral("DESCR_"), QStringLiteral("Здания")},
                                                             {QStringLiteral("PRIZNAK_"), QStringLiteral("+")},
                                                             {QStringLiteral("F2006_3_"), 1.5}}));
    // The coefficient is reached in steps: the asset points to a classifier entry by IDOKOF_, the
    // entry points to the group by IDPGROUP_, and the group holds the figures. В-2 has no
    // classifier, so its chain ends at once.
    const int okof = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ОКОФ"), {{QStringLiteral("DESCR_"), QStringLiteral("Здание")},
                                                                       {QStringLiteral("IDPGROUP_"), group}});
    const int a1 = t.Asset(QStringLiteral("В-1"), "1", "1", depreciation, {{QStringLiteral("IDOKOF_"), okof}});
    const int a2 = t.Asset(QStringLiteral("В-2"), "1", "1", depreciation);
    const QVariantMap money{{QStringLiteral("SUMBS_"), 1000.0}, {QStringLiteral("SUMAM_"), 400.0}, {QStringLiteral("SUMNUBS_"), 1000.0},
                            {QStringLiteral("SUMNUAM_"), 400.0}, {QStringLiteral("SROKPI_"), 120}, {QStringLiteral("NSROKPI_"), 120}};
    // Both cards share date and values, so any difference between the two rows comes from the
    // coefficient.
    t.Card(entity, a1, fixed, QDate(2004, 5, 10), money);
    t.Card(entity, a2, fixed, QDate(2004, 5, 10), money);
    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("ПЕРЕОЦЕНКА_ОС"), entity, QDate(2006, 12, 31), QStringLiteral("В-6"));
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    // В-1 becomes 1000 × 1.5 = 1500.00 with 400 × 1.5 = 600.00 of depreciation, a residual of
    // 900.00 and 120 - 31 = 89 months left. В-2 keeps its figures under a factor of 1.00, and its
    // mark _ISERROR_ is "1".
    t.Fill(form);
    // 1 June 2004 → 1 January 2007: 31 months served of 120.
    EXPECT_EQ(t.RowsText(form->Document->Rows, {QStringLiteral("_NNOMNAME_"), QStringLiteral("_KOEFFP_"), QStringLiteral("_ISERROR_"),
                                                QStringLiteral("_SUM_"), QStringLiteral("_SUMBS_"), QStringLiteral("_SUMAM_"),
                                                QStringLiteral("_SUMVS_"), QStringLiteral("_SROKPI_"), QStringLiteral("_SROKPIB_")}),
              (QStringList{QStringLiteral("В-1|1.50|0|1000.00|1500.00|600.00|900.00|89.00|120.00"),
                           QStringLiteral("В-2|1.00|1|1000.00|1000.00|400.00|0.00|120.00|120.00")}));
    delete form.data();
}


// "Подбор": the register's answer puts the chosen card's state into the row; a partial write-off
// starts with quantity 0 and the card's full sums; a cancelled choice leaves the row.
template <bool Dbf>
void ACardChosenInTheRegister(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСЧ"));
    const int run = entity;  // names of their own in every run
    const int fixed = AccountIdByCode(QStringLiteral(" 01"));
    const int asset = t.Asset(QStringLiteral("Ч-%1").arg(run), "1", "1", AccountIdByCode(QStringLiteral(" 02")));
    // The card has a code of its own, unlike the asset's, so the row can be seen to take its name
    // from the register and not from the book.
    const int card = t.Card(entity, asset, fixed, QDate(2023, 1, 10),
                            {{QStringLiteral("SHOTCODE_"), QStringLiteral("ИН-%1").arg(run)}, {QStringLiteral("ECOL_"), 4.0},
                             {QStringLiteral("SUMBS_"), 1000.0}, {QStringLiteral("SUMAM_"), 400.0}, {QStringLiteral("SUMNUBS_"), 900.0},
                             {QStringLiteral("SUMNUAM_"), 300.0}, {QStringLiteral("SUMSE_"), 250.0}});
    // The operation's type is what makes the write-off a partial one. The document kind is the
    // same as for a full write-off.
    const int partial = t.Operation(QStringLiteral("СПИСАНИЕ_ОС"), {{QStringLiteral("TYPEOPER_"), QStringLiteral("ЧАСТИЧНО")}});
    QPointer<TD0102DocForm> form = t.template NewForm<TD0102DocForm>(QStringLiteral("СПИСАНИЕ_ОС"), entity);
    ASSERT_TRUE(form);
    TDnDataSet* journal = form->Document->JournalRecord;
    SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 6, 30)));
    SetValue(journal, "_IDHOPER_", cds::Value(partial));
    // Setting the journal field alone does not tell the form about the operation. This call makes
    // it read the operation, and the partial flag checked next depends on it.
    form->HOperChanged(true);
    EXPECT_TRUE(form->FPartialWriteOff);
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    rows->Post();
    // The register and a bare window stand in for the selection window. They are handed to the
    // form directly, so the answer can be given by a call instead of by a user.
    auto* reg = new TRegister(form, false, false, QStringLiteral("РЕГИСТР.ОС"));
    ASSERT_TRUE(reg->MainDataSet->Open());
    QWidget window;
    form->FSelectionRegister.Set(reg, &window);
    // A negative id is the cancelled choice: the row must stay without a card.
    form->RegisterCardChosen(-1);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), 0);
    form->RegisterCardChosen(card);
    // Quantity is 0.00 in both fields although the card holds 4, because a partial write-off waits
    // for the user to type it. The sums start in full: cost 1000.00, and written off 1000 - 400 =
    // 600.00 and 900 - 300 = 600.00.
    EXPECT_EQ(t.RowsText(rows, {QStringLiteral("_IDREG_"), QStringLiteral("_NNOMNAME_"), QStringLiteral("_ECOL_"), QStringLiteral("_COL_"),
                                QStringLiteral("_SUM_"), QStringLiteral("_SUMSP_"), QStringLiteral("_SUMNUSP_"), QStringLiteral("_SUMOS_")}),
              QStringList{QStringLiteral("%1.00|ИН-%2|0.00|0.00|1000.00|600.00|600.00|0.00").arg(card).arg(run)});
    // The partial write-off's typed sum scales both accountings.
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->ApplicationEvents1Idle();
    // The sum can be typed into here because the write-off is partial. The page change and the
    // idle call before it bring the edit into that state.
    EXPECT_TRUE(form->ctDBEditEltDocSum->isEnabled());
    // 250.00 of 1000.00 is a quarter, so depreciation goes from 400.00 to 100.00 and the tax one
    // from 300.00 to 75.00. The tax figure follows the bookkeeping ratio even though the tax cost
    // is 900.00.
    CashFormKit::WriteValue(rows, QStringLiteral("_SUM_"), cds::Value(250.0));
    emit form->ctDBEditEltDocSum->editingFinished();
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMAM_")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUMNUAM_")).toDouble(), 75);
    // The form lets go of the register and of the window, which is a local variable here, before
    // it is deleted.
    form->FSelectionRegister.Forget();
    rows->CancelUpdates();
    delete form.data();
}

// Correction: "0109_02" takes the assets commissioned in earlier years off the balance, "0109_03"
// those of this year.
template <bool Dbf>
void CorrectionFill(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСК"));
    const int fixed = t.Fixed(), depreciation = t.Depreciation();
    const QVariantMap money{{QStringLiteral("SUMBS_"), 3000.0}, {QStringLiteral("SUMAM_"), 100.0}, {QStringLiteral("SUMNUBS_"), 3000.0},
                            {QStringLiteral("SUMNUAM_"), 100.0}};
    // К-1 and К-2 were commissioned on neighbouring days, 31 December 2023 and 1 January 2024, so
    // the document of 15 March 2024 tests the exact edge between earlier years and this one. К-3
    // has another depreciation method and appears in neither result.
    t.Card(entity, t.Asset(QStringLiteral("К-1"), "3", "3", depreciation), fixed, QDate(2023, 12, 31), money);
    t.Card(entity, t.Asset(QStringLiteral("К-2"), "3", "3", depreciation), fixed, QDate(2024, 1, 1), money);
    t.Card(entity, t.Asset(QStringLiteral("К-3"), "1", "1", depreciation), fixed, QDate(2023, 1, 1), money);
    // The first document is filled and never posted, so the register still holds the same cards
    // when the second one is filled.
    for (const char* type : {"0109_02", "0109_03"}) {
        SCOPED_TRACE(type);
        const int operation = t.Operation(QStringLiteral("КОРРЕКТИРОВКА_ОС"), {{QStringLiteral("TYPEOPER_"), QString::fromLatin1(type)}});
        QPointer<TD0102DocForm> form = t.template NewForm<TD0102DocForm>(QStringLiteral("КОРРЕКТИРОВКА_ОС"), entity);
        ASSERT_TRUE(form);
        TDnDataSet* journal = form->Document->JournalRecord;
        SetValue(journal, "_DOCDATE_", cds::Value(QDate(2024, 3, 15)));
        // Each document a number of its own: "Заполнить" writes the document first.
        const bool earlier = QString::fromLatin1(type) == QLatin1String("0109_02");
        // These are document numbers. К-3 here has nothing to do with the asset of the same code
        // above.
        const QString number = earlier ? QStringLiteral("К-3") : QStringLiteral("К-4");
        SetValue(journal, "_DOCNUM_", cds::Value(number));
        SetValue(journal, "_IDHOPER_", cds::Value(operation));
        t.Fill(form);
        const QString code = earlier ? QStringLiteral("К-1") : QStringLiteral("К-2");
        // The row goes off the balance with condition "7", and the document's number stands in
        // _DOCCODE7_. The card's cost of 3000.00 is in _SUMSP_, its 100.00 of depreciation in
        // _SUM_, and _SUMAM_ is left at zero.
        EXPECT_EQ(t.RowsText(form->Document->Rows, {QStringLiteral("_NNOMNAME_"), QStringLiteral("_CONDITION_"), QStringLiteral("_SUM_"),
                                                    QStringLiteral("_SUMAM_"), QStringLiteral("_SUMSP_"), QStringLiteral("_DOCCODE7_")}),
                  QStringList{code + QStringLiteral("|7|100.00|0.00|3000.00|") + number});
        delete form.data();
    }
}


// Written and posted: the template's entry (the rows' cost account debited, the depreciation
// account credited by the month's amounts), the cards depreciated; unposting brings them back.
template <bool Dbf>
void DepreciationPostedAndUnposted(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСЕ"));
    const int fixed = t.Fixed(), depreciation = t.Depreciation(), cost = AccountIdByCode(QStringLiteral(" 20"));
    // The operation credits this sub-account, while the assets carry the account from the fixture.
    // The entry checked below therefore shows where the credit side came from: the operation.
    const int depreciationOfAssets = AccountIdByCode(QStringLiteral(" 02.01"));
    ASSERT_GT(cost, 0);
    ASSERT_GT(depreciationOfAssets, 0);
    const int place = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Цех")}});
    const int person = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Петров")}});
    // Each card carries its own cost account, department and person. The cost account is what the
    // debit side of the entry is built from, so a card without it could not give the expected
    // entry.
    const auto card = [&](const char* code, double bs) {
        const int asset = t.Asset(QString::fromUtf8(code), "1", "0", depreciation);
        return t.Card(entity, asset, fixed, QDate(2023, 3, 10),
                      {{QStringLiteral("SUMBS_"), bs}, {QStringLiteral("SROKPI_"), 60}, {QStringLiteral("IDACCZT_"), cost},
                       {QStringLiteral("IDSCLAD_"), place}, {QStringLiteral("IDMOL_"), person}});
    };
    // With a life of 60 months the monthly amounts are 120000 / 60 = 2000.00 and 60000 / 60 =
    // 1000.00.
    const int c1 = card("Е-1", 120000), c2 = card("Е-2", 60000);
    const int operation = t.DepreciationOperation(depreciationOfAssets);
    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("АМОРТИЗАЦИЯ_ОС"), entity, QDate(2024, 6, 30), QStringLiteral("Е-6"), operation);
    ASSERT_TRUE(form);
    t.Fill(form);
    ASSERT_EQ(form->Document->Rows->RecordCount(), 2);
    {
        TScriptedMessageBoxes any;
        // Posting follows the fill, as the entries and the cards' changes come from the rows. The
        // command reports success by its result, and the stored state is checked separately
        // afterwards.
        ASSERT_TRUE(form->cmdMakeActionsExecute());
    }
    const int id = RefIdOf(form->Document->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    // The entries, written out by hand.
    QStringList posted;
    {
        // The entries are opened by the document's id, so entries of other documents cannot get
        // into the list.
        TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), id);
        ASSERT_TRUE(entries.Open());
        cds::ClientDataSet* c = entries.ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            auto v = [c](const char* n) { return c->FieldByName(QString::fromLatin1(n))->AsValue(); };
            // Entries marked as deleted stay in the table, so they have to be passed over, or a
            // replaced entry would be counted beside its successor.
            if (DataLayer::ValueText(v("DEL_")).trimmed() == QLatin1String("1"))
                continue;
            posted << QStringLiteral("%1>%2:%3").arg(AccountCodeById(RefIdOf(v("IDACCDT_"))).trimmed(),
                                                     AccountCodeById(RefIdOf(v("IDACCCT_"))).trimmed())
                          .arg(v("SUM_").toDouble(), 0, 'f', 2);
        }
    }
    // Sorted, because the order in which entries are read back is not part of what is tested.
    posted.sort();
    // The rows of the same accounts make one entry of the document's sum: 2000.00 + 1000.00.
    EXPECT_EQ(posted, QStringList{QStringLiteral("20>02.01:3000.00")});
    // The cards carry the month.
    const auto cardSums = [](int cardId) {
        // The register is opened anew on each call, so the sums are the stored ones before and
        // after unposting and not a copy kept from earlier.
        TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.ОС"));
        cards.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(cardId), QStringLiteral("="), QStringLiteral("and"), true);
        cards.Open();
        return QStringLiteral("%1|%2").arg(cards.GetFieldValue(QStringLiteral("_SUMAM_")).toDouble(), 0, 'f', 2)
            .arg(cards.GetFieldValue(QStringLiteral("_SUMAMM_")).toDouble(), 0, 'f', 2);
    };
    // The cards started with nothing depreciated, so after one month the accumulated sum and the
    // sum beside it are both equal to the month's amount.
    EXPECT_EQ(cardSums(c1), QStringLiteral("2000.00|2000.00"));
    EXPECT_EQ(cardSums(c2), QStringLiteral("1000.00|1000.00"));
    // Unposted: the cards as they were.
    {
        TScriptedMessageBoxes any;
        // Passing false takes the posting back. Both sums on each card have to return to zero,
        // which is how the cards were made.
        ASSERT_TRUE(form->Document->Post(false));
    }
    EXPECT_EQ(cardSums(c1), QStringLiteral("0.00|0.00"));
    EXPECT_EQ(cardSums(c2), QStringLiteral("0.00|0.00"));
    delete form.data();
}


// A year of monthly documents, each filled from the register as the previous one left it and
// posted: the accumulated depreciation on the account equals the bookkeeping totals and hledger
// over the same entries, and the cards hold the year's sum.
template <bool Dbf>
void AYearOfDepreciationAgreesWithHledger(AssetForm<Dbf>& t)
{
    // Looked up at the start but used at the end: without the program the test still compares the
    // bookkeeping totals and the cards with the expected sum, and just skips the outside
    // comparison.
    const bool ledger = !QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty();
    const int entity = t.RunEntity(QStringLiteral("ОСГ"));
    const int fixed = t.Fixed(), depreciation = t.Depreciation(), cost = AccountIdByCode(QStringLiteral(" 20"));
    const int credit = AccountIdByCode(QStringLiteral(" 02.01"));
    const int place = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Склад")}});
    const int person = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Сидоров")}});
    QList<int> cards;
    // Monthly amounts are 2000.00, 1000.00 and 12500 / 60 = 208.33. The third does not divide
    // evenly, so twelve months show whether each month is rounded by itself: 12 × 208.33 = 2499.96
    // and not 2500.00.
    for (auto [code, bs] : {std::pair{"Г-1", 120000.0}, std::pair{"Г-2", 60000.0}, std::pair{"Г-3", 12500.0}})
        cards << t.Card(entity, t.Asset(QString::fromUtf8(code), "1", "0", depreciation), fixed, QDate(2023, 3, 10),
                        {{QStringLiteral("SUMBS_"), bs}, {QStringLiteral("SROKPI_"), 60}, {QStringLiteral("IDACCZT_"), cost},
                         {QStringLiteral("IDSCLAD_"), place}, {QStringLiteral("IDMOL_"), person}});
    const int operation = t.DepreciationOperation(credit);
    for (int month = 1; month <= 12; ++month) {
        // The last day of the month, found as the day before the first of the next one. For
        // February 2024 that gives the 29th without a table of month lengths.
        const QDate end = QDate(2024, month, 1).addMonths(1).addDays(-1);
        QPointer<TD0102DocForm> form = t.Form(QStringLiteral("АМОРТИЗАЦИЯ_ОС"), entity, end, QStringLiteral("Г-%1").arg(month), operation);
        ASSERT_TRUE(form);
        t.Fill(form);
        ASSERT_EQ(form->Document->Rows->RecordCount(), 3) << month;
        TScriptedMessageBoxes any;
        // Each document must be posted before the next is filled, because the fill starts from
        // what the register holds. Left unposted, the cards would still show the earlier
        // depreciation in the following month.
        ASSERT_TRUE(form->cmdMakeActionsExecute()) << month;
        delete form.data();
    }
    // 2000.00 + 1000.00 + 208.33 a month.
    const qint64 expected = 12 * (200000 + 100000 + 20833);
    // Sums are compared as whole kopecks to keep floating point out of the check: 12 × 320833 =
    // 3849996, that is 38499.96.
    TBookkeepingTotals totals;
    totals.Quiet = true;
    // The parameters are cleared first and then set. The other way round would wipe the account,
    // the entity and the end of the period.
    totals.ClearParams();
    totals.SetAccountById(credit);
    totals.LegalEntityId = entity;
    totals.PeriodEnd = QDate(2024, 12, 31);
    totals.CalculateTotals(true, false);
    // The account has a credit balance, so the debit side is subtracted from the credit side to
    // get a positive sum.
    EXPECT_EQ(std::llround((totals.SumSaldoECt - totals.SumSaldoEDt) * 100), expected);
    TDnDataSet stored(nullptr, QStringLiteral("РЕГИСТР.ОС"));
    stored.AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(entity), QStringLiteral("="), QStringLiteral("and"), true);
    ASSERT_TRUE(stored.Open());
    qint64 onCards = 0;
    // Each card is rounded to kopecks before it is added, so small binary remainders cannot build
    // up over the cards.
    for (stored.First(); !stored.ctClientDataSet1->Eof(); stored.Next())
        onCards += std::llround(stored.GetFieldValue(QStringLiteral("_SUMAM_")).toDouble() * 100);
    EXPECT_EQ(onCards, expected);
    if (!ledger)
        return;
    QString journal;
    TDnDataSet entries(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"));
    ASSERT_TRUE(entries.Open());
    for (entries.First(); !entries.ctClientDataSet1->Eof(); entries.Next()) {
        // The journal is read in full, so entries of other entities, unposted ones and deleted
        // ones have to be left out. Any of them would change the balance that is compared below.
        if (RefIdOf(entries.GetFieldValue(QStringLiteral("_IDURL_"))) != entity
            || DataLayer::ValueText(entries.GetFieldValue(QStringLiteral("_ISPOST_"))).trimmed() != QLatin1String("1")
            || DataLayer::ValueText(entries.GetFieldValue(QStringLiteral("_DEL_"))).trimmed() == QLatin1String("1"))
            continue;
        // One hledger transaction per entry: the debit account gets the amount and the credit
        // account none, which makes hledger fill in the opposite sum. At least two spaces must
        // stand between account and amount. Accounts are named by id with a letter in front.
        journal += QStringLiteral("%1 entry\n    A%2    %3\n    A%4\n\n")
                       .arg(entries.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(Qt::ISODate))
                       .arg(RefIdOf(entries.GetFieldValue(QStringLiteral("_IDACCDT_"))))
                       .arg(entries.GetFieldValue(QStringLiteral("_SUM_")).toDouble(), 0, 'f', 2)
                       .arg(RefIdOf(entries.GetFieldValue(QStringLiteral("_IDACCCT_"))));
    }
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("year.journal")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(journal.toUtf8());
    // The file is closed before the program starts, so that all of the text is on disk when it is
    // read.
    f.close();
    QProcess hledger;
    // The balance is asked for one account, flat and without a total line. The bare layout puts
    // the commodity apart from the number, so the first word of the output can be read as a plain
    // amount.
    hledger.start(QStringLiteral("hledger"), {QStringLiteral("-f"), f.fileName(), QStringLiteral("balance"), QStringLiteral("--flat"),
                                              QStringLiteral("--no-total"), QStringLiteral("--layout=bare"),
                                              QStringLiteral("A%1").arg(credit)});
    ASSERT_TRUE(hledger.waitForFinished(60000));
    const QStringList parts = QString::fromUtf8(hledger.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    // Two words at least are expected, the amount and the account name. An empty answer or an
    // error ends here, with the program's own message shown.
    ASSERT_GE(parts.size(), 2) << QString::fromUtf8(hledger.readAllStandardError()).toStdString();
    // hledger shows credit balances as negative, hence the minus before comparing with the
    // positive expected sum.
    EXPECT_EQ(-std::llround(parts.first().toDouble() * 100), expected);
}


// Acceptance offset: "Перенести" carries the offer into the row's sums in both accountings; the
// asset card's initial values change only for a user with the write right on the fixed-asset book.
template <bool Dbf>
void TheOffsetIsCarriedIntoTheRowAndTheCard(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСН"));
    const int asset = t.Asset(QStringLiteral("Н-%1").arg(entity), "1", "1", t.Depreciation());
    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), entity, QDate(2024, 5, 20), QStringLiteral("П-9"));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    rows->Insert();
    rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(asset));
    // The offer is 2 pieces for 1234.00. It stands in fields of its own, and the row's own
    // quantity and sums are still unset until the button carries it over.
    rows->SetFieldValue(QStringLiteral("_COLZ_"), cds::Value(2.0));
    rows->SetFieldValue(QStringLiteral("_SUMZ_"), cds::Value(1234.0));
    rows->Post();
    // Reads the initial cost from the book at each call, so that the value before and the value
    // after the second click are both the stored ones.
    const auto cardSum = [asset] {
        return CashFormKit::BookValue(QStringLiteral("СПРАВОЧНИК.ОС"), asset, QStringLiteral("_SUMPS_")).toDouble();
    };
    // Without the right: the row takes the sums, the card stays.
    t.Host().WriteRightHook = [](const QString& key) { return key != QStringLiteral("СПРАВОЧНИК.ОС"); };
    {
        // Two answers are ready, the "Yes" to the question and an "OK" for a message after it. The
        // first question alone is checked by its text.
        TScriptedMessageBoxes boxes({IDYES, IDOK});
        form->ctSpeedButtonNewNumClick();
        ASSERT_GE(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Перенести суммы в панель \"Суммовые показатели\"?"));
    }
    // The hook is taken away right after the click, so the second attempt runs with the right
    // granted again.
    t.Host().WriteRightHook = nullptr;
    // Quantity and cost reach both accountings, and the price of one piece is 1234 / 2 = 617.00.
    // The missing right concerns the book's card and must not stop the row.
    EXPECT_EQ(t.RowsText(rows, {QStringLiteral("_COL_"), QStringLiteral("_ECOL_"), QStringLiteral("_SUM_"), QStringLiteral("_SUMNU_"),
                                QStringLiteral("_SUMBS_"), QStringLiteral("_SUMNUOS_"), QStringLiteral("_SUMED_")}),
              QStringList{QStringLiteral("2.00|2.00|1234.00|1234.00|1234.00|1234.00|617.00")});
    EXPECT_DOUBLE_EQ(cardSum(), 0);
    // With the right: the card's initial quantity and cost follow.
    rows->First();
    {
        // One "Yes" is enough this time. Afterwards the card has both the cost of 1234.00 and the
        // quantity of 2.
        TScriptedMessageBoxes boxes({IDYES});
        form->ctSpeedButtonNewNumClick();
    }
    EXPECT_DOUBLE_EQ(cardSum(), 1234);
    EXPECT_DOUBLE_EQ(CashFormKit::BookValue(QStringLiteral("СПРАВОЧНИК.ОС"), asset, QStringLiteral("_COLPS_")).toDouble(), 2);
    rows->CancelUpdates();
    delete form.data();
}


// Internal movement: the cards of the header's department and person whose account the
// operation's list of account codes admits; the receiving panel shows for such an operation.
template <bool Dbf>
void MovementFillByTheOperationsAccounts(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСМ"));
    const int fixed = t.Fixed(), depreciation = t.Depreciation(), other = AccountIdByCode(QStringLiteral(" 08"));
    ASSERT_GT(other, 0);
    const int place = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Цех 1")}});
    const int person = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Орлов")}});
    const int elsewhere = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Цех 2")}});
    // The cards differ in code, account and department. Person, date and sums are the same, so
    // each card that is left out below is left out for one reason.
    const auto card = [&](const char* code, int account, int at) {
        return t.Card(entity, t.Asset(QString::fromUtf8(code), "1", "1", depreciation), account, QDate(2023, 2, 1),
                      {{QStringLiteral("SUMBS_"), 500.0}, {QStringLiteral("SUMNUBS_"), 500.0}, {QStringLiteral("IDSCLAD_"), at},
                       {QStringLiteral("IDMOL_"), person}, {QStringLiteral("SUMSE_"), 500.0}});
    };
    // This one meets every condition: the account is on the operation's list, and the department
    // and the person are those of the header. It is the single row expected at the end.
    card("М-1", fixed, place);
    card("М-2", other, place);      // an account the operation does not name
    card("М-3", fixed, elsewhere);  // another department
    // The list of admitted accounts is text, codes each closed by a semicolon. The second value
    // marks the operation as an internal movement, and that brings up the receiving panel.
    const int operation = t.Operation(QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"),
                                      {{QStringLiteral("ACCDOBS_"), QStringLiteral("01;")}, {QStringLiteral("ISVNPER_"), QStringLiteral("1")}});
    QPointer<TD0102DocForm> form =
        t.Form(QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"), entity, QDate(2024, 4, 30), QStringLiteral("М-4"), operation);
    ASSERT_TRUE(form);
    // The operation is already in the journal record, but the panels follow it through this call.
    // The receiving panel is checked before the fill to show that it depends on the operation and
    // not on the rows.
    form->HOperChanged(true);
    EXPECT_FALSE(form->ctPanelNaSclad->isHidden());
    SetValue(form->Document->Header, "_IDSCLAD_", cds::Value(place));
    SetValue(form->Document->Header, "_IDMOL_", cds::Value(person));
    t.Fill(form);
    EXPECT_EQ(t.RowsText(form->Document->Rows, {QStringLiteral("_NNOMNAME_"), QStringLiteral("_COL_"), QStringLiteral("_SUM_"),
                                                QStringLiteral("_SUMNU_"), QStringLiteral("_SUMOS_"), QStringLiteral("_IDACCBS_")}),
              QStringList{QStringLiteral("М-1|1.00|500.00|500.00|500.00|%1.00").arg(fixed)});
    delete form.data();
}


// Tax cost accounts of a row: leaving the cost account of an acceptance or movement row of an asset
// depreciated in tax accounting fills the tax cost account by the tax-accounting rules, and so does
// leaving "Вид расх." from the expense kind; leaving the tax cost account of an accepted asset whose tax
// cost goes into the expenses at once makes it the row's tax account.
template <bool Dbf>
void TaxCostAccounts(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСТ"));
    const int cost = AccountIdByCode(QStringLiteral(" 20")), taxCost = AccountIdByCode(QStringLiteral(" 26"));
    ASSERT_GT(cost, 0);
    ASSERT_GT(taxCost, 0);
    // The three assets share the bookkeeping method and differ in the tax one: "1" is depreciated,
    // "0" is not, and "3" goes into the expenses at once.
    const int taxed = t.Asset(QStringLiteral("Т-%1").arg(entity), "1", "1", t.Depreciation());
    const int untaxed = t.Asset(QStringLiteral("Ф-%1").arg(entity), "1", "0", t.Depreciation());
    const int expensed = t.Asset(QStringLiteral("Э-%1").arg(entity), "1", "3", t.Depreciation());
    const int expenseKind = t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_РАСХОДОВ"), {{QStringLiteral("DESCR_"), QStringLiteral("Амортизация")}});
    // Both hooks write what they were called with into this list, so the test can check whether
    // the rules were asked, in what order and with which values.
    QStringList calls;
    // This is a reference to the shared hook, so assigning to it replaces the one the forms use.
    // The copy on the next line is what allows the former one to be put back after the loop.
    auto& byRules = TCustomDocumentForm::TaxAccountHook();
    const auto previousRules = byRules;
    byRules = [&](const QString& ruleKind, const QString& source, const QDate& date, int legalEntity, TDnDataSet* target,
                  const QString& side) {
        // The entity is logged as 1 when it is the expected one, since its id changes from run to
        // run and could not stand in a fixed expected text.
        calls << QStringLiteral("%1|%2|%3|%4|%5").arg(ruleKind, source, side).arg(legalEntity == entity).arg(date.toString(Qt::ISODate));
        // The target field is built from the side that was asked for: "NZT" gives _IDACCNZT_. A
        // wrong side would thus leave the field checked below empty.
        CashFormKit::WriteValue(target, QStringLiteral("_IDACC%1_").arg(side), cds::Value(taxCost));
    };
    auto& byKind = TD0102DocForm::ExpenseKindTaxHook();
    const auto previousKind = byKind;
    byKind = [&](int kind, TDnDataSet* rows) {
        calls << QStringLiteral("вид %1").arg(kind == expenseKind);
        CashFormKit::WriteValue(rows, QStringLiteral("_IDACCNZT_"), cds::Value(taxCost));
    };
    struct TCase
    {
        const char* Kind;
        int Asset;
        bool Follows;
    };
    // The first two cases differ in kind and both follow. The third changes the asset to one
    // without tax depreciation, and the last two keep the asset and change the kind; none of these
    // three may call the hooks.
    const TCase cases[] = {{"ПРИНЯТИЕ_К_УЧЕТУ_ОС", taxed, true},   {"ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", taxed, true},
                           {"ПРИНЯТИЕ_К_УЧЕТУ_ОС", untaxed, false}, {"СПИСАНИЕ_ОС", taxed, false},
                           {"МОДЕРНИЗАЦИЯ_ОС", taxed, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + (c.Asset == untaxed ? " untaxed" : ""));
        QPointer<TD0102DocForm> form = t.Form(QString::fromUtf8(c.Kind), entity, QDate(2024, 5, 20), QStringLiteral("Т-1"));
        ASSERT_TRUE(form);
        // The tax cost frame is present in all five cases, so the cases without calls cannot be
        // put down to a hidden frame.
        ASSERT_FALSE(form->ctAnalitFrameEltNUZt->isHidden());
        TDnDataSet* rows = form->Document->Rows;
        t.InsertRow(rows, {{"_NPP_", cds::Value(1)}, {"_IDNOM_", cds::Value(c.Asset)}, {"_IDACCZT_", cds::Value(cost)},
                           {"_IDVIDRASH_", cds::Value(expenseKind)}});
        // Emptied after the row is in, so that calls made while the form was opened or the row
        // inserted do not count.
        calls.clear();
        // Left for another field of the row, not for the bottom buttons.
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        form->CostAccountLeft();
        form->ExpenseKindLeft();
        // Read from left to right: the kind of rule, the side it is taken from, the side it is
        // written to, the entity matched, the document's date. The second line is the expense
        // kind's hook, called with the kind that stands in the row.
        const QStringList expected{QStringLiteral("НЕ_ОПРЕДЕЛЕНО|ZT|NZT|1|2024-05-20"), QStringLiteral("вид 1")};
        EXPECT_EQ(calls, c.Follows ? expected : QStringList());
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCNZT_"))), c.Follows ? taxCost : 0);
        rows->CancelUpdates();
        delete form.data();
    }
    // Both hooks are put back before the next part, which opens a form of its own and must not
    // find the recording ones in place.
    byRules = previousRules;
    byKind = previousKind;

    // The tax cost account of an asset expensed at once becomes the row's tax account, with tax
    // accounting kept; not for an asset depreciated in tax accounting.
    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), entity, QDate(2024, 5, 20), QStringLiteral("Т-2"));
    ASSERT_TRUE(form);
    TDnDataSet* rows = form->Document->Rows;
    TDnDataSet* options = t.Host().DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_TRUE(options && options->RecordCount() > 0);
    // The option is shared by the whole host, so its value is kept here and written back at the
    // end of the test. In between, tax accounting is switched on.
    const cds::Value taxAccounting = options->GetFieldValue(QStringLiteral("_ISNU_"));
    CashFormKit::WriteValue(options, QStringLiteral("_ISNU_"), cds::Value(QStringLiteral("1")));
    TAnalitFrame* tax = form->SideFrame(QStringLiteral("NS"), true);
    ASSERT_TRUE(tax);
    tax->setVisible(true);
    // The same row is tried with both assets. The depreciated one must leave the tax account at 0,
    // while the one expensed at once copies both the account and its first analytic from the tax
    // cost side.
    for (int asset : {taxed, expensed}) {
        t.InsertRow(rows, {{"_NPP_", cds::Value(1)}, {"_IDNOM_", cds::Value(asset)}, {"_IDACCNZT_", cds::Value(taxCost)},
                           {"_IDANL1NZT_", cds::Value(expenseKind)}});
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        form->TaxCostAccountLeft();
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCNS_"))), asset == expensed ? taxCost : 0);
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1NS_"))), asset == expensed ? expenseKind : 0);
        rows->CancelUpdates();
    }
    CashFormKit::WriteValue(options, QStringLiteral("_ISNU_"), taxAccounting);
    delete form.data();
}

// Budget accounting: an accepted asset's row without a cost account takes the expenses of the year
// for the document's source of finance (in the chart before 2011 the account 401.01.2 of the
// income-bearing source), with the asset's budget code and the КОСГУ article "271"; a row with its
// own cost account keeps it.
template <bool Dbf>
void BudgetCostAccountOnAcceptance(AssetForm<Dbf>& t)
{
    auto& host = t.Host();
    // Budget mode is held by a local object that lives until the test returns, so the forms made
    // below all work under it.
    TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    const int entity = t.RunEntity(QStringLiteral("ОСБ"));
    const int expenses = host.BudgetAccount(QStringLiteral("401.20.2")), stock = host.BudgetAccount(QStringLiteral("105.36.2"));
    const int before2011 = host.BudgetAccount(QStringLiteral("401.01.2"));
    const int code = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    ASSERT_GT(expenses, 0);
    ASSERT_GT(before2011, 0);
    TDnDataSet* options = host.DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_TRUE(options && options->RecordCount() > 0);
    // The chart option is switched for each case below, so the former value is kept and written
    // back at the end.
    const cds::Value oldChart = options->GetFieldValue(QStringLiteral("_ISIFIN05_"));
    ASSERT_GT(code, 0);
    // The article is found by its code "271", so it has to be in the reference book before the
    // form looks for it. Its id is the one expected in the second analytic.
    const int article = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОСГУ"), {{QStringLiteral("CODE_"), QStringLiteral("271")},
                                                                       {QStringLiteral("DESCR_"), QStringLiteral("Амортизация")},
                                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                       {QStringLiteral("DEL_"), QStringLiteral("0")}});
    const int asset = t.Asset(QStringLiteral("Б-%1").arg(entity), "1", "1", 0,
                              {{QStringLiteral("IDKBK_"), code}, {QStringLiteral("COLPS_"), 1.0}, {QStringLiteral("SUMPS_"), 5000.0}});
    // The second case shows that an account typed in the row wins over the rule. The first and the
    // third differ in the chart option alone and must lead to two different expense accounts.
    const struct
    {
        const char* Name;
        int Own;
        const char* OldChart;
        int Expected;
    } cases[] = {{"none", 0, "0", expenses}, {"own cost account", stock, "0", stock}, {"none, the chart before 2011", 0, "1", before2011}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const int own = c.Own;
        // The option is set before the form is made, so the form works under the chosen chart from
        // the start.
        CashFormKit::WriteValue(options, QStringLiteral("_ISIFIN05_"), cds::Value(QString::fromLatin1(c.OldChart)));
        QPointer<TD0102DocForm> form = t.Form(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), entity, QDate(2024, 5, 20), QStringLiteral("Б-1"));
        ASSERT_TRUE(form);
        // The source of finance comes from the journal record and has to be there before the card
        // is applied, because the account is chosen for that source.
        SetValue(form->Document->JournalRecord, "_IFIN_", cds::Value(QStringLiteral("ВБ")));
        TDnDataSet* rows = form->Document->Rows;
        t.InsertRow(rows, {{"_NPP_", cds::Value(1)}, {"_FROMREF_", cds::Value(QStringLiteral("1"))}, {"_IDNOM_", cds::Value(asset)},
                           {"_IDACCZT_", cds::Value(own)}});
        ASSERT_TRUE(form->ApplyCardToRow());
        // The cost of 5000.00 comes from the asset's card in every case. A filled-in account
        // brings the budget code and the article into the first two analytics; with an account of
        // its own the row keeps both at 0.
        EXPECT_EQ(t.RowsText(rows, {QStringLiteral("_SUM_"), QStringLiteral("_IDACCZT_"), QStringLiteral("_IDANL1ZT_"), QStringLiteral("_IDANL2ZT_")}),
                  QStringList{own ? QStringLiteral("5000.00|%1.00|0.00|0.00").arg(stock)
                                  : QStringLiteral("5000.00|%1.00|%2.00|%3.00").arg(c.Expected).arg(code).arg(article)});
        rows->CancelUpdates();
        delete form.data();
    }
    CashFormKit::WriteValue(options, QStringLiteral("_ISIFIN05_"), oldChart);
}

// "Синхронизация" in budget accounting: every row with an asset takes the header's account when it has
// none and the header's analytics in the slots of the same kind, except the asset's slots and, for a row
// with its own budget code, the budget code's.
template <bool Dbf>
void SynchronisationWithTheHeader(AssetForm<Dbf>& t)
{
    auto& host = t.Host();
    TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    const int entity = t.RunEntity(QStringLiteral("ОСЦ"));
    const int stock = host.BudgetAccount(QStringLiteral("105.36.2")), payable = host.BudgetAccount(QStringLiteral("302.34.2"));
    const int expense = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const int income = host.BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode());
    const int a340 = host.BudgetArticle(QStringLiteral("340")), a221 = host.BudgetArticle(QStringLiteral("221"));
    const int party = t.Counterparty(QStringLiteral("Поставщик"), QString(), QString());
    // All six ids are checked at once, because a zero among them would make "taken from the
    // header" and "left empty" look the same in the results.
    for (int id : {stock, payable, expense, income, a340, a221})
        ASSERT_GT(id, 0);
    const int asset = t.Asset(QStringLiteral("Ц-%1").arg(entity), "1", "1", 0);
    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("СПИСАНИЕ_ОС"), entity, QDate(2024, 5, 20), QStringLiteral("Ц-1"));
    ASSERT_TRUE(form);
    TDnDataSet* header = form->Document->Header;
    // The header's article 340 and expense code differ from every value typed in the rows, 221 and
    // the income code, so each cell shows whether it was replaced or kept.
    SetValue(header, "_IDACCBS_", cds::Value(stock));
    SetValue(header, "_IDANL1BS_", cds::Value(expense));
    SetValue(header, "_IDANL2BS_", cds::Value(a340));
    TDnDataSet* rows = form->Document->Rows;
    struct TRow
    {
        int Asset, Account, Code, Budget, Article, Third;
    };
    const TRow typed[] = {{asset, stock, income, income, a221, 0},   // its own budget code: that slot stays
                          {asset, 0, 0, income, a221, 0},            // no account: the header's, and all its analytics
                          {0, stock, 0, income, a221, 0},            // no asset: left alone
                          {asset, payable, income, income, a221, party}};  // the counterparty's slot is the row's own
    int n = 0;
    for (const TRow& r : typed) {
        t.InsertRow(rows, {{"_NPP_", cds::Value(++n)}, {"_IDNOM_", cds::Value(r.Asset)}, {"_IDACCBS_", cds::Value(r.Account)},
                           {"_IDKBK_", cds::Value(r.Code)}, {"_IDANL1BS_", cds::Value(r.Budget)}, {"_IDANL2BS_", cds::Value(r.Article)},
                           {"_IDANL3BS_", cds::Value(r.Third)}});
    }
    const QStringList keys{QStringLiteral("_IDACCBS_"), QStringLiteral("_IDANL1BS_"), QStringLiteral("_IDANL2BS_"), QStringLiteral("_IDANL3BS_")};
    const auto line = [](int account, int first, int second, int third) {
        return QStringLiteral("%1.00|%2.00|%3.00|%4.00").arg(account).arg(first).arg(second).arg(third);
    };
    // Runs over all rows, whichever is current. The cursor stands on the last one inserted, and
    // the first two rows still have to change.
    form->cmdCheckAnalitExecute();
    // Row 1 keeps its income code and gets article 340. Row 2 gets account, code and article from
    // the header. Row 3 has no asset and keeps 221. Row 4 keeps its own account and party, but its
    // article still becomes 340, since that slot is of the same kind.
    EXPECT_EQ(t.RowsText(rows, keys), (QStringList{line(stock, income, a340, 0), line(stock, expense, a340, 0), line(stock, income, a221, 0),
                                                   line(payable, income, a340, party)}));
    rows->CancelUpdates();
    delete form.data();
}

// Budget accounting in the fills (the fill itself, without the form's frames, which apply the account
// groups' articles of their own when shown): the КОСГУ article of a side is the operation's own, else the
// default of the account for the side of the entry (none on the asset accounts 101, 102 and 105, the debit
// side for the credit account); the credit account is the operation's for the document's source of
// finance; a depreciation row's asset and depreciation sides take the card's budget code and the
// depreciation account's credit-side article.
template <bool Dbf>
void BudgetArticlesOfTheFills(AssetForm<Dbf>& t)
{
    auto& host = t.Host();
    TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    const int entity = t.RunEntity(QStringLiteral("ОСК"));
    // Operations name the group account, and the rows carry the sub-account for the source of
    // finance. With "ВБ" in the journal the credit side 302.34 turns into 302.34.2, the pair
    // looked up here.
    const int group = host.BudgetAccount(QStringLiteral("105.36")), stock = host.BudgetAccount(QStringLiteral("105.36.2"));
    const int payables = host.BudgetAccount(QStringLiteral("302.34"));
    const int payable = host.BudgetAccount(QStringLiteral("302.34.2"));
    const int code = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    const auto article = [&](const char* a) { return host.BudgetArticle(QString::fromLatin1(a)); };
    for (int id : {group, stock, payables, payable, code})
        ASSERT_GT(id, 0);
    const int place = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Склад")}});
    const int person = host.AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Белов")}});
    // The depreciation account: one whose group has articles of its own (302.34: debit 834, credit 734).
    const int asset = t.Asset(QStringLiteral("К-%1").arg(entity), "1", "1", payable);
    // The card brings its budget code and source of finance. It stands on 105.36.2, which has no
    // default article, so an article on the asset side has to come from elsewhere.
    t.Card(entity, asset, stock, QDate(2023, 3, 10),
           {{QStringLiteral("SUMBS_"), 1200.0}, {QStringLiteral("SROKPI_"), 12}, {QStringLiteral("IDKBK_"), code},
            {QStringLiteral("IFIN_"), QStringLiteral("ВБ")}, {QStringLiteral("IDSCLAD_"), place}, {QStringLiteral("IDMOL_"), person}});
    struct TCase
    {
        const char* Kind;
        QHash<QString, cds::Value> Operation;
        QString Expected;
    };
    // The keys cover three sides in turn: the asset side, the credit side and the depreciation
    // side. The credit side has no first analytic among them, so the cells come in groups of
    // three, two and three.
    const QStringList keys{QStringLiteral("_IDACCBS_"), QStringLiteral("_IDANL1BS_"), QStringLiteral("_IDANL2BS_"), QStringLiteral("_IDACCKS_"),
                           QStringLiteral("_IDANL2KS_"), QStringLiteral("_IDACCDS_"), QStringLiteral("_IDANL1DS_"), QStringLiteral("_IDANL2DS_")};
    const auto line = [](std::initializer_list<int> ids) {
        QStringList cells;
        for (int id : ids)
            cells << QStringLiteral("%1.00").arg(id);
        return cells.join(QLatin1Char('|'));
    };
    const QString fixedAssets = QStringLiteral("_IDACCFBS_");
    // The first two expect no article on a 105 account. The third shows that the operation's own
    // article 221 wins. The fourth expects the debit article 834 on the credit account, and the
    // last puts the credit article 734 of the depreciation account on both of its sides.
    const TCase cases[] = {
        {"ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", {{fixedAssets, group}}, line({stock, code, 0, 0, 0, 0, 0, 0})},
        {"СПИСАНИЕ_ОС", {{fixedAssets, group}}, line({stock, code, 0, 0, 0, 0, 0, 0})},
        {"СПИСАНИЕ_ОС", {{fixedAssets, group}, {QStringLiteral("_IDANL2BS_"), article("221")}},
         line({stock, code, article("221"), 0, 0, 0, 0, 0})},
        {"СПИСАНИЕ_ОС", {{fixedAssets, group}, {QStringLiteral("_IDACCKS_"), payables}},
         line({stock, code, 0, payable, article("834"), 0, 0, 0})},
        {"АМОРТИЗАЦИЯ_ОС", {}, line({stock, code, article("734"), 0, 0, payable, code, article("734")})},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + std::to_string(++n));
        const QString kind = QString::fromUtf8(c.Kind);
        // Each case works on a new document without a form, so no account frame can touch the
        // articles between the fill and the comparison.
        std::unique_ptr<TDocument> doc = NewDocument(kind, QDate(2024, 6, 30), QStringLiteral("К-%1").arg(n), entity);
        ASSERT_TRUE(doc->Loaded);
        SetValue(doc->JournalRecord, "_IFIN_", cds::Value(QStringLiteral("ВБ")));
        SetValue(doc->Header, "_IDSCLAD_", cds::Value(place));
        SetValue(doc->Header, "_IDMOL_", cds::Value(person));
        // The context carries what a form would otherwise supply: the kind, the three data sets,
        // the operation's fields and the budget mode. A fixed row number of 1 will do, as the
        // register has one matching card and each fill makes one row.
        TAssetFillContext x;
        x.Kind = AssetKindOf(kind);
        x.Journal = doc->JournalRecord;
        x.Header = doc->Header;
        x.Rows = doc->Rows;
        x.Operation = c.Operation;
        x.BudgetMode = true;
        x.NextNpp = [] { return 1; };
        // An empty Error means that no row failed. It is checked first, so that a failed write is
        // reported as such and not as a wrong article.
        const TAssetFillResult result = FillAssetRows(x);
        EXPECT_EQ(result.Error, QString());
        const QStringList got = t.RowsText(doc->Rows, keys);
        EXPECT_EQ(got, QStringList{c.Expected}) << got.join(QLatin1Char(';')).toStdString();
        doc->Rows->CancelUpdates();
    }
}

// Budget accounting: the articles a fill puts on the rows stay when the form shows the rows one after
// another on the row page (the account frames bind to each row in turn and must not write the account
// groups' articles over what the fill chose).
template <bool Dbf>
void FilledArticlesStayWhenTheRowsAreShown(AssetForm<Dbf>& t)
{
    auto& host = t.Host();
    TBudgetMode budget(host);
    ASSERT_TRUE(budget.Ok);
    const int entity = t.RunEntity(QStringLiteral("ОСП"));
    // Two asset accounts of one group (105.36: debit 340, credit 440), so that each row shown binds the
    // frames to another account.
    const int group = host.BudgetAccount(QStringLiteral("105.36")), budgetStock = host.BudgetAccount(QStringLiteral("105.36.1")),
              stock = host.BudgetAccount(QStringLiteral("105.36.2"));
    const int payable = host.BudgetAccount(QStringLiteral("302.34.2"));
    const int code = host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    for (int id : {group, budgetStock, stock, payable, code})
        ASSERT_GT(id, 0);
    const int place = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Склад")}});
    const int person = host.AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Орлов")}});
    // Two cards on sibling accounts give two rows. With a single account the frames would be bound
    // to the same one throughout, and a change on rebinding would go unnoticed.
    for (const auto& [c, account] : {std::pair{"П-1", stock}, std::pair{"П-2", budgetStock}}) {
        const int asset = t.Asset(QStringLiteral("%1-%2").arg(QString::fromUtf8(c)).arg(entity), "1", "1", payable);
        t.Card(entity, asset, account, QDate(2023, 3, 10),
               {{QStringLiteral("SUMBS_"), 1200.0}, {QStringLiteral("SROKPI_"), 12}, {QStringLiteral("IDKBK_"), code},
                {QStringLiteral("IFIN_"), QStringLiteral("ВБ")}, {QStringLiteral("IDSCLAD_"), place}, {QStringLiteral("IDMOL_"), person}});
    }
    const QStringList keys{QStringLiteral("_IDACCBS_"), QStringLiteral("_IDANL1BS_"), QStringLiteral("_IDANL2BS_"),
                           QStringLiteral("_IDACCDS_"), QStringLiteral("_IDANL1DS_"), QStringLiteral("_IDANL2DS_"),
                           QStringLiteral("_IDACCKS_"), QStringLiteral("_IDANL2KS_")};
    struct TCase
    {
        const char* Kind;
        QVariantMap Operation;
    };
    const TCase cases[] = {
        {"АМОРТИЗАЦИЯ_ОС", {}},   // both sides the depreciation account's credit article (734), not 105.36's
        {"ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", {{QStringLiteral("IDACCFBS_"), group}}},   // the movement's asset side is a debit side
        {"СПИСАНИЕ_ОС", {{QStringLiteral("IDACCFBS_"), group}, {QStringLiteral("IDANL2BS_"), host.BudgetArticle(QStringLiteral("221"))}}},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        const QString kind = QString::fromUtf8(c.Kind);
        // Depreciation runs without an operation, id 0, so its articles come from the accounts
        // alone. The other two kinds get an operation that names the group of asset accounts.
        const int operation = c.Operation.isEmpty() ? 0 : t.Operation(kind, c.Operation);
        QPointer<TD0102DocForm> form = t.Form(kind, entity, QDate(2024, 6, 30), QStringLiteral("П-%1").arg(++n), operation);
        ASSERT_TRUE(form);
        // Source of finance, department and person are set before the fill, as it picks the cards
        // and accounts by them.
        SetValue(form->Document->JournalRecord, "_IFIN_", cds::Value(QStringLiteral("ВБ")));
        SetValue(form->Document->Header, "_IDSCLAD_", cds::Value(place));
        SetValue(form->Document->Header, "_IDMOL_", cds::Value(person));
        if (operation)
            form->HOperChanged(true);
        t.Fill(form);
        TDnDataSet* rows = form->Document->Rows;
        ASSERT_EQ(rows->RecordCount(), 2);
        // The state right after the fill is the yardstick for the comparison at the end. The test
        // asks whether showing the rows changes anything, so it needs no list of expected values
        // for each kind.
        const QStringList filled = t.RowsText(rows, keys);
        // For depreciation the starting state is checked too: the third cell, the asset side's
        // article, must be 734. Otherwise an article that was wrong from the start would pass as
        // unchanged.
        if (kind == QStringLiteral("АМОРТИЗАЦИЯ_ОС")) {
            const int article = host.BudgetArticle(QStringLiteral("734"));
            for (const QString& row : filled)
                EXPECT_EQ(row.section(QLatin1Char('|'), 2, 2), QStringLiteral("%1.00").arg(article)) << row.toStdString();
        }
        // Every row shown on the row page as the user goes through them, then the table again.
        rows->First();
        // Events are run after each move so that reactions to the change of row take place before
        // the next step. The idle handler follows by hand for the same reason.
        QCoreApplication::processEvents();
        form->ctPageControl->setCurrentIndex(form->RowPageIndex);
        form->ApplicationEvents1Idle();
        // With two rows one step forward is enough; the first row was already shown when the page
        // was opened. The bound has to grow if more cards are added above.
        for (int i = 1; i < 2; ++i) {
            form->cmdCustomNextExecute();
            QCoreApplication::processEvents();
            form->ApplicationEvents1Idle();
        }
        form->ctPageControl->setCurrentIndex(form->GridPageIndex);
        form->ApplicationEvents1Idle();
        EXPECT_EQ(t.RowsText(rows, keys), filled);
        // Browse means that no row was left open for editing. A frame that began an edit without
        // changing a value would escape the comparison above but not this check.
        EXPECT_EQ(rows->ctClientDataSet1->State(), cds::DataSetState::Browse);
        rows->CancelUpdates();
        delete form.data();
    }
}

// Revaluation: the header's account of the assets revalued stays the operation's account or one under
// it; none, or one elsewhere in the chart, becomes the operation's.
template <bool Dbf>
void RevaluationAccountStaysUnderTheOperations(AssetForm<Dbf>& t)
{
    const int entity = t.RunEntity(QStringLiteral("ОСХ"));
    const int fixed = t.Fixed(), sub = AccountIdByCode(QStringLiteral(" 01.01")), cost = AccountIdByCode(QStringLiteral(" 20"));
    for (int id : {fixed, sub, cost})
        ASSERT_GT(id, 0);
    const int operation = t.Operation(QStringLiteral("ПЕРЕОЦЕНКА_ОС"), {{QStringLiteral("IDACCFBS_"), fixed}});
    QPointer<TD0102DocForm> form = t.Form(QStringLiteral("ПЕРЕОЦЕНКА_ОС"), entity, QDate(2024, 12, 31), QStringLiteral("Х-1"), operation);
    ASSERT_TRUE(form);
    // The header starts without an account of its own, so this call has to bring in the
    // operation's, as the next check confirms.
    form->HOperChanged(true);
    TDnDataSet* header = form->Document->Header;
    EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCOP_"))), fixed);
    const struct
    {
        int Typed, Kept;
    } cases[] = {{sub, sub}, {cost, fixed}, {0, fixed}, {fixed, fixed}};
    // 01.01 lies under the operation's 01 and stays. 20 is elsewhere in the chart and 0 is empty,
    // so both become 01. The operation's own account stays as it is.
    for (const auto& c : cases) {
        SetValue(header, "_IDACCOP_", cds::Value(c.Typed));
        // The rule is applied along with the layout, so it is called directly after each typed
        // value. The same form serves all four cases, each starting by overwriting the account.
        form->ApplyKindLayout();
        EXPECT_EQ(RefIdOf(header->GetFieldValue(QStringLiteral("_IDACCOP_"))), c.Kept) << c.Typed;
    }
    delete form.data();
}
}  // namespace

// Each test body is a template over the fixture's database flag, and these lines tie it to a
// storage: the Fb fixture for Firebird, the Dbf one for dBASE. A test run in both has two lines
// here, and a new body does not run until it gets at least one.
TEST_F(AssetFormFb, PagesAndPanelsOfTheSevenKinds) { PagesAndPanelsOfTheSevenKinds(*this); }
TEST_F(AssetFormDbf, PagesAndPanelsOfTheSevenKinds) { PagesAndPanelsOfTheSevenKinds(*this); }
TEST_F(AssetFormFb, RowEditsAndCommissioning) { RowEditsAndCommissioning(*this); }
TEST_F(AssetFormFb, CostAccountOfEveryRow) { CostAccountOfEveryRow(*this); }
TEST_F(AssetFormFb, DepreciationFill) { DepreciationFill(*this); }
TEST_F(AssetFormDbf, DepreciationFill) { DepreciationFill(*this); }
TEST_F(AssetFormFb, WriteOffFill) { WriteOffFill(*this); }
TEST_F(AssetFormDbf, WriteOffFill) { WriteOffFill(*this); }
TEST_F(AssetFormFb, AcceptanceFromTheBook) { AcceptanceFromTheBook(*this); }
TEST_F(AssetFormDbf, AcceptanceFromTheBook) { AcceptanceFromTheBook(*this); }
TEST_F(AssetFormFb, AFillStopsAtTheRowItCannotWrite) { AFillStopsAtTheRowItCannotWrite(*this); }
TEST_F(AssetFormDbf, AFillStopsAtTheRowItCannotWrite) { AFillStopsAtTheRowItCannotWrite(*this); }
TEST_F(AssetFormFb, TheJournalRecordTakesTheHeadersParty) { TheJournalRecordTakesTheHeadersParty(*this); }
TEST_F(AssetFormDbf, TheJournalRecordTakesTheHeadersParty) { TheJournalRecordTakesTheHeadersParty(*this); }
TEST_F(AssetFormFb, RevaluationFill) { RevaluationFill(*this); }
TEST_F(AssetFormDbf, RevaluationFill) { RevaluationFill(*this); }
TEST_F(AssetFormFb, ACardChosenInTheRegister) { ACardChosenInTheRegister(*this); }
TEST_F(AssetFormDbf, ACardChosenInTheRegister) { ACardChosenInTheRegister(*this); }
TEST_F(AssetFormFb, CorrectionFill) { CorrectionFill(*this); }
TEST_F(AssetFormDbf, CorrectionFill) { CorrectionFill(*this); }
TEST_F(AssetFormFb, DepreciationPostedAndUnposted) { DepreciationPostedAndUnposted(*this); }
TEST_F(AssetFormDbf, DepreciationPostedAndUnposted) { DepreciationPostedAndUnposted(*this); }
TEST_F(AssetFormFb, AYearOfDepreciationAgreesWithHledger) { AYearOfDepreciationAgreesWithHledger(*this); }
TEST_F(AssetFormDbf, AYearOfDepreciationAgreesWithHledger) { AYearOfDepreciationAgreesWithHledger(*this); }
TEST_F(AssetFormFb, TheOffsetIsCarriedIntoTheRowAndTheCard) { TheOffsetIsCarriedIntoTheRowAndTheCard(*this); }
TEST_F(AssetFormDbf, TheOffsetIsCarriedIntoTheRowAndTheCard) { TheOffsetIsCarriedIntoTheRowAndTheCard(*this); }
TEST_F(AssetFormFb, MovementFillByTheOperationsAccounts) { MovementFillByTheOperationsAccounts(*this); }
TEST_F(AssetFormDbf, MovementFillByTheOperationsAccounts) { MovementFillByTheOperationsAccounts(*this); }
// This test has a line for Firebird alone, as have those for the row edits, the cost account of
// every row and the synchronisation with the header.
TEST_F(AssetFormFb, TaxCostAccounts) { TaxCostAccounts(*this); }
TEST_F(AssetFormFb, BudgetCostAccountOnAcceptance) { BudgetCostAccountOnAcceptance(*this); }
TEST_F(AssetFormDbf, BudgetCostAccountOnAcceptance) { BudgetCostAccountOnAcceptance(*this); }
TEST_F(AssetFormFb, SynchronisationWithTheHeader) { SynchronisationWithTheHeader(*this); }
TEST_F(AssetFormFb, BudgetArticlesOfTheFills) { BudgetArticlesOfTheFills(*this); }
TEST_F(AssetFormDbf, BudgetArticlesOfTheFills) { BudgetArticlesOfTheFills(*this); }
TEST_F(AssetFormFb, FilledArticlesStayWhenTheRowsAreShown) { FilledArticlesStayWhenTheRowsAreShown(*this); }
TEST_F(AssetFormDbf, FilledArticlesStayWhenTheRowsAreShown) { FilledArticlesStayWhenTheRowsAreShown(*this); }
TEST_F(AssetFormFb, RevaluationAccountStaysUnderTheOperations) { RevaluationAccountStaysUnderTheOperations(*this); }
TEST_F(AssetFormDbf, RevaluationAccountStaysUnderTheOperations) { RevaluationAccountStaysUnderTheOperations(*this); }
