// The stocktaking documents of money on both storages, each opened by its menu command ("Акт
// инвентаризации денежных средств", the lists of cash, of strict forms and money documents and of
// the balances on accounts) and driven through its controls. Over the demo organisation's quarter
// the act on 31.03.2025 shows the book balance of the cash account, equal to hledger's balance of 50
// over the exported entries, and the numbers of the newest receipt and expense orders (6 and 3),
// written into the parameter record; the list of cash gives the same balance in roubles; the list of
// accounts gives the balance of the bank account, equal to hledger's balance of 51, under the
// account's number and its bank. Without an account "Отчет" stays disabled; Ctrl+C builds nothing.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2068RepForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

using namespace tStockForms;

namespace {

// The kopecks of an amount.
qint64 Kopecks(double amount)
{
    return qRound64(amount * 100);
}

}  // namespace

template <typename B>
class R2068RepForm : public TStockFormSuite<B::value>
{
protected:
    // The form of a menu command for the demo organisation on 31.03.2025, the account of the code
    // chosen (none for an empty code).
    TR2068RepForm* Form(int command, const QString& account)
    {
        TR2068RepForm* form = this->template Open<TR2068RepForm>(command);
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(QStringLiteral("31.03.2025"));
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(QStringLiteral("0001")));
        form->ctRefChoiceFrameAcc->TakeFoundElement(account.isEmpty() ? 0 : AccountIdByCode(account));
        form->IdleStep();
        return form;
    }

    // hledger's balance of an account and the accounts below it at the end of the quarter, in kopecks;
    // -1 when hledger is not installed.
    qint64 Hledger(const QString& account, const QString& folder)
    {
        const QString journal = ExportJournal(folder);
        EXPECT_FALSE(journal.isEmpty());
        if (journal.isEmpty() || !tJournalBalances::Installed(QStringLiteral("hledger")))
            return -1;
        QString error;
        const qint64 kopecks = HledgerAccount(journal, account, QDate(), QDate(2025, 4, 1), 0, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return kopecks;
    }

    // The last order numbers of the act's stored parameter rows ("receipt|expense", rows without
    // numbers left out), as the independent readers see them: isql-fb on the database file,
    // python3-dbfread on the dBASE table. The forms are closed first: isql-fb needs the file alone.
    QStringList StoredOrderNumbers()
    {
        tReports::CloseReportWindows();
        TDnDataSet set(nullptr, QStringLiteral("ОТЧЕТ.АКТ_ИНВЕНТАРИЗАЦИИ_ДС"), -1);
        const QString table = set.TableName;
        EXPECT_FALSE(table.isEmpty());
        QStringList rows;
        if (!B::value)
            rows = tDocumentFixture::IsqlRows(this->Host(), QStringLiteral("SELECT 'R|' || COALESCE(TRIM(NUMPKO_), '') || '|' || "
                                                                           "COALESCE(TRIM(NUMRKO_), '') FROM %1").arg(table));
        else
            rows = tDocumentFixture::DbfRows(QDir(this->Db->Location()).filePath(table + QStringLiteral(".DBF")),
                                             {QStringLiteral("NUMPKO_"), QStringLiteral("NUMRKO_")});
        rows.removeAll(QStringLiteral("|"));
        return rows;
    }
};
TYPED_TEST_SUITE(R2068RepForm, Storages);

TYPED_TEST(R2068RepForm, DemoActShowsTheCashBalanceOfHledgerAndTheNewestOrderNumbers)
{
    TR2068RepForm* form = this->Form(1414, QStringLiteral(" 50"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Kind(), TR2068RepForm::TKind::Act);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Акт инвентаризации денежных средств"));
    EXPECT_TRUE(form->ctGroupBoxRez->isVisibleTo(form));
    EXPECT_TRUE(form->ctPanelAcc->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelIsDD->isVisibleTo(form));
    EXPECT_FALSE(form->ctDBEditEDate->isVisibleTo(form));
    EXPECT_EQ(form->ctGroupBoxKomis->title(), QStringLiteral(" Комиссия по проведению инвентаризации "));
    EXPECT_EQ(form->ctDBEditVid[0]->text(), QStringLiteral("наличных денег"));
    // Counted: 1,000.00 of cash and 50.00 of stamps under a name of the user's in the fifth row.
    form->ctDBEditSumVid[0]->setText(QStringLiteral("1000"));
    form->ctDBEditSumVid[0]->editingFinished();
    form->ctDBEditVid[4]->setText(QStringLiteral("марок госпошлины"));
    form->ctDBEditVid[4]->editingFinished();
    form->ctDBEditSumVid[4]->setText(QStringLiteral("50,00"));
    form->ctDBEditSumVid[4]->editingFinished();
    ASSERT_TRUE(form->cmdGetReport->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    TDnDataSet& t = *form->ReportTable;
    ASSERT_EQ(t.RecordCount(), 1);
    t.First();
    const double book = t.GetFieldValue(QStringLiteral("_SUM_")).toDouble();
    EXPECT_NE(book, 0);
    TDnDataSet& p = *form->ParamRecord;
    EXPECT_EQ(p.GetFieldValue(QStringLiteral("_NUMPKO_")).toString().trimmed(), QStringLiteral("6"));
    EXPECT_EQ(p.GetFieldValue(QStringLiteral("_NUMRKO_")).toString().trimmed(), QStringLiteral("3"));
    EXPECT_EQ(p.GetFieldValue(QStringLiteral("_VID5_")).toString().trimmed(), QStringLiteral("марок госпошлины"));
    EXPECT_DOUBLE_EQ(p.GetFieldValue(QStringLiteral("_SUMVID5_")).toDouble(), 50.0);

    QTemporaryDir out;
    const qint64 hledger = this->Hledger(QStringLiteral("50"), out.path());
    if (hledger >= 0)
        EXPECT_EQ(Kopecks(book), hledger);
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 4).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("приходного № 6, расходного № 3"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5. марок госпошлины"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1. наличных денег"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(qint64(book)))) << text.toStdString();
    // The form with its results rows and commission beside the built act, for whoever asks for it.
    if (const QString shot = qEnvironmentVariable("DN_CASH_ACT_SHOT"); !shot.isEmpty() && !TypeParam::value)
        EXPECT_TRUE(SaveFormWithSheet(form, editor, QSize(560, 760), QSize(900, 760), shot));

    // The numbers stay in the stored parameter record, read back past the data layer.
    EXPECT_EQ(this->StoredOrderNumbers(), QStringList{QStringLiteral("6|3")});
}

