#pragma once
// What the tests of the stock report forms share: the documents configuration of a storage kind
// with the program's templates (the print tests' suite), holding the demo organisation's quarter and
// a materials fixture of its own legal entity, both written and posted through the document engine;
// a budget institution's materials written in budget mode; the report forms opened by their menu
// commands; the rows of a computed report table; the entries
// exported by the totals tool's journal writer for hledger.

#include "tOpenReportForm.h"
#include "tPrintFixture.h"
#include "tReportRows.h"
#include "tStockSheets.h"
#include "tScreenshots.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "programs/demo/uDemoBook.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>

namespace tStockForms {

using tReports::ExportJournal;
using tReports::Rows;
using tReports::Sorted;

// The materials fixture: its own legal entity; two warehouses, the first with three persons, the
// second with one; materials in nested groups (М > М1 > К-1, К-2; М > М2 > Г-1) and one without a
// group (В-1); working clothes put into use with their service terms (С > С-1, С-2, С-3).
const char* const kMaterialBooks =
    "СПРАВОЧНИК.ЮРЛИЦА\tmorg\tCODE=0090\tDESCR=ООО «Мастерская»\tDESCRFULL=ООО «Мастерская»\tDESCRPRNT=ООО «Мастерская»\n"
    "СПРАВОЧНИК.СКЛАДЫ\tst1\tCODE=11\tDESCR=Склад цеха\tIDURL=@morg\n"
    "СПРАВОЧНИК.СКЛАДЫ\tst2\tCODE=12\tDESCR=Склад участка\tIDURL=@morg\n"
    "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ\tp1\tCODE=01\tDESCR=Антонов\tIDSCLAD=@st1\tOWNER=@st1\n"
    "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ\tp2\tCODE=02\tDESCR=Борисов\tIDSCLAD=@st1\tOWNER=@st1\n"
    "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ\tp3\tCODE=03\tDESCR=Васильев\tIDSCLAD=@st1\tOWNER=@st1\n"
    "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ\tq1\tCODE=01\tDESCR=Григорьев\tIDSCLAD=@st2\tOWNER=@st2\n"
    "СПРАВОЧНИК.КОНТРАГЕНТЫ\tsup\tCODE=090\tDESCR=ООО «Снабжение»\tDESCRPRNT=ООО «Снабжение»\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tgm\tCODE=М\tDESCR=Материалы цеха\tELEMENT=0\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tgm1\tCODE=М1\tDESCR=Краски\tELEMENT=0\tPARENT=@gm\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tgm2\tCODE=М2\tDESCR=Крепеж\tELEMENT=0\tPARENT=@gm\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tk1\tCODE=К-1\tDESCR=Краска белая\tPARENT=@gm1\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tk2\tCODE=К-2\tDESCR=Краска синяя\tPARENT=@gm1\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tg1\tCODE=Г-1\tDESCR=Гвозди\tPARENT=@gm2\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tv1\tCODE=В-1\tDESCR=Ветошь\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tgc\tCODE=С\tDESCR=Спецодежда\tELEMENT=0\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tc1\tCODE=С-1\tDESCR=Халат рабочий\tPARENT=@gc\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tc2\tCODE=С-2\tDESCR=Рукавицы\tPARENT=@gc\n"
    "СПРАВОЧНИК.МАТЕРИАЛЫ\tc3\tCODE=С-3\tDESCR=Каска\tPARENT=@gc\n"
    "СПРАВОЧНИК.ОПЕРАЦИИ\top_in\tOWNER=$ПОСТУПЛЕНИЕ_МПЗ\tDESCR=Поступление материалов\tDEL=0\tREGSCLAD=Материалы\n"
    "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@op_in\tDESCR=Поступление материалов\tDEL=0\tISLOCAL=1\tALGORITM=ДОК.СУМ.\tSHACCDT=СчТЧ\tSHACCCT=КСчТЧ\n"
    "СПРАВОЧНИК.ОПЕРАЦИИ\top_out\tOWNER=$ВЫБЫТИЕ_МПЗ\tDESCR=Отпуск материалов в производство\tDEL=0\tREGSCLAD=Материалы\tREGSCCT=1\n"
    "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@op_out\tDESCR=Отпуск материалов в производство\tDEL=0\tISLOCAL=1\tALGORITM=СЕБ.СУМ.\tSHACCDT=КСчТЧ\tSHACCCT=СчТЧ\n"
    "СПРАВОЧНИК.СОТРУДНИКИ\te1\tCODE=901\tDESCR=Дмитриев Олег\n"
    "СПРАВОЧНИК.СОТРУДНИКИ\te2\tCODE=902\tDESCR=Егорова Анна\n"
    "СПРАВОЧНИК.ОПЕРАЦИИ\top_give\tOWNER=$ВЫБЫТИЕ_МПЗ\tDESCR=Выдача материалов на нужды\tDEL=0\tREGSCLAD=Материалы\tREGSCCT=1\tISVIDANO=1\n"
    "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@op_give\tDESCR=Выдача материалов на нужды\tDEL=0\tISLOCAL=1\tALGORITM=СЕБ.СУМ.\tSHACCDT=КСчТЧ\tSHACCCT=СчТЧ\n"
    // A third legal entity with a warehouse and its person, whose documents a test writes itself.
    "СПРАВОЧНИК.ЮРЛИЦА\tmany\tCODE=0093\tDESCR=ООО «Склад-Сервис»\tDESCRFULL=ООО «Склад-Сервис»\tDESCRPRNT=ООО «Склад-Сервис»\n"
    "СПРАВОЧНИК.СКЛАДЫ\tms\tCODE=41\tDESCR=Большой склад\tIDURL=@many\n"
    "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ\tmp\tCODE=01\tDESCR=Никитин\tIDSCLAD=@ms\tOWNER=@ms\n"
    "СПРАВОЧНИК.ОПЕРАЦИИ\top_hand\tOWNER=$ТИПОВАЯ_ОПЕРАЦИЯ\tDESCR=Операция материалов вручную\tDEL=0\n"
    "СПРАВОЧНИК.ПРОВОДКИ\t-\tOWNER=@op_hand\tDESCR=По строке\tDEL=0\tISLOCAL=1\tALGORITM=ДОК.СУМ.\tSHACCDT=СчТЧ\tSHACCCT=КСчТЧ\n";

// A receipt row of a material: quantity, unit cost and sum, into the warehouse and person.
#define DN_MAT_IN(item, col, price, sum, store, person, more) DN_MAT_IN_ON("10.01", item, col, price, sum, store, person, more)
#define DN_MAT_IN_ON(account, item, col, price, sum, store, person, more)                                            \
    "\tIDNOM=@" item "\tCOL=" col "\tSUMED=" price "\tSUM=" sum "\tSUMEDFREE=" price "\tSUMFREE=" sum "\tSUMFULL=" sum  \
    "\tSUMEDSEB=" price "\tSUMSEB=" sum "\tSNUEDSEB=" price "\tSNUSEB=" sum "\tIDACC=#" account "\tIDACCBS=#" account   \
    "\tIDANL1BS=@" item "\tIDANL2BS=@" store "\tIDACCKS=#60.01\tIDANL1KS=@sup\tIDSCLAD=@" store "\tIDMOL=@" person more "\n"
// A row giving materials out to production at the card's unit cost: the stock account is the row's own, the
// expense its corresponding account, the entry from the one to the other.
#define DN_MAT_OUT(item, col, price, sum, store, person)                                                              \
    "\tIDNOM=@" item "\tCOL=" col "\tSUMED=" price "\tSUM=" sum "\tSUMEDSEB=" price "\tSUMSEB=" sum "\tSNUEDSEB=" price \
    "\tSNUSEB=" sum "\tIDACC=#10.01\tIDACCBS=#10.01\tIDANL1BS=@" item "\tIDANL2BS=@" store "\tIDACCKS=#20"               \
    "\tIDSCLAD=@" store "\tIDMOL=@" person "\n"

// A row giving materials of the first warehouse's first person to an employee.
#define DN_MAT_GIVE(item, col, price, sum, employee)                                                                  \
    "\tIDNOM=@" item "\tCOL=" col "\tSUMED=" price "\tSUM=" sum "\tSUMEDSEB=" price "\tSUMSEB=" sum "\tSNUEDSEB=" price \
    "\tSNUSEB=" sum "\tIDACC=#10.01\tIDACCBS=#10.01\tIDANL1BS=@" item "\tIDANL2BS=@st1\tIDACCKS=#20\tIDSCLAD=@st1\tIDMOL=@p1"  \
    "\tIDLK=@" employee "\n"

// February and March 2025: receipts into both warehouses (К-1 at two unit costs, 100 in the first,
// 120 in the second), materials given out in February and in March; working clothes put into use in
// January for two months on 10.11.
const char* const kMaterialDocuments =
    "ПОСТУПЛЕНИЕ_МПЗ\tМ-1\t2025-02-03\tOPER=@op_in\tIDURL=@morg\tIDKAG=@sup\tIDSCLAD=@st1\tIDMOL=@p1\n" DN_MAT_IN(
        "k1", "10", "100.00", "1000.00", "st1", "p1", "") DN_MAT_IN("g1", "100", "2.00", "200.00", "st1", "p1", "")
        DN_MAT_IN("v1", "5", "30.00", "150.00", "st1", "p1", "")
    "ПОСТУПЛЕНИЕ_МПЗ\tМ-2\t2025-02-04\tOPER=@op_in\tIDURL=@morg\tIDKAG=@sup\tIDSCLAD=@st1\tIDMOL=@p2\n" DN_MAT_IN(
        "k2", "4", "250.00", "1000.00", "st1", "p2", "")
    "ПОСТУПЛЕНИЕ_МПЗ\tМ-3\t2025-02-05\tOPER=@op_in\tIDURL=@morg\tIDKAG=@sup\tIDSCLAD=@st2\tIDMOL=@q1\n" DN_MAT_IN(
        "k1", "5", "120.00", "600.00", "st2", "q1", "")
    "ВЫБЫТИЕ_МПЗ\tТ-1\t2025-02-20\tOPER=@op_out\tIDURL=@morg\tIDSCLAD=@st1\tIDMOL=@p1\n" DN_MAT_OUT(
        "k1", "3", "100.00", "300.00", "st1", "p1") DN_MAT_OUT("g1", "40", "2.00", "80.00", "st1", "p1")
    "ВЫБЫТИЕ_МПЗ\tТ-2\t2025-03-12\tOPER=@op_out\tIDURL=@morg\tIDSCLAD=@st1\tIDMOL=@p2\n" DN_MAT_OUT(
        "k2", "1", "250.00", "250.00", "st1", "p2")
    "ПОСТУПЛЕНИЕ_МПЗ\tМ-4\t2025-01-10\tOPER=@op_in\tIDURL=@morg\tIDKAG=@sup\tIDSCLAD=@st2\tIDMOL=@q1\n" DN_MAT_IN_ON(
        "10.11", "c1", "2", "500.00", "1000.00", "st2", "q1", "\tDEXPIN=2025-01-10\tDEXPMONTH=2")
        DN_MAT_IN_ON("10.11", "c2", "10", "40.00", "400.00", "st2", "q1", "\tDEXPIN=2025-01-11\tDEXPMONTH=2")
        DN_MAT_IN_ON("10.11", "c3", "1", "900.00", "900.00", "st2", "q1", "\tDEXPIN=2025-01-05\tDEXPMONTH=2")
    // April: materials given to two employees by the first person in two documents, an issue to
    // production and an issue by another person in between.
    "ВЫБЫТИЕ_МПЗ\tВМ-1\t2025-04-02\tOPER=@op_give\tIDURL=@morg\tIDSCLAD=@st1\tIDMOL=@p1\n" DN_MAT_GIVE(
        "k1", "2", "100.00", "200.00", "e1") DN_MAT_GIVE("g1", "10", "2.00", "20.00", "e2") DN_MAT_GIVE("v1", "1", "30.00", "30.00", "e1")
    "ВЫБЫТИЕ_МПЗ\tТ-3\t2025-04-10\tOPER=@op_out\tIDURL=@morg\tIDSCLAD=@st1\tIDMOL=@p1\n" DN_MAT_OUT(
        "g1", "5", "2.00", "10.00", "st1", "p1")
    "ВЫБЫТИЕ_МПЗ\tВМ-2\t2025-04-15\tOPER=@op_give\tIDURL=@morg\tIDSCLAD=@st1\tIDMOL=@p1\n" DN_MAT_GIVE(
        "k1", "1", "100.00", "100.00", "e1") DN_MAT_GIVE("g1", "5", "2.00", "10.00", "e1")
    "ВЫБЫТИЕ_МПЗ\tВМ-3\t2025-04-20\tOPER=@op_give\tIDURL=@morg\tIDSCLAD=@st1\tIDMOL=@p2\n" DN_MAT_OUT(
        "k2", "1", "250.00", "250.00", "st1", "p2");

// Books and documents in the demo's text format written and posted through the document engine in
// one transaction; the failure, named by what, if any.
inline QString BuildFromTexts(const QByteArray& books, const QByteArray& documents, const QString& what)
{
    QTemporaryDir dir;
    QFile b(dir.filePath(QStringLiteral("books.tsv"))), d(dir.filePath(QStringLiteral("documents.tsv")));
    if (!b.open(QIODevice::WriteOnly) || !d.open(QIODevice::WriteOnly))
        return what + QStringLiteral(": fixture files");
    b.write(books);
    d.write(documents);
    b.close();
    d.close();
    TDemoBook book(dir.path());
    return book.Build() ? QString() : what + QStringLiteral(": ") + book.Error;
}

// The budget materials fixture, written in budget mode: an institution of its own with two
// warehouses and a person each, two employees and three materials kept on 105.36.2 (КБК and КОСГУ
// its analytics). April 2025: received on 01.04 (paper 20 × 50, soap 10 × 30, gloves 10 × 25);
// given to the employees on 03.04 (paper 10 and soap 4 to Лебедева, gloves 6 to Морозов, charged to
// 401.20.2 КОСГУ 272) and on 17.04 (paper 5 to Морозов, soap 2 to Лебедева, charged to 109.80.2
// КОСГУ 272); two pairs of gloves moved to the pantry on 10.04. The failure, if any.
inline QString BuildBudgetMaterials(tDocumentsHost::TDocumentsHost& host)
{
    const QString kbk = QString::number(host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode()));
    const QString stock = QString::number(host.BudgetArticle(QStringLiteral("340")));
    const QString expense = QString::number(host.BudgetArticle(QStringLiteral("272")));
    if (kbk == QLatin1String("0") || stock == QLatin1String("0") || expense == QLatin1String("0"))
        return QStringLiteral("no budget configuration");
    const QString books = QStringLiteral(
        "СПРАВОЧНИК.ЮРЛИЦА\tbinst\tCODE=0092\tDESCR=Учреждение «Сад»\tDESCRFULL=Учреждение «Сад»\tDESCRPRNT=Учреждение «Сад»\n"
        "СПРАВОЧНИК.СКЛАДЫ\tbs1\tCODE=31\tDESCR=Склад учреждения\tIDURL=@binst\n"
        "СПРАВОЧНИК.СКЛАДЫ\tbs2\tCODE=32\tDESCR=Кладовая\tIDURL=@binst\n"
        "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ\tbp1\tCODE=01\tDESCR=Ильин\tIDSCLAD=@bs1\tOWNER=@bs1\n"
        "СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ\tbp2\tCODE=01\tDESCR=Козлов\tIDSCLAD=@bs2\tOWNER=@bs2\n"
        "СПРАВОЧНИК.СОТРУДНИКИ\tbe1\tCODE=911\tDESCR=Лебедева Мария\n"
        "СПРАВОЧНИК.СОТРУДНИКИ\tbe2\tCODE=912\tDESCR=Морозов Иван\n"
        "СПРАВОЧНИК.МАТЕРИАЛЫ\tbm1\tCODE=Б-1\tDESCR=Бумага\n"
        "СПРАВОЧНИК.МАТЕРИАЛЫ\tbm2\tCODE=Б-2\tDESCR=Мыло\n"
        "СПРАВОЧНИК.МАТЕРИАЛЫ\tbm3\tCODE=Б-3\tDESCR=Перчатки\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\tob_in\tOWNER=$ПОСТУПЛЕНИЕ_МПЗ\tDESCR=Поступление МЗ\tDEL=0\tISBUDJET=1\tREGSCLAD=Материалы\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\tob_give\tOWNER=$ВЫБЫТИЕ_МПЗ\tDESCR=Выдача МЗ на нужды учреждения\tDEL=0\tISBUDJET=1\tREGSCLAD=Материалы"
        "\tREGSCCT=1\tISVIDANO=1\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\tob_move\tOWNER=$ВЫБЫТИЕ_МПЗ\tDESCR=Внутреннее перемещение МЗ\tDEL=0\tISBUDJET=1\tREGSCLAD=Материалы"
        "\tREGSCCT=1\tISVNPER=1\n");
    // A row of a material on the stock account: quantity, unit cost and sum, the corresponding
    // account with its КОСГУ, and what else the row holds.
    auto row = [&](const char* item, const char* col, const char* price, const char* sum, const QString& ks, const QString& kosgu,
                   const QString& more) {
        return QStringLiteral("\tIDNOM=@%1\tCOL=%2\tSUMED=%3\tSUM=%4\tSUMEDSEB=%3\tSUMSEB=%4\tSNUEDSEB=%3\tSNUSEB=%4"
                              "\tIDACC=#105.36.2\tIDACCBS=#105.36.2\tIDANL1BS=%5\tIDANL2BS=%6\tIDACCKS=#%7\tIDANL1KS=%5\tIDANL2KS=%8%9\n")
            .arg(QString::fromLatin1(item), QString::fromLatin1(col), QString::fromLatin1(price), QString::fromLatin1(sum), kbk, stock, ks,
                 kosgu, more);
    };
    const QString at1 = QStringLiteral("\tIDSCLAD=@bs1\tIDMOL=@bp1");
    auto give = [&](const char* item, const char* col, const char* price, const char* sum, const char* ks, const char* employee) {
        return row(item, col, price, sum, QString::fromUtf8(ks), expense, at1 + QStringLiteral("\tIDLK=@") + QString::fromLatin1(employee));
    };
    const QString documents =
        QStringLiteral("ПОСТУПЛЕНИЕ_МПЗ\tБП-1\t2025-04-01\tOPER=@ob_in\tIDURL=@binst\tIDSCLAD=@bs1\tIDMOL=@bp1\n") +
        row("bm1", "20", "50.00", "1000.00", QStringLiteral("302.34.2"), stock, at1) +
        row("bm2", "10", "30.00", "300.00", QStringLiteral("302.34.2"), stock, at1) +
        row("bm3", "10", "25.00", "250.00", QStringLiteral("302.34.2"), stock, at1) +
        QStringLiteral("ВЫБЫТИЕ_МПЗ\tБВ-1\t2025-04-03\tOPER=@ob_give\tIDURL=@binst\tIDSCLAD=@bs1\tIDMOL=@bp1\n") +
        give("bm1", "10", "50.00", "500.00", "401.20.2", "be1") + give("bm2", "4", "30.00", "120.00", "401.20.2", "be1") +
        give("bm3", "6", "25.00", "150.00", "401.20.2", "be2") +
        QStringLiteral("ВЫБЫТИЕ_МПЗ\tБП-2\t2025-04-10\tOPER=@ob_move\tIDURL=@binst\tIDSCLAD=@bs1\tIDMOL=@bp1\tIDNASCLAD=@bs2"
                       "\tIDNAMOL=@bp2\n") +
        row("bm3", "2", "25.00", "50.00", QStringLiteral("105.36.2"), stock, at1) +
        QStringLiteral("ВЫБЫТИЕ_МПЗ\tБВ-2\t2025-04-17\tOPER=@ob_give\tIDURL=@binst\tIDSCLAD=@bs1\tIDMOL=@bp1\n") +
        give("bm1", "5", "50.00", "250.00", "109.80.2", "be2") + give("bm2", "2", "30.00", "60.00", "109.80.2", "be1");
    return BuildFromTexts(books.toUtf8(), documents.toUtf8(), QStringLiteral("budget materials"));
}

