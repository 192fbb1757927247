// The export window offscreen: the format choices, a "1.11" run over the journal's rows with both
// lists filled, a "5.1" run writing the five tax returns, a "2.0 (XML)" run writing the envelopes,
// the requisites refusal and the journal's "Выгрузка" route.

#include "reports/vno/tVNOBudgetXmlFixture.h"
#include "reports/vno/tVNOExportFixture.h"
#include "reports/vno/tVNOFixture.h"
#include "windows/vnoupload/uVNOUpload.h"

#include "core/data/uDnDataSet.h"
#include "platform/workbook/uF1Book.h"
#include "shell/dialogs/uDnButton.h"
#include "windows/extreports/uJournalFormForm.h"
#include "tScreenshots.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tVNO;
using namespace tVNOExportTest;

namespace {

// Returns the texts in display order, so comparing the result with a QStringList checks the order
// of the lines as well as their content.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

}  // namespace

// Gives each test two legal entities, three reporting forms and three saved workbooks, tied
// together by journal rows: a row names its form and entity by _ID_ and its workbook by file name.
// The tests replace the parts they need to differ, then hand the journal to the window through
// Prepare.
class VNOUploadWindow : public TVNOSuite<false>
{
protected:
    // Forms receives the templates, Out holds the filled workbooks the journal rows name, and
    // Target takes the exported files. GoogleTest makes a new fixture object for each test, so
    // Target starts empty and the checks for "nothing written" hold.
    QTemporaryDir Forms, Out, Target;

    // The base SetUp goes first because Db is used right after it. A failed ASSERT here keeps
    // GoogleTest from running the test body on half-made data.
    void SetUp() override
    {
        TVNOSuite<false>::SetUp();
        // Clears the directory so that ids 1 and 2 are free and the entities inserted below are
        // the ones the tests count on.
        ASSERT_TRUE(Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
        ASSERT_TRUE(InstallTemplates(Forms.path()));
        ASSERT_TRUE(Entity(1, "7701234567", "12345678", "001"));
        ASSERT_TRUE(Entity(2, "500100732259", "87654321", "002"));
        ASSERT_TRUE(Form(10, "0503121", "Отчет о финансовых результатах"));
        ASSERT_TRUE(Form(11, "0503110", "Справка по заключению счетов"));
        ASSERT_TRUE(Form(12, "0503130", "Налог на имущество"));
        // The base name must match the _FILENAME_ of the journal row written below; the row holds
        // it without ".VTS".
        Book121()->WriteEx(QDir(Out.path()).filePath(QStringLiteral("J_0503121_100.VTS")), F1::FileVTS);
        Book110()->WriteEx(QDir(Out.path()).filePath(QStringLiteral("J_0503110_101.VTS")), F1::FileVTS);
        Book130()->WriteEx(QDir(Out.path()).filePath(QStringLiteral("J_0503130_103.VTS")), F1::FileVTS);
        // Arguments are journal id, form id, entity id and file. Rows 100 and 101 belong to entity
        // 1 and row 103 to entity 2, which is what makes the first test expect two files for three
        // forms.
        ASSERT_TRUE(Row(100, 10, 1, "J_0503121_100"));
        ASSERT_TRUE(Row(101, 11, 1, "J_0503110_101"));
        ASSERT_TRUE(Row(103, 12, 2, "J_0503130_103"));
    }
    // Returns the result for the caller to assert, since ASSERT macros need a void function.
    // _MNSCODE_ is not filled, which the "5.1" refusal relies on, and vso may be empty to provoke
    // the other refusal. The description is the same for each entity made here.
    bool Entity(int id, const char* inn, const char* okpo, const char* vso)
    {
        return Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                             {{"_ID_", cds::Value(id)}, {"_CODE_", S("U")}, {"_DESCR_", S("Учреждение")}, {"_INN_", S(inn)},
                              {"_KPP_", S("770101001")}, {"_OKPO_", S(okpo)}, {"_CODEVSO_", S(vso)},
                              {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}});
    }
    bool Form(int id, const char* code, const char* descr)
    {
        return Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                             {{"_ID_", cds::Value(id)}, {"_CODE_", S(code)}, {"_DESCR_", S(descr)}, {"_ELEMENT_", S("1")},
                              {"_DEL_", S("0")}});
    }
    // form and url are the _ID_ values of the form and of the legal entity, so both have to match
    // rows inserted by Form and Entity.
    bool Row(int id, int form, int url, const char* file)
    {
        return Db->WriteJournalRow(id, form, {{"_IDURL_", cds::Value(url)}, {"_FILENAME_", S(file)}, {"_ISOUT_", S("1")},
                                              {"_IFIN_", S("БТ")}});
    }
    // Points the window at the test's folders and fills Rows from the journal as it stands at this
    // moment. Call it after the last journal row is written, as rows added later would not be in
    // the run.
    void Prepare(TVNOUploadForm& w)
    {
        w.FormsFolder = Forms.path();
        w.FormsOutFolder = Out.path();
        w.SetOutputFolder(Target.path());
        TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ"), -1);
        // The order by _ID_ fixes the order of the run, so the protocol lines can be compared as a
        // list: 100, 101, 103 with the rows of SetUp.
        journal.SetIndexFields(QStringLiteral("_ID_"));
        ASSERT_TRUE(journal.Open());
        w.Rows = VNOUploadRowsOf(journal);
    }
};

