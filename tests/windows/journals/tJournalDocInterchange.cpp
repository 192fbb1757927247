// The interchange documents' journal: its buttons by the organisation type, the report-kind menu,
// the parameters handed to each report, and the reader's and writer's messages.

#include "tJournalDocFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/references/uRefValues.h"
#include "windows/journals/uInterchange.h"
#include "platform/cds/uClientDataSet.h"
#include "reports/fill/uDNReport.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QMenu>

using namespace tJournalDocFixture;
using namespace tDocumentFixture;

namespace {

using InterchangeFb = TJournalSuite<false>;

const QString kImport = QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ_ИМПОРТА");

// Swaps the static hooks of the form, report, writer and reader for recorders while it lives, so
// no real report, file dialog or exchange runs. The lambdas capture this, so the object must stay
// in place and outlive each command a test triggers.
struct TRoutes
{
    // The two form hooks are copied here, before the body overwrites them, because the destructor
    // has to put the same functions back.
    TRoutes() : FRun(TJournalDocForm::RunReportRoute()), FOpen(TJournalDocForm::OpenFileRoute())
    {
        TJournalDocForm::RunReportRoute() = [this](TDNReport& report) {
            Reports << report.ReportKey;
            TDnDataSet* p = report.DataSet2;
            // A missing or invalid date becomes an empty string, so a parameter that was not set
            // shows as nothing between two bars.
            auto date = [p](const char* k) {
                const QDate d = p->GetFieldValue(QString::fromLatin1(k)).toDate();
                return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
            };
            // One string per run: begin date, end date, party id, source document id, as in
            // "01.01.2024|20.05.2024|4242|77".
            Params << date("_BDATE_") + QLatin1Char('|') + date("_EDATE_") + QLatin1Char('|') +
                          QString::number(RefIdOf(p->GetFieldValue(QStringLiteral("_IDKAG_")))) + QLatin1Char('|') +
                          QString::number(report.SourceDocumentId);
            return false;
        };
        // Kinds reported through TVNOReport land in External, apart from Reports, so a test can
        // tell which of the two paths a row took.
        TVNOReport::Route() = [this](TVNOReport& r, int mode) {
            External << QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(r.ReportName)
                            .arg(r.Record.value(QStringLiteral("BDATE_")).toDate().toString(QStringLiteral("dd.MM.yyyy")))
                            .arg(r.Record.value(QStringLiteral("IDKAG_")).toInt())
                            .arg(r.Record.value(QStringLiteral("IDFORM_")).toInt())
                            .arg(r.PrintTitle)
                            .arg(mode);
            return true;
        };
        // The flags are read through this at each call, so a test changes the outcome between two
        // triggers without installing the route again. ErrorText is filled even on success; the
        // exact match on the success message shows that it is then ignored.
        TUpLoadDocument::Route() = [this](TUpLoadDocument& w, TDocument*) {
            w.Folder = QStringLiteral("/tmp/обмен/");
            w.FileName = QStringLiteral("doc.txt");
            w.ErrorText = QStringLiteral("нет кода");
            w.Cancelled = CancelUpload;
            return UploadOk;
        };
        // Records the file and the kind and then fails, so the form has to show ErrorText.
        TLoadDocument::Route() = [this](TLoadDocument& r, const QString& file, const QString& kind) {
            Loaded << file + QLatin1Char('|') + kind;
            r.ErrorText = QStringLiteral("неверный формат");
            return false;
        };
        TJournalDocForm::OpenFileRoute() = [](QWidget*) { return QStringLiteral("/tmp/in.txt"); };
    }
    // The hooks are static and outlive this object, so they must not keep lambdas that point to
    // it. The writer, reader and external report hooks go back to empty, the state the test
    // without TRoutes relies on.
    ~TRoutes()
    {
        TJournalDocForm::RunReportRoute() = FRun;
        TVNOReport::Route() = nullptr;
        TUpLoadDocument::Route() = nullptr;
        TLoadDocument::Route() = nullptr;
        TJournalDocForm::OpenFileRoute() = FOpen;
    }
    std::function<bool(TDNReport&)> FRun;
    std::function<QString(QWidget*)> FOpen;
    // Entries pile up in call order and are not cleared between steps, so each expectation covers
    // everything since the object was built.
    QStringList Reports, Params, External, Loaded;
    bool UploadOk = true, CancelUpload = false;
};

// Writes the type straight to the options table, in every row since there is no WHERE, and then
// refreshes the cached datasets, which would otherwise still hold the old value. Call it before
// opening the form whose buttons are to be checked.
void SetOrgType(TJournalSuite<false>& t, const char* type)
{
    const QString table = t.Console().DataSetByName(QStringLiteral("OptionsDataSet"))->TableName;
    t.Host().Exec(QStringLiteral("UPDATE %1 SET ORGTYPE_ = '%2'").arg(table, QString::fromLatin1(type)));
    t.Console().RefreshCachedDataSets();
}

}  // namespace

