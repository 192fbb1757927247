// The budget journals of operations of the journal-order form on both storages in budget mode,
// opened by their menu commands: "Журнал операций" fixes the detail to "Журнал (ф. 0511802)" and
// "Журналы прочие" to "Журнал прочие"; a generated budget year of 201.11, 205.21 and 401.10 with
// КБК and КОСГУ, journal 2 keeping 201.11 and 205.21: each entry of the journal is one row with the
// budget account numbers and codes of its sides, their sums by codes equal hledger's postings, and
// the opening and closing balance rows per account and КБК equal hledger's balances; the form type
// "0504071" takes the other template; the journal of other operations folds a document's entries
// between the same accounts and analytics into one row; each book read back from .xls by xlrd.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uOperationsJournals.h"
#include "reports/ledger/uR2011RepForm.h"
#include "windows/references/uRefChoiceFrame.h"
#include "platform/firebird/uFbClient.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <map>

using namespace tReports;

namespace {

qint64 Kopecks(const cds::Value& v)
{
    return qRound64((v.isNull() ? 0.0 : v.toDouble()) * 100);
}

template <typename B>
class R2011BudgetJournals : public TBudgetLedgerFormSuite<B>
{
protected:
    static void SetUpTestSuite()
    {
        TBudgetLedgerFormSuite<B>::SetUpTestSuite();
        TReportDb* db = TBudgetLedgerFormSuite<B>::Db;
        if (db->Failure.isEmpty()) {
            db->AddCatalogueBook(53, QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("Журналы проводок"));
            // The non-financial assets kept by item, the registers of materials and goods and the
            // books of the persons and places of fixed assets.
            db->AddCatalogueBook(kAssets, QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("Основные средства"));
            db->AddCatalogueBook(kMaterials, QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Материалы"));
            if (!db->Host->CreateDictionaryTables(kMolTables))
                db->Failure = db->Host->Error;
            const QString file = db->Dir.path() + QStringLiteral("/mol-chart.csv");
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(kLedgerChart) + kMolAccounts);
            f.close();
            db->ReplaceChart(file);
            db->Host->Reload();
        }
    }
    // The non-financial assets' accounts beside the suite's chart: fixed assets and their
    // depreciation kept by КБК, КОСГУ and asset, materials by КБК, КОСГУ and material, the
    // investments into fixed assets, the expenses and the suppliers.
    static constexpr int kAssets = 1101, kMaterials = 1102;
    static constexpr const char* kMolAccounts =
        "101.34,Машины и оборудование,,0,1,0,0,0,1001,1009,1101,0,0,\n"
        "104.34,Амортизация машин и оборудования,,0,2,0,0,0,1001,1009,1101,0,0,\n"
        "105.36,Прочие материальные запасы,,0,1,0,0,0,1001,1009,1102,0,0,\n"
        "106.31,Вложения в основные средства,,0,1,0,0,0,1001,1009,0,0,0,\n"
        "401.20,Расходы текущего финансового года,,0,1,0,0,0,1001,1009,0,0,0,\n"
        "302.34,Расчеты по приобретению материальных запасов,,0,2,0,0,0,1001,1009,0,0,0,\n";
    inline static const QStringList kMolTables = {QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                                                  QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА"), QStringLiteral("РЕГИСТР.НОМЕНКЛАТУРА_ОБОРОТЫ"),
                                                  QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"),
                                                  QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")};
    void SetUp() override
    {
        TBudgetLedgerFormSuite<B>::SetUp();
        for (const char* routine : {"FillOperationsJournalForm", "FillOtherOperationsJournal"}) {
            const QString name = QString::fromLatin1(routine);
            TDNReport::RegisterFillRoutine(name, [this, name](TDNReport& r) {
                Take(r);
                if (name == QLatin1String("FillOperationsJournalForm"))
                    FillOperationsJournalForm(r);
                else
                    FillOtherOperationsJournal(r);
            });
        }
    }
    void TearDown() override
    {
        RegisterOperationsJournals();
        FormReportFactory().Register(QStringLiteral("TR2011RepForm"), {});
        TBudgetLedgerFormSuite<B>::TearDown();
    }

    // The report table's rows the fill step got: "type|debit number|КБК|КОСГУ|credit number|КБК|КОСГУ" -> kopecks.
    void Take(TDNReport& r)
    {
        ++Runs;
        Key = r.ReportKey;
        PageText = r.ReportText2;
        Rows.clear();
        PersonRows.clear();
        Entries = 0;
        TDnDataSet& t = *r.MainDataSet;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            QStringList cells = {t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed()};
            for (const char* f : {"_CODEACCDT_", "_CODANLDT1_", "_CODANLDT2_", "_CODEACCCT_", "_CODANLCT1_", "_CODANLCT2_"})
                cells << t.GetFieldValue(QString::fromLatin1(f)).toString().trimmed();
            Rows[cells.join(QLatin1Char('|'))] += Kopecks(t.GetFieldValue(QStringLiteral("_SUM_")));
            if (cells[0] == QLatin1String("1"))
                ++Entries;
            // By account code, the person (or document) and the caption.
            const QString person = cells[0] == QLatin1String("1") ? t.GetFieldValue(QStringLiteral("_TXTOPER_")).toString().trimmed()
                                                                 : QString::number(t.GetFieldValue(QStringLiteral("_IDANL3_")).toInt());
            PersonRows[QStringList{cells[0], CodeOf(t.GetFieldValue(QStringLiteral("_IDACCDT_")).toInt()),
                                   CodeOf(t.GetFieldValue(QStringLiteral("_IDACCCT_")).toInt()), person,
                                   t.GetFieldValue(QStringLiteral("_CODEANL3_")).toString().trimmed()}
                           .join(QLatin1Char('|'))] += Kopecks(t.GetFieldValue(QStringLiteral("_SUM_")));
        }
    }

