#pragma once
// The journal of reporting forms over the documents configuration, on both storages: four forms
// (codes with "F121", "F125", "F169R", "F769"), two legal entities and two sectors, and six journal
// rows whose workbooks the test writes into the forms-out folder:
//   R1  F121   entity 1  sector 1  10.01.2024 "3"    workbook
//   R2  F125   entity 1  sector 2  01.02.2024 "1"    no workbook
//   R3  F169R  entity 2  sector 1  20.01.2024 "7'А"  workbook
//   R4  F769   entity 2  none      01.03.2024 "2"    workbook (cells "Показатель" / "125,50")
//   R5  F121   entity 1  sector 1  05.01.2024 "5"    workbook, marked deleted
//   R6  F121   none      none      15.02.2024 "4"    file name "../R6" (never a workbook)
// The window opens through the report runner, as the main menu opens it.

#include "tDocumentFixture.h"
#include "windows/extreports/tGridColumn.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"
#include "windows/extreports/uExtReportsRegistration.h"
#include "windows/extreports/uJournalForm.h"
#include "windows/extreports/uJournalFormForm.h"
#include "reports/vno/uVNORatioCheck.h"
#include "windows/journals/uInterchange.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <type_traits>

namespace tJournalOfForms {

const QString kJournal = QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ");

struct TIds
{
    int L1 = 0, L2 = 0, S1 = 0, S2 = 0;
    int F121 = 0, F125 = 0, F169R = 0, F769 = 0;
};

template <class TDbf>
class JournalOfForms : public tDocumentFixture::TDocumentsSuite<TDbf::value>
{
protected:
    static constexpr bool Dbf = TDbf::value;
    static inline TIds D;
    static void SetUpTestSuite()
    {
        tDocumentFixture::TDocumentsSuite<Dbf>::SetUpTestSuite();
        TTableEditorForm::Register();
        RegisterExternalReporting();
        if (D.L1 != 0 || !tDocumentFixture::TDocumentsSuite<Dbf>::Db->Failure.isEmpty())
            return;
        tDocumentsHost::TDocumentsHost& h = *tDocumentFixture::TDocumentsSuite<Dbf>::Db->Host;
        D.L1 = h.AddLegalEntity(QStringLiteral("ФА-"), QString());
        D.L2 = h.AddLegalEntity(QStringLiteral("ФБ-"), QString());
        auto sector = [&h](const char* name) {
            return h.AddRow(QStringLiteral("СПРАВОЧНИК.УПР_АНАЛИТИКА"), {{QStringLiteral("CODE_"), QStringLiteral("S")},
                                                                        {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                                                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                        {QStringLiteral("DEL_"), QStringLiteral("0")}});
        };
        D.S1 = sector("Сектор один");
        D.S2 = sector("Сектор два");
        auto form = [&h](const char* code, const char* name, const char* hand) {
            return h.AddRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                            {{QStringLiteral("CODE_"), QString::fromUtf8(code)},
                             {QStringLiteral("DESCR_"), QString::fromUtf8(name)},
                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                             {QStringLiteral("ISHAND_"), QString::fromUtf8(hand)},
                             {QStringLiteral("ISIFIN_"), QStringLiteral("0")},
                             {QStringLiteral("DEL_"), QStringLiteral("0")}});
        };
        D.F121 = form("0503_F121", "Отчет о финансовых результатах", "0");
        D.F125 = form("0503_F125", "Справка по консолидируемым расчетам", "1");
        D.F169R = form("0503_F169R", "Сведения о задолженности", "0");
        D.F769 = form("0503_F769", "Сведения о задолженности 769", "0");
    }

