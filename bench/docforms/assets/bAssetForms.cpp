// "Заполнить" of a monthly depreciation document and of a revaluation side by side with isql-fb,
// in one run.
//
// DN_BENCH_CARDS fixed-asset cards (20,000 by default) of one legal entity, each its own asset with
// straight-line depreciation in both accountings, commissioned in June 2023, with a year of
// history: twelve monthly states in the register's movements. Ours: the depreciation form of
// 30 June 2024 filled from the register (question answered Yes): every card's state restored to
// the document's moment, the month's amounts of both accountings computed and each row written
// to the database. Reference: isql-fb computing the same month's straight-line amounts from each
// card's last state before the document in one query.
//
// Revaluation: as many cards of a second legal entity, accepted in May 2004, each asset in a
// classifier group whose coefficient for 2004 is 1.5. Ours: the revaluation form of 31 December
// 2006 filled from the register (the coefficient found through the classifier, the row recomputed
// and written). Reference: isql-fb applying the coefficients to the same cards in one query.

#include "docforms/assets/uAssetFormsRegistration.h"
#include "docforms/assets/uD0102DocForm.h"
#include "bench/uBenchIsql.h"
#include "bench/uBenchMain.h"
#include "bench/uBenchPostedBook.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"
#include "docforms/base/uFormDocumentFactory.h"
#include "engine/documents/uDocument.h"
#include "tDocumentsHost.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>

namespace bAssetForms {

const QDate kDocDate(2024, 6, 30);

struct TBase
{
    QTemporaryDir Dir;
    std::unique_ptr<tDocumentsHost::TDocumentsHost> Host;
    int Entity = 0, Cards = 0, RevaluedEntity = 0, Place = 0, Person = 0, Operation = 0;
    bool Ok = false;