#undef DN_MAT_IN
#undef DN_MAT_IN_ON
#undef DN_MAT_OUT
#undef DN_MAT_GIVE

template <bool Dbf>
class TStockFormSuite : public tPrintFixture::TPrintSuite<Dbf>
{
protected:
    void SetUp() override
    {
        tPrintFixture::TPrintSuite<Dbf>::SetUp();
        RegisterReports();
        RegisterStockReports();
        auto& host = this->Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        static QString failure = Build(host);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        this->TakeMessages();
    }

    void TearDown() override
    {
        tReports::CloseReportWindows();
        FormReportFactory().FallbackCreator = nullptr;
        for (const char* form : {"TR2030RepForm", "TR2031RepForm", "TR2032RepForm", "TR2033RepForm", "TR2035RepForm", "TR2036RepForm", "TR2037RepForm", "TR2038RepForm", "TR2060RepForm", "TR2061RepForm", "TR2062RepForm", "TR2063RepForm", "TR2064RepForm", "TR2065RepForm", "TR2066RepForm", "TR2067RepForm", "TR2068RepForm"})
            FormReportFactory().Register(QString::fromLatin1(form), {});
        RegisterObjectKind(QStringLiteral("TDNReport"), {});
        tPrintFixture::TPrintSuite<Dbf>::TearDown();
    }