    void SetUp() override
    {
        tDocumentFixture::TDocumentsSuite<Dbf>::SetUp();
        TAppConsole& c = this->Host();
        c.ReadRightHook = nullptr;
        c.WriteRightHook = nullptr;
        c.DefaultLegalEntityId = 0;
        c.DefaultUaId = 0;
        c.ChooseValueHook = [this](const QStringList& lines, const QString&, int) {
            ChooserLines = lines;
            return Chosen.isEmpty() ? QString() : Chosen.takeFirst();
        };
        c.Config()->FormsOutDir = Output.path() + QLatin1Char('/');
        // The main window's workspace, where a journal that is open already comes to the front.
        Main = std::make_unique<QMainWindow>();
        Main->setObjectName(QStringLiteral("AppConsoleForm"));
        Main->setCentralWidget(new QMdiArea(Main.get()));
        Main->resize(1000, 600);
        ASSERT_TRUE(ClearJournal());
        R1 = AddRow(D.F121, D.L1, D.S1, QDate(2024, 1, 10), "3", "0503_F121_r1");
        R2 = AddRow(D.F125, D.L1, D.S2, QDate(2024, 2, 1), "1", "0503_F125_r2");
        R3 = AddRow(D.F169R, D.L2, D.S1, QDate(2024, 1, 20), "7'А", "0503_F169R_r3");
        R4 = AddRow(D.F769, D.L2, 0, QDate(2024, 3, 1), "2", "0503_F769_r4");
        R5 = AddRow(D.F121, D.L1, D.S1, QDate(2024, 1, 5), "5", "0503_F121_r5", "1");
        R6 = AddRow(D.F121, 0, 0, QDate(2024, 2, 15), "4", "../R6");
        for (const char* name : {"0503_F121_r1", "0503_F169R_r3", "0503_F769_r4", "0503_F121_r5"})
            WriteWorkbook(QString::fromLatin1(name));
    }

    void TearDown() override
    {
        Main.reset();
        TAppConsole& c = this->Host();
        c.ChooseValueHook = nullptr;
        c.ReadRightHook = nullptr;
        c.WriteRightHook = nullptr;
        TVNOReport::Route() = nullptr;
        VNOJournalCheckRoute() = nullptr;
        TJournalFormForm::UploadRoute() = nullptr;
        TJournalFormForm::ChooseFormHook() = nullptr;
    }

    bool ClearJournal()
    {
        TDnDataSet rows(nullptr, kJournal);
        if (!rows.IsReady || !rows.Open())
            return false;
        while (!rows.ctClientDataSet1->IsEmpty())
            rows.ctClientDataSet1->Delete();
        return rows.ApplyUpdates();
    }

    int AddRow(int form, int entity, int sector, const QDate& date, const char* number, const char* file,
               const char* deleted = "0")
    {
        return this->Host().AddRow(kJournal, {{QStringLiteral("IDFORM_"), form},
                                              {QStringLiteral("IDURL_"), entity},
                                              {QStringLiteral("IDUA_"), sector},
                                              {QStringLiteral("FORMDATE_"), date},
                                              {QStringLiteral("FORMTIME_"), QStringLiteral("10:00:00")},
                                              {QStringLiteral("FORMNUM_"), QString::fromUtf8(number)},
                                              {QStringLiteral("BDATE_"), QDate(2024, 1, 1)},
                                              {QStringLiteral("EDATE_"), QDate(2024, 3, 31)},
                                              {QStringLiteral("FILENAME_"), QString::fromUtf8(file)},
                                              {QStringLiteral("ISOUT_"), QStringLiteral("0")},
                                              {QStringLiteral("ISCHECK_"), QStringLiteral("0")},
                                              {QStringLiteral("DEL_"), QString::fromUtf8(deleted)}});
    }

    QString WorkbookOf(const QString& name) const { return Output.filePath(name + QStringLiteral(".VTS")); }
    void WriteWorkbook(const QString& name)
    {
        TF1Book61 book;
        book.SetEntryRC(1, 1, QStringLiteral("Показатель"));
        book.SetEntryRC(1, 2, QStringLiteral("125,50"));
        book.SetEntryRC(2, 1, name);
        book.WriteEx(WorkbookOf(name), F1::FileVTS);
    }