    TBase()
    {
        Host = std::make_unique<tDocumentsHost::TDocumentsHost>(QStringLiteral("INTERBASE"), Dir.filePath(QStringLiteral("a.fdb")));
        if (!Host->Open(true))
            return;
        Host->ReadRightHook = nullptr;
        Host->WriteRightHook = nullptr;
        Entity = Host->AddLegalEntity(QStringLiteral("ОС-"), QString());
        Host->DefaultLegalEntityId = Entity;
        Cards = BenchCount("DN_BENCH_CARDS", 20000);
        Place = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Цех")}});
        Person = Host->AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Иванов")}});
        // The operation of the month: the register moves, one entry of the rows' sums, cost to depreciation.
        Operation = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("OWNER_"), Host->KindId(QStringLiteral("АМОРТИЗАЦИЯ_ОС"))},
                                                                        {QStringLiteral("DESCR_"), QStringLiteral("Амортизация")},
                                                                        {QStringLiteral("REGSCLAD_"), QStringLiteral("ОС")},
                                                                        {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                        {QStringLiteral("DEL_"), QStringLiteral("0")}});
        Host->AddRow(QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ"), {{QStringLiteral("OWNER_"), Operation},
                                                            {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                            {QStringLiteral("DEL_"), QStringLiteral("0")},
                                                            {QStringLiteral("DESCR_"), QStringLiteral("Амортизация")},
                                                            {QStringLiteral("ISLOCAL_"), QStringLiteral("1")},
                                                            {QStringLiteral("ALGORITM_"), QStringLiteral("ДОК.СУМ.")},
                                                            {QStringLiteral("SHACCDT_"), QStringLiteral("ЗСчТЧ")},
                                                            {QStringLiteral("IDACCCT_"), AccountIdByCode(QStringLiteral(" 02.01"))}});
        const int fixed = AccountIdByCode(QStringLiteral(" 01")), depreciation = AccountIdByCode(QStringLiteral(" 02"));
        // Assets, cards and their monthly history made by the database itself.
        Host->Exec(QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE m INTEGER; DECLARE bs DOUBLE PRECISION; BEGIN "
                       "WHILE (i < %1) DO BEGIN "
                       "  bs = 60000 + MOD(i, 97) * 600; "
                       "  INSERT INTO SET0102 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, AMSPOSOB_, NAMSPOSOB_, IDACCAM_, SROKPI_, NSROKPI_) "
                       "  VALUES (4000000 + :i, 0, 'ОС-' || :i, 'Станок ' || :i, '1', '0', '1', '1', %3, 60, 50); "
                       "  INSERT INTO REG0006 (ID_, IDURL_, IDNOM_, IDACC_, CONDITION_, DOCDATE0_, DOCDATE1_, ECOL_, SUMBS_, SUMNUBS_, "
                       "    SROKPI_, NSROKPI_, SUMAM_, SUMNUAM_, ISNOAMOR_, ISNONAMOR_, DEL_, IFIN_, IDSCLAD_, IDMOL_, IDACCZT_) "
                       "  VALUES (5000000 + :i, %2, 4000000 + :i, %4, '1', '2023-06-15', '2023-06-15', 1, :bs, :bs * 0.9, 60, 50, "
                       "    :bs / 60 * 12, :bs * 0.9 / 50 * 12, '0', '0', '0', '', %5, %6, %7); "
                       "  m = 0; "
                       "  WHILE (m < 12) DO BEGIN "
                       "    INSERT INTO REGO0006 (ID_, CONNECT_, DOCDATE_, IDURL_, IDNOM_, IDACC_, CONDITION_, DOCDATE0_, DOCDATE1_, ECOL_, "
                       "      SUMBS_, SUMNUBS_, SROKPI_, NSROKPI_, SUMAM_, SUMNUAM_, SUMNUOS_, ISNOAMOR_, ISNONAMOR_, IDSCLAD_, IDMOL_, IDACCZT_) "
                       "    VALUES (6000000 + :i * 12 + :m, 5000000 + :i, CAST('2023-06-30' AS DATE) + 30 * :m, %2, 4000000 + :i, %4, '1', "
                       "      '2023-06-15', '2023-06-15', 1, :bs, :bs * 0.9, 60, 50, :bs / 60 * :m, :bs * 0.9 / 50 * :m, "
                       "      :bs * 0.9 - :bs * 0.9 / 50 * :m, '0', '0', %5, %6, %7); "
                       "    m = m + 1; "
                       "  END "
                       "  i = i + 1; "
                       "END END")
                       .arg(Cards)
                       .arg(Entity)
                       .arg(depreciation)
                       .arg(fixed)
                       .arg(Place)
                       .arg(Person)
                       .arg(AccountIdByCode(QStringLiteral(" 20"))));
        // The revaluation's cards: accepted in 2004, their assets in a group of coefficient 1.5.
        RevaluedEntity = Host->AddLegalEntity(QStringLiteral("ПО-"), QString());
        const int group = Host->AddRow(QStringLiteral("СПРАВОЧНИК.КОЭФФИЦИЕНТЫ_ПЕРЕОЦЕНКИ"),
                                       {{QStringLiteral("DESCR_"), QStringLiteral("Машины")}, {QStringLiteral("PRIZNAK_"), QStringLiteral("+")},
                                        {QStringLiteral("F2006_3_"), QStringLiteral("1.5")}});
        const int okof = Host->AddRow(QStringLiteral("СПРАВОЧНИК.ОКОФ"), {{QStringLiteral("DESCR_"), QStringLiteral("Станки")},
                                                                         {QStringLiteral("IDPGROUP_"), group}});
        Host->Exec(QStringLiteral(
                       "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE bs DOUBLE PRECISION; BEGIN "
                       "WHILE (i < %1) DO BEGIN "
                       "  bs = 60000 + MOD(i, 97) * 600; "
                       "  INSERT INTO SET0102 (ID_, PARENT_, CODE_, DESCR_, ELEMENT_, DEL_, AMSPOSOB_, NAMSPOSOB_, IDACCAM_, IDOKOF_) "
                       "  VALUES (7000000 + :i, 0, 'П-' || :i, 'Пресс ' || :i, '1', '0', '1', '1', %3, %5); "
                       "  INSERT INTO REG0006 (ID_, IDURL_, IDNOM_, IDACC_, CONDITION_, DOCDATE0_, DOCDATE1_, ECOL_, SUMBS_, SUMNUBS_, "
                       "    SROKPI_, NSROKPI_, SUMAM_, SUMNUAM_, DEL_, IFIN_) "
                       "  VALUES (8000000 + :i, %2, 7000000 + :i, %4, '1', '2004-05-10', '2004-05-10', 1, :bs, :bs, 120, 120, "
                       "    :bs * 0.4, :bs * 0.4, '0', ''); "
                       "  INSERT INTO REGO0006 (ID_, CONNECT_, DOCDATE_, IDURL_, IDNOM_, IDACC_, CONDITION_, DOCDATE0_, DOCDATE1_, ECOL_, "
                       "    SUMBS_, SUMNUBS_, SROKPI_, NSROKPI_, SUMAM_, SUMNUAM_) "
                       "  VALUES (9000000 + :i, 8000000 + :i, '2004-05-10', %2, 7000000 + :i, %4, '1', '2004-05-10', '2004-05-10', 1, "
                       "    :bs, :bs, 120, 120, :bs * 0.4, :bs * 0.4); "
                       "  i = i + 1; "
                       "END END")
                       .arg(Cards)
                       .arg(RevaluedEntity)
                       .arg(depreciation)
                       .arg(fixed)
                       .arg(okof));
        RegisterDocumentForms();
        RegisterAssetForms();
        Ok = true;
    }
};