    std::map<int, QString> Kbk, Kosgu;

    // The configuration emptied but for the chart, with the templates of the budget journals.
    void ResetJournals()
    {
        this->Db->Clear();
        for (const auto& [key, code] : {std::pair{"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802", "ЖУРНАЛ_0511802"},
                                        std::pair{"ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072", "ЖУРНАЛ_0504072"},
                                        std::pair{"ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ", "ЖУРНАЛ_ПРОЧИЕ"}}) {
            this->CopyProgramTemplate(QString::fromUtf8(code));
            this->AddTemplateRow(QString::fromUtf8(key), QString::fromUtf8(code));
        }
    }

    int Journal = 0;

    // ---- the non-financial assets of journal "7" ----
    int Journal7 = 0, Mol1 = 0, Mol2 = 0, Asset1 = 0;
    // The captions of the persons' rows: the two storekeepers and the keeper of the fixed assets.
    QString Caption1, Caption2, AssetCaption;

    // The entries of a quarter around the registers of materials and fixed assets: materials of
    // card 1 (Иванов, 1000.00 stated at the registers' start, 500.00 received in February) written
    // off (300.00) and moved to card 2 (Петров, 200.00) in the quarter, written off again after it;
    // a computer (Сидоров, 10000.00 less depreciation 2000.00, then 2500.00 in May) and a printer
    // disposed of in March; investments into fixed assets on 106.31. Returns the exported journal.
    QString PostNonFinancialAssets()
    {
        ResetJournals();
        TDnStorage* storage = DnDataContext()->Storage();
        for (const QString& key : kMolTables) {
            TDnDataSet set(nullptr, key, -1);
            storage->ExecSQL(QStringLiteral("DELETE FROM ") + set.TableName + QStringLiteral(" WHERE ID_ > 0 OR ID_ <= 0"));
        }
        if (storage->InTransaction())
            storage->Commit();
        {
            TDnDataSet options(nullptr, QStringLiteral("ПАРАМЕТРЫ.ОБЩИЕ"));
            EXPECT_TRUE(options.Open());
            options.Edit();
            options.SetFieldValue(QStringLiteral("_BDATESCRD_"), cds::Value(QDate(2024, 1, 1)));
            EXPECT_TRUE(options.Post() && options.ApplyUpdates(false));
            EXPECT_TRUE(this->Db->Host->Reload());
        }
        const int k = this->AddElement(QStringLiteral("СПРАВОЧНИК.КБК"), QStringLiteral("000 07010 00000 244"), QStringLiteral("000 07010 00000 244"));
        const int g = this->AddElement(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QStringLiteral("340"), QStringLiteral("340"));
        Journal7 = this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("7"),
                                    QStringLiteral("Журнал по выбытию и перемещению нефинансовых активов"));
        for (const char* code : {"101.34", "104.34", "105.36"})
            this->SetAccountField(QString::fromLatin1(code), QStringLiteral("IDJE_"), QString::number(Journal7));
        Mol1 = this->AddElement(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("1"), QStringLiteral("Иванов И.И."));
        Mol2 = this->AddElement(QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"), QStringLiteral("2"), QStringLiteral("Петров П.П."));
        const int store1 = this->AddElement(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("1"), QStringLiteral("Склад 1"));
        const int store2 = this->AddElement(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("2"), QStringLiteral("Склад 2"));
        Asset1 = this->AddElement(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), QStringLiteral("1"), QStringLiteral("Сидоров С.С."));
        const int office = this->AddElement(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), QStringLiteral("1"), QStringLiteral("Бухгалтерия"));
        Caption1 = QStringLiteral("Иванов И.И. Склад 1");
        Caption2 = QStringLiteral("Петров П.П. Склад 2");
        AssetCaption = QStringLiteral("Сидоров С.С. Бухгалтерия");
        const int paper = this->AddElement(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("1"), QStringLiteral("Бумага"));
        const int paint = this->AddElement(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("2"), QStringLiteral("Краска"));
        const int computer = this->Db->AddRow(QStringLiteral("СПРАВОЧНИК.ОС"), {{QStringLiteral("_CODE_"), cds::Value(QStringLiteral("1"))},
                                                                              {QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Компьютер"))},
                                                                              {QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1"))},
                                                                              {QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0"))},
                                                                              {QStringLiteral("_IDACCAM_"), cds::Value(AccountIdByCode(QStringLiteral("104.34")))}});
        const int printer = this->AddElement(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("2"), QStringLiteral("Принтер"));

        // The entries, each of a document (its id) with its text; the third analytic the item.
        struct TDocEntry
        {
            TBookEntry Entry;
            int Document;
            const char* Text;
        };
        auto e = [&](const QDate& date, const char* debit, int debitItem, const char* credit, int creditItem, double amount, int document,
                     const char* text, bool posted = true) {
            TBookEntry x = BudgetEntry(date, QString::fromLatin1(debit), QString::fromLatin1(credit), amount, {k, g}, {k, g});
            x.DtAnl[2] = debitItem;
            x.CtAnl[2] = creditItem;
            x.Posted = posted;
            return TDocEntry{x, document, text};
        };
        const std::vector<TDocEntry> entries = {
            e(QDate(2024, 1, 15), "101.34", computer, "302.34", 0, 10000, 9000, "Поступление"),
            e(QDate(2024, 2, 15), "105.36", paper, "302.34", 0, 500, 9001, "Поступление"),
            e(QDate(2024, 3, 10), "106.31", 0, "302.34", 0, 400, 9010, "Вложения"),
            e(QDate(2024, 4, 10), "401.20", 0, "105.36", paper, 300, 9002, "Списание"),
            e(QDate(2024, 4, 10), "401.20", 0, "105.36", paint, 50, 9002, "Списание"),
            e(QDate(2024, 4, 10), "401.20", 0, "302.34", 0, 10, 9002, "Прочее"),
            e(QDate(2024, 4, 12), "401.20", 0, "105.36", paper, 77, 9002, "Не проведено", false),
            e(QDate(2024, 5, 5), "106.31", 0, "302.34", 0, 700, 9011, "Вложения"),
            e(QDate(2024, 5, 20), "105.36", paper, "105.36", paper, 200, 9003, "Перемещение"),
            e(QDate(2024, 5, 31), "401.20", 0, "104.34", computer, 500, 9005, "Амортизация"),
            e(QDate(2024, 6, 20), "101.34", printer, "106.31", 0, 250, 9012, "Ввод"),
            e(QDate(2024, 7, 10), "401.20", 0, "105.36", paper, 100, 9004, "Списание")};
        TTotalsBook book;
        for (const TDocEntry& x : entries)
            book.Entries.push_back(x.Entry);
        EXPECT_NO_FATAL_FAILURE(this->Post(book, this->Db->Dir.path() + QStringLiteral("/mol-chart.csv")));
        // Each entry's document and text, found by its sum.
        {
            TDnDataSet stored(nullptr, QStringLiteral("ЖУРНАЛ.ПРОВОДКИ"), -1);
            EXPECT_TRUE(stored.Open());
            for (stored.First(); !stored.ctClientDataSet1->Eof(); stored.Next())
                for (const TDocEntry& x : entries)
                    if (Kopecks(stored.GetFieldValue(QStringLiteral("_SUM_"))) == qRound64(MoneyToDouble(x.Entry.Amount) * 100)) {
                        stored.Edit();
                        stored.SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(x.Document));
                        stored.SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QString::fromUtf8(x.Text)));
                        stored.Post();
                    }
            EXPECT_TRUE(stored.ApplyUpdates(false));
        }