TEST_F(InterchangeFb, ButtonsByOrganisationTypeAndTheReportsParameters)
{
    const int entity = NewEntity(QStringLiteral("ЖДИ-"));
    Console().DefaultLegalEntityId = entity;
    TRoutes routes;

    // A superior organisation loads; the other journals show no interchange button.
    SetOrgType(*this, "0");
    // QPointer turns null if the form is deleted, so the ASSERT after each Open also guards the
    // later member accesses.
    QPointer<TJournalDocForm> form = Open(kImport);
    ASSERT_TRUE(form);
    // isVisibleTo tells whether the button would show once the form itself is shown, so the result
    // does not depend on the window being on screen.
    EXPECT_TRUE(form->ctDnButtonLoad->isVisibleTo(form));
    EXPECT_FALSE(form->ctDnButtonUpload->isVisibleTo(form));
    EXPECT_TRUE(form->ctBitBtngetReportDI->isVisibleTo(form));
    EXPECT_TRUE(form->ctDnButtonReportKind->isVisibleTo(form));
    EXPECT_EQ(form->ctDnButtonCheckVNO->property("Tag").toInt(), Host().KindId(QStringLiteral("ДИ_ВНО")));
    // The combo box lists descriptions, not codes: the kind code gives an id, the id gives _DESCR_
    // in the reference, and the trimmed text is searched for. An index of 0 or more means it is
    // offered.
    for (const char* kind : {"ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА", "ДИ_ВНО"})
        EXPECT_GE(form->ctComboBoxDoc->findText(
                      DataLayer::ValueText(Console().DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"))
                                               ->LookupFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("_ID_"),
                                                                  cds::Value(Host().KindId(QString::fromUtf8(kind)))))
                          .trimmed()),
                  0)
            << kind;
    // "Загрузить" on an empty list does nothing.
    form->cmdLoad->trigger();
    EXPECT_TRUE(routes.Loaded.isEmpty());
    form->close();
    QPointer<TJournalDocForm> other = Open(QStringLiteral("ЖУРНАЛ.КАССА"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->ctDnButtonLoad->isVisibleTo(other));
    EXPECT_FALSE(other->ctBitBtngetReportDI->isVisibleTo(other));
    other->close();

    // A subordinate organisation uploads and is not offered the superior's kinds.
    SetOrgType(*this, "1");
    // The three documents carry different parties, 4242, 4343 and 4444, so a recorded parameter
    // string shows which row it came from.
    TStoredDoc smeta{QStringLiteral("ДИ_ФР_СМЕТА"), QStringLiteral("С-1"), {2024, 5, 20}, entity};
    smeta.Party = 4242;
    const int doc = Store(smeta);
    TStoredDoc debt{QStringLiteral("ДИ_КХ_ЗАДОЛЖЕННОСТЬ"), QStringLiteral("З-1"), {2024, 5, 20}, entity};
    debt.Party = 4343;
    // Only this document is posted; the upload steps below depend on it.
    debt.Posted = QStringLiteral("1");
    const int debtDoc = Store(debt);
    TStoredDoc vno{QStringLiteral("ДИ_ВНО"), QStringLiteral("В-1"), {2024, 6, 30}, entity};
    vno.Party = 4444;
    const int vnoDoc = Store(vno);
    // Sets the source document directly in the table, before the form opens and reads the rows. It
    // comes back as the last report parameter, 77, while the debt document gives 0.
    Host().Exec(QStringLiteral("UPDATE JURN0001 SET IDDOCOSN_ = 77 WHERE ID_ = %1").arg(doc));
    form = Open(kImport);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->ctDnButtonUpload->isVisibleTo(form));
    EXPECT_FALSE(form->ctDnButtonLoad->isVisibleTo(form));
    // findText returns -1 when the text is absent.
    EXPECT_EQ(form->ctComboBoxDoc->findText(DataLayer::ValueText(
                  Console().DataSetByName(QStringLiteral("СПРАВОЧНИК.ДОКУМЕНТЫ"))
                      ->LookupFieldValue(QStringLiteral("_DESCR_"), QStringLiteral("_ID_"),
                                         cds::Value(Host().KindId(QStringLiteral("ДИ_ВНО")))))
                  .trimmed()),
              -1);

    // "Отчет" on each row: the report key from the kind, the parameters from the row.
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(doc)));
    form->cmdGetReportDI->trigger();
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(debtDoc)));
    form->cmdPrint->trigger();   // "Печать" runs "Отчет" in this journal
    EXPECT_EQ(routes.Reports, (QStringList{QStringLiteral("ОТЧЕТ.ДИ_ФР_СМЕТА"), QStringLiteral("ОТЧЕТ.ДИ_КХ_ЗАДОЛЖЕННОСТЬ")}));
    // Both documents are dated 20.05.2024, which becomes the end date, but the begin date follows
    // the kind: the estimate starts on 01.01.2024, the first day of the year, and the debt on
    // 01.05.2024, the first day of the month.
    EXPECT_EQ(routes.Params, (QStringList{QStringLiteral("01.01.2024|20.05.2024|4242|77"),
                                          QStringLiteral("01.05.2024|20.05.2024|4343|0")}));
    form->RunInterchangeReport(QStringLiteral("ОТЧЕТ.НЕ_ДИ"), QStringLiteral("Чужой"));
    EXPECT_EQ(routes.Reports.size(), 2) << "a key of no rule does nothing";
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(vnoDoc)));
    form->cmdGetReportDI->trigger();
    // This kind bypasses the usual report route. BDATE_ is the document's own date, 30.06.2024,
    // not the start of a period, and the trailing 1 is the mode.
    EXPECT_EQ(routes.External, QStringList{QStringLiteral("REP9001|30.06.2024|4444|0|Внешняя отчетность|1")});

    // Upload: success names the folder and file; a failure its error; a cancelled folder nothing.
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(debtDoc)));
    // The idle handler is called by hand to refresh the command for the new row. A disabled
    // QAction ignores trigger, so without the check below the upload steps could fail for the
    // wrong reason.
    form->ApplicationEvents1Idle();
    ASSERT_TRUE(form->cmdUploadDoc->isEnabled());
    {
        // Each step has its own message box script, so Asked counts only the boxes of that step.
        TScriptedMessageBoxes boxes({IDOK});
        form->cmdUploadDoc->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Документ успешно выгружен!\r\n/tmp/обмен/doc.txt"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Выгрузка"));
    }
    routes.UploadOk = false;
    {
        TScriptedMessageBoxes boxes({IDOK});
        form->cmdUploadDoc->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("В ходе загрузки произошла ошибка!\r\nнет кода"));
    }
    // UploadOk is still false here, so this also shows that cancelling takes precedence over the
    // failure message.
    routes.CancelUpload = true;
    {
        TScriptedMessageBoxes boxes;
        form->cmdUploadDoc->trigger();
        EXPECT_TRUE(boxes.Asked().empty());
    }
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(doc)));
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdUploadDoc->isEnabled()) << "only a posted document is uploaded";

    // Load: the file and the current row's kind go to the reader; its error is shown.
    {
        TScriptedMessageBoxes boxes({IDOK});
        // The load button is hidden for this organisation type, but the action behind it can still
        // be triggered. The current row is the estimate, hence its kind in Loaded.
        form->cmdLoad->trigger();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("В ходе загрузки произошла ошибка\r\nневерный формат"));
    }
    EXPECT_EQ(routes.Loaded, QStringList{QStringLiteral("/tmp/in.txt|ДИ_ФР_СМЕТА")});
    SetOrgType(*this, "");
}

