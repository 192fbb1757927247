// The four fixed-asset statements of a budget institution on both storages, each opened by its menu
// command in budget mode and driven through its controls over a quarter written and posted through
// the document engine: a bus, a class of ten computers (a group card whose name is longer than 30
// characters, kept whole in every statement and sheet) and a projector accepted in December 2024 on 101.34.2 with their КБК; depreciation in January and February on 104.34.2; the
// bus moved to the workshop and its person; four of the computers written off, then the other six;
// the bus revalued; the projector passed off balance to 21. Every row below was worked out by hand;
// the totals of 101 and 104 equal hledger's over the exported entries of the institution, and each
// built sheet is read back with xlrd.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2060RepForm.h"
#include "reports/stockreports/uR2061RepForm.h"
#include "reports/stockreports/uR2062RepForm.h"
#include "reports/stockreports/uR2063RepForm.h"

#include <array>
#include <map>
#include <memory>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

using namespace tStockForms;

namespace {

const QString kEntity = QStringLiteral("0094");
const QString kOffBalance = QStringLiteral(" 21");
const QString kLongName = QStringLiteral("Компьютеры учебного класса информатики (комплект из 10 рабочих мест)");

// The institution's chart accounts, books and quarter; the failure, if any. Runs in budget mode.
QString BuildBudgetAssets(tDocumentsHost::TDocumentsHost& host)
{
    const int kbkBook = CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК"));
    // Groups and accounts of the budget chart the fixture's assets live on, ids of their own.
    struct TAccount
    {
        int Id, Parent;
        const char* Code;
        const char* Name;
        const char* Activity;
        bool Leaf, OffBalance;
    };
    const TAccount accounts[] = {
        {95101, 0, "101", "Основные средства", "1", false, false},
        {95102, 95101, "101.34", "Машины и оборудование", "1", false, false},
        {95103, 95102, "101.34.2", "Машины и оборудование (приносящая доход)", "1", true, false},
        {95104, 0, "104", "Амортизация", "2", false, false},
        {95105, 95104, "104.34", "Амортизация машин и оборудования", "2", false, false},
        {95106, 95105, "104.34.2", "Амортизация машин и оборудования (приносящая доход)", "2", true, false},
        {95107, 0, "106", "Вложения в нефинансовые активы", "1", false, false},
        {95108, 95107, "106.31", "Вложения в основные средства", "1", false, false},
        {95109, 95108, "106.31.2", "Вложения в основные средства (приносящая доход)", "1", true, false},
        {95110, 0, " 21", "Основные средства в эксплуатации", "1", true, true},
    };
    for (const TAccount& a : accounts) {
        QVariantMap row{{QStringLiteral("ID_"), a.Id},
                        {QStringLiteral("CODE_"), QString::fromUtf8(a.Code)},
                        {QStringLiteral("DESCR_"), QString::fromUtf8(a.Name)},
                        {QStringLiteral("LVL_"), int(QString::fromUtf8(a.Code).count(QLatin1Char('.'))) + 1},
                        {QStringLiteral("ELEMENT_"), a.Leaf ? QStringLiteral("1") : QStringLiteral("0")},
                        {QStringLiteral("DEL_"), QStringLiteral("0")},
                        {QStringLiteral("ACTIVITY_"), QString::fromLatin1(a.Activity)}};
        if (a.Parent)
            row.insert(QStringLiteral("PARENT_"), a.Parent);
        if (a.Leaf && !a.OffBalance)
            row.insert({{QStringLiteral("IFIN_"), QStringLiteral("ВБ")}, {QStringLiteral("IDSC1_"), kbkBook}});
        if (a.OffBalance)
            row.insert(QStringLiteral("NOBALANCE_"), QStringLiteral("1"));
        if (host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), row) != a.Id)
            return QStringLiteral("budget chart: ") + QString::fromUtf8(a.Code);
    }
    // The chart read again, as a start of the program in budget mode reads it.
    if (!host.SetBudgetMode(true))
        return host.Error;
    const QString kbk = QString::number(host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode()));
    const QString article = QString::number(host.BudgetArticle(QStringLiteral("272")));
    const QString books = QStringLiteral(
        "СПРАВОЧНИК.ЮРЛИЦА\tsch\tCODE=0094\tDESCR=Школа «Лицей»\tDESCRFULL=Школа «Лицей»\tDESCRPRNT=Школа «Лицей»\n"
        "СПРАВОЧНИК.ПОДР_НФА\tsd1\tCODE=41\tDESCR=Учебный корпус\n"
        "СПРАВОЧНИК.ПОДР_НФА\tsd2\tCODE=42\tDESCR=Мастерская\n"
        "СПРАВОЧНИК.МОЛ_В_ПОДР_НФА\tsm1\tCODE=01\tDESCR=Соколов\tOWNER=@sd1\n"
        "СПРАВОЧНИК.МОЛ_В_ПОДР_НФА\tsm2\tCODE=01\tDESCR=Попова\tOWNER=@sd2\n"
        "СПРАВОЧНИК.ОС\tsa_bus\tCODE=Ш-01\tDESCR=Автобус школьный\tINVNOM=Ш-01\tIDURL=@sch\tIDACC=#101.34.2\tIDACCAM=#104.34.2\tSROKPI=60\tAMSPOSOB=1\n"
        "СПРАВОЧНИК.ОС\tsa_pcs\tCODE=Ш-02\tDESCR=Компьютеры учебного класса информатики (комплект из 10 рабочих мест)\tINVNOM=Ш-02\tIDURL=@sch\tIDACC=#101.34.2\tIDACCAM=#104.34.2\tSROKPI=60\tAMSPOSOB=1\n"
        "СПРАВОЧНИК.ОС\tsa_prj\tCODE=Ш-03\tDESCR=Проектор\tINVNOM=Ш-03\tIDURL=@sch\tIDACC=#101.34.2\tIDACCAM=#104.34.2\tSROKPI=60\tAMSPOSOB=1\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\tso_in\tOWNER=$ПРИНЯТИЕ_К_УЧЕТУ_ОС\tDESCR=Принятие к учету ОС учреждения\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\n"
        "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@so_in\tDESCR=Принятие к учету\tDEL=0\tISLOCAL=1\tALGORITM=ДОК.СУМ.\tSHACCDT=СчТЧ\tSHACCCT=КСчТЧ\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\tso_am\tOWNER=$АМОРТИЗАЦИЯ_ОС\tDESCR=Амортизация ОС учреждения\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\n"
        "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@so_am\tDESCR=Амортизация\tDEL=0\tISLOCAL=1\tALGORITM=ДОК.СУМ.\tSHACCDT=ДСчТЧ\tSHACCCT=КСчТЧ\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\tso_move\tOWNER=$ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС\tDESCR=Перемещение ОС учреждения\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\tREGSCCT=1\tISVNPER=1\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\tso_off\tOWNER=$СПИСАНИЕ_ОС\tDESCR=Списание ОС учреждения\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\n"
        "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@so_off\tDESCR=Списание амортизации\tDEL=0\tISLOCAL=1\tALGORITM=СПИС.СУМ.\tSHACCDT=ДСчТЧ\tSHACCCT=СчТЧ\n"
        "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@so_off\tDESCR=Списание остаточной стоимости\tDEL=0\tISLOCAL=1\tALGORITM=ДОК.СУМ.-СПИС.СУМ.\tSHACCDT=КСчТЧ\tSHACCCT=СчТЧ\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\tso_reval\tOWNER=$ПЕРЕОЦЕНКА_ОС\tDESCR=Переоценка ОС учреждения\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\n"
        "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@so_reval\tDESCR=Дооценка\tDEL=0\tISLOCAL=1\tALGORITM=ДОК.СУМ.\tSHACCDT=СчТЧ\tSHACCCT=КСчТЧ\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\tso_zb\tOWNER=$КОРРЕКТИРОВКА_ОС\tDESCR=Перевод ОС за баланс\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\n"
        "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@so_zb\tDESCR=Списание с баланса\tDEL=0\tISLOCAL=1\tALGORITM=ДОК.СУМ.\tSHACCDT=КСчТЧ\tSHACCCT=СчТЧ\n");
    // A card row after the document: quantity and sum moved, the card's quantity, book value,
    // accumulated and month's depreciation, state, and what else the row holds.
    auto row = [&](const char* item, const char* col, const char* sum, const char* ecol, const char* value, const char* am,
                   const char* month, const char* state, const QString& more) {
        const double residual = QString::fromLatin1(value).toDouble() - QString::fromLatin1(am).toDouble();
        return QStringLiteral("\tIDNOM=@%1\tCOL=%2\tSUM=%3\tECOL=%4\tSUMBS=%5\tSUMNUBS=%5\tSUMSE=%5\tSUMNUSE=%5\tSUMAM=%6\tSUMNUAM=%6"
                              "\tSUMAMM=%7\tSUMNUAMM=%7\tSUMOS=%8\tSUMNUOS=%8\tCONDITION=%9\tSROKPI=60\tDOCDATE1=2024-12-10"
                              "\tIDACCBS=#101.34.2\tIDANL1BS=%10%11\n")
            .arg(QString::fromLatin1(item), QString::fromLatin1(col), QString::fromLatin1(sum), QString::fromLatin1(ecol),
                 QString::fromLatin1(value), QString::fromLatin1(am), QString::fromLatin1(month),
                 QString::number(residual, 'f', 2), QString::fromLatin1(state))
            .arg(kbk, more);
    };
    const QString at1 = QStringLiteral("\tIDSCLAD=@sd1\tIDMOL=@sm1"), at2 = QStringLiteral("\tIDSCLAD=@sd2\tIDMOL=@sm2");
    const QString investment = QStringLiteral("\tIDACCKS=#106.31.2\tIDANL1KS=") + kbk;
    const QString expense = QStringLiteral("\tIDACCKS=#401.20.2\tIDANL1KS=") + kbk + QStringLiteral("\tIDANL2KS=") + article;
    const QString income = QStringLiteral("\tIDACCKS=#401.10.2\tIDANL1KS=") + kbk + QStringLiteral("\tIDANL2KS=") + article;
    const QString depreciation = QStringLiteral("\tIDACCDS=#401.20.2\tIDANL1DS=") + kbk + QStringLiteral("\tIDANL2DS=") + article +
                                 QStringLiteral("\tIDACCKS=#104.34.2\tIDANL1KS=") + kbk;
    // A write-off's depreciation given out from 104.34.2; the rest of its value goes to the expenses.
    auto writtenOff = [&kbk](int depreciation) {
        return QStringLiteral("\tSUMSP=%1\tIDACCDS=#104.34.2\tIDANL1DS=%2").arg(depreciation).arg(kbk);
    };
    const QString documents =
        QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС\tШП-1\t2024-12-10\tOPER=@so_in\tIDURL=@sch\tIDSCLAD=@sd1\tIDMOL=@sm1\n") +
        row("sa_bus", "1", "600000.00", "1", "600000.00", "0", "0", "1", at1 + investment) +
        row("sa_pcs", "10", "300000.00", "10", "300000.00", "0", "0", "1", at1 + investment) +
        row("sa_prj", "1", "24000.00", "1", "24000.00", "0", "0", "1", at1 + investment) +
        QStringLiteral("АМОРТИЗАЦИЯ_ОС\tША-1\t2025-01-31\tOPER=@so_am\tIDURL=@sch\n") +
        row("sa_bus", "1", "10000.00", "1", "600000.00", "10000.00", "10000.00", "1", at1 + depreciation) +
        row("sa_pcs", "10", "5000.00", "10", "300000.00", "5000.00", "5000.00", "1", at1 + depreciation) +
        QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС\tШВ-1\t2025-02-10\tOPER=@so_move\tIDURL=@sch\tIDSCLAD=@sd1\tIDMOL=@sm1"
                       "\tIDNASCLAD=@sd2\tIDNAMOL=@sm2\n") +
        row("sa_bus", "1", "600000.00", "1", "600000.00", "10000.00", "10000.00", "1", QString()) +
        QStringLiteral("СПИСАНИЕ_ОС\tШС-1\t2025-02-20\tOPER=@so_off\tIDURL=@sch\tIDSCLAD=@sd1\tIDMOL=@sm1\n") +
        row("sa_pcs", "4", "120000.00", "6", "180000.00", "3000.00", "5000.00", "1", at1 + expense + writtenOff(2000)) +
        QStringLiteral("АМОРТИЗАЦИЯ_ОС\tША-2\t2025-02-28\tOPER=@so_am\tIDURL=@sch\n") +
        row("sa_bus", "1", "10000.00", "1", "600000.00", "20000.00", "10000.00", "1", at2 + depreciation) +
        row("sa_pcs", "6", "3000.00", "6", "180000.00", "6000.00", "3000.00", "1", at1 + depreciation) +
        QStringLiteral("ПЕРЕОЦЕНКА_ОС\tШО-1\t2025-03-05\tOPER=@so_reval\tIDURL=@sch\tIS2003=1\n") +
        row("sa_bus", "1", "60000.00", "1", "660000.00", "20000.00", "10000.00", "1", at2 + income + QStringLiteral("\tKOEFFP=1.10")) +
        QStringLiteral("КОРРЕКТИРОВКА_ОС\tШК-1\t2025-03-15\tOPER=@so_zb\tIDURL=@sch\tIDSCLAD=@sd1\tIDMOL=@sm1\n") +
        row("sa_prj", "1", "24000.00", "1", "24000.00", "0", "0", "7", at1 + expense + QStringLiteral("\tDOCDATE7=2025-03-15")) +
        QStringLiteral("СПИСАНИЕ_ОС\tШС-2\t2025-03-25\tOPER=@so_off\tIDURL=@sch\tIDSCLAD=@sd1\tIDMOL=@sm1\n") +
        row("sa_pcs", "6", "180000.00", "6", "180000.00", "6000.00", "3000.00", "5", at1 + expense + writtenOff(6000) + QStringLiteral("\tDOCDATE5=2025-03-25"));
    if (const QString failure = BuildFromTexts(books.toUtf8(), documents.toUtf8(), QStringLiteral("budget assets")); !failure.isEmpty())
        return failure;
    // The projector's off-balance account, whose code a text line cannot carry with its leading space.
    TDnDataSet assets(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"));
    if (!assets.Open())
        return QStringLiteral("assets");
    for (assets.First(); !assets.ctClientDataSet1->Eof(); assets.Next())
        if (assets.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed().startsWith(QStringLiteral("Ш-"))) {
            assets.Edit();
            assets.SetFieldValue(QStringLiteral("_IDACCZB_"), cds::Value(95110));
            assets.Post();
        }
    return assets.ApplyUpdates(false) ? QString() : QStringLiteral("off-balance account");
}