        // The materials' cards and movements; the internal transfer has its credit record on card 1
        // and its debit record on card 2; the write-off of 10 April has two records on card 1.
        auto card = [&](const char* key, std::vector<std::pair<QString, cds::Value>> values) {
            values.push_back({QStringLiteral("_IDKBK_"), cds::Value(k)});
            values.push_back({QStringLiteral("_IDURL_"), cds::Value(0)});
            return this->Db->AddRow(QString::fromUtf8(key), values);
        };
        const int paper105 = AccountIdByCode(QStringLiteral("105.36")), assets101 = AccountIdByCode(QStringLiteral("101.34"));
        const int card1 = card("РЕГИСТР.МАТЕРИАЛЫ", {{QStringLiteral("_IDNOM_"), cds::Value(paper)}, {QStringLiteral("_IDACC_"), cds::Value(paper105)},
                                                   {QStringLiteral("_IDMOL_"), cds::Value(Mol1)}, {QStringLiteral("_IDSCLAD_"), cds::Value(store1)},
                                                   {QStringLiteral("_BSUMSEB_"), cds::Value(1000.0)}, {QStringLiteral("_BCOL_"), cds::Value(10.0)}});
        const int card2 = card("РЕГИСТР.МАТЕРИАЛЫ", {{QStringLiteral("_IDNOM_"), cds::Value(paper)}, {QStringLiteral("_IDACC_"), cds::Value(paper105)},
                                                   {QStringLiteral("_IDMOL_"), cds::Value(Mol2)}, {QStringLiteral("_IDSCLAD_"), cds::Value(store2)}});
        auto move = [&](int cardId, const QDate& date, int document, bool credit, double sum, bool transfer = false, int toMol = 0, int toStore = 0) {
            this->Db->AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                             {{QStringLiteral("_CONNECT_"), cds::Value(cardId)}, {QStringLiteral("_DOCDATE_"), cds::Value(date)},
                              {QStringLiteral("_IDDOC_"), cds::Value(document)},
                              {QStringLiteral("_ISCREDIT_"), cds::Value(credit ? QStringLiteral("1") : QStringLiteral("0"))},
                              {QStringLiteral("_ISVNPER_"), cds::Value(transfer ? QStringLiteral("1") : QStringLiteral("0"))},
                              {QStringLiteral("_SUMSEB_"), cds::Value(sum)}, {credit ? QStringLiteral("_CREDCOL_") : QStringLiteral("_DEBCOL_"), cds::Value(sum / 100)},
                              {QStringLiteral("_IDNAMOL_"), cds::Value(toMol)}, {QStringLiteral("_IDNASCLAD_"), cds::Value(toStore)}});
        };
        move(card1, QDate(2024, 2, 15), 9001, false, 500);
        move(card1, QDate(2024, 4, 10), 9002, true, 300);
        move(card1, QDate(2024, 4, 10), 9002, true, 0);
        move(card1, QDate(2024, 5, 20), 9003, true, 200, true, Mol2, store2);
        move(card2, QDate(2024, 5, 20), 9003, false, 200, true);
        move(card1, QDate(2024, 7, 10), 9004, true, 100);

        // The fixed assets: the computer's states, the printer disposed of on 10 March.
        auto asset = [&](int item, const char* condition, double value, double depreciation, const QDate& disposed) {
            std::vector<std::pair<QString, cds::Value>> v = {{QStringLiteral("_IDNOM_"), cds::Value(item)}, {QStringLiteral("_IDACC_"), cds::Value(assets101)},
                                                             {QStringLiteral("_IDMOL_"), cds::Value(Asset1)}, {QStringLiteral("_IDSCLAD_"), cds::Value(office)},
                                                             {QStringLiteral("_SUMBS_"), cds::Value(value)}, {QStringLiteral("_SUMAM_"), cds::Value(depreciation)},
                                                             {QStringLiteral("_CONDITION_"), cds::Value(QString::fromLatin1(condition))},
                                                             {QStringLiteral("_ISPARTIAL_"), cds::Value(QStringLiteral("0"))}};
            if (disposed.isValid())
                v.push_back({QStringLiteral("_DOCDATE5_"), cds::Value(disposed)});
            return v;
        };
        auto state = [&](int cardId, const QDate& date, int document, std::vector<std::pair<QString, cds::Value>> v) {
            v.push_back({QStringLiteral("_CONNECT_"), cds::Value(cardId)});
            v.push_back({QStringLiteral("_DOCDATE_"), cds::Value(date)});
            v.push_back({QStringLiteral("_IDDOC_"), cds::Value(document)});
            v.push_back({QStringLiteral("_IDKBK_"), cds::Value(k)});
            this->Db->AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), v);
        };
        const int computerCard = card("РЕГИСТР.ОС", asset(computer, "1", 10000, 2500, QDate()));
        state(computerCard, QDate(2024, 1, 15), 9000, asset(computer, "1", 10000, 2000, QDate()));
        state(computerCard, QDate(2024, 5, 31), 9005, asset(computer, "1", 10000, 2500, QDate()));
        const int printerCard = card("РЕГИСТР.ОС", asset(printer, "5", 3000, 0, QDate(2024, 3, 10)));
        state(printerCard, QDate(2024, 1, 2), 0, asset(printer, "1", 3000, 0, QDate()));
        state(printerCard, QDate(2024, 3, 10), 9013, asset(printer, "5", 3000, 0, QDate(2024, 3, 10)));

        const QString file = this->Forms.path() + QStringLiteral("/assets.journal");
        TLedgerJournalExport exporter;
        EXPECT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
        return file;
    }

    // The rows of a table as the independent tools read them (isql-fb from the Firebird database,
    // its attachment let go meanwhile; python3-dbfread from the dBASE folder): the columns joined by "|".
    QStringList ToolRows(const QString& tableKey, const QStringList& columns)
    {
        TDnDataSet probe(nullptr, tableKey, -1);
        const QString table = probe.PhysicalTableName();
        QStringList rows;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (this->Db->Kind != QLatin1String("DBF")) {
            this->Db->Host->CloseDatabase();
            env.insert(QStringLiteral("FIREBIRD_LOCK"), FbPrepareEmbeddedEnvironment());
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-user"),
                                                QStringLiteral("DNUSER01"), this->Db->Dir.path() + QStringLiteral("/t.fdb")});
            p.write(QStringLiteral("SET HEADING OFF;\nSELECT 'R|' || %1 FROM %2;\nQUIT;\n")
                        .arg(columns.join(QStringLiteral(" || '|' || ")), table)
                        .toUtf8());
            p.closeWriteChannel();
            p.waitForFinished(60000);
            this->Db->Host->OpenDatabase();
            for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
                if (line.trimmed().startsWith(QLatin1String("R|")))
                    rows << line.trimmed().mid(2);
            return rows.isEmpty() ? QStringList{QString::fromUtf8(p.readAllStandardError())} : rows;
        }
        env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
        p.setProcessEnvironment(env);
        const QString script = QStringLiteral(
            "import sys, dbfread\n"
            "for r in dbfread.DBF(sys.argv[1], encoding='cp866'):\n"
            "    print('|'.join(str(r[c] if r[c] is not None else '') for c in sys.argv[2:]))\n");
        QString file = this->Db->Dir.path() + QStringLiteral("/dbf/") + table + QStringLiteral(".DBF");
        if (!QFile::exists(file))
            file = this->Db->Dir.path() + QStringLiteral("/dbf/") + table.toLower() + QStringLiteral(".dbf");
        p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                QStringList{QStringLiteral("-c"), script, file} + columns);
        p.waitForFinished(60000);
        if (p.exitCode() != 0)
            return {QString::fromUtf8(p.readAllStandardError())};
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A generated budget year between 201.11, 205.21 and 401.10, each side with one of three КБК and
    // three КОСГУ codes; journal 2 keeps 201.11 and 205.21, journal 4 keeps 401.10. The exported journal.
    QString PostBudgetYear()
    {
        ResetJournals();
        Kbk.clear();
        Kosgu.clear();
        for (const char* code : {"000 11302 99404 130", "000 11800 00000 440", "000 07010 00000 244"})
            Kbk[this->AddElement(QStringLiteral("СПРАВОЧНИК.КБК"), QString::fromLatin1(code), QString::fromLatin1(code))] =
                QString::fromLatin1(code).remove(QLatin1Char(' '));
        for (const char* code : {"130", "510", "610"})
            Kosgu[this->AddElement(QStringLiteral("СПРАВОЧНИК.КОСГУ"), QString::fromLatin1(code), QString::fromLatin1(code))] = QString::fromLatin1(code);
        Journal = this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("2"), QStringLiteral("Журнал операций с безналичными денежными средствами"));
        const int incomes = this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("4"), QStringLiteral("Журнал операций расчетов с дебиторами"));
        for (const char* code : {"201.11", "205.21"})
            this->SetAccountField(QString::fromLatin1(code), QStringLiteral("IDJE_"), QString::number(Journal));
        this->SetAccountField(QStringLiteral("401.10"), QStringLiteral("IDJE_"), QString::number(incomes));
        QList<int> kbk, kosgu;
        for (const auto& [id, code] : Kbk)
            kbk << id;
        for (const auto& [id, code] : Kosgu)
            kosgu << id;
        const std::pair<const char*, const char*> pairs[] = {{"201.11", "401.10"}, {"205.21", "401.10"}, {"201.11", "205.21"}, {"401.10", "201.11"}};
        TTotalsBook book;
        QRandomGenerator random(20241220);
        for (int i = 0; i < 200; ++i) {
            const auto& [debit, credit] = pairs[random.bounded(4)];
            const int k = kbk[random.bounded(3)];
            book.Entries.push_back(BudgetEntry(QDate(2024, 1, 1).addDays(random.bounded(366)), QString::fromLatin1(debit), QString::fromLatin1(credit),
                                               double(1 + random.bounded(500000)) / 100, {k, kosgu[random.bounded(3)]},
                                               {k, kosgu[random.bounded(3)]}));
        }
        EXPECT_NO_FATAL_FAILURE(this->Post(book));
        const QString file = this->Forms.path() + QStringLiteral("/budget.journal");
        TLedgerJournalExport exporter;
        EXPECT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
        return file;
    }

    TR2011RepForm* Open(int number)
    {
        RunReportByNumber(nullptr, number, 0, false);
        return qobject_cast<TR2011RepForm*>(OpenReportForm());
    }

    void Choose(TR2011RepForm* form, const QDate& begin, const QDate& end)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctRefChoiceFrameJe->TakeFoundElement(Journal);
        form->ApplicationEvents1Idle();
    }

    int Runs = 0, Entries = 0;
    QString Key, PageText;
    std::map<QString, qint64> Rows;
    // "type|debit code|credit code|person id (operation text on entry rows)|caption" -> kopecks.
    std::map<QString, qint64> PersonRows;

    static QString CodeOf(int accountId)
    {
        if (accountId == 0)
            return {};
        TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), -1);
        if (!chart.Open() || !chart.LocateRecord(QStringLiteral("_ID_"), cds::Value(accountId), true, 0))
            return QStringLiteral("?");
        return chart.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
    }
};
TYPED_TEST_SUITE(R2011BudgetJournals, LedgerStorages);

