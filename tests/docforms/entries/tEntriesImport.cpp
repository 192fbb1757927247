// The import of entries from a text file into a typical operation, over the documents
// configuration on embedded Firebird and on a dBASE folder: the line layouts, the code padding and
// the "Не определено" rule, the setting of the account or its nearest ancestor with its defaults,
// the marks of incomplete rows, a save per line, the lines that added no row, windows-1251 input.

#include "docforms/entries/uD1901DocForm.h"
#include "docforms/entries/uEntriesImport.h"
#include "docforms/entries/uFormsRegistration.h"

#include "tDocumentFixture.h"
#include "tFormsFixture.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "engine/documents/uDocument.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace tDocumentFixture;

namespace {

QString RowText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

TEST(EntriesImportLines, BothLayoutsAndTheLinesThatGiveNoEntry)
{
    struct TCase
    {
        const char* Line;
        bool Budget;
        bool Ok;
        const char* Debit;
        const char* Credit;
        double Sum;
        const char* DtA;
        const char* CtB;
        const char* E;
    };
    const TCase cases[] = {
        // 14 fields: accounts padded to three characters, sub-accounts appended.
        {"1,x,60,01,84,,100.50,x,\"7\",,,1,2,3", false, true, " 60.01", " 84", 100.5, "7", "2", ""},
        {"1,x,8401,,51,2,0.5,x,a,b,c,d,e,f", false, true, "840", " 51.2", 0.5, "a", "e", ""},
        // A sum that is not a number, with a comma, or a wrong number of fields gives no entry.
        {"1,x,60,01,84,,сто,x,7,,,1,2,3", false, false, "", "", 0, "", "", ""},
        {"1,x,60,01,84,,1e,x,7,,,1,2,3", false, false, "", "", 0, "", "", ""},
        {"1,x,60,01,84,,100,x,7,,,1,2", false, false, "", "", 0, "", "", ""},
        {"1,x,60,01,84,,100,x,7,,,1,2,3,4", false, false, "", "", 0, "", "", ""},
        // Budget layouts: 11 fields (credit texts at 8 and 9, E at 10), 13 fields.
        {"1,x,01.02.03.04.05.06.07 X 106.04 221,01.02.03.04.05.06.08 Y 201.11 226,250.00,x,A1,B1,A2,B2,E1", true, true,
         "106.04.X", "201.11.Y", 250, "A1", "B2", "E1"},
        {"1,x,a,b,10,x,A1,B1,C1,A2,B2,C2,E2", true, true, "", "", 10, "A1", "B2", "E2"},
        {"1,x,a,b,10,x,A1,B1,C1,A2", true, false, "", "", 0, "", "", ""},
    };
    for (const TCase& c : cases) {
        TEntriesImport::TLine line;
        const QString text = QString::fromUtf8(c.Line);
        ASSERT_EQ(TEntriesImport::ParseLine(text, c.Budget, line), c.Ok) << c.Line;
        if (!c.Ok)
            continue;
        EXPECT_DOUBLE_EQ(line.Sum, c.Sum) << c.Line;
        EXPECT_EQ(line.DtA, QString::fromUtf8(c.DtA)) << c.Line;
        EXPECT_EQ(line.CtB, QString::fromUtf8(c.CtB)) << c.Line;
        EXPECT_EQ(line.E, QString::fromUtf8(c.E)) << c.Line;
        if (*c.Debit) {
            EXPECT_EQ(line.Debit, QString::fromUtf8(c.Debit)) << c.Line;
            EXPECT_EQ(line.Credit, QString::fromUtf8(c.Credit)) << c.Line;
        }
    }
    // Budget account strings: the code by positions, the budget code with blanks, the КОСГУ.
    TEntriesImport::TLine line;
    ASSERT_TRUE(TEntriesImport::ParseLine(QString::fromUtf8(cases[6].Line), true, line));
    EXPECT_EQ(line.DtKBK, QStringLiteral("01 02 03 04 05 06 07"));
    EXPECT_EQ(line.DtKOSGU, QStringLiteral("221"));
    EXPECT_EQ(line.CtKOSGU, QStringLiteral("226"));
    EXPECT_EQ(SkippedLinesText({3, 7}), QStringLiteral("Импорт проводок: строки без проводки: 3, 7"));
    EXPECT_TRUE(SkippedLinesText({}).isEmpty());
}

template <bool Dbf>
class EntriesImport : public TDocumentsSuite<Dbf>
{
public:
    int Entity()
    {
        static int entity = 0;
        if (!entity)
            entity = this->Host().AddLegalEntity(QStringLiteral("ИМ-"), QString());
        return entity;
    }
    int Element(const QString& table, const QString& code, const QString& name, int owner = 0)
    {
        QVariantMap row{{QStringLiteral("CODE_"), code},
                        {QStringLiteral("DESCR_"), name},
                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                        {QStringLiteral("DEL_"), QStringLiteral("0")}};
        if (owner)
            row.insert(QStringLiteral("OWNER_"), owner);
        return this->Host().AddRow(table, row);
    }
};

using EntriesImportFb = EntriesImport<false>;
using EntriesImportDbf = EntriesImport<true>;

template <typename T>
void ImportIntoATypicalOperation(T& t)
{
    const int a6001 = AccountIdByCode(QStringLiteral(" 60.01"));
    const int a8401 = AccountIdByCode(QStringLiteral(" 84.01"));
    ASSERT_GT(a6001, 0);
    ASSERT_GT(a8401, 0);
    const QString kag = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    const QString dog = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    ASSERT_EQ(AccountSubcontoKind(a6001, 1), CatalogueIdOfKey(kag));
    ASSERT_EQ(AccountSubcontoKind(a6001, 2), CatalogueIdOfKey(dog));
    ASSERT_EQ(AccountSubcontoKind(a8401, 1), 0);
    static int serial = 0;
    const QString s = QString::number(++serial);
    // Counterparty codes of five characters; "00000" is the element "Не определено".
    const int k7 = t.Element(kag, QStringLiteral("00007"), QStringLiteral("Поставщик ") + s);
    const int k7raw = t.Element(kag, QStringLiteral("7") + s, QStringLiteral("Код без нулей ") + s);
    t.Element(kag, QStringLiteral("00000"), QStringLiteral("Не определено"));
    const int contract = t.Element(dog, QStringLiteral("Д-") + s, QStringLiteral("Договор ") + s, k7);
    // The setting of the group 60 (the nearest ancestor of 60.01): level 1 five characters,
    // level 2 the contract by default.
    const int group60 = AccountIdByCode(QStringLiteral(" 60"));
    ASSERT_GT(group60, 0);
    t.Host().AddRow(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ИМПОРТА"),
                    {{QStringLiteral("IDACC_"), group60}, {QStringLiteral("ALEN1_"), 5}, {QStringLiteral("IDANL2_"), contract},
                     {QStringLiteral("DEL_"), QStringLiteral("0")}, {QStringLiteral("ELEMENT_"), QStringLiteral("1")}});

    auto doc = NewDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QDate(2024, 6, 13), QStringLiteral("ИМ-") + s, t.Entity());
    ASSERT_TRUE(doc->ApplyDocument());
    const int id = doc->ConnectId;
    TEntriesImport import(doc.get());
    QList<int> progress;
    import.Progress = [&progress](int done, int count) { progress << done * 100 / count; };
    const QStringList lines = {
        // "7" is sought as "00007": found; the contract comes from the setting's default.
        QStringLiteral("1,x,60,01,84,01,100.50,x,7,,,,,"),
        // A sum that is not a number adds no row.
        QStringLiteral("2,x,60,01,84,01,сто,x,7,,,,,"),
        // Zeros that hit "Не определено": the analytic stays empty (the default contract fills
        // level 2), the row is marked.
        QStringLiteral("3,x,60,01,84,01,5,x,0,,,,,"),
        // A code as given when the padded one is missing; a quote in the file changes nothing.
        QStringLiteral("4,x,\"60\",01,84,01,7.25,x,7") + s + QStringLiteral(",,,,,"),
        // An account that the chart does not have: the side stays empty, the row is marked.
        QStringLiteral("5,x,99,77,84,01,1,x,,,,,,"),
        QStringLiteral("6,x,60,01"),
    };
    EXPECT_EQ(import.ImportLines(lines), 4);
    EXPECT_EQ(import.SkippedLines, (QList<int>{2, 6}));
    EXPECT_EQ(progress.last(), 100);

