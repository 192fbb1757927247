// The forms of the documents a head organisation receives, offscreen on both storages: the
// statement of personal accounts and the register of payment documents (TD2201DocForm: the panel
// of the kind, the open dialog's filter, the current month as the period, "Заполнить" adding the
// rows of a file to those there, "Копировать ЛС", the institution of the header taken into the
// journal record, a document of a third kind closing the form), the change of appropriations
// (TD2208DocForm: "Загрузить" for a head organisation only, "Прервать", "Очистить" kept in the
// change log until "Записать") and the reporting forms of units (TD2203DocForm: the hidden row
// page, "Загрузить" for every organisation type, "Отчет" over the document's own rows). The
// stored rows are read back with isql-fb and python3-dbfread.

#include "docforms/interchange/uD2201DocForm.h"
#include "docforms/interchange/uD2203DocForm.h"
#include "docforms/interchange/uD2208DocForm.h"
#include "docforms/interchange/uInterchangeFormsRegistration.h"

#include "tCashFormsFixture.h"
#include "tInterchangeFixture.h"

#include "core/util/uMessageBox.h"
#include "windows/journals/uInterchange.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace tDocumentFixture;
using namespace tInterchangeFixture;
using tFormsFixture::Press;

namespace {

template <bool Dbf>
class ReceivedForms : public tCashFormsFixture::TCashFormsSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tCashFormsFixture::TCashFormsSuite<Dbf>::SetUp();
        PrepareBooksOnce(this->Host());
        RegisterInterchangeForms();
        SetOrgType(this->Host(), 0);
    }
    void TearDown() override
    {
        TInterchangeDocForm::OpenFileRoute() = [](QWidget*) { return QString(); };
        TVNOReport::Build9001Route() = nullptr;
        Interchange::TLoadDocument::ChooseCounterpartyRoute() = nullptr;
        SetOrgType(this->Host(), 1);
        tCashFormsFixture::TCashFormsSuite<Dbf>::TearDown();
    }

public:
    tDocumentFixture::TDocumentsDb& Database() { return *this->Db; }
    static bool Enabled(TInterchangeDocForm* form, const char* action)
    {
        form->ApplicationEvents1Idle();
        auto* a = form->findChild<QAction*>(QString::fromLatin1(action));
        return a && a->isEnabled();
    }
    int Institution()
    {
        static QHash<QString, int> ids;
        if (!ids.contains(this->Host().Kind))
            ids.insert(this->Host().Kind, this->Host().AddRow(kParties, {{"CODE_", "У-112"}, {"DESCR_", "Школа № 112"},
                                                                        {"DESCRPRNT_", "МОУ Школа № 112"}, {"ELEMENT_", "1"}}));
        return ids.value(this->Host().Kind);
    }
    // A file of the fixture copied under another name (the kinds' dialogs filter by extension).
    QString CopyAs(const QString& from, const QString& name)
    {
        const QString to = QDir(Files.path()).filePath(name);
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
        return to;
    }
    QTemporaryDir Files;
};

using ReceivedFormsFb = ReceivedForms<false>;
using ReceivedFormsDbf = ReceivedForms<true>;

QStringList Column(TDnDataSet* rows, const char* key)
{
    QStringList out;
    rows->First();
    while (rows->Fetch())
        out << DataLayer::ValueText(rows->GetFieldValue(QString::fromLatin1(key))).trimmed();
    return out;
}