template <typename B>
class AssetBudgetStatements : public TStockFormSuite<B::value>
{
protected:
    void SetUp() override
    {
        TStockFormSuite<B::value>::SetUp();
        Budget = std::make_unique<tDocumentFixture::TBudgetMode>(this->Host());
        ASSERT_TRUE(Budget->Ok);
        static const QString failure = BuildBudgetAssets(this->Host());
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        this->TakeMessages();
    }
    void TearDown() override
    {
        Budget.reset();
        TStockFormSuite<B::value>::TearDown();
    }
    std::unique_ptr<tDocumentFixture::TBudgetMode> Budget;

    // The journal of the posted entries, exported once per storage.
    QString Journal()
    {
        static QTemporaryDir dir;
        static const QString journal = ExportJournal(dir.path());
        return journal;
    }

    // hledger's kopecks of an account over Q1 2025 (side 1 debit, -1 credit) or up to its end (0),
    // the institution's entries only, each asked once; -1 when hledger is not installed.
    qint64 Hledger(const QString& account, int side)
    {
        if (!tJournalBalances::Installed(QStringLiteral("hledger")))
            return -1;
        static std::map<std::pair<QString, int>, qint64> known;
        const auto key = std::make_pair(account, side);
        if (const auto it = known.find(key); it != known.end())
            return it->second;
        QString error;
        const qint64 v = HledgerAccount(Journal(), account, side ? QDate(2025, 1, 1) : QDate(), QDate(2025, 4, 1), side, &error,
                                        LegalEntityByCode(kEntity));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        known.emplace(key, v);
        return v;
    }