    // Opens the journal as the main menu does; the window it shows (null when none).
    TJournalFormForm* OpenJournal()
    {
        RunReportByNumber(nullptr, 1301, 0, false);
        const QList<TJournalFormForm*> found = Main->findChildren<TJournalFormForm*>();
        EXPECT_LE(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Closes the journal window as the workspace does (its frame with it).
    static void CloseJournal(TJournalFormForm* w)
    {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            delete frame;
        else
            delete w;
    }
    static QAction* Action(TJournalFormForm* w, const char* name)
    {
        return w->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Runs a command as the user would: the idle step first decides whether it is enabled.
    static void Run(TJournalFormForm* w, const char* name)
    {
        w->ApplicationEvents1Idle();
        QAction* a = Action(w, name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    // The ids the window shows, in its order.
    static QList<int> Shown(TJournalFormForm* w)
    {
        QList<int> ids;
        cds::ClientDataSet* c = w->GridDataSet->ctClientDataSet1;
        if (c->IsEmpty())
            return ids;
        const int current = w->CurrentRowId();
        for (c->First(); !c->Eof(); c->Next())
            ids << RefIdOf(w->GridDataSet->GetFieldValue(QStringLiteral("_ID_")));
        w->GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(current));
        return ids;
    }
    static void StandOn(TJournalFormForm* w, int id)
    {
        ASSERT_TRUE(w->GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id))));
        w->ctDBGrid->SyncFromDataSet();
    }
    // Selects the grid column of a field (added when the layout has none); its index.
    static int SelectColumn(TJournalFormForm* w, const QString& field) { return SelectGridColumn(w->ctDBGrid, field); }
    // Marks the first row for the check (written at once, the journal being unchanged), removes R6
    // (no workbook, so one question) and marks the second row, which then waits with the removal.
    void MarkTwoForCheck(TJournalFormForm* w, int first, int second)
    {
        StandOn(w, first);
        SelectColumn(w, QStringLiteral("ISCHECK_"));
        EXPECT_TRUE(w->ToggleFlagField());
        EXPECT_FALSE(w->GridDataSet->HasChanges());
        StandOn(w, R6);
        Boxes.Queue(IDYES);
        Run(w, "cmdDelete");
        StandOn(w, second);
        SelectColumn(w, QStringLiteral("ISCHECK_"));
        EXPECT_TRUE(w->ToggleFlagField());
        EXPECT_TRUE(w->GridDataSet->HasChanges());
    }
    // The boxes shown, "caption: text" a line each.
    std::string Asked() const
    {
        QStringList texts;
        for (const auto& a : Boxes.Asked())
            texts << a.Caption + QStringLiteral(": ") + a.Text;
        return texts.join(QLatin1Char('\n')).toStdString();
    }
    // The stored "id|ISOUT_|ISCHECK_|DEL_" of the journal's rows in id order, read by isql-fb
    // (Firebird) or python3-dbfread (dBASE folder); logical columns as 0/1.
    QStringList StoredMarks()
    {
        TDnDataSet probe(nullptr, kJournal);
        const QString table = probe.PhysicalTableName();
        QStringList rows;
        if (!Dbf) {
            rows = tDocumentFixture::IsqlRows(this->Host(),
                                              QStringLiteral("SELECT 'R|' || ID_ || '|' || COALESCE(ISOUT_, '0') || '|' || "
                                                             "COALESCE(ISCHECK_, '0') || '|' || COALESCE(DEL_, '0') FROM %1 "
                                                             "ORDER BY ID_")
                                                  .arg(table));
        } else {
            QString file = this->Db->Location() + QLatin1Char('/') + table + QStringLiteral(".DBF");
            if (!QFile::exists(file))
                file = this->Db->Location() + QLatin1Char('/') + table.toLower() + QStringLiteral(".dbf");
            for (QString line : tDocumentFixture::DbfRows(file, {QStringLiteral("ID_"), QStringLiteral("ISOUT_"),
                                                                 QStringLiteral("ISCHECK_"), QStringLiteral("DEL_")})) {
                line.replace(QStringLiteral("True"), QStringLiteral("1")).replace(QStringLiteral("False"), QStringLiteral("0"));
                rows << line;
            }
            std::sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
                return a.section(QLatin1Char('|'), 0, 0).toInt() < b.section(QLatin1Char('|'), 0, 0).toInt();
            });
        }
        return rows;
    }
    QString Mark(int id, int out, int check, int del) const
    {
        return QStringLiteral("%1|%2|%3|%4").arg(id).arg(out).arg(check).arg(del);
    }

    std::unique_ptr<QMainWindow> Main;
    TScriptedMessageBoxes Boxes;
    QTemporaryDir Output;
    QStringList Chosen;
    QStringList ChooserLines;
    int R1 = 0, R2 = 0, R3 = 0, R4 = 0, R5 = 0, R6 = 0;
};

// Each suite runs on the embedded Firebird database and on the dBASE folder.
using TStorages = ::testing::Types<std::false_type, std::true_type>;

}  // namespace tJournalOfForms