    // The demo's quarter, the materials fixture and the budget materials fixture, written once per
    // storage; the failure, if any.
    static QString Build(tDocumentsHost::TDocumentsHost& host)
    {
        TDemoBook demo(QStringLiteral(DN_SOURCE_DIR "/data/demo"));
        if (!demo.Build())
            return QStringLiteral("demo: ") + demo.Error;
        if (const QString failure = BuildFromTexts(kMaterialBooks, kMaterialDocuments, QStringLiteral("materials")); !failure.isEmpty())
            return failure;
        tDocumentFixture::TBudgetMode budget(host);
        return budget.Ok ? BuildBudgetMaterials(host) : QStringLiteral("budget mode");
    }

public:
    // Runs "Отчет" of the form with Ctrl+C pressed once the status line shows a text beginning with
    // `pass`; the status line's last text.
    QString RunBrokenAt(TCustomReportForm* form, const QString& pass)
    {
        QString last;
        auto& host = this->Host();
        host.StatusPanelHook = [&](int panel, const QString& text) {
            if (panel != 1)
                return;
            last = text;
            if (text.startsWith(pass) && !form->Broken)
                form->cmdIsBreak->trigger();
        };
        form->cmdGetReport->trigger();
        host.StatusPanelHook = nullptr;
        return last;
    }