const QDate kJournalBegin(2024, 4, 1), kJournalEnd(2024, 9, 30);

}  // namespace

TYPED_TEST(R2011BudgetJournals, Form0511802OfAGeneratedYearEqualsHledger)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const QString file = this->PostBudgetYear();
    auto* form = this->Open(802);
    ASSERT_NE(form, nullptr);
    // The detail is fixed to the journal of form 0511802; its box hidden, the form type shown.
    EXPECT_EQ(form->ctDBComboBoxDetail->currentText(), QStringLiteral("Журнал (ф. 0511802)"));
    EXPECT_FALSE(form->ctDBComboBoxDetail->isEnabled());
    EXPECT_TRUE(form->ctGroupBoxDetail->isHidden());
    EXPECT_FALSE(form->ctDBRadioGroupFormTyp->isHidden());
    this->Choose(form, kJournalBegin, kJournalEnd);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 1);
    EXPECT_EQ(this->Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802"));
    EXPECT_TRUE(this->PageText.endsWith(QStringLiteral("  Журнал операций № 2  лист &P листов &N"))) << this->PageText.toStdString();

    // hledger's postings of the journal's accounts: an entry counted once, by its credit side when
    // both sides are the journal's; the balances by account and КБК before and after the period.
    QString error;
    const auto postings = tJournalBalances::RegisterPostings(file, QStringLiteral("^(201\\.11|205\\.21)$"), kJournalEnd, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // The accounts as the journal numbers them.
    auto number = [](const QString& code) {
        TAccount account;
        QString text;
        account.GetBudgetAccountNumber(AccountIdByCode(code), 0, 0, false, text);
        return text;
    };
    std::map<QString, qint64> expected;
    int entries = 0;
    for (const tJournalBalances::TRegisterPosting& p : postings) {
        std::map<QString, QString> tags = p.Tags;
        const QString own = QStringLiteral("%1|%2|%3").arg(number(p.Account), this->Kbk[tags["a1"].toInt()], this->Kosgu[tags["a2"].toInt()]);
        const QString other =
            QStringLiteral("%1|%2|%3").arg(number(tags["corr"]), this->Kbk[tags["other1"].toInt()], this->Kosgu[tags["other2"].toInt()]);
        const QString balance = QStringLiteral("|%1|%2|000|||").arg(number(p.Account), this->Kbk[tags["a1"].toInt()]);
        const qint64 cents = p.Cents;
        if (p.Date < kJournalBegin)
            expected[QStringLiteral("0") + balance] += cents;
        expected[QStringLiteral("2") + balance] += cents;
        if (p.Date < kJournalBegin)
            continue;
        const bool otherInJournal = tags["corr"] == QLatin1String("201.11") || tags["corr"] == QLatin1String("205.21");
        if (cents > 0 && otherInJournal)
            continue;
        ++entries;
        expected[QStringLiteral("1|") + (cents > 0 ? own + QLatin1Char('|') + other : other + QLatin1Char('|') + own)] += std::abs(cents);
    }
    for (auto it = expected.begin(); it != expected.end();)
        it = it->second == 0 ? expected.erase(it) : std::next(it);
    EXPECT_GT(entries, 50);
    EXPECT_EQ(this->Entries, entries);
    EXPECT_EQ(this->Rows, expected);
    ExpectXlsReadBack(*form->Report, this->Forms.path(), 10);

    // The form type "0504071" takes the template of form 0504072.
    form->FormTypButtons->button(1)->click();
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(this->Runs, 2);
    EXPECT_EQ(this->Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0504072"));
    CloseReportWindows();
}

TYPED_TEST(R2011BudgetJournals, OtherOperationsFoldADocumentsEntriesBetweenTheSameAccounts)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->PostBudgetYear();
    auto* form = this->Open(903);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctDBComboBoxDetail->currentText(), QStringLiteral("Журнал прочие"));
    EXPECT_FALSE(form->ctDBComboBoxDetail->isEnabled());
    this->Choose(form, kJournalBegin, kJournalEnd);
    ASSERT_TRUE(form->ctDBCheckBoxTurnOffOnAccount->isEnabled());
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 1);
    EXPECT_EQ(this->Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ПО_ПРОЧИМ_ОПЕРАЦИЯМ"));
    EXPECT_EQ(this->PageText, QStringLiteral("2"));
    const int rows = this->Entries;
    const std::map<QString, qint64> sums = this->Rows;
    // The generated entries belong to no document: folded, entries of the same accounts and codes
    // are one row with their sum.
    form->ctDBCheckBoxTurnOffOnAccount->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 2);
    EXPECT_LT(this->Entries, rows);
    EXPECT_EQ(this->Entries, int(this->Rows.size()));
    EXPECT_EQ(this->Rows, sums);
    ExpectXlsReadBack(*form->Report, this->Forms.path(), 10);
    CloseReportWindows();
}