// No TRoutes is created here, so the calls reach the classes' own behaviour with empty hooks.
TEST_F(InterchangeFb, WithoutTheirSubsystemsTheReaderWriterAndFormsSayNotAvailable)
{
    {
        TScriptedMessageBoxes boxes({IDOK});
        TUpLoadDocument writer;
        EXPECT_FALSE(writer.Upload(nullptr));
        // Cancelled is set along with the false result; as the upload steps above show, the form
        // then adds no error message of its own.
        EXPECT_TRUE(writer.Cancelled);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_TRUE(boxes.Asked()[0].Text.contains(QStringLiteral("недоступ")) ||
                    boxes.Asked()[0].Text.contains(QStringLiteral("Выгрузка документов обмена")))
            << boxes.Asked()[0].Text.toStdString();
    }
    {
        // One answer for each of the three calls below: the reader, the external report and the
        // check form each show one box.
        TScriptedMessageBoxes boxes({IDOK, IDOK, IDOK});
        TLoadDocument reader;
        EXPECT_FALSE(reader.LoadFromFile(QStringLiteral("x"), QStringLiteral("ДИ_ВНО")));
        EXPECT_TRUE(reader.Cancelled);
        TVNOReport report(nullptr, 1, 0, QStringLiteral("REP9001"), QStringLiteral("ОТЧЕТ.ДИ_ВНО"));
        EXPECT_FALSE(report.ShowForm(1));
        EXPECT_FALSE(TVNOCheckForm::Open(QStringLiteral("Контрольные соотношения форм внешней отчетности"), 5));
        EXPECT_EQ(boxes.Asked().size(), 3u);
    }
}