    // Ctrl+C pressed in the pass named `pass` of the form's "Отчет": the run stops, says so once and
    // builds no sheet.
    void ExpectBrokenBuildsNothing(TCustomReportForm* form, const QString& pass)
    {
        const QString last = RunBrokenAt(form, pass);
        EXPECT_TRUE(form->Broken);
        EXPECT_TRUE(form->Report->LastEditor.isNull());
        EXPECT_EQ(last, QString());
        EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    }

    // A fixed-asset statement's form with every grouping level left out over the first quarter:
    // "Отчет" disabled, run anyway it says so and builds nothing; outside budget mode the
    // budget-code box does not count, the last level's does; a period ending before it begins
    // builds nothing either.
    template <typename TForm>
    void ExpectNoLevelOrAWrongPeriodBuildsNothing(TForm* form, int lastLevel)
    {
        EXPECT_FALSE(form->cmdGetReport->isEnabled());
        form->cmdGetReportExecute();
        EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Не выбрана детализация отчета!")});
        EXPECT_TRUE(form->Report->LastEditor.isNull());
        form->Levels.NoBoxes[1]->setChecked(false);
        form->IdleStep();
        EXPECT_FALSE(form->cmdGetReport->isEnabled());
        form->Levels.NoBoxes[lastLevel]->setChecked(false);
        form->IdleStep();
        EXPECT_TRUE(form->cmdGetReport->isEnabled());
        form->ctDBEditBDate->setText(QStringLiteral("01.04.2025"));
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
        EXPECT_TRUE(form->Report->LastEditor.isNull());
    }