    // Saved line by line: read back from the database.
    std::unique_ptr<TDocument> stored(new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id, true, false));
    TDnDataSet* rows = stored->Rows;
    ASSERT_EQ(rows->RecordCount(), 4);
    struct TRow
    {
        int Npp;
        double Sum;
        int Debit, Kag, Dog, Credit;
        const char* Error;
    };
    const TRow expected[] = {{1, 100.5, a6001, k7, contract, a8401, "0"},
                             {2, 5, a6001, 0, contract, a8401, "1"},
                             {3, 7.25, a6001, k7raw, contract, a8401, "0"},
                             {4, 1, 0, 0, 0, a8401, "1"}};
    rows->SetIndexFields(QStringLiteral("_NPP_"));
    rows->First();
    for (const TRow& r : expected) {
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_NPP_"))), r.Npp);
        EXPECT_DOUBLE_EQ(rows->GetFieldValue(QStringLiteral("_SUM_")).toDouble(), r.Sum) << r.Npp;
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), r.Debit) << r.Npp;
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))), r.Kag) << r.Npp;
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2BS_"))), r.Dog) << r.Npp;
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCKS_"))), r.Credit) << r.Npp;
        EXPECT_EQ(RowText(rows->GetFieldValue(QStringLiteral("_ISERROR_"))), QString::fromLatin1(r.Error)) << r.Npp;
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_CONNECT_"))), id);
        rows->Next();
    }

    // A second import appends after the rows there are.
    TEntriesImport again(stored.get());
    EXPECT_EQ(again.ImportLines({QStringLiteral("1,x,84,01,84,01,3,x,,,,,,")}), 1);
    std::unique_ptr<TDocument> twice(new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id, true, false));
    EXPECT_EQ(twice->Rows->RecordCount(), 5);
    twice->Rows->SetIndexFields(QStringLiteral("_NPP_"));
    twice->Rows->Last();
    EXPECT_EQ(RefIdOf(twice->Rows->GetFieldValue(QStringLiteral("_NPP_"))), 5);
}