    // The statement's form of a menu command over the first quarter of the institution, with the
    // ОКОФ level left out and every other of its `levels` in, no filter.
    template <typename TForm>
    static TForm* QuarterForm(int command, int levels)
    {
        auto* form = TStockFormSuite<B::value>::template Open<TForm>(command);
        if (!form)
            return nullptr;
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(kEntity));
        for (int i = 0; i < levels; ++i) {
            form->Levels.NoBoxes[i]->setChecked(i == 2);
            form->Levels.FilterBoxes[i]->setChecked(false);
        }
        form->Levels.GroupOkof->setChecked(false);
        return form;
    }

    // The built sheet of a form read back with xlrd, its rows joined.
    static QString Sheet(TCustomReportForm* form, int columns)
    {
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        if (!editor)
            return QStringLiteral("no sheet");
        QTemporaryDir out;
        return tReports::XlrdShownRows(editor->Book(), out.path(), columns).join(QLatin1Char('\n'));
    }
};
TYPED_TEST_SUITE(AssetBudgetStatements, Storages);

// The turnover statement's levels by account, КБК, department, person and asset (ОКОФ left out).
const QStringList kTurnoverColumns = {QStringLiteral("_CODEACC_"), QStringLiteral("_CODEKBK_"), QStringLiteral("_CODESCLAD_"),
                                      QStringLiteral("_CODEMOL_"), QStringLiteral("_INVNOM_"),  QStringLiteral("_BSALDOK_"),
                                      QStringLiteral("_BSALDOS_"), QStringLiteral("_DTOBORK_"), QStringLiteral("_DTOBORS_"),
                                      QStringLiteral("_CTOBORK_"), QStringLiteral("_CTOBORS_"), QStringLiteral("_ESALDOK_"),
                                      QStringLiteral("_ESALDOS_")};