// Goes through one window in sequence: the initial choices, the switching of the tax formats, a
// refused "5.1" run and then a full "1.11" run. The steps depend on each other, since each click
// starts from the state the one before left.
TEST_F(VNOUploadWindow, RunsTheChosenFormatAndListsFilesAndProtocol)
{
    TVNOUploadForm w;
    Prepare(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Выгрузка форм внешней отчетности"));
    auto* tax3 = w.findChild<QCheckBox*>(QStringLiteral("ctCheckBox3"));
    auto* tax5 = w.findChild<QCheckBox*>(QStringLiteral("ctCheckBox5"));
    // findChild gives null for an unknown object name, so the pointers are checked before they are
    // used.
    ASSERT_TRUE(tax3 && tax5);
    EXPECT_TRUE(tax3->isChecked());
    EXPECT_TRUE(w.findChild<QRadioButton*>(QStringLiteral("ctRadioButton1c_111"))->isChecked());
    // One tax format unchecks the other; both may be unchecked.
    tax5->click();
    EXPECT_TRUE(tax5->isChecked() && !tax3->isChecked());
    tax5->click();
    EXPECT_FALSE(tax5->isChecked() || tax3->isChecked());
    // "5.1" needs the tax office's code of every legal entity: refused, nothing written.
    tax5->click();
    {
        // Answers the message box with OK and records it, so the offscreen run does not wait for a
        // user. The block ends its life before the next run, which then counts its own boxes from
        // zero.
        TScriptedMessageBoxes boxes({IDOK});
        w.ctBitBtnOK->click();
        // Fatal on purpose: the next line reads element 0, which must exist.
        ASSERT_EQ(boxes.Asked().size(), 1u);
        // Entities 1 and 2 come from Entity, which writes no _MNSCODE_.
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("У юридического лица не верно заполнен код налогового органа для сдачи отчетности"));
        EXPECT_TRUE(QDir(Target.path()).entryList(QDir::Files).isEmpty());
    }
    // The refusal left the "5" box checked. Checking "3" unchecks it by the rule tested above, so
    // the run below no longer meets the tax office check.
    tax3->click();
    {
        TScriptedMessageBoxes boxes({IDOK});
        w.findChild<TDnButton*>(QStringLiteral("ctBitBtnOK"))->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Выгрузка завершена!"));
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Сообщение"));
    }
    const QDir target(Target.path());
    // Two files for three journal rows. "12345678.001" is the _OKPO_ of entity 1 with its
    // _CODEVSO_ as the extension, and the second name carries the _INN_ of entity 2.
    EXPECT_EQ(Items(w.ctListBoxOutFileList),
              (QStringList{target.filePath(QStringLiteral("12345678.001")),
                           target.filePath(QStringLiteral("О500100732259_24_000003.txt"))}));
    // One line per journal row in _ID_ order, ending with the form's _DESCR_, though two of the
    // forms share an output file.
    EXPECT_EQ(Items(w.ctListBoxOutForm), (QStringList{QStringLiteral("ОК - 31.03.2024 - Отчет о финансовых результатах"),
                                                      QStringLiteral("ОК - 31.03.2024 - Справка по заключению счетов"),
                                                      QStringLiteral("ОК - 31.03.2024 - Налог на имущество")}));
    EXPECT_EQ(w.ctStaticTextTableName->text(), QStringLiteral("<Выгрузка формы:>"));
    EXPECT_EQ(w.ctPath->text(), Target.path());
    if (!ScreenshotFolder().isEmpty()) {
        w.resize(1100, 700);
        w.show();
        SaveScreenshot(&w, QStringLiteral("export108-window.png"));
    }
}