// The statement: the panel of its kind, the defaults, "Заполнить" twice, "Копировать ЛС" and the
// institution of the header in the journal record; read back from the storage.
template <bool Dbf>
void Statement(ReceivedForms<Dbf>& t)
{
    QPointer<TD2201DocForm> form = t.template NewForm<TD2201DocForm>(kStatement, t.Entity(QStringLiteral("Справки")));
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->WrongKind);
    EXPECT_FALSE(form->ctPanelLS->isHidden());
    EXPECT_TRUE(form->ctPanelPD->isHidden());
    EXPECT_EQ(form->ctDBEditLS->maxLength(), 11);
    EXPECT_TRUE(form->ctBitBtnPost->isHidden()) << "the button of \"Провести\" is hidden";
    EXPECT_TRUE(form->OpenFilter.contains("*.xls") && form->OpenFilter.contains("*.vts")) << form->OpenFilter.toStdString();
    EXPECT_EQ(form->ReportTitle, QStringLiteral("Отчет ДИ Лицевые счета"));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form->Document->HeaderValue("_BDATE_").toDate(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(form->Document->HeaderValue("_EDATE_").toDate(), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_TRUE(t.Enabled(form, "cmdFill"));
    // The institution on the header; the journal record takes it on "Записать".
    const int institution = t.Institution();
    SetValue(form->Document->Header, "_IDKAG_", cds::Value(institution));
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 3, 1)));
    // "Копировать ЛС" with nothing typed asks nothing (an unscripted box fails the test).
    form->cmdCopyLSExecute();
    const QString file = StatementFiles().filePath(QStringLiteral("statement.vts"));
    TInterchangeDocForm::OpenFileRoute() = [file](QWidget*) { return file; };
    for (int pass = 1; pass <= 2; ++pass) {
        TScriptedMessageBoxes answers({IDOK});
        ASSERT_TRUE(Press(form, "ctBitBtnFill"));
        ASSERT_EQ(answers.Asked().size(), 1u) << "no question of clearing the table";
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Документ успешно загружен"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Загрузка"));
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Document->Rows->RecordCount(), 2 * pass) << "the rows of the file are added";
    }
    EXPECT_FALSE(form->HasUnwrittenChanges());
    const int id = RefIdOf(form->Document->JournalValue("_ID_"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(RefIdOf(form->Document->JournalValue("_IDKAG_")), institution);
    EXPECT_EQ(CountTableRows(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("ID_ = %1 and IDKAG_ = %2").arg(id).arg(institution)), 1);
    EXPECT_DOUBLE_EQ(form->Document->JournalValue("_DOCSUM_").toDouble(), 2 * (400.50 + 1000.25));
    EXPECT_EQ(StoredColumns(t.Host(), t.Database(), QStringLiteral("DOCT2201"), id, {"NPP_", "LS_", "SUM_", "SUMFIN_", "SUMKR_", "SUMKRVOST_"}),
              (QStringList{"1|0312|400.50|500.00|600.00|700.00", "2|0312|1000.25|0.75|0.00|0.00",
                           "3|0312|400.50|500.00|600.00|700.00", "4|0312|1000.25|0.75|0.00|0.00"}));
    // "Копировать ЛС": the account of the row into every row, after the question.
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->ctDBEditLS->setText(QStringLiteral("03245000012"));
    {
        TScriptedMessageBoxes answers({IDNO});
        form->cmdCopyLSExecute();
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Скопировать этот лицевой счет во все записи ?"));
        EXPECT_EQ(answers.Asked()[0].Caption, QStringLiteral("Копирование"));
    }
    EXPECT_EQ(Column(form->Document->Rows, "_LS_"), QStringList(4, QStringLiteral("0312"))) << "\"Нет\" changes nothing";
    {
        TScriptedMessageBoxes answers({IDYES});
        form->ctDBEditLS->setText(QStringLiteral("03245000012"));
        form->cmdCopyLSExecute();
    }
    EXPECT_EQ(form->ctPageControl->currentIndex(), form->GridPageIndex);
    EXPECT_EQ(Column(form->Document->Rows, "_LS_"), QStringList(4, QStringLiteral("03245000012")));
    ASSERT_TRUE(form->cmdWriteFrameExecute());
    EXPECT_EQ(StoredColumns(t.Host(), t.Database(), QStringLiteral("DOCT2201"), id, {"NPP_", "LS_"}),
              (QStringList{"1|03245000012", "2|03245000012", "3|03245000012", "4|03245000012"}));
    // A file the reader refuses: told without its reason, nothing changes.
    const QString damaged = t.CopyAs(StatementFiles().filePath(QStringLiteral("damaged.xls")), QStringLiteral("damaged.xls"));
    TInterchangeDocForm::OpenFileRoute() = [damaged](QWidget*) { return damaged; };
    {
        TScriptedMessageBoxes answers({IDOK});
        ASSERT_TRUE(Press(form, "ctBitBtnFill"));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("В ходе загрузки произошла ошибка"));
    }
    EXPECT_EQ(form->Document->Rows->RecordCount(), 4);
    EXPECT_EQ(StoredColumns(t.Host(), t.Database(), QStringLiteral("DOCT2201"), id, {"NPP_"}).size(), 4);
}