// The level texts of a row: "a" the account's, "k" the budget code's, "w" the workshop and "wp" its
// person Попова, "c" the school building and "cp" its person Соколов; then the inventory number.
QStringList Levels(const char* account, const char* place, const char* inv)
{
    const QString p = QString::fromLatin1(place);
    QStringList cells{QString::fromLatin1(account), p == QLatin1String("a") ? QString() : tDocumentsHost::TDocumentsHost::ExpenseCode()};
    const bool level = p.startsWith(QLatin1Char('w')) || p.startsWith(QLatin1Char('c'));
    cells << (!level ? QString() : p.startsWith(QLatin1Char('w')) ? QStringLiteral("Мастерская") : QStringLiteral("Учебный корпус"));
    cells << (p.size() < 2 ? QString() : p.startsWith(QLatin1Char('w')) ? QStringLiteral("Попова") : QStringLiteral("Соколов"));
    cells << QString::fromUtf8(inv);
    return cells;
}

// A row of a statement: its level texts and amounts.
template <std::size_t N>
QString Row(const char* account, const char* place, const char* inv, const std::array<double, N>& amounts)
{
    QStringList cells = Levels(account, place, inv);
    for (double v : amounts)
        cells << QString::number(v, 'f', 2);
    return cells.join(QLatin1Char('|'));
}