TEST_F(InterchangeFb, TheReportKindMenuShowsTheReportsOfTheRowsKind)
{
    const int entity = NewEntity(QStringLiteral("ЖДМ-"));
    Console().DefaultLegalEntityId = entity;
    TRoutes routes;
    const int smetaKind = Host().KindId(QStringLiteral("ДИ_ФР_СМЕТА"));
    // KIND_ holds the report key that the menu item will run, and DESCR_ the text it will show.
    const int printForm = Host().AddRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ"),
                                        {{QStringLiteral("CODE_"), QStringLiteral("DISMETA")},
                                         {QStringLiteral("DESCR_"), QStringLiteral("Смета учреждения")},
                                         {QStringLiteral("KIND_"), QStringLiteral("ОТЧЕТ.ДИ_ФР_СМЕТА")},
                                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});
    // Ties the print form to the document kind: OWNER_ is the id of the row just added, IDDOC_ the
    // id of the kind. The second document's kind gets no such row, which is why its menu stays
    // empty.
    Host().AddRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ПЕЧАТИ_ДОКУМЕНТОВ"),
                  {{QStringLiteral("OWNER_"), printForm}, {QStringLiteral("IDDOC_"), smetaKind}});
    TStoredDoc smeta{QStringLiteral("ДИ_ФР_СМЕТА"), QStringLiteral("М-1"), {2024, 7, 3}, entity};
    smeta.Party = 5151;
    const int doc = Store(smeta);
    const int debt = Store({QStringLiteral("ДИ_ДК_ЗАДОЛЖЕННОСТЬ"), QStringLiteral("М-2"), {2024, 7, 4}, entity});
    QPointer<TJournalDocForm> form = Open(kImport);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->ctPopupMenuReportKind);
    // Counts visible actions only, since hidden ones may remain in the menu, and reads the menu
    // afresh on each call.
    auto visible = [&] {
        QList<QAction*> shown;
        for (QAction* a : form->ctPopupMenuReportKind->actions())
            if (a->isVisible())
                shown << a;
        return shown;
    };
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(debt)));
    form->cmdReportKind->trigger();
    EXPECT_TRUE(visible().isEmpty()) << "a kind without interchange reports: an empty menu";
    ASSERT_TRUE(form->Journal->LocateRecord(QStringLiteral("_ID_"), cds::Value(doc)));
    // The menu follows the current row, so the command has to be triggered again after moving to
    // another document.
    form->cmdReportKind->trigger();
    const QList<QAction*> shown = visible();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->text(), QStringLiteral("Смета учреждения"));
    shown[0]->trigger();
    EXPECT_EQ(routes.Reports, QStringList{QStringLiteral("ОТЧЕТ.ДИ_ФР_СМЕТА")});
    // A menu item passes the same parameters as the report button: 03.07.2024 gives a begin date
    // of 01.01.2024, and with no source document set the last value is 0.
    EXPECT_EQ(routes.Params, QStringList{QStringLiteral("01.01.2024|03.07.2024|5151|0")});
}