// The payment documents: their panel, the Treasury file "*.PP?" added to the rows.
template <bool Dbf>
void Payments(ReceivedForms<Dbf>& t)
{
    QPointer<TD2201DocForm> form = t.template NewForm<TD2201DocForm>(kPayments, t.Entity(QStringLiteral("Платежи")));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->ctPanelLS->isHidden());
    EXPECT_FALSE(form->ctPanelPD->isHidden());
    ASSERT_TRUE(form->ctRefChoiceFramePoluch);
    EXPECT_EQ(form->OpenFilter, QStringLiteral("Платежные поручения (ФК 2006.01) (*.PP?)"));
    EXPECT_EQ(form->ReportTitle, QStringLiteral("Отчет ДИ Платежные документы"));
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2007, 2, 28)));
    const QString file = t.CopyAs(FixtureFiles().filePath(QStringLiteral("payments.txt")), QStringLiteral("0207.PP1"));
    TInterchangeDocForm::OpenFileRoute() = [file](QWidget*) { return file; };
    {
        TScriptedMessageBoxes answers({IDOK});
        ASSERT_TRUE(Press(form, "ctBitBtnFill"));
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Документ успешно загружен"));
    }
    ASSERT_TRUE(form);
    const int id = RefIdOf(form->Document->JournalValue("_ID_"));
    const QStringList stored = StoredColumns(t.Host(), t.Database(), QStringLiteral("DOCT2202"), id, {"NPP_", "PNUM_", "LS_", "SUM_"});
    EXPECT_EQ(stored, (QStringList{"1|||10.00", "2|15|20366Ц12340|1234.56", "3|15|20366Ц12340|-1.50", "4|16|20366Ц12340|25.00",
                                   "5|18|20366Ц12341|2147483648.00", "6|18|20366Ц12341|0.05", "7|18|20366Ц12341|-1.50"}));
}

// A document of a third kind: the form closes itself.
template <bool Dbf>
void ThirdKind(ReceivedForms<Dbf>& t)
{
    QPointer<TD2201DocForm> form = t.template NewForm<TD2201DocForm>(kAppropriations, t.Entity(QStringLiteral("Справки")));
    if (form)
        EXPECT_TRUE(form->WrongKind);
    QApplication::processEvents();
    EXPECT_TRUE(!form || !form->isVisible()) << "the form closed";
}