TEST_F(EntriesImportFb, LinesBecomeRowsWithTheirAnalyticsAndMarks) { ImportIntoATypicalOperation(*this); }

TEST_F(EntriesImportFb, BudgetCodesPartlyInEstimatesStopTheImport)
{
    const QString kbkKey = QStringLiteral("СПРАВОЧНИК.КБК");
    const int estimate = Element(QStringLiteral("СПРАВОЧНИК.СМЕТА"), QStringLiteral("501"), QStringLiteral("Смета 501"));
    const int inEstimate = Host().AddRow(kbkKey, {{QStringLiteral("CODE_"), QStringLiteral("111 0000 0000000 000")},
                                                  {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                  {QStringLiteral("IDSMETA_"), estimate}});
    const int inNone = Host().AddRow(kbkKey, {{QStringLiteral("CODE_"), QStringLiteral("222 0000 0000000 000")},
                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                              {QStringLiteral("IDSMETA_"), 0}});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entries.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("X01.06.2024\r\n1,x,a,b,1,x,A,B,CA,CB,E\r\n");
    f.close();
    auto doc = NewDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QDate(2024, 6, 19), QStringLiteral("ИМ-Н"), Entity());
    ASSERT_TRUE(doc->ApplyDocument());
    {
        TEntriesImport import(doc.get());
        import.Budget = true;
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(import.ImportFile(path), -1);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Обнаружены КБК не относящиеся ни к одной из смет!"));
    }
    Host().Exec(QStringLiteral("DELETE FROM SET0061 WHERE ID_ IN (?, ?)"), {inEstimate, inNone});
}

// The picture of the closing note: a typical operation with three imported rows, the second one
// marked (its debit account is not in the chart), on the form's table page. Kept in
// DN_SCREENSHOT_DIR (as docforms-typical-import.png) when that names a folder.
TEST_F(EntriesImportFb, PictureOfATypicalOperationWithImportedRowsOneMarked)
{
    RegisterDocumentForms();
    RegisterEntryForms();
    Host().DefaultLegalEntityId = Entity();
    auto doc = NewDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QDate(2024, 6, 17), QStringLiteral("ИМ-К"), Entity());
    ASSERT_TRUE(doc->ApplyDocument());
    const int id = doc->ConnectId;
    TEntriesImport import(doc.get());
    ASSERT_EQ(import.ImportLines({QStringLiteral("1,x,84,02,84,01,1250.00,x,,,,,,"), QStringLiteral("2,x,99,77,84,01,300.50,x,,,,,,"),
                                  QStringLiteral("3,x,84,01,84,02,75.25,x,,,,,,")}),
              3);
    auto* stored = new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    ASSERT_TRUE(OpenDocumentForm(stored, domEdit));
    QPointer<TD1901DocForm> form = tFormsFixture::LastOf<TD1901DocForm>(before);
    ASSERT_TRUE(form);
    QStringList marks;
    TDnDataSet* rows = form->Document->Rows;
    for (rows->ctClientDataSet1->First(); !rows->ctClientDataSet1->Eof(); rows->ctClientDataSet1->Next())
        marks << RowText(rows->GetFieldValue(QStringLiteral("_ISERROR_")));
    EXPECT_EQ(marks, (QStringList{"0", "1", "0"}));
    form->resize(900, 560);
    form->ctPageControl->setCurrentIndex(form->GridPageIndex);
    rows->ctClientDataSet1->First();
    rows->ctClientDataSet1->Next();
    QApplication::processEvents();
    const QImage image = form->grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(form->ctDBGrid->model()->rowCount(), 3);
    const QString dir = qEnvironmentVariable("DN_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(QStringLiteral("docforms-typical-import.png")));
    delete form.data();
}
TEST_F(EntriesImportDbf, LinesBecomeRowsWithTheirAnalyticsAndMarks) { ImportIntoATypicalOperation(*this); }