// A turnover row: quantity and value at the start, received, given out and at the end.
QString Turnover(const char* account, const char* place, const char* inv, const std::array<double, 8>& amounts)
{
    return Row<8>(account, place, inv, amounts);
}

TYPED_TEST(AssetBudgetStatements, TurnoverStatementsByBudgetCodeInBookValueDepreciationAndOffBalance)
{
    auto* form = this->template QuarterForm<TR2062RepForm>(1401, 6);
    ASSERT_NE(form, nullptr);
    form->ctDBCheckBoxIsNoBalans->setChecked(false);
    form->IdleStep();
    // Budget mode: the budget-code level shows, the accounts are the budget chart's.
    EXPECT_TRUE(form->ctPanelKBK->isVisibleTo(form));
    EXPECT_EQ(form->AccountCodes().mid(0, 3), (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("104")}));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // The bus leaves the school building for the workshop (a credit there, a debit here) and is
    // revalued by 60,000; the computers go in two write-offs, the projector off balance.
    const char* bus = "Ш-01";
    EXPECT_EQ(AmountRows(*form->ReportTable, kTurnoverColumns),
              (QStringList{
                  Turnover("101.34.2", "a", "", {12, 924000, 1, 660000, 12, 924000, 1, 660000}),
                  Turnover("101.34.2", "k", "", {12, 924000, 1, 660000, 12, 924000, 1, 660000}),
                  Turnover("101.34.2", "w", "", {0, 0, 1, 660000, 0, 0, 1, 660000}),
                  Turnover("101.34.2", "wp", "", {0, 0, 1, 660000, 0, 0, 1, 660000}),
                  Turnover("101.34.2", "wp", bus, {0, 0, 1, 660000, 0, 0, 1, 660000}),
                  Turnover("101.34.2", "c", "", {12, 924000, 0, 0, 12, 924000, 0, 0}),
                  Turnover("101.34.2", "cp", "", {12, 924000, 0, 0, 12, 924000, 0, 0}),
                  Turnover("101.34.2", "cp", bus, {1, 600000, 0, 0, 1, 600000, 0, 0}),
                  Turnover("101.34.2", "cp", "Ш-02", {10, 300000, 0, 0, 10, 300000, 0, 0}),
                  Turnover("101.34.2", "cp", "Ш-03", {1, 24000, 0, 0, 1, 24000, 0, 0}),
              }));
    // The computers' whole name, longer than the 30 characters a name column once held.
    EXPECT_TRUE(AmountRows(*form->ReportTable, {QStringLiteral("_CODENOM_")}).contains(kLongName));
    // hledger over the institution's entries: the balances of 101 at both ends are the account's,
    // its net turnover too (the move between places adds 600,000 to both sides of the statement).
    if (this->Hledger(QStringLiteral("101"), 0) >= 0) {
        EXPECT_EQ(this->Hledger(QStringLiteral("101"), 0), 66000000);
        EXPECT_EQ(this->Hledger(QStringLiteral("101"), 1), 6000000);
        EXPECT_EQ(this->Hledger(QStringLiteral("101"), -1), -32400000);
        EXPECT_EQ(this->Hledger(QStringLiteral("101"), 0) - this->Hledger(QStringLiteral("101"), 1) - this->Hledger(QStringLiteral("101"), -1),
                  92400000);   // the opening balance
    }
    const QString sheet = this->Sheet(form, 13);
    for (const char* line : {"||Счет 101.34.2|12|924000.00|1|660000.00|12|924000.00|1|660000.00",
                             "|| КБК 07501130000000000244|12|924000.00|1|660000.00|12|924000.00|1|660000.00",
                             "1|Ш-01|Автобус школьный|0|0.00|1|660000.00|0|0.00|1|660000.00",
                             "3|Ш-02|Компьютеры учебного класса информатики (комплект из 10 рабочих мест)|10|300000.00|0|0.00|10|300000.00|0|0.00",
                             "||Итого|12|924000.00|1|660000.00|12|924000.00|1|660000.00"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(line))) << line << "\n" << sheet.toStdString();

    // "104" chosen: the depreciation. The January accrual at the school building leaves with the bus
    // (a debit of the contra account) and arrives at the workshop with February's; the computers'
    // 8,000 accrued goes out with their write-offs; the projector leaves with none. Inside the
    // account and the budget code the move is no turnover.
    form->ctRefChoiceFrameAcc->TakeFoundElement(95106);
    form->Levels.FilterBoxes[0]->setChecked(true);
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const QStringList depreciation = {
        Turnover("104.34.2", "a", "", {0, 0, 11, 8000, 0, 28000, 1, 20000}),
        Turnover("104.34.2", "k", "", {0, 0, 11, 8000, 0, 28000, 1, 20000}),
        Turnover("104.34.2", "w", "", {0, 0, 0, 0, 1, 20000, 1, 20000}),
        Turnover("104.34.2", "wp", bus, {0, 0, 0, 0, 1, 20000, 1, 20000}),
        Turnover("104.34.2", "c", "", {0, 0, 12, 18000, 0, 18000, 0, 0}),
        Turnover("104.34.2", "cp", bus, {0, 0, 1, 10000, 0, 10000, 0, 0}),
        Turnover("104.34.2", "cp", "Ш-02", {0, 0, 10, 8000, 0, 8000, 0, 0}),
        Turnover("104.34.2", "cp", "Ш-03", {0, 0, 1, 0, 0, 0, 0, 0}),
    };
    QStringList rows = AmountRows(*form->ReportTable, kTurnoverColumns);
    for (const QString& row : depreciation)
        EXPECT_TRUE(rows.contains(row)) << row.toStdString() << "\n" << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows.size(), 10);   // with the person rows of both places
    if (this->Hledger(QStringLiteral("104"), 0) >= 0) {
        EXPECT_EQ(this->Hledger(QStringLiteral("104"), -1), -2800000);
        EXPECT_EQ(this->Hledger(QStringLiteral("104"), 1), 800000);
        EXPECT_EQ(this->Hledger(QStringLiteral("104"), 0), -2000000);
    }

    // Off balance: the accounts of the budget's off-balance list; 21 receives the projector.
    form->ctDBCheckBoxIsNoBalans->setChecked(true);
    EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral("С01"), QStringLiteral("А21"), kOffBalance}));
    form->ctRefChoiceFrameAcc->TakeFoundElement(95110);
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(AmountRows(*form->ReportTable, kTurnoverColumns),
              (QStringList{Turnover("21", "a", "", {0, 0, 1, 24000, 0, 0, 1, 24000}),
                           Turnover("21", "k", "", {0, 0, 1, 24000, 0, 0, 1, 24000}),
                           Turnover("21", "c", "", {0, 0, 1, 24000, 0, 0, 1, 24000}),
                           Turnover("21", "cp", "", {0, 0, 1, 24000, 0, 0, 1, 24000}),
                           Turnover("21", "cp", "Ш-03", {0, 0, 1, 24000, 0, 0, 1, 24000})}));

    // Another budget code as the filter: nothing.
    form->ctDBCheckBoxIsNoBalans->setChecked(false);
    form->Levels.FilterBoxes[0]->setChecked(false);
    form->ctRefChoiceFrameKBK->TakeFoundElement(this->Host().BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode()));
    form->Levels.FilterBoxes[1]->setChecked(true);
    form->IdleStep();
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    delete form;
}