TBase& Base()
{
    static TBase base;
    return base;
}

// A new form of the kind for the legal entity, date, number and operation; none when it cannot open.
QPointer<TD0102DocForm> NewForm(const QString& kind, int entity, const QDate& date, const QString& number, int operation = 0)
{
    auto* doc = new TDocument(nullptr, kind, 0, true, false);
    const QWidgetList before = QApplication::topLevelWidgets();
    QPointer<TD0102DocForm> form;
    if (!OpenDocumentForm(doc, domNew)) {
        delete doc;
        return form;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TD0102DocForm*>(w); f && !before.contains(w))
            form = f;
    if (!form)
        return form;
    TDnDataSet* j = form->Document->JournalRecord;
    j->Edit();
    j->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(entity));
    j->SetFieldValue(QStringLiteral("_DOCDATE_"), cds::Value(date));
    j->SetFieldValue(QStringLiteral("_DOCNUM_"), cds::Value(number));
    if (operation)
        j->SetFieldValue(QStringLiteral("_IDHOPER_"), cds::Value(operation));
    j->Post();
    return form;
}

// Opens the kind's new form for the legal entity and date, fills it (answered Yes) and reports the
// rows and the sum of the column.
void FillBenchmark(benchmark::State& state, const QString& kind, int entity, const QDate& date, const QString& sumKey)
{
    if (!Base().Ok) {
        state.SkipWithError("no register");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD0102DocForm> form = NewForm(kind, entity, date, QStringLiteral("1"));
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        TScriptedMessageBoxes yes({IDYES});
        state.ResumeTiming();
        form->cmdCountAmExecute();
        state.PauseTiming();
        TDnDataSet* rows = form->Document->Rows;
        double sum = 0;
        for (rows->First(); !rows->ctClientDataSet1->Eof(); rows->Next())
            sum += rows->GetFieldValue(sumKey).toDouble();
        state.counters["rows"] = rows->RecordCount();
        state.counters["sum"] = sum;
        delete form.data();
        state.ResumeTiming();
    }
    state.counters["cards"] = Base().Cards;
}

// The filled depreciation document of 30 June 2024 written and posted by its operation: one entry
// of the rows' sums, each card moved with its history record.
void BM_Depreciation_WritePost(benchmark::State& state)
{
    if (!Base().Ok) {
        state.SkipWithError("no register");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<TD0102DocForm> form =
            NewForm(QStringLiteral("АМОРТИЗАЦИЯ_ОС"), Base().Entity, kDocDate, QStringLiteral("А-6П"), Base().Operation);
        if (!form) {
            state.SkipWithError("no form");
            return;
        }
        {
            TScriptedMessageBoxes yes({IDYES});
            form->cmdCountAmExecute();
        }
        state.counters["rows"] = form->Document->Rows->RecordCount();
        TScriptedMessageBoxes quiet;
        state.ResumeTiming();
        const bool posted = form->cmdMakeActionsExecute();
        state.PauseTiming();
        if (!posted)
            state.SkipWithError("not posted");
        delete form.data();
        state.ResumeTiming();
    }
}

void BM_Depreciation_Fill(benchmark::State& state)
{
    FillBenchmark(state, QStringLiteral("АМОРТИЗАЦИЯ_ОС"), Base().Entity, kDocDate, QStringLiteral("_SUM_"));
}

void BM_Revaluation_Fill(benchmark::State& state)
{
    FillBenchmark(state, QStringLiteral("ПЕРЕОЦЕНКА_ОС"), Base().RevaluedEntity, QDate(2006, 12, 31), QStringLiteral("_SUMBS_"));
}

// Runs the script on the benchmark's database, the program's own attachment closed meanwhile.
void IsqlBenchmark(benchmark::State& state, const QString& script)
{
    if (!Base().Ok) {
        state.SkipWithError("no register");
        return;
    }
    const QString db = Base().Host->Config()->DBName;
    Base().Host->CloseDatabase();
    for (auto _ : state) {
        QString out;
        const QString error = RunIsql(db, script, &out);
        if (!error.isEmpty()) {
            state.SkipWithError("isql-fb failed or missing");
            break;
        }
        benchmark::DoNotOptimize(out.size());
        state.SetLabel(out.simplified().toStdString());
    }
    Base().Host->OpenDatabase();
}