TYPED_TEST(R2068RepForm, DemoCashAndAccountListsAreHledgersBalances)
{
    QTemporaryDir out;
    const qint64 cash = this->Hledger(QStringLiteral("50"), out.path());
    const qint64 bank = this->Hledger(QStringLiteral("51"), out.path());

    TR2068RepForm* form = this->Form(1417, QStringLiteral(" 50"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Kind(), TR2068RepForm::TKind::Cash);
    EXPECT_FALSE(form->ctGroupBoxRez->isVisibleTo(form));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    TDnDataSet& t = *form->ReportTable;
    ASSERT_EQ(t.RecordCount(), 1);
    t.First();
    if (cash >= 0)
        EXPECT_EQ(Kopecks(t.GetFieldValue(QStringLiteral("_SUM_")).toDouble()), cash);
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_NUMPKO_")).toString().trimmed(), QStringLiteral("6"));
    EXPECT_FALSE(form->Report->LastEditor.isNull());
    tReports::CloseReportWindows();

    TR2068RepForm* accounts = this->Form(1419, QStringLiteral(" 51"));
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(accounts->Kind(), TR2068RepForm::TKind::Accounts);
    EXPECT_FALSE(accounts->ctPanelMOLS->isVisibleTo(accounts));
    accounts->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    TDnDataSet& a = *accounts->ReportTable;
    // A dBASE folder's code page keeps no guillemets: the bank's name is compared without them.
    QStringList rows = AmountRows(a, {QStringLiteral("_SHET_"), QStringLiteral("_BANK_")});
    for (QString& row : rows)
        row.remove(QChar(0xAB)).remove(QChar(0xBB)).remove(QLatin1Char('?'));
    EXPECT_EQ(rows, QStringList{QStringLiteral("40702810938000012345|ПАО Городской банк, г. Москва Москва")});
    a.First();
    if (bank >= 0)
        EXPECT_EQ(Kopecks(a.GetFieldValue(QStringLiteral("_SUM_")).toDouble()), bank);
    auto* editor = qobject_cast<TTableEditorForm*>(accounts->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QString text = tReports::XlrdShownRows(editor->Book(), out.path(), 4).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("40702810938000012345"))) << text.toStdString();
}

TYPED_TEST(R2068RepForm, WithoutAnAccountReportStaysDisabledAndCtrlCBuildsNothing)
{
    TR2068RepForm* form = this->Form(1417, QString());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    form->cmdGetReportExecute();
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QStringLiteral(" 50")));
    form->IdleStep();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    this->RunBrokenAt(form, QStringLiteral("Выполнено"));
    EXPECT_TRUE(form->Report->LastEditor.isNull());

    // The strict-forms list offers its document types and its person by the type.
    tReports::CloseReportWindows();
    TR2068RepForm* forms = this->Form(1418, QString());
    ASSERT_NE(forms, nullptr);
    EXPECT_FALSE(forms->ctPanelAcc->isVisibleTo(forms));
    EXPECT_TRUE(forms->cmdGetReport->isEnabled());
    EXPECT_EQ(forms->ctDBComboBoxDocType->currentText(), TR2068RepForm::kStrictForms);
    EXPECT_TRUE(forms->ctPanelMOLBSO->isVisibleTo(forms));
    forms->ctDBComboBoxDocType->setCurrentIndex(1);
    forms->IdleStep();
    EXPECT_FALSE(forms->ctPanelMOLBSO->isVisibleTo(forms));
    EXPECT_TRUE(forms->ctPanelMol->isVisibleTo(forms));
    EXPECT_EQ(forms->ParamRecord->GetFieldValue(QStringLiteral("_DOCTYPE_")).toString().trimmed(), TR2068RepForm::kMoneyDocuments);
}