    // The form a menu command opens, with no choice left from an earlier run.
    template <typename TForm>
    static TForm* Open(int command)
    {
        return OpenReportForm<TForm>(command);
    }
};

using Storages = ::testing::Types<std::false_type, std::true_type>;

// The id of a book's row by its code (trimmed); 0 when none.
inline int IdByCode(const QString& table, const QString& code)
{
    TDnDataSet set(nullptr, table);
    if (!set.Open())
        return 0;
    for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
        if (set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == code)
            return RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

using TValues = QList<QPair<QString, cds::Value>>;

// A new row of a table with the values given, saved; its id (0 when it was not written).
inline int AddRow(const QString& table, const TValues& values)
{
    TDnDataSet set(nullptr, table);
    set.AddCondition(QStringLiteral("ID_ = -1"), true);
    if (!set.Open() || !set.Insert())
        return 0;
    for (const auto& [key, value] : values)
        set.SetFieldValue(key, value);
    set.Post();
    const int id = RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    return set.ApplyUpdates(false) ? id : 0;
}

// The id of a book's row by its name (trimmed); 0 when none.
inline int IdByName(const QString& table, const QString& name)
{
    TDnDataSet set(nullptr, table);
    if (!set.Open())
        return 0;
    for (set.First(); !set.ctClientDataSet1->Eof(); set.Next())
        if (set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() == name)
            return RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
    return 0;
}

inline int LegalEntityByCode(const QString& code) { return IdByCode(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), code); }