void BM_Isql_MonthAmounts(benchmark::State& state)
{
    // Each card's last state at or before the document, then the straight-line amount capped at the residual.
    const QString script = QStringLiteral(
        "SET HEADING OFF;\n"
        "SELECT COUNT(*), SUM(CASE WHEN h.SUMBS_ - h.SUMAM_ < ROUND(h.SUMBS_ / h.SROKPI_, 2) THEN h.SUMBS_ - h.SUMAM_ "
        "ELSE ROUND(h.SUMBS_ / h.SROKPI_, 2) END) FROM REGO0006 h "
        "JOIN (SELECT CONNECT_ AS CARD_, MAX(DOCDATE_) AS LAST_ FROM REGO0006 WHERE DOCDATE_ <= '2024-06-30' GROUP BY CONNECT_) l "
        "ON l.CARD_ = h.CONNECT_ AND l.LAST_ = h.DOCDATE_ JOIN REG0006 c ON c.ID_ = h.CONNECT_ "
        "WHERE c.IDURL_ = %1 AND h.CONDITION_ = '1' AND h.DOCDATE1_ < '2024-06-01' AND h.SROKPI_ <> 0;\n"
        "QUIT;\n").arg(Base().Entity);
    IsqlBenchmark(state, script);
}

void BM_Isql_PostMonth(benchmark::State& state)
{
    // In one transaction: each card's history record of July with the month's amount, the cards
    // themselves and the entry of the sum; rolled back so that every iteration starts alike.
    const QString amount = QStringLiteral("ROUND(SUMBS_ / SROKPI_, 2)");
    const QString script = QStringLiteral(
        "SET HEADING OFF;\n"
        "INSERT INTO REGO0006 (ID_, CONNECT_, DOCDATE_, IDURL_, IDNOM_, IDACC_, CONDITION_, DOCDATE0_, DOCDATE1_, ECOL_, SUMBS_, "
        "SUMNUBS_, SROKPI_, NSROKPI_, SUMAM_, SUMAMM_, SUMNUAM_, IDSCLAD_, IDMOL_, IDACCZT_) "
        "SELECT 20000000 + ID_, ID_, '2024-07-31', IDURL_, IDNOM_, IDACC_, CONDITION_, DOCDATE0_, DOCDATE1_, ECOL_, SUMBS_, SUMNUBS_, "
        "SROKPI_, NSROKPI_, SUMAM_ + %2, %2, SUMNUAM_, IDSCLAD_, IDMOL_, IDACCZT_ FROM REG0006 WHERE IDURL_ = %1;\n"
        "UPDATE REG0006 SET SUMAM_ = SUMAM_ + %2, SUMAMM_ = %2 WHERE IDURL_ = %1;\n"
        "INSERT INTO JURN0002 (ID_, IDURL_, DOCDATE_, IDACCDT_, IDACCCT_, SUM_, ISPOST_) "
        "SELECT 99999999, %1, '2024-07-31', %3, %4, SUM(%2), '1' FROM REG0006 WHERE IDURL_ = %1;\n"
        "ROLLBACK;\nQUIT;\n")
                               .arg(Base().Entity)
                               .arg(amount)
                               .arg(AccountIdByCode(QStringLiteral(" 20")))
                               .arg(AccountIdByCode(QStringLiteral(" 02.01")));
    IsqlBenchmark(state, script);
}

void BM_Isql_Revaluation(benchmark::State& state)
{
    // Each card's book cost by the coefficient of its asset's classifier group for the year 2004.
    const QString script = QStringLiteral(
        "SET HEADING OFF;\n"
        "SELECT COUNT(*), SUM(c.SUMBS_ * CAST(k.F2006_3_ AS DOUBLE PRECISION)) FROM REG0006 c JOIN SET0102 a ON a.ID_ = c.IDNOM_ "
        "JOIN SET0090 o ON o.ID_ = a.IDOKOF_ JOIN SET0069 k ON k.ID_ = o.IDPGROUP_ "
        "WHERE c.IDURL_ = %1 AND c.CONDITION_ NOT IN ('5', '7') AND c.SUMBS_ <> 0;\n"
        "QUIT;\n").arg(Base().RevaluedEntity);
    IsqlBenchmark(state, script);
}

BENCHMARK(BM_Depreciation_Fill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_MonthAmounts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Isql_PostMonth)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Depreciation_WritePost)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Revaluation_Fill)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Isql_Revaluation)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace bAssetForms

int main(int argc, char** argv)
{
    return RunOffscreenBenchmarks(argc, argv, [](const TRatioReporter& r) {
        r.PrintRatio("BM_Depreciation_Fill", "BM_Isql_MonthAmounts", "isql-fb computing the month's straight-line amounts in one query");
        r.PrintRatio("BM_Depreciation_WritePost", "BM_Isql_PostMonth",
                     "isql-fb inserting the entry and the card movements in one transaction");
        r.PrintRatio("BM_Revaluation_Fill", "BM_Isql_Revaluation", "isql-fb applying the coefficients in one query");
    });
}
