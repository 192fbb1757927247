/*
 * Gives the workbook tests a closed world to run in: template files in a temporary folder, message
 * boxes and prompts answered by code, and a workbook environment built from lambdas.
 * TWorkbookTest::SetUp first redirects message boxes and then installs the environment, so an
 * error raised while a book is calculated ends up in Messages. TDataTest adds tables with rows to
 * its test context and opens data sets over them for a document owner and a report owner. Teardown
 * runs the other way: owners, catalogue, environment, then the former message box presenter.
 */
#include "tWorkbookFixture.h"

#include "shell/dialogs/uChoiceDialogs.h"
#include "reports/workbook/uBookSectionNameForm.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QLabel>
#include <QLineEdit>

#include "core/formula/FormulUtil.h"
#include "core/util/uAmounts.h"
#include "core/util/uMessageBox.h"
#include "platform/workbook/uF1Reference.h"

#include <QDir>

using DataFixture::Col;
using cds::Value;

namespace tWorkbook {

namespace {

// The presenter in force before SetUp. It is kept once for the whole file, so a second SetUp
// without a TearDown between them would lose the original.
TMessageBoxPresenter GPrevious;

} // namespace

QString SectionRef(int r1, int r2, int c1, int c2, const QString& sheet)
{
    // A zero in r1 takes precedence over this range and means whole columns: (0, 0, 2, 3) covers
    // columns 2 to 3 from row 1 to MaxRow, while (2, 4) covers rows 2 to 4 from column 1 to
    // MaxCol.
    const TF1Range range = c1 == 0 ? TF1Range(r1, 1, r2, F1::MaxCol) : TF1Range(r1, c1, r2, c2);
    return F1Ref::NameSheetPrefix(sheet) + F1Ref::RangeText(r1 == 0 ? TF1Range(1, c1, F1::MaxRow, c2) : range);
}

std::unique_ptr<TTableEditorForm> NewEditorWindow(const QString& fileName, const QString& caption)
{
    // Counts through the whole test process, so the number a window gets depends on the tests that
    // ran before it.
    static int serial = 0;
    TMDIFormParams params;
    params.Caption = caption;
    params.WindowName = QStringLiteral("B") + QString::number(++serial);
    params.FileName = fileName;
    params.Tag = 900000;
    auto window = std::make_unique<TTableEditorForm>(params);
    // The returned unique_ptr owns the window; deletion on close would destroy it a second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}

TPromptAnswers::TPromptAnswers()
{
    // The runner captures this object, so it has to be taken out again before the object dies; the
    // destructor does that by putting the former runner back.
    FPrevious = SetModalRunner([this](QDialog& dialog) -> int {
        auto* prompt = qobject_cast<TBookSectionNameForm*>(&dialog);
        // Any other dialog, or a prompt with the queue already empty, fails the test but is still
        // answered as a cancel, so the code under test runs on instead of waiting for a user.
        if (!prompt || Answers.empty()) {
            ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
            return 2;
        }
        // Recorded before the answer is typed, so the third part is the text the program offered,
        // for cancelled prompts as well.
        Prompts << prompt->windowTitle() + QStringLiteral(" / ") + prompt->ctLabel->text() + QStringLiteral(" / ") + prompt->ctEdit->text();
        const std::optional<QString> answer = Answers.front();
        // Removed before the cancel check, because a nullopt uses up its place in the queue too.
        // The answer was copied above, since a reference to the front would dangle here.
        Answers.pop_front();
        if (!answer)
            return 2;
        prompt->ctEdit->setText(*answer);
        return 1;
    });
}

TPromptAnswers::~TPromptAnswers()
{
    SetModalRunner(FPrevious);
}

void TWorkbookTest::SetUp()
{
    // Each box is answered OK whatever buttons it offers, so a test that needs Yes or No must
    // script its answers.
    GPrevious = SetMessageBoxPresenter([this](const TMessageBoxRequest& r) {
        Messages << r.Caption + QStringLiteral(": ") + r.Text;
        if (qEnvironmentVariableIsSet("DN_SHOW_MESSAGES"))
            qWarning().noquote() << "message:" << Messages.last();
        return int(IDOK);
    });
    UseSeparator(Separator);
}

void TWorkbookTest::TearDown()
{
    Environment.reset();
    SetMessageBoxPresenter(GPrevious);
}

void TWorkbookTest::UseSeparator(QChar separator)
{
    Separator = separator;
    // Drops the old scope first. Left to the assignment at the end, the new scope would be built
    // while the old one was alive, and the old destructor would run after it.
    Environment.reset();
    TDnF1BookEnvironment e;
    const QString forms = Forms.path();
    e.FormsDir = [forms] { return forms + u'/'; };
    e.DecimalSeparator = [separator] { return separator; };
    // A syntax error shows a box, which the presenter from SetUp records, and returns false with
    // value left untouched; a test can read the error through TakeMessages.
    e.EvaluateAlgorithm = [](const QString& expression, double& value) {
        TFormula formula;
        formula.SetText(expression);
        if (formula.ErrorCode() != 0) {
            ShowMessageBox(TFormula::ErrorText(formula.ErrorCode()), QStringLiteral("Ошибка в синтаксисе алгоритма проводки!"),
                           MB_ICONERROR);
            return false;
        }
        value = double(formula.Value());
        return true;
    };
    // The first argument is ignored: amounts are worded in roubles and kopecks for any value of
    // it.
    e.AmountInWords = [](int, double amount) {
        return AmountInWords(true, {QStringLiteral("рубль"), QStringLiteral("рубля"), QStringLiteral("рублей")}, amount,
                             {QStringLiteral("копейка"), QStringLiteral("копейки"), QStringLiteral("копеек")});
    };
    e.ApplicationTitle = [] { return QStringLiteral("Бухгалтерия предприятия 'Дебетон+'"); };
    // The environment holds a plain pointer to the fixture's member, so it must not outlive the
    // fixture; TearDown resets it in time.
    QObject* owner = &LinkOwner;
    e.LinkTableOwner = [owner] { return owner; };
    const QString handOver = HandOver.path();
    e.HandOverDir = [handOver] { return handOver; };
    Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
}

void TWorkbookTest::WriteTemplate(const QString& code, const std::function<void(TF1Book61&)>& build)
{
    TF1Book61 book;
    book.InitializeControl();
    build(book);
    book.WriteEx(QDir(Forms.path()).filePath(code + QStringLiteral(".vts")), F1::FileVTS);
}

std::unique_ptr<DnF1Book> TWorkbookTest::NewBook(const QString& code, TDnCustomAggregate* owner, bool setup)
{
    return std::make_unique<DnF1Book>(nullptr, code, owner, setup, false);
}

QStringList TWorkbookTest::TakeMessages()
{
    QStringList m = Messages;
    Messages.clear();
    return m;
}

// ---------------------------------------------------------------------------------------------
// The configuration

void TDataTest::SetUp()
{
    // The base comes first, so that messages are recorded and the environment stands before any
    // data set is opened.
    TWorkbookTest::SetUp();
    const QString catalogue = QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ");
    const QString cities = QStringLiteral("СПРАВОЧНИК.ГОРОДА");
    const QString parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    const QString accounts = QStringLiteral("СПРАВОЧНИК.ЛИЦЕВЫЕСЧЕТА");
    // The number given to AddTable ties a table to its AddColumns and CreateDbTable calls, and the
    // values of a row follow the order of its columns.
    Ctx.AddTable(catalogue, QStringLiteral("SET0001"), 1);
    Ctx.AddColumns(1, {Col("ID_", "N", 10, 0, "ИД"), Col("KIND_", "C", 60, 0, "ВИД"), Col("SKIND_", "C", 60, 0, "ОБЩАЯ"),
                       Col("PRESENT_", "L", 1, 0, "ПРЕДСТАВЛЕНИЕ"), Col("LENCODE_", "N", 3, 0, "ДЛИНА КОДА"),
                       Col("TYPECODE_", "N", 1, 0, "ТИП КОДА")});
    Ctx.CreateDbTable(QStringLiteral("SET0001"), 1,
                      {{2, cities, QString(), "1", 0, 1}, {3, parties, QString(), "1", 0, 1}, {4, accounts, QString(), "1", 0, 1}});
    Ctx.AddTable(cities, QStringLiteral("SET0008"), 8);
    Ctx.AddColumns(8, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 5, 0, "КОД"), Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"),
                       Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ")});
    Ctx.CreateDbTable(QStringLiteral("SET0008"), 8, {{10, "001", "Москва", 0}, {11, "002", "Нижний <Новгород> & К", 0}});
    Ctx.AddTable(parties, QStringLiteral("SET0010"), 10);
    // The last argument of Col names the table a column refers to. Payment 1 below has IDKAG_ 21,
    // that party has IDCITY_ 11, and city 11 is the one with angle brackets and an ampersand in
    // its name.
    Ctx.AddColumns(10, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 5, 0, "КОД"), Col("DESCR_", "C", 60, 0, "НАИМЕНОВАНИЕ"),
                        Col("IDCITY_", "N", 10, 0, "ГОРОД", cities), Col("INN_", "C", 12, 0, "ИНН"),
                        Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ")});
    Ctx.CreateDbTable(QStringLiteral("SET0010"), 10,
                      {{20, "K1", "ООО \"Ромашка\"", 10, "7701000001", 0}, {21, "K2", "ИП Иванов | =SUM(1)", 11, "5200000002", 0}});
    Ctx.AddTable(accounts, QStringLiteral("SET0011"), 11);
    Ctx.AddColumns(11, {Col("ID_", "N", 10, 0, "ИД"), Col("CODE_", "C", 20, 0, "КОД"), Col("DESCR_", "C", 40, 0, "НАИМЕНОВАНИЕ"),
                        Col("NOKOP_", "C", 1, 0, "БЕЗКОПЕЕК"), Col("CONNECT_", "N", 10, 0, "ВЛАДЕЛЕЦ")});
    Ctx.CreateDbTable(QStringLiteral("SET0011"), 11, {{30, "40702810", "Расчётный", "1", 0}});

    Ctx.AddTable(QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("DOC0001"), 101);
    Ctx.AddColumns(101, {Col("ID_", "N", 10, 0, "ИД"), Col("DOCNUM_", "C", 10, 0, "НОМЕР"), Col("DOCDATE_", "D", 8, 0, "ДАТА"),
                         Col("SUM_", "N", 15, 2, "СУММА"), Col("IDKAG_", "N", 10, 0, "КОНТРАГЕНТ", parties),
                         Col("IDLS_", "N", 10, 0, "ЛИЦЕВОЙСЧЕТ", accounts), Col("NOTE_", "C", 200, 0, "НАЗНАЧЕНИЕ")});
    Ctx.CreateDbTable(QStringLiteral("DOC0001"), 101,
                      {{1, "000123", QDate(2024, 3, 5), 1500.0, 21, 30, "Оплата по счёту №5 <срочно>"}});
    Ctx.AddTable(QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("DTB0001"), 102);
    Ctx.AddColumns(102, {Col("ID_", "N", 10, 0, "ИД"), Col("DESCR_", "C", 100, 0, "НАИМЕНОВАНИЕ"),
                         Col("QTY_", "N", 12, 3, "КОЛИЧЕСТВО"), Col("PRICE_", "N", 15, 2, "ЦЕНА"), Col("SUM_", "N", 15, 2, "СУММА"),
                         Col("IDKAG_", "N", 10, 0, "КОНТРАГЕНТ", parties)});
    // The first two sums are quantity times price: 2 * 250.5 = 501 and 10 * 0.1 = 1. The third row
    // has a text that looks like a formula, with zero price and sum.
    Ctx.CreateDbTable(QStringLiteral("DTB0001"), 102,
                      {{1, "Бумага", 2.0, 250.5, 501.0, 20}, {2, "Ручка = синяя", 10.0, 0.1, 1.0, 21},
                       {3, "=1+2", 1.0, 0.0, 0.0, 20}});
    Ctx.AddTable(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"), QStringLiteral("JRN0001"), 103);
    Ctx.AddColumns(103, {Col("ID_", "N", 10, 0, "ИД"), Col("DESCR_", "C", 100, 0, "ОПИСАНИЕ")});
    Ctx.CreateDbTable(QStringLiteral("JRN0001"), 103, {{77, "Платёжное поручение №123"}});
    Ctx.AddTable(QStringLiteral("ДОК.ДОП.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"), QStringLiteral("DDP0001"), 104);
    Ctx.AddColumns(104, {Col("ID_", "N", 10, 0, "ИД"), Col("TEXT_", "C", 100, 0, "ТЕКСТ")});
    Ctx.CreateDbTable(QStringLiteral("DDP0001"), 104, {{5, "Дополнительно"}});

    Ctx.AddTable(QStringLiteral("ОТЧ.ТАБЛИЦА.ТЕСТ"), QStringLiteral("REP0001"), 105);
    Ctx.AddColumns(105, {Col("ID_", "N", 10, 0, "ИД"), Col("NAME_", "C", 100, 0, "СТАТЬЯ"), Col("SUM_", "N", 15, 2, "СУММА"),
                         Col("DATE_", "D", 8, 0, "ДАТА"), Col("IDKAG_", "N", 10, 0, "КОНТРАГЕНТ", parties)});
    Ctx.CreateDbTable(QStringLiteral("REP0001"), 105,
                      {{1, "Аренда", 1234.5, QDate(2024, 1, 31), 20}, {2, "Связь", 0.0, QDate(2024, 2, 29), 21}});

    // Created without an owner, so TearDown deletes it. Should the assertion below fail, Document
    // and Report are still null and TearDown copes with that.
    Catalogue = new TDnDataSet(nullptr, catalogue);
    ASSERT_TRUE(Catalogue->Open());
    Ctx.Cached.insert(catalogue, Catalogue);

    // Uses EXPECT because ASSERT cannot return from a lambda that yields a value. A set that fails
    // to open is reported and still returned; otherwise it stands on its first row.
    auto open = [](QObject* owner, const QString& key) {
        auto* set = new TDnDataSet(owner, key);
        EXPECT_TRUE(set->IsReady) << key.toStdString();
        EXPECT_TRUE(set->Open()) << key.toStdString();
        set->First();
        return set;
    };
    Document = std::make_unique<TOwner>(TDataOwnerKind::Document);
    Document->ObjectKey = QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");
    Document->MainDataSet = open(Document.get(), QStringLiteral("ДОК.ТАБЛИЦА.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    Document->DataSet2 = open(Document.get(), QStringLiteral("ДОКУМЕНТ.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    Document->DataSet3 = open(Document.get(), QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    Document->DataSet4 = open(Document.get(), QStringLiteral("ДОК.ДОП.ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ"));
    Document->CreatePrintValues({QStringLiteral("Итого"), QStringLiteral("Руководитель")});

    Report = std::make_unique<TOwner>(TDataOwnerKind::Report);
    Report->ObjectKey = QStringLiteral("ОТЧЕТ.ТЕСТ");
    Report->MainDataSet = open(Report.get(), QStringLiteral("ОТЧ.ТАБЛИЦА.ТЕСТ"));
}

void TDataTest::TearDown()
{
    if (qEnvironmentVariableIsSet("DN_SHOW_MESSAGES"))
        for (const QString& st : Ctx.Db.Statements)
            qWarning().noquote() << "statement:" << st;
    // The owners go while the catalogue and the environment still exist; the base TearDown comes
    // last.
    Document.reset();
    Report.reset();
    delete Catalogue;
    TWorkbookTest::TearDown();
}

} // namespace tWorkbook