TEST_F(EntriesImportFb, TheFileIsReadAsWindows1251AndAskedAbout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entries.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(StrToWin1251(QStringLiteral("Х01.06.2024 Проводки\r\n1,x,84,01,84,01,3,x,,,,,,\r\n")));
    f.close();
    auto doc = NewDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QDate(2024, 6, 14), QStringLiteral("ИФ-1"), Entity());
    ASSERT_TRUE(doc->ApplyDocument());
    {
        TEntriesImport import(doc.get());
        TScriptedMessageBoxes boxes({IDNO});
        EXPECT_EQ(import.ImportFile(path), -1);
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text,
                  QStringLiteral("Файл от 01.06.20 содержит 1 проводок.\rИмпортировать проводки в документ?"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Импорт проводок"));
    }
    {
        TEntriesImport import(doc.get());
        TScriptedMessageBoxes boxes({IDYES});
        EXPECT_EQ(import.ImportFile(path), 1);
    }
    // The dialog: Cancel ends the import; a missing file is refused.
    auto previous = TEntriesImport::FileDialog();
    struct TRestore
    {
        std::function<QString(const QString&, const QString&)> Dialog;
        ~TRestore() { TEntriesImport::FileDialog() = Dialog; }
    } restore{previous};
    TEntriesImport import(doc.get());
    TEntriesImport::FileDialog() = [](const QString&, const QString&) { return QString(); };
    EXPECT_TRUE(import.ChooseFile().isEmpty());
    TEntriesImport::FileDialog() = [&dir](const QString&, const QString&) { return dir.filePath(QStringLiteral("нет.txt")); };
    {
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_TRUE(import.ChooseFile().isEmpty());
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Заданный файл не найден!"));
    }
    TEntriesImport::FileDialog() = [&path](const QString&, const QString&) { return path; };
    EXPECT_EQ(import.ChooseFile(), path);
}

}  // namespace