// The journals book's report command: the form opens with the journal chosen, its panel disabled.
TYPED_TEST(R2011BudgetJournals, TheJournalsBookOpensTheFormWithItsJournalChosen)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->PostBudgetYear();
    ASSERT_TRUE(RunReportForObject(nullptr, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ"), QStringLiteral("Журнал операций"), this->Journal));
    auto* form = qobject_cast<TR2011RepForm*>(OpenReportForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->JournalId, this->Journal);
    EXPECT_EQ(form->ctRefChoiceFrameJe->FieldValue(), this->Journal);
    EXPECT_FALSE(form->ctRefChoiceFrameJe->isEnabled());
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_IDJE_")).toInt(), this->Journal);
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_DETAIL_")).toString().trimmed(), QStringLiteral("Журнал (ф. 0511802)"));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    CloseReportWindows();
}

// Journal "7" by materially responsible person over a quarter: the balances of the materials' and
// fixed assets' registers on the account's rows and on each person's, the entries of the documents
// that moved a card (an internal transfer once, a document with two records on a card once, an entry
// of another item or without the item's book not at all, an unposted entry not at all), the
// investments on 106.31 with the entry between 106.31 and the journal's own account left out. The
// persons' balances equal the registers as isql-fb or python3-dbfread read them, 106.31 equals hledger.
TYPED_TEST(R2011BudgetJournals, JournalSevenByPersonTakesTheRegistersBalancesAndMovements)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    const QString file = this->PostNonFinancialAssets();
    auto* form = this->Open(802);
    ASSERT_NE(form, nullptr);
    const QDate begin(2024, 4, 1), end(2024, 6, 30);
    form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
    form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
    // The switch is offered for journal "7" only.
    form->ctRefChoiceFrameJe->TakeFoundElement(this->Journal7);
    form->ApplicationEvents1Idle();
    ASSERT_FALSE(form->ctCheckBoxInMOL->isHidden());
    form->ctCheckBoxInMOL->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_EQ(this->Runs, 1);
    EXPECT_EQ(this->Key, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ_0511802"));
    EXPECT_TRUE(this->PageText.endsWith(QStringLiteral("  Журнал операций № 7  лист &P листов &N"))) << this->PageText.toStdString();

    const QString mol1 = QString::number(this->Mol1), mol2 = QString::number(this->Mol2), os = QString::number(this->Asset1);
    const QString c1 = this->Caption1, c2 = this->Caption2, c3 = this->AssetCaption;
    const std::map<QString, qint64> expected = {
        // materials: 1000 + 500 at the start; 300 written off and 200 moved to Петров
        {QStringLiteral("0|105.36||0|"), 150000},
        {QStringLiteral("0|105.36||%1|%2").arg(mol1, c1), 150000},
        {QStringLiteral("2|105.36||0|"), 120000},
        {QStringLiteral("2|105.36||%1|%2").arg(mol1, c1), 100000},
        {QStringLiteral("2|105.36||%1|%2").arg(mol2, c2), 20000},
        {QStringLiteral("1|401.20|105.36|Списание-Бумага|%1").arg(c1), 30000},
        {QStringLiteral("1|105.36|105.36|Перемещение-Бумага|%1 %2").arg(c1, c2), 20000},
        // fixed assets: the computer and its depreciation; the printer disposed of before the quarter
        {QStringLiteral("0|101.34||0|"), 1000000},
        {QStringLiteral("0|101.34||%1|%2").arg(os, c3), 1000000},
        {QStringLiteral("0||104.34|0|"), 200000},
        {QStringLiteral("0||104.34|%1|%2").arg(os, c3), 200000},
        {QStringLiteral("2|101.34||0|"), 1000000},
        {QStringLiteral("2|101.34||%1|%2").arg(os, c3), 1000000},
        {QStringLiteral("2||104.34|0|"), 250000},
        {QStringLiteral("2||104.34|%1|%2").arg(os, c3), 250000},
        {QStringLiteral("1|401.20|104.34|Амортизация-Компьютер|%1").arg(c3), 50000},
        // investments: 400 before, 700 in, 250 put into service (left to the registers)
        {QStringLiteral("0|106.31||0|"), 40000},
        {QStringLiteral("2|106.31||0|"), 85000},
        {QStringLiteral("1|106.31|302.34|Вложения|"), 70000}};
    EXPECT_EQ(this->PersonRows, expected);
    ExpectXlsReadBack(*form->Report, this->Forms.path(), 10);

    // 106.31 as hledger has it.
    if (!QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty()) {
        QString error;
        qint64 opening = 0, closing = 0;
        for (const tJournalBalances::TRegisterPosting& p : tJournalBalances::RegisterPostings(file, QStringLiteral("^106\\.31$"), end, &error)) {
            closing += p.Cents;
            if (p.Date < begin)
                opening += p.Cents;
        }
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(this->PersonRows[QStringLiteral("0|106.31||0|")], opening);
        EXPECT_EQ(this->PersonRows[QStringLiteral("2|106.31||0|")], closing);
    }

    // Each person's materials as the stored register says: the stated balance and the movements.
    std::map<QString, qint64> stored;
    std::map<int, QString> owner;
    for (const QString& row : this->ToolRows(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {QStringLiteral("ID_"), QStringLiteral("IDMOL_"), QStringLiteral("BSUMSEB_")})) {
        const QStringList c = row.split(QLatin1Char('|'));
        ASSERT_EQ(c.size(), 3) << row.toStdString();
        owner[int(c[0].trimmed().toDouble())] = QString::number(int(c[1].trimmed().toDouble()));
        for (const char* type : {"0", "2"})
            stored[QString::fromLatin1(type) + QLatin1Char('|') + owner[int(c[0].trimmed().toDouble())]] += qRound64(c[2].trimmed().toDouble() * 100);
    }
    const QStringList moves = this->ToolRows(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                                             {QStringLiteral("CONNECT_"), QStringLiteral("DOCDATE_"), QStringLiteral("ISCREDIT_"), QStringLiteral("SUMSEB_")});
    for (const QString& row : moves) {
        const QStringList c = row.split(QLatin1Char('|'));
        ASSERT_EQ(c.size(), 4) << row.toStdString();
        // isql-fb writes "15-FEB-2024", dbfread "2024-02-15".
        QDate date = QDate::fromString(c[1].trimmed().left(10), Qt::ISODate);
        if (!date.isValid())
            date = QLocale::c().toDate(c[1].trimmed(), QStringLiteral("dd-MMM-yyyy"));
        const qint64 sum = qRound64(c[3].trimmed().toDouble() * 100) * (c[2].trimmed() == QLatin1String("1") ? -1 : 1);
        const QString person = owner[int(c[0].trimmed().toDouble())];
        if (date < begin)
            stored[QStringLiteral("0|") + person] += sum;
        if (date <= end)
            stored[QStringLiteral("2|") + person] += sum;
    }
    for (auto it = stored.begin(); it != stored.end();)
        it = it->second == 0 ? stored.erase(it) : std::next(it);
    std::map<QString, qint64> reported;
    for (const auto& [key, sum] : this->PersonRows) {
        const QStringList c = key.split(QLatin1Char('|'));
        if (c[0] != QLatin1String("1") && c[1] == QLatin1String("105.36") && c[3] != QLatin1String("0"))
            reported[c[0] + QLatin1Char('|') + c[3]] += sum;
    }
    EXPECT_EQ(reported, stored);

    // Folded, a document's entries between the same accounts are one row, the sums kept.
    form->ctDBCheckBoxTurnOffOnAccount->setChecked(true);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    qint64 entries = 0;
    for (const auto& [key, sum] : this->PersonRows)
        if (key.startsWith(QLatin1String("1|")))
            entries += sum;
    EXPECT_EQ(entries, 30000 + 20000 + 50000 + 70000);

    // Broken by Ctrl+C while the registers are walked: a message and no book.
    const int runs = this->Runs;
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(this->Runs, runs);

    // Another journal offers no switch, and it is cleared.
    form->ctRefChoiceFrameJe->TakeFoundElement(this->Journal7 == 0 ? 0 : this->AddElement(QStringLiteral("СПРАВОЧНИК.ЖУРНАЛ_ПРОВОДКИ"), QStringLiteral("8"), QStringLiteral("Журнал прочих операций")));
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctCheckBoxInMOL->isHidden());
    EXPECT_FALSE(form->ctCheckBoxInMOL->isChecked());
    CloseReportWindows();
}