TYPED_TEST(AssetBudgetStatements, DepreciationStatementOfTheQuarter)
{
    auto* form = this->template QuarterForm<TR2063RepForm>(1405, 5);
    ASSERT_NE(form, nullptr);
    form->ctDBCheckBoxIsFull->setChecked(false);
    form->IdleStep();
    EXPECT_TRUE(form->Levels.Panels[1]->isVisibleTo(form));
    EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("108")}));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // Each card where it stands at the end: the bus at the workshop with its 20,000; the six
    // computers' card written off on 25.03 with the 6,000 it had; the projector never depreciated
    // and so not listed without "Полная ведомость". Book value, opening, closing and the period's
    // depreciation, residual value.
    using A = std::array<double, 5>;
    EXPECT_EQ(AmountRows(*form->ReportTable, {QStringLiteral("_CODEACC_"), QStringLiteral("_CODEKBK_"), QStringLiteral("_CODESCLAD_"),
                                              QStringLiteral("_CODEMOL_"), QStringLiteral("_INVNOM_"), QStringLiteral("_SUMBS_"),
                                              QStringLiteral("_SUMAMR_"), QStringLiteral("_SUMAMP_"), QStringLiteral("_SUMAMM_"),
                                              QStringLiteral("_SUMOS_")}),
              (QStringList{Row<5>("101.34.2", "a", "", A{840000, 0, 26000, 26000, 814000}),
                           Row<5>("101.34.2", "k", "", A{840000, 0, 26000, 26000, 814000}),
                           Row<5>("101.34.2", "w", "", A{660000, 0, 20000, 20000, 640000}),
                           Row<5>("101.34.2", "wp", "", A{660000, 0, 20000, 20000, 640000}),
                           Row<5>("101.34.2", "wp", "Ш-01", A{660000, 0, 20000, 20000, 640000}),
                           Row<5>("101.34.2", "c", "", A{180000, 0, 6000, 6000, 174000}),
                           Row<5>("101.34.2", "cp", "", A{180000, 0, 6000, 6000, 174000}),
                           Row<5>("101.34.2", "cp", "Ш-02", A{180000, 0, 6000, 6000, 174000})}));
    // hledger: 104 holds the bus's 20,000 at the end; the computers' 6,000 went out with their card.
    if (this->Hledger(QStringLiteral("104"), 0) >= 0)
        EXPECT_EQ(-this->Hledger(QStringLiteral("104"), 0), (26000 - 6000) * 100);
    const QString sheet = this->Sheet(form, 8);
    for (const char* line : {"№ п/п|Инв. номер|Наименование|Балансовая стоимость|Начислено за период|Износ всего|Остаточная стоимость",
                             "|| КБК 07501130000000000244", "1|Ш-01|Автобус школьный|660 000.00|20000.00|20000.00|640000.00|3.03",
                             "2|Ш-02|Компьютеры учебного класса информатики (комплект из 10 рабочих мест)|180 000.00|6000.00|6000.00|174000.00|3.33",
                             "||Итого|840000.00|26000.00|26000.00|814000.00"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(line))) << line << "\n" << sheet.toStdString();
    // With "Полная ведомость" the projector is listed with nothing accrued.
    form->ctDBCheckBoxIsFull->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_TRUE(AmountRows(*form->ReportTable, {QStringLiteral("_INVNOM_"), QStringLiteral("_SUMAMM_")}).contains(QStringLiteral("Ш-03|0.00")));
    delete form;
}