// The change of appropriations: a head organisation loads, "Прервать" stops the load, "Очистить"
// waits for "Записать".
template <bool Dbf>
void Appropriations(ReceivedForms<Dbf>& t)
{
    const TAppropriationBooks b = PrepareAppropriationBooks(t.Host());
    SetOrgType(t.Host(), 1);
    {
        QPointer<TD2208DocForm> sub = t.template NewForm<TD2208DocForm>(kAppropriations, t.Entity(QStringLiteral("Ассигнования")));
        ASSERT_TRUE(sub);
        EXPECT_FALSE(t.Enabled(sub, "cmdLoad")) << "only a head organisation loads";
        TScriptedMessageBoxes answers({IDNO});
        sub->close();
    }
    SetOrgType(t.Host(), 0);
    QPointer<TD2208DocForm> form = t.template NewForm<TD2208DocForm>(kAppropriations, t.Entity(QStringLiteral("Ассигнования")));
    ASSERT_TRUE(form);
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 1, 1)));
    EXPECT_EQ(form->FormCode, QStringLiteral("2208"));
    EXPECT_TRUE(form->ctDBEditLS->isReadOnly());
    EXPECT_TRUE(form->ctGroupBoxKBK->isHidden());
    EXPECT_TRUE(form->ctPanelKAG == nullptr) << "no institution on the header";
    EXPECT_TRUE(t.Enabled(form, "cmdLoad"));
    EXPECT_FALSE(t.Enabled(form, "cmdGetReport"));
    const QString file = StatementFiles().filePath(QStringLiteral("appropriations_a.xls"));
    TInterchangeDocForm::OpenFileRoute() = [file](QWidget*) { return file; };
    // "Прервать" pressed while the reader runs: nothing is loaded, the button reads "Загрузить" again.
    auto* button = form->findChild<QPushButton*>(QStringLiteral("ctBitBtnLoad"));
    ASSERT_TRUE(button);
    QString duringLoad;
    {
        TScriptedMessageBoxes answers({IDNO, IDOK});
        // Pressed as soon as the running load lets the window's messages through.
        std::function<void()> poke = [&] {
            if (button->text() != QStringLiteral("Прервать")) {
                QTimer::singleShot(0, form, poke);
                return;
            }
            duringLoad = button->text();
            button->click();
        };
        QTimer::singleShot(0, form, poke);
        ASSERT_TRUE(Press(form, "ctBitBtnLoad"));
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("В ходе загрузки произошла ошибка\r\nПроцесс прерван пользователем!"));
        EXPECT_EQ(answers.Asked()[1].Caption, QStringLiteral("Выгрузка"));
    }
    EXPECT_EQ(duringLoad, QStringLiteral("Прервать"));
    EXPECT_EQ(button->text(), QStringLiteral("Загрузить"));
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
    {
        TScriptedMessageBoxes answers({IDNO, IDOK});
        ASSERT_TRUE(Press(form, "ctBitBtnLoad"));
        ASSERT_EQ(answers.Asked().size(), 2u);
        EXPECT_EQ(answers.Asked()[1].Text, QStringLiteral("Документ успешно загружен"));
    }
    const int id = RefIdOf(form->Document->JournalValue("_ID_"));
    EXPECT_EQ(StoredColumns(t.Host(), t.Database(), QStringLiteral("DOCT2208"), id, {"NPP_", "IDKAG_", "IFIN_", "LS_", "SUM_", "FORMID_"}),
              QStringList({"1|" + QString::number(b.School5) + "|БТ|03245000012|2500.00|"}));
    form->ctPageControl->setCurrentIndex(form->RowPageIndex);
    form->ShowSource();
    EXPECT_EQ(form->ctDBComboBoxIFin->currentText(), QStringLiteral("БТ"));
    // "Очистить": the rows leave the form; the storage keeps them until "Записать".
    {
        TScriptedMessageBoxes answers({IDYES});
        ASSERT_TRUE(form->cmdClearTableExecute());
        EXPECT_EQ(answers.Asked()[0].Text, QStringLiteral("Очистить таблицу ?"));
    }
    EXPECT_EQ(form->Document->Rows->RecordCount(), 0);
    EXPECT_EQ(StoredColumns(t.Host(), t.Database(), QStringLiteral("DOCT2208"), id, {"NPP_"}).size(), 1) << "not written yet";
    ASSERT_TRUE(form->cmdWriteFrameExecute());
    EXPECT_TRUE(StoredColumns(t.Host(), t.Database(), QStringLiteral("DOCT2208"), id, {"NPP_"}).isEmpty());
    // "Новая строка": a hand row of the form's code.
    form->cmdAddElementExecute();
    EXPECT_EQ(DataLayer::ValueText(form->Document->Rows->GetFieldValue("_FORMID_")).trimmed(), QStringLiteral("2208"));
    EXPECT_EQ(DataLayer::ValueText(form->Document->Rows->GetFieldValue("_ISHAND_")).trimmed(), QStringLiteral("1"));
}