namespace {

// In budget mode the budget code of each side is sought within the estimate the line's last text
// names (padded with "0" to the estimates' code length): the same code in two estimates gives each
// line its own estimate's element, a code of another estimate or an estimate that does not exist
// leaves the side's code empty and the row marked. The КОСГУ of the account string is taken when the
// account's group allows it on that side, else the group's КОСГУ of the side; stores (105) take
// either side's КОСГУ of their group and have no default.
template <typename T>
void EstimateLookUp(T& t)
{
    TBudgetMode budget(t.Host());
    ASSERT_TRUE(budget.Ok);
    auto& host = t.Host();
    const int stock = host.BudgetAccount(QStringLiteral("105.36.2")), cash = host.BudgetAccount(QStringLiteral("201.11.2"));
    ASSERT_TRUE(stock && cash);
    static int serial = 0;
    const QString s = QString::number(++serial);
    // Estimates "0<n>1" and "0<n>2": three characters, as the common text "<n>1" is padded.
    const QString first = QStringLiteral("0%1").arg(s) + QLatin1Char('1'), second = QStringLiteral("0%1").arg(s) + QLatin1Char('2');
    ASSERT_EQ(first.size(), 3);
    const int e1 = t.Element(QStringLiteral("СПРАВОЧНИК.СМЕТА"), first, QStringLiteral("Смета ") + first);
    const int e2 = t.Element(QStringLiteral("СПРАВОЧНИК.СМЕТА"), second, QStringLiteral("Смета ") + second);
    ASSERT_TRUE(e1 && e2);
    // The code "<n>75 0113 0000000 244" in both estimates, "<n>75 0113 0000000 340" in the second only.
    const QString both = s + QStringLiteral("75 0113 0000000 244"), secondOnly = s + QStringLiteral("75 0113 0000000 340");
    auto kbk = [&](const QString& code, int estimate) {
        return host.AddRow(QStringLiteral("СПРАВОЧНИК.КБК"), {{QStringLiteral("CODE_"), code},
                                                              {QStringLiteral("DESCR_"), QStringLiteral("КБК ") + code},
                                                              {QStringLiteral("VIDKLASS_"), QStringLiteral("0")},
                                                              {QStringLiteral("IDSMETA_"), estimate},
                                                              {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                              {QStringLiteral("DEL_"), QStringLiteral("0")}});
    };
    const int both1 = kbk(both, e1), both2 = kbk(both, e2), only2 = kbk(secondOnly, e2);
    ASSERT_TRUE(both1 && both2 && only2);
    // The console's copy of the budget codes knows them too.
    host.RefreshCachedDataSets();
    const int a340 = host.BudgetArticle(QStringLiteral("340")), a440 = host.BudgetArticle(QStringLiteral("440")),
              a610 = host.BudgetArticle(QStringLiteral("610"));

    const struct
    {
        const char* Name;
        QString Code;        // the budget code of both sides
        const char* Estimate;
        const char* DebitKosgu;   // in the file
        const char* CreditKosgu;
        int Kbk, Debit, Credit;   // found
        const char* Error;
    } cases[] = {
        {"the first estimate's element", both, "1", "340", "610", both1, a340, a610, "0"},
        {"the same code in the second estimate", both, "2", "340", "610", both2, a340, a610, "0"},
        {"the estimate's code given in full", both, "", "340", "610", both1, a340, a610, "0"},
        {"a code of another estimate", secondOnly, "1", "340", "610", 0, a340, a610, "1"},
        {"an estimate that does not exist", both, "9", "340", "610", 0, a340, a610, "1"},
        {"stores take the other side's КОСГУ of their group", both, "1", "440", "610", both1, a440, a610, "0"},
        {"stores with a КОСГУ of neither side: none", both, "1", "510", "610", both1, 0, a610, "1"},
        {"a КОСГУ the group does not give the side: the group's", both, "1", "340", "510", both1, a340, a610, "0"},
    };
    auto doc = NewDocument(QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), QDate(2024, 6, 20), QStringLiteral("ИС-") + s, t.Entity());
    ASSERT_TRUE(doc->ApplyDocument());
    const int id = doc->ConnectId;
    QStringList lines;
    for (const auto& c : cases) {
        // "<budget code with dots> <source> <account> <КОСГУ>", by character positions.
        auto side = [&c](const char* account, const char* kosgu) {
            QString code = c.Code;
            code.replace(QLatin1Char(' '), QLatin1Char('.'));
            return code + QStringLiteral(" 2 ") + QString::fromLatin1(account) + QLatin1Char(' ') + QString::fromLatin1(kosgu);
        };
        const QString estimate = *c.Estimate ? QString::number(serial) + QString::fromLatin1(c.Estimate) : first;
        lines << QStringLiteral("1,x,%1,%2,10.00,x,,,,,%3").arg(side("105.36", c.DebitKosgu), side("201.11", c.CreditKosgu), estimate);
    }
    TEntriesImport import(doc.get());
    ASSERT_TRUE(import.Budget);
    ASSERT_EQ(import.ImportLines(lines), int(std::size(cases)));
    EXPECT_TRUE(import.SkippedLines.isEmpty());

    std::unique_ptr<TDocument> stored(new TDocument(nullptr, QStringLiteral("ТИПОВАЯ_ОПЕРАЦИЯ"), id, true, false));
    TDnDataSet* rows = stored->Rows;
    ASSERT_EQ(rows->RecordCount(), int(std::size(cases)));
    rows->SetIndexFields(QStringLiteral("_NPP_"));
    rows->First();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto value = [rows](const char* key) { return RefIdOf(rows->GetFieldValue(QString::fromLatin1(key))); };
        EXPECT_EQ(value("_IDACCBS_"), stock);
        EXPECT_EQ(value("_IDACCKS_"), cash);
        EXPECT_EQ(value("_IDANL1BS_"), c.Kbk);
        EXPECT_EQ(value("_IDANL1KS_"), c.Kbk);
        EXPECT_EQ(value("_IDANL2BS_"), c.Debit);
        EXPECT_EQ(value("_IDANL2KS_"), c.Credit);
        EXPECT_EQ(RowText(rows->GetFieldValue(QStringLiteral("_ISERROR_"))), QString::fromLatin1(c.Error));
        rows->Next();
    }
}

}  // namespace

TEST_F(EntriesImportFb, InBudgetModeTheBudgetCodeIsSoughtWithinTheLinesEstimate) { EstimateLookUp(*this); }
TEST_F(EntriesImportDbf, InBudgetModeTheBudgetCodeIsSoughtWithinTheLinesEstimate) { EstimateLookUp(*this); }