// Builds five journal rows of one entity, one for each kind of return, and checks that each gives
// its own file, in the same order, that parses as XML.
TEST_F(VNOUploadWindow, TaxFormatWritesTheFiveReturns)
{
    // The rows of SetUp belong to entities without _MNSCODE_, and they would also add to the five
    // files counted below.
    ASSERT_TRUE(Db->DeleteRows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ")));
    // Inserted directly because Entity does not fill _MNSCODE_ or the accountant's name and post.
    ASSERT_TRUE(Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                              {{"_ID_", cds::Value(3)}, {"_CODE_", S("V")}, {"_DESCR_", S("ООО Вектор-Трейд")}, {"_INN_", S("7701234567")},
                               {"_KPP_", S("770101001")}, {"_OKPO_", S("12345679")}, {"_MNSCODE_", S("7701")},
                               {"_FIOBUH_", S("Сидорова Анна Сергеевна")}, {"_DLJBUH_", S("Главный бухгалтер")},
                               {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}}));
    const char* const forms[][2] = {{"NIM", "Налог на имущество"}, {"ZMLAP", "Земельный налог, авансы"}, {"ZMLND", "Земельный налог"},
                                    {"TRNAP", "Транспортный налог, авансы"}, {"TRND", "Транспортный налог"}};
    QStringList protocol;
    int id = 20;
    for (const auto& f : forms) {
        // Ids grow with the array: NIM gets form 21, journal row 210 and file "НАЛ_NIM_210", TRND
        // gets 25 and 250. Prepare sorts by journal id, so the files come out in the order of this
        // array.
        ++id;
        const QString name = QString::fromUtf8(f[0]);
        ASSERT_TRUE(Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ФОРМЫ_ВНЕШНЕЙ_ОТЧЕТНОСТИ"),
                                  {{"_ID_", cds::Value(id)}, {"_CODE_", cds::Value(QStringLiteral("НАЛ_") + name)}, {"_DESCR_", S(f[1])},
                                   {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}}));
        const QString file = QStringLiteral("НАЛ_%1_%2").arg(name).arg(id * 10);
        ASSERT_TRUE(Db->WriteJournalRow(id * 10, id, {{"_IDURL_", cds::Value(3)}, {"_FILENAME_", cds::Value(file)}, {"_ISOUT_", S("1")},
                                                      {"_IFIN_", S("БТ")}}));
        TaxReturnBook(name)->WriteEx(QDir(Out.path()).filePath(file + QStringLiteral(".VTS")), F1::FileVTS);
        // Each form is expected twice in a row in the protocol, so five forms make ten lines.
        protocol << QStringLiteral("ОК - 31.03.2024 - ") + QString::fromUtf8(f[1]) << QStringLiteral("ОК - 31.03.2024 - ") + QString::fromUtf8(f[1]);
    }
    TVNOUploadForm w;
    Prepare(w);
    w.findChild<QCheckBox*>(QStringLiteral("ctCheckBox5"))->click();
    {
        TScriptedMessageBoxes boxes({IDOK});
        w.ctBitBtnOK->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Выгрузка завершена!"));
    }
    EXPECT_EQ(Items(w.ctListBoxOutForm), protocol);
    const QStringList files = Items(w.ctListBoxOutFileList);
    ASSERT_EQ(files.size(), 5);
    // Matched to the forms by position: NIM gives IMUD, ZMLAP gives ZEMA and so on. A form added
    // or moved above needs the same change here.
    const char* const codes[] = {"IMUD", "ZEMA", "ZEMND", "TRANA", "TRAND"};
    for (int i = 0; i < 5; ++i) {
        // The prefix is built from entity 3: _MNSCODE_ twice, then _INN_ 7701234567 and _KPP_
        // 770101001 written together. Just the beginning is compared, so the rest of the name is
        // left open.
        EXPECT_TRUE(QFileInfo(files[i]).fileName().startsWith(QStringLiteral("NO_%1_7701_7701_7701234567770101001_").arg(QLatin1String(codes[i]))))
            << files[i].toStdString();
        // xmllint exits with 0 when the file is well-formed; no schema is given, so the content is
        // not checked against one.
        EXPECT_EQ(Tool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), files[i]}).first, 0);
    }
    if (!ScreenshotFolder().isEmpty()) {
        w.resize(1100, 700);
        w.show();
        SaveScreenshot(&w, QStringLiteral("export109-window.png"));
    }
}