TYPED_TEST(AssetBudgetStatements, MovementStatementReceiptsAndDisposals)
{
    const QStringList columns = {QStringLiteral("_CODEACC_"), QStringLiteral("_CODEKBK_"), QStringLiteral("_CODESCLAD_"),
                                 QStringLiteral("_CODEMOL_"), QStringLiteral("_CODENOM_"), QStringLiteral("_DOCNUM_"),
                                 QStringLiteral("_COL_"),     QStringLiteral("_SUM_"),     QStringLiteral("_SUMAM_")};
    using A = std::array<double, 3>;
    auto run = [&](int kind) {
        auto* form = this->template Open<TR2061RepForm>(1403);
        form->VidButtons->button(kind)->click();
        form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(kEntity));
        for (QCheckBox* box : form->template findChildren<QCheckBox*>())
            box->setChecked(false);
        form->IdleStep();
        EXPECT_TRUE(form->ctPanelKBK->isVisibleTo(form));
        EXPECT_TRUE(form->AccountCodes().contains(kOffBalance));
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        return form;
    };
    // A row: the levels, the asset's code and the document's number (both empty above the document).
    auto doc = [](const char* account, const char* place, const char* code, const char* number, const A& amounts) {
        QStringList cells = Levels(account, place, code);
        cells << QString::fromUtf8(number);
        for (double v : amounts)
            cells << QString::number(v, 'f', 2);
        return cells.join(QLatin1Char('|'));
    };
    auto level = [&doc](const char* account, const char* place, const A& amounts) { return doc(account, place, "", "", amounts); };
    // Receipts: the bus arrives at the workshop with its January depreciation, its revaluation
    // brings value and no depreciation; the projector arrives on 21.
    TR2061RepForm* form = run(0);
    EXPECT_EQ(AmountRows(*form->ReportTable, columns),
              (QStringList{level("101.34.2", "a", A{1, 660000, 10000}), level("101.34.2", "k", A{1, 660000, 10000}),
                           level("101.34.2", "w", A{1, 660000, 10000}), level("101.34.2", "wp", A{1, 660000, 10000}),
                           doc("101.34.2", "wp", "Ш-01", "ШВ-1", A{1, 600000, 10000}), doc("101.34.2", "wp", "Ш-01", "ШО-1", A{0, 60000, 0}),
                           level("21", "a", A{1, 24000, 0}), level("21", "k", A{1, 24000, 0}), level("21", "c", A{1, 24000, 0}),
                           level("21", "cp", A{1, 24000, 0}), doc("21", "cp", "Ш-03", "ШК-1", A{1, 24000, 0})}));
    QString sheet = this->Sheet(form, 8);
    for (const char* line : {"10.02.2025|ШВ-1|Ш-01|Автобус школьный|Ш-01|1|600000.00|10000.00",
                             "05.03.2025|ШО-1|Ш-01|Автобус школьный|Ш-01|0|60000.00|0.00", "Счет 21",
                             "15.03.2025|ШК-1|Ш-03|Проектор|Ш-03|1|24000.00|0.00"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(line))) << line << "\n" << sheet.toStdString();
    delete form;

    // Disposals from the school building: the bus's move, four computers with the 2,000 of
    // depreciation that was theirs, the other six with 6,000, the projector off balance.
    form = run(1);
    EXPECT_EQ(AmountRows(*form->ReportTable, columns),
              (QStringList{level("101.34.2", "a", A{12, 924000, 18000}), level("101.34.2", "k", A{12, 924000, 18000}),
                           level("101.34.2", "c", A{12, 924000, 18000}), level("101.34.2", "cp", A{12, 924000, 18000}),
                           doc("101.34.2", "cp", "Ш-01", "ШВ-1", A{1, 600000, 10000}),
                           doc("101.34.2", "cp", "Ш-02", "ШС-1", A{4, 120000, 2000}),
                           doc("101.34.2", "cp", "Ш-02", "ШС-2", A{6, 180000, 6000}),
                           doc("101.34.2", "cp", "Ш-03", "ШК-1", A{1, 24000, 0})}));
    // hledger: the disposals but the move are the credit of 101, their depreciation the debit of 104.
    if (this->Hledger(QStringLiteral("101"), 0) >= 0) {
        EXPECT_EQ(-this->Hledger(QStringLiteral("101"), -1), (924000 - 600000) * 100);
        EXPECT_EQ(this->Hledger(QStringLiteral("104"), 1), (18000 - 10000) * 100);
    }
    sheet = this->Sheet(form, 8);
    EXPECT_TRUE(sheet.contains(QStringLiteral("20.02.2025|ШС-1|Ш-02|Компьютеры учебного класса информатики (комплект из 10 рабочих мест)|Ш-02|4|120000.00|2000.00"))) << sheet.toStdString();
    delete form;
}