// The rows of a report table, each the given columns joined by "|": texts trimmed, numbers with
// two decimals, in the table's order.
inline QStringList AmountRows(TDnDataSet& t, const QStringList& keys)
{
    QStringList rows;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        QStringList cells;
        for (const QString& key : keys) {
            const cds::Value v = t.GetFieldValue(key);
            cells << (v.isNumber() ? QString::number(v.toDouble(), 'f', 2) : v.toString().trimmed());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Sets a column of a table's row by its id, saved.
inline void SetColumn(const QString& table, int id, const QString& key, const cds::Value& value)
{
    TDnDataSet e(nullptr, table);
    e.AddCondition(QStringLiteral("ID_ = ") + QString::number(id), true);
    ASSERT_TRUE(e.Open());
    ASSERT_EQ(e.RecordCount(), 1);
    e.Edit();
    e.SetFieldValue(key, value);
    e.Post();
    ASSERT_TRUE(e.ApplyUpdates(false));
}

// The demo's fixed asset: the server's department and person, and the text of what a book lacks.
const QString kDemoOffice = QStringLiteral("Офис (ул. Правды, 8)");
const QString kDemoPerson = QStringLiteral("Орлов Андрей Викторович");
const QString kUnknown = QStringLiteral("не определено");

// A second person of the demo's department, "Белов Иван" coded "00" (before Orlov's "01"), added once;
// the id of each.
inline std::pair<int, int> DemoPersons()
{
    const QString book = QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА");
    if (IdByCode(book, QStringLiteral("00")) == 0) {
        TDnDataSet set(nullptr, book);
        set.AddCondition(QStringLiteral("ID_ = -1"), true);
        if (set.Open() && set.Insert()) {
            set.SetFieldValue(QStringLiteral("_CODE_"), cds::Value(QStringLiteral("00")));
            set.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Белов Иван")));
            set.SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(IdByCode(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("01"))));
            set.SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
            set.SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            set.Post();
            set.ApplyUpdates(false);
        }
    }
    return {IdByCode(book, QStringLiteral("01")), IdByCode(book, QStringLiteral("00"))};
}

// The kopecks of hledger's balance of an account and the accounts under it (debit positive) over
// the exported entries, in [begin, end), of one side (0 both); only the entries of the legal entity
// when one is given.
inline qint64 HledgerAccount(const QString& journal, const QString& account, const QDate& begin, const QDate& end, int side,
                             QString* error, int entity = 0)
{
    qint64 sum = 0;
    tJournalBalances::TQuery q;
    q.Begin = begin;
    q.End = end;
    q.Side = side;
    if (entity != 0) {
        q.Tag = QStringLiteral("entity");
        q.Value = QString::number(entity);
    }
    for (const auto& [name, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, error))
        if (name == account || name.startsWith(account + QLatin1Char('.')))
            sum += kopecks;
    return sum;
}

// The same of 41, the goods.
inline qint64 HledgerGoods(const QString& journal, const QDate& begin, const QDate& end, int side, QString* error)
{
    return HledgerAccount(journal, QStringLiteral("41"), begin, end, side, error);
}

// Saves a form at one size with its built sheet beside it at another, as one picture.
inline bool SaveFormWithSheet(QWidget* form, QWidget* sheet, const QSize& formSize, const QSize& sheetSize, const QString& file)
{
    form->resize(formSize);
    sheet->resize(sheetSize);
    return Screenshot({form, sheet}).save(file);
}

}  // namespace tStockForms