// Runs three forms of two entities and expects one envelope for each entity, named after its
// _DESCR_.
TEST_F(VNOUploadWindow, TheXmlFormatListsTheEnvelopesOfTheRun)
{
    // Two budget forms of the first legal entity, one of the second; its code assigned by the
    // superior body is not asked for in this format.
    ASSERT_TRUE(Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
    ASSERT_TRUE(Entity(1, "7701234567", "12345678", ""));
    // Inserted directly because Entity gives the same _DESCR_ to all, and the envelope names here
    // are told apart by it.
    ASSERT_TRUE(Db->InsertRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"),
                              {{"_ID_", cds::Value(2)}, {"_CODE_", S("U2")}, {"_DESCR_", S("Школа № 2")}, {"_INN_", S("500100732259")},
                               {"_KPP_", S("770101001")}, {"_OKPO_", S("87654321")}, {"_ELEMENT_", S("1")}, {"_DEL_", S("0")}}));
    ASSERT_TRUE(Db->DeleteRows(QStringLiteral("ЖУРНАЛ.ФОРМЫ_ОТЧЕТНОСТИ")));
    // Case is the index into Forms(). Rows 200 and 202 use the same form 20 and case 0 for
    // different entities; row 201 is the second form of entity 1.
    const struct { int Id, Form, Url, Case; } rows[] = {{200, 20, 1, 0}, {201, 21, 1, 4}, {202, 20, 2, 0}};
    for (const auto& r : rows) {
        const tVNOBudgetXmlTest::TFormCase& form = tVNOBudgetXmlTest::Forms().at(r.Case);
        const QString file = QStringLiteral("J_") + QString::fromUtf8(form.Code) + u'_' + QString::number(r.Id);
        // Form 20 is already in the directory from row 200, so row 202 must not insert it again.
        if (r.Id != 202)
            ASSERT_TRUE(Form(r.Form, form.Code, form.Descr));
        ASSERT_TRUE(Db->WriteJournalRow(r.Id, r.Form, {{"_IDURL_", cds::Value(r.Url)}, {"_FILENAME_", cds::Value(file)},
                                                       {"_ISOUT_", S("1")}, {"_IFIN_", S("БТ")}}));
        tVNOBudgetXmlTest::Book(form.Cells)->WriteEx(QDir(Out.path()).filePath(file + QStringLiteral(".VTS")), F1::FileVTS);
    }
    TVNOUploadForm w;
    Prepare(w);
    w.ctRadioButton1c_200->click();
    {
        TScriptedMessageBoxes boxes({IDOK});
        w.ctBitBtnOK->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Выгрузка завершена!"));
    }
    // The envelope of the form done last first.
    const QString file = QDir(Target.path()).filePath(QStringLiteral("Учреждение_2024q1_.xml"));
    const QString second = QDir(Target.path()).filePath(QStringLiteral("Школа № 2_2024q1_.xml"));
    EXPECT_EQ(Items(w.ctListBoxOutFileList), (QStringList{second, file}));
    EXPECT_EQ(tVNOBudgetXmlTest::CheckEnvelope(second, QString()), QString());
    // The protocol follows the journal rows 200, 201, 202, while the file list above runs the
    // other way. The first and third lines are equal because both rows are of form 20.
    EXPECT_EQ(Items(w.ctListBoxOutForm), (QStringList{QStringLiteral("ОК - 31.03.2024 - Отчет о финансовых результатах деятельности"),
                                                      QStringLiteral("ОК - 31.03.2024 - Баланс учреждения"),
                                                      QStringLiteral("ОК - 31.03.2024 - Отчет о финансовых результатах деятельности")}));
    EXPECT_EQ(tVNOBudgetXmlTest::CheckEnvelope(file, QString()), QString());
    if (!ScreenshotFolder().isEmpty()) {
        w.resize(1100, 700);
        w.show();
        SaveScreenshot(&w, QStringLiteral("export111-xml-window.png"));
    }
}

// Checks that a missing code stops the default "1.11" run before any output, then that Register
// installs the journal's route.
TEST_F(VNOUploadWindow, RequisitesRefusalAndTheJournalsRoute)
{
    ASSERT_TRUE(Db->DeleteRows(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА")));
    // The same entities as in SetUp, but the first has an empty _CODEVSO_. The filled code of the
    // second does not save the run.
    ASSERT_TRUE(Entity(1, "7701234567", "12345678", ""));
    ASSERT_TRUE(Entity(2, "500100732259", "87654321", "002"));
    TVNOUploadForm w;
    Prepare(w);
    {
        TScriptedMessageBoxes boxes({IDOK});
        w.ctBitBtnOK->click();
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("У юридического лица не заполнен код, присвоенный вышестоящим "
                                                        "органом для сдачи отчетности"));
    }
    // An empty protocol shows that the refusal comes before the first form is handled, not after a
    // partial run.
    EXPECT_EQ(w.ctListBoxOutForm->count(), 0);
    EXPECT_TRUE(QDir(Target.path()).entryList(QDir::Files).isEmpty());

    // The route is shared static state. It is emptied first so that the check below proves
    // Register itself filled it, whatever ran earlier.
    TJournalFormForm::UploadRoute() = nullptr;
    TVNOUploadForm::Register();
    EXPECT_TRUE(bool(TJournalFormForm::UploadRoute()));
    TVNOUploadForm::ShowHook() = nullptr;
}