// The reporting forms of units: the row page hidden, "Загрузить" for every organisation type,
// "Отчет" over the document's own journal record and rows with the row's form.
template <bool Dbf>
void ReportingForms(ReceivedForms<Dbf>& t)
{
    SetOrgType(t.Host(), 1);
    QPointer<TD2203DocForm> form = t.template NewForm<TD2203DocForm>(QStringLiteral("ДИ_ВНО"), t.Entity(QStringLiteral("Отчетность")));
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->ctPageControl->isTabVisible(form->RowPageIndex));
    EXPECT_FALSE(form->ctPanelKAG->isHidden()) << "the unit is always shown";
    EXPECT_TRUE(t.Enabled(form, "cmdLoad")) << "a subordinate institution loads too";
    EXPECT_FALSE(form->cmdCustomEdit->isEnabled());
    const int institution = t.Institution();
    SetValue(form->Document->JournalRecord, "_DOCDATE_", cds::Value(QDate(2024, 4, 1)));
    SetValue(form->Document->JournalRecord, "_IDKAG_", cds::Value(institution));
    TDnDataSet* rows = form->Document->Rows;
    for (int i = 1; i <= 2; ++i) {
        rows->Insert();
        rows->SetFieldValue("_CONNECT_", cds::Value(form->Document->ConnectId));
        rows->SetFieldValue("_NPP_", cds::Value(i));
        rows->SetFieldValue("_IDFORM_", cds::Value(700 + i));
        rows->SetFieldValue("_SUM_", cds::Value(10.0 * i));
        rows->Post();
    }
    QVariantMap handed;
    TDnDataSet *journalGiven = nullptr, *rowsGiven = nullptr;
    TVNOReport::Build9001Route() = [&](TVNOReport& report, TDnDataSet* journal, TDnDataSet* given) {
        handed = report.Record;
        handed.insert(QStringLiteral("NAME"), report.ReportName);
        handed.insert(QStringLiteral("KEY"), report.TableKey);
        journalGiven = journal;
        rowsGiven = given;
        return true;
    };
    form->activateWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(form->IsActiveWindow());
    form->cmdGetReportExecute();
    EXPECT_EQ(handed.value("NAME").toString(), QStringLiteral("REP9001"));
    EXPECT_EQ(handed.value("KEY").toString(), QStringLiteral("ОТЧЕТ.ДИ_ВНО"));
    EXPECT_EQ(handed.value("BDATE_").toDate(), QDate(2024, 4, 1));
    EXPECT_EQ(handed.value("EDATE_").toDate(), QDate(2024, 4, 1));
    EXPECT_EQ(handed.value("IDKAG_").toInt(), institution);
    EXPECT_EQ(handed.value("IDFORM_").toInt(), 702) << "the current row's form";
    EXPECT_EQ(journalGiven, form->Document->JournalRecord);
    EXPECT_EQ(rowsGiven, rows);
}

}  // namespace

#define RECEIVED_FORMS_TESTS(Suite)                                                                                    \
    TEST_F(Suite, AStatementIsFilledTwiceFromOurWorkbookAndItsPersonalAccountCopied) { Statement(*this); }           \
    TEST_F(Suite, PaymentDocumentsAreFilledFromATreasuryFile) { Payments(*this); }                                     \
    TEST_F(Suite, ADocumentOfAThirdKindClosesTheStatementsForm) { ThirdKind(*this); }                                 \
    TEST_F(Suite, AppropriationsAreLoadedStoppedAndClearedOnlyWhenWritten) { Appropriations(*this); }                 \
    TEST_F(Suite, TheReportOfAReportingFormsDocumentRunsOverItsOwnRows) { ReportingForms(*this); }

RECEIVED_FORMS_TESTS(ReceivedFormsFb)
RECEIVED_FORMS_TESTS(ReceivedFormsDbf)