TYPED_TEST(AssetBudgetStatements, CardRegisterAndInventoryListWithTheirDisposalDocuments)
{
    const QStringList columns = {QStringLiteral("_CODE_"), QStringLiteral("_DESCR_"), QStringLiteral("_DOCNUM_"),
                                 QStringLiteral("_DATEEXP_"), QStringLiteral("_DATEV_")};
    auto rows = [&](TDnDataSet& t) {
        QStringList out;
        for (QString r : AmountRows(t, columns))
            out << r.replace(QStringLiteral(" 00:00:00"), QString()).replace(QStringLiteral("30.12.1899"), QString());
        return out;
    };
    for (const int command : {1404, 1423}) {
        SCOPED_TRACE(command);
        auto* form = this->template Open<TR2060RepForm>(command);
        ASSERT_NE(form, nullptr);
        if (command == 1404)
            form->ctDBEditBDate->setText(QStringLiteral("01.01.2025"));
        form->ctDBEditEDate->setText(QStringLiteral("31.03.2025"));
        form->ctRefChoiceFrameURL->TakeFoundElement(LegalEntityByCode(kEntity));
        form->IdleStep();
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        // Every card on the date with a book value: the bus, the computers written off by ШС-2, the
        // projector off balance by ШК-1; the list also keeps the card of the four computers written
        // off by ШС-1, which the register leaves out (its disposal has no date of its own).
        QStringList expected = {QStringLiteral("Ш-01|Автобус школьный||10.12.2024|"),
                                QStringLiteral("Ш-02|Компьютеры учебного класса информатики (комплект из 10 рабочих мест)|ШС-2|10.12.2024|25.03.2025"),
                                QStringLiteral("Ш-03|Проектор|ШК-1|10.12.2024|15.03.2025")};
        if (command == 1423)
            expected.insert(2, QStringLiteral("Ш-02|Компьютеры учебного класса информатики (комплект из 10 рабочих мест)|ШС-1|10.12.2024|20.02.2025"));
        EXPECT_EQ(rows(*form->ReportTable), expected);
        // The built sheet: the date of acceptance under its heading, the disposal's after its document.
        const QString sheet = this->Sheet(form, 7);
        for (const char* line : {"№ п/п|Инвентарный номер|Наименование объекта|Дата принятия к учету|Номер документа|Дата выбытия",
                                 "|Ш-01|Автобус школьный|10.12.2024", "|Ш-02|Компьютеры учебного класса информатики (комплект из 10 рабочих мест)|10.12.2024|ШС-2|25.03.2025",
                                 "|Ш-03|Проектор|10.12.2024|ШК-1|15.03.2025"})
            EXPECT_TRUE(sheet.contains(QString::fromUtf8(line))) << line << "\n" << sheet.toStdString();
        // Numbered in the order printed (by inventory number), not in the cards' order.
        QStringList numbers;
        for (const QString& line : sheet.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("|Ш-0")))
                numbers << line.section(QLatin1Char('|'), 0, 1);
        const QStringList printed = command == 1404 ? QStringList{QStringLiteral("1|Ш-01"), QStringLiteral("2|Ш-02"), QStringLiteral("3|Ш-03")}
                                                    : QStringList{QStringLiteral("1|Ш-01"), QStringLiteral("2|Ш-02"), QStringLiteral("3|Ш-02"),
                                                                  QStringLiteral("4|Ш-03")};
        EXPECT_EQ(numbers, printed);
        delete form;
    }
}

}  // namespace
