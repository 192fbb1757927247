#pragma once
// The world of the budget obligation reports: the documents configuration in budget mode, a budget
// chart (limits received, handed on and brought to the institution, obligations, payments,
// financing, the plan of the estimate, the settlements with suppliers and the income account),
// КБК with their chief manager, section, target article and kind of expenses, КОСГУ in a group,
// the details of КОСГУ, personal accounts of two Treasury kinds and a bank account, departments,
// counterparties and contracts (a state contract with its execution document and its financing
// schedule, its sub-contract, another counterparty's state contract whose execution document is
// of an unknown kind), and the entries of the first quarter of 2025 (one of 2024) posted into the
// totals, once per storage. The amounts are chosen so that every report row is worked out by hand
// in the tests.

#include "tBudgetFormFixture.h"

namespace tLimits {

using tBudgetForms::Storages;
using tBudgetForms::TBudgetWorld;
using tBudgetForms::Rows;

template <bool Dbf>
class TLimitsSuite : public tBudgetForms::TBudgetFormSuite<Dbf>
{
protected:
    using tBudgetForms::TBudgetFormSuite<Dbf>::World;
    using tBudgetForms::TBudgetFormSuite<Dbf>::Book;
    using tBudgetForms::TBudgetFormSuite<Dbf>::Entry;

    QStringList FormClasses() const override
    {
        return {QStringLiteral("TR2050RepForm"), QStringLiteral("TR2051RepForm"), QStringLiteral("TR2052RepForm"),
                QStringLiteral("TR2070RepForm"), QStringLiteral("TR9000RepForm")};
    }
    void Prepare() override { EXPECT_TRUE(this->Host().SetBudgetMode(true)) << this->Host().Error.toStdString(); }

    // The stored options of every form a test opens are put back when it ends, however it ends:
    // a run stores the boxes, types and choices the test set, and the next test opening the form
    // would start from them.
    void TearDown() override
    {
        tReports::CloseReportWindows();
        for (auto it = FKeptOptions.cbegin(); it != FKeptOptions.cend(); ++it)
            PutBackOptions(it.key(), it.value());
        FKeptOptions.clear();
        tBudgetForms::TBudgetFormSuite<Dbf>::TearDown();
    }

    // An account of the budget chart: its parent, source of finance and analytics' books.
    int BudgetAccount(const char* code, int parent, const QStringList& books, bool group = false, const char* source = "БТ")
    {
        const QString c = QString::fromUtf8(code);
        const int id = this->ChartAccount(c, group, parent, QString::fromUtf8(source), books.value(0), books.value(1), QString(), books.mid(2));
        EXPECT_GT(id, 0) << code;
        World().Ids.insert(c, id);
        return id;
    }

    void Build() override;
    void BuildContracts();
    void BuildImported();

public:
    // The form a menu command opens over the world's legal entity and the period; the options it
    // had stored before the test are put back after it.
    template <typename TForm>
    TForm* Open(int command, const QString& begin, const QString& end)
    {
        TForm* form = tBudgetForms::TBudgetFormSuite<Dbf>::template Open<TForm>(command, begin, end);
        KeepOptions(form);
        return form;
    }

    // The options a form opened otherwise had stored before the test, put back after it.
    void KeepOptions(TCustomReportForm* form)
    {
        if (form && form->ParamRecord && !FKeptOptions.contains(form->ParamRecord->TableKey))
            FKeptOptions.insert(form->ParamRecord->TableKey, StoredOptions(form->ParamRecord->TableKey));
    }

    // An imported document of the kind ("ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ", ...) of an institution for its own
    // period, written as the interchange writes it: the journal record, the header and the rows
    // (values by column name); its journal id.
    int Imported(const char* kind, int institution, const QDate& from, const QDate& to, const QString& account,
                 const QList<QVariantMap>& rows, bool deleted = false)
    {
        auto& host = this->Host();
        const QString k = QString::fromUtf8(kind);
        const int record = host.AddRow(QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"),
                                       {{QStringLiteral("IDURL_"), World().Entity}, {QStringLiteral("IDKAG_"), institution},
                                        {QStringLiteral("IDCODE_"), this->KindId(kind)}, {QStringLiteral("KIND_"), k},
                                        {QStringLiteral("DOCDATE_"), to}, {QStringLiteral("DOCNUM_"), QStringLiteral("И-1")},
                                        {QStringLiteral("DEL_"), deleted ? QStringLiteral("1") : QStringLiteral("0")}});
        EXPECT_GT(record, 0);
        host.AddRow(QStringLiteral("ДОКУМЕНТ.") + k, {{QStringLiteral("CONNECT_"), record}, {QStringLiteral("BDATE_"), from},
                                                      {QStringLiteral("EDATE_"), to}, {QStringLiteral("LS_"), account},
                                                      {QStringLiteral("IDKAG_"), institution}});
        int npp = 0;
        for (QVariantMap row : rows) {
            row.insert(QStringLiteral("CONNECT_"), record);
            row.insert(QStringLiteral("NPP_"), ++npp);
            if (!row.contains(QStringLiteral("LS_")))
                row.insert(QStringLiteral("LS_"), account);
            host.AddRow(QStringLiteral("ДОК.ТАБЛИЦА.") + k, row);
        }
        return record;
    }

    // hledger's turnover (kopecks) of one side (1 debit, -1 credit) of the postings on the
    // accounts (each with its sub-accounts) up to the end (exclusive), with up to two tags.
    static qint64 Hledger(const QStringList& accounts, int side, const QDate& end, const QString& tag = QString(),
                          int value = 0, const QString& tag2 = QString(), int value2 = 0, const QDate& begin = QDate())
    {
        if (!tJournalBalances::Installed(QStringLiteral("hledger")))
            return -1;
        QTemporaryDir out;
        const QString journal = tBudgetForms::ExportJournal(out.path());
        tJournalBalances::TQuery q;
        q.Begin = begin;
        q.End = end;
        q.Side = side;
        q.Tag = tag;
        q.Value = QString::number(value);
        q.Tag2 = tag2;
        q.Value2 = QString::number(value2);
        QString error;
        qint64 sum = 0;
        for (const auto& [name, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), journal, q, &error))
            for (const QString& account : accounts)
                if (name == account || name.startsWith(account + QLatin1Char(':')))
                    sum += kopecks;
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return sum;
    }

    // The sheet the last run of the form built, read back through xlrd (empty without xlrd).
    template <typename TForm>
    static QString Sheet(TForm* form, int columns)
    {
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        EXPECT_NE(editor, nullptr);
        if (!editor || XlsTestUtil::PythonWithXlrd().isEmpty())
            return QString();
        QTemporaryDir out;
        return tReports::XlrdShownRows(editor->Book(), out.path(), columns).join(QLatin1Char('\n'));
    }

private:
    // The stored rows of an options table: the values of their data fields by the row's id.
    using TStoredRows = QHash<qint64, QList<cds::Value>>;

    static TStoredRows StoredOptions(const QString& table)
    {
        TStoredRows rows;
        TDnDataSet set(nullptr, table);
        EXPECT_TRUE(set.Open()) << table.toStdString();
        cds::ClientDataSet& c = *set.ctClientDataSet1;
        for (set.First(); !c.Eof(); set.Next()) {
            QList<cds::Value> values;
            for (int i = 0; i < c.FieldCount(); ++i)
                values << (c.Fields(i)->Kind() == cds::FieldKind::Data ? c.Fields(i)->AsValue() : cds::Value());
            rows.insert(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))), values);
        }
        return rows;
    }

    // The rows written back as they were; a row the test's runs added is taken away, so that the
    // next test opens the form as on its first day.
    static void PutBackOptions(const QString& table, const TStoredRows& kept)
    {
        TDnDataSet set(nullptr, table);
        ASSERT_TRUE(set.Open()) << table.toStdString();
        cds::ClientDataSet& c = *set.ctClientDataSet1;
        bool changed = false;
        set.First();
        while (!c.Eof()) {
            const auto row = kept.constFind(RefIdOf(set.GetFieldValue(QStringLiteral("_ID_"))));
            if (row == kept.cend()) {
                c.Delete();
                changed = true;
                continue;
            }
            for (int i = 0; i < c.FieldCount() && i < row->size(); ++i) {
                cds::Field* f = c.Fields(i);
                if (f->Kind() != cds::FieldKind::Data || f->AsValue() == row->at(i))
                    continue;
                if (c.State() == cds::DataSetState::Browse)
                    set.Edit();
                f->SetValue(row->at(i));
                changed = true;
            }
            if (c.State() != cds::DataSetState::Browse)
                set.Post();
            set.Next();
        }
        if (changed)
            EXPECT_TRUE(set.ApplyUpdates(false)) << table.toStdString();
    }

    QHash<QString, TStoredRows> FKeptOptions;
};

template <bool Dbf>
void TLimitsSuite<Dbf>::Build()
{
    TBudgetWorld& w = World();
    auto& ids = w.Ids;
    ids.insert(QStringLiteral("kind"), this->KindId("ПОСТУПЛЕНИЕ_МПЗ"));
    ids.insert(QStringLiteral("close"), this->KindId("ЗАКРЫТИЕ_ПЕРИОДА"));
    const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    const QString accounts = QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    const QString details = QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"), parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    auto code = [](const char* c) { return QVariantMap{{QStringLiteral("CODE_"), QString::fromUtf8(c)}, {QStringLiteral("DESCR_"), QString::fromUtf8(c)}}; };

    // The classification: a code with its four parts and an additional code, a code without parts.
    Book("ppp", QStringLiteral("СПРАВОЧНИК.ППП"), code("075"));
    Book("fkr", QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЫ"), code("0701"));
    Book("kcsr", QStringLiteral("СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"), code("4200100"));
    Book("kvr", QStringLiteral("СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"), code("001"));
    Book("kbk_a", kbkBook, {{QStringLiteral("CODE_"), QStringLiteral("075 0701 4200100 001")}, {QStringLiteral("VIDKLASS_"), QStringLiteral("0")},
                            {QStringLiteral("IDPPP_"), ids["ppp"]}, {QStringLiteral("IDRAZDEL_"), ids["fkr"]},
                            {QStringLiteral("IDCELST_"), ids["kcsr"]}, {QStringLiteral("IDVIDR_"), ids["kvr"]},
                            {QStringLiteral("DOPCODE_"), QStringLiteral("Д1")}});
    Book("kbk_b", kbkBook, {{QStringLiteral("CODE_"), QStringLiteral("07507024210000001")}, {QStringLiteral("VIDKLASS_"), QStringLiteral("0")}});
    const int g220 = Book("kosgu_220", kosguBook, {{QStringLiteral("CODE_"), QStringLiteral("220")}, {QStringLiteral("DESCR_"), QStringLiteral("Работы, услуги")}}, true);
    for (const char* c : {"225", "226"})
        Book((std::string("kosgu_") + c).c_str(), kosguBook, {{QStringLiteral("CODE_"), QString::fromUtf8(c)}, {QStringLiteral("PARENT_"), g220},
                                                              {QStringLiteral("DESCR_"), QStringLiteral("КОСГУ ") + QString::fromUtf8(c)}});
    Book("det1", details, code("001"));
    Book("det0", details, code("000"));

    // The personal accounts: two of a spending unit's kind, an administrator's, a bank account.
    const int kinds = ShellServices()->ReferenceIdByKind(QStringLiteral("ПЕРЕЧИСЛЕНИЕ.ВИДЫ_Л_СЧ_КАЗНАЧЕЙСТВА"));
    EXPECT_GT(kinds, 0);
    Book("ls_kind_unit", QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{QStringLiteral("CONNECT_"), kinds}, {QStringLiteral("DESCR_"), QStringLiteral("Счет распорядителя")}});
    Book("ls_kind_adm", QStringLiteral("СПРАВОЧНИК.ПЕРЕЧИСЛЕНИЯ"), {{QStringLiteral("CONNECT_"), kinds}, {QStringLiteral("DESCR_"), QStringLiteral("Счет администратора")}});
    Book("k_treasury", parties, {{QStringLiteral("DESCR_"), QStringLiteral("УФК по области")}});
    auto personal = [&](const char* name, const char* number, int treasury, int kind) {
        Book(name, accounts, {{QStringLiteral("OWNER_"), w.Entity}, {QStringLiteral("DESCR_"), QString::fromUtf8(number)},
                              {QStringLiteral("IDKAZN_"), treasury}, {QStringLiteral("IDVIDLS_"), kind}});
    };
    personal("ls_unit", "03751000010", ids["k_treasury"], ids["ls_kind_unit"]);
    personal("ls_unit2", "03751000020", ids["k_treasury"], ids["ls_kind_unit"]);
    personal("ls_adm", "04751000030", ids["k_treasury"], ids["ls_kind_adm"]);
    personal("ls_bank", "40702810000000000001", 0, 0);

    // The chart: the limits, obligations and payments keep КБК, КОСГУ, the personal account, the
    // contract and the detail of КОСГУ.
    const QStringList limitBooks{kbkBook, kosguBook, accounts};
    const QStringList obligationBooks{kbkBook, kosguBook, accounts, contracts, details};
    BudgetAccount("501.13.1", 0, limitBooks);
    BudgetAccount("501.14.1", 0, limitBooks);
    BudgetAccount("501.15.1", 0, limitBooks);
    BudgetAccount("501.25.1", 0, limitBooks);
    BudgetAccount("503.15.1", 0, limitBooks);
    const int a502 = BudgetAccount("502", 0, {}, true);
    const int a50210 = BudgetAccount("502.10", a502, {}, true);
    BudgetAccount("502.11", a50210, obligationBooks);
    BudgetAccount("502.12", a50210, obligationBooks);
    BudgetAccount("304.05", 0, obligationBooks);
    const int sof = BudgetAccount("СОФ", 0, {}, true);
    BudgetAccount("СОФ.ОФ", sof, limitBooks);
    const int smt = BudgetAccount("СМТ", 0, {}, true);
    BudgetAccount("СМТ.РВ", smt, limitBooks, false, "ВБ");

    const int a = ids["kbk_a"], b = ids["kbk_b"], k225 = ids["kosgu_225"], k226 = ids["kosgu_226"];
    const int ls = ids["ls_unit"], ls2 = ids["ls_unit2"], bank = ids["ls_bank"], d1 = ids["det1"], d0 = ids["det0"];
    BuildContracts();
    const int c1 = ids["dog1"], c2 = ids["dog2"];
    auto d = [](int month, int day) { return QDate(2025, month, day); };
    const QList<int> base{a, k225, ls};
    // Limits received (one in the period's last month, one of another personal account of the
    // kind, one on a second received-limits account), handed on, and one on the card's date.
    Entry("l_jan", d(1, 15), "501.15.1", base, "501.13.1", base, 5000, QStringLiteral("Л-1"));
    Entry("l_25", d(1, 20), "501.25.1", base, "501.13.1", base, 250, QStringLiteral("Л-2"));
    Entry("l_other", d(2, 10), "501.15.1", {b, k225, ls2}, "501.13.1", {b, k225, ls2}, 300, QStringLiteral("Л-3"));
    Entry("l_mar", d(3, 5), "501.15.1", {a, k226, ls}, "501.13.1", {a, k226, ls}, 700, QStringLiteral("Л-4"));
    Entry("l_out", d(3, 10), "501.13.1", base, "501.14.1", base, 400, QStringLiteral("Л-5"));
    Entry("l_date", d(3, 15), "501.15.1", base, "501.14.1", base, 999, QStringLiteral("Л-6"));
    Entry("l_appr", d(2, 1), "503.15.1", base, "501.13.1", base, 800, QStringLiteral("А-1"));
    // Financing, the obligations (one on a second obligation account of the same key, one of the
    // period close) and the payments with a refund.
    Entry("f_1", d(1, 10), "СОФ.ОФ", base, "501.13.1", base, 2000, QStringLiteral("Ф-1"));
    Entry("o_1", d(2, 1), "501.13.1", base, "502.11", {a, k225, ls, c1, d1}, 1000, QStringLiteral("БО-1"));
    Entry("o_2", d(2, 2), "501.13.1", base, "502.11", {a, k225, ls, c2, d0}, 300, QStringLiteral("БО-2"));
    Entry("o_12", d(2, 3), "501.13.1", base, "502.12", {a, k225, ls, c1, d1}, 200, QStringLiteral("БО-3"));
    Entry("o_close", d(3, 31), "501.13.1", base, "502.11", {a, k225, ls, c1, d1}, 777, QStringLiteral("ЗП-1"), ids["close"]);
    Entry("p_1", d(2, 15), "502.11", {a, k225, ls, c1, d1}, "304.05", {a, k225, ls, c1, d1}, 400, QStringLiteral("ПП-1"));
    Entry("p_back", d(2, 20), "304.05", {a, k225, ls, c1, d1}, "501.13.1", base, 100, QStringLiteral("ПП-2"));
    // The bank account's payment and plan.
    Entry("b_pay", d(3, 3), "502.11", {a, k225, bank, c1, d1}, "304.05", {a, k225, bank, c1, d1}, 50, QStringLiteral("ПП-3"));
    Entry("b_plan", d(3, 12), "304.05", {a, k225, bank, 0, 0}, "СМТ.РВ", {a, k225, bank}, 900, QStringLiteral("П-1"));
    BuildImported();
}

template <bool Dbf>
void TLimitsSuite<Dbf>::BuildContracts()
{
    TBudgetWorld& w = World();
    auto& ids = w.Ids;
    const QString kbkBook = QStringLiteral("СПРАВОЧНИК.КБК"), kosguBook = QStringLiteral("СПРАВОЧНИК.КОСГУ");
    const QString contracts = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"), parties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    Book("dep1", QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), {{QStringLiteral("DESCR_"), QStringLiteral("Бухгалтерия")}, {QStringLiteral("OWNER_"), w.Entity}});
    Book("dep2", QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), {{QStringLiteral("DESCR_"), QStringLiteral("Склад")}, {QStringLiteral("OWNER_"), w.Entity}});
    Book("k_firm", parties, {{QStringLiteral("DESCR_"), QStringLiteral("ООО Поставщик")}});
    Book("k_shop", parties, {{QStringLiteral("DESCR_"), QStringLiteral("ИП Магазин")}});
    auto contract = [&](const char* name, const char* descr, int owner, int parent, int department, const char* registry) {
        Book(name, contracts, {{QStringLiteral("DESCR_"), QString::fromUtf8(descr)}, {QStringLiteral("OWNER_"), owner},
                               {QStringLiteral("PARENT_"), parent}, {QStringLiteral("IDPODR_"), department},
                               {QStringLiteral("GKREESNUM_"), QString::fromUtf8(registry)}});
    };
    contract("dog1", "Контракт 1", ids["k_firm"], 0, ids["dep1"], "0373100000125000001");
    contract("dog1a", "Допсоглашение 1", ids["k_firm"], ids["dog1"], ids["dep1"], "");
    contract("dog2", "Договор 2", ids["k_firm"], 0, ids["dep2"], "");
    contract("dog3", "Контракт 3", ids["k_shop"], 0, ids["dep1"], "0373100000125000003");
    // The execution documents: the state contract executed ("0"), the other of an unknown kind.
    for (const auto& [contractName, type] : {std::pair{"dog1", "0"}, std::pair{"dog3", "5"}})
        this->Host().AddRow(QStringLiteral("ДОКУМЕНТ.ГОСКОНТРАКТ_ИСПОЛНЕНИЕ"),
                            {{QStringLiteral("IDDOG_"), ids[contractName]}, {QStringLiteral("TYPE_"), QString::fromUtf8(type)}});
    // The financing schedules: the state contract's year and the next, and its sub-contract's.
    auto plan = [&](const char* owner, const char* year, double sum) {
        this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.ФИНАНСИРОВАНИЕ_ГОСКОНТРАКТА"),
                            {{QStringLiteral("OWNER_"), ids[owner]}, {QStringLiteral("CODE_"), QString::fromUtf8(year)},
                             {QStringLiteral("IFIN_"), QStringLiteral("БТ")}, {QStringLiteral("IDKBK_"), ids["kbk_a"]},
                             {QStringLiteral("IDKOSGU_"), ids["kosgu_226"]}, {QStringLiteral("SUM_"), sum},
                             {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});
    };
    plan("dog1", "2025", 3000);
    plan("dog1", "2026", 999);
    plan("dog1a", "2025", 111);

    // The settlements with suppliers keep КБК, the counterparty and the contract; the КОСГУ of
    // "302" comes from the settings of КОСГУ.
    const QStringList settlementBooks{kbkBook, parties, contracts};
    const int a206 = this->BudgetAccount("206", 0, {}, true);
    this->BudgetAccount("206.26", a206, settlementBooks);
    const int a302 = this->BudgetAccount("302", 0, {}, true);
    this->BudgetAccount("302.26", a302, settlementBooks);
    const int a401 = this->BudgetAccount("401", 0, {}, true);
    this->BudgetAccount("401.20", a401, {kbkBook, kosguBook});
    const int a201 = this->BudgetAccount("201", 0, {}, true);
    this->BudgetAccount("201.11", a201, {kbkBook});
    this->Host().AddRow(QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_КОСГУ"),
                        {{QStringLiteral("IDACC_"), a302}, {QStringLiteral("IDRKOSGU_"), ids["kosgu_226"]},
                         {QStringLiteral("ELEMENT_"), QStringLiteral("1")}, {QStringLiteral("DEL_"), QStringLiteral("0")}});

    const int a = ids["kbk_a"], k226 = ids["kosgu_226"], firm = ids["k_firm"], shop = ids["k_shop"];
    const int c1 = ids["dog1"], c1a = ids["dog1a"], c2 = ids["dog2"], c3 = ids["dog3"];
    auto d = [](int month, int day) { return QDate(2025, month, day); };
    // An obligation of 2024 still open; an advance, obligations (one of the sub-contract), a
    // payment, an entry between two settlement accounts and a reversed obligation of 2025.
    Entry("c_open", QDate(2024, 12, 10), "401.20", {a, k226}, "302.26", {a, firm, c2}, 400, QStringLiteral("Д-0"));
    Entry("c_adv", d(1, 5), "206.26", {a, firm, c1}, "201.11", {a}, 500, QStringLiteral("Д-1"));
    Entry("c_obl", d(1, 10), "401.20", {a, k226}, "302.26", {a, firm, c1}, 2000, QStringLiteral("Д-2"));
    Entry("c_pay", d(2, 10), "302.26", {a, firm, c1}, "201.11", {a}, 1200, QStringLiteral("Д-3"));
    Entry("c_sub", d(2, 12), "401.20", {a, k226}, "302.26", {a, firm, c1a}, 300, QStringLiteral("Д-4"));
    Entry("c_dog2", d(2, 15), "401.20", {a, k226}, "302.26", {a, firm, c2}, 700, QStringLiteral("Д-5"));
    Entry("c_both", d(2, 20), "206.26", {a, firm, c1}, "302.26", {a, firm, c1}, 100, QStringLiteral("Д-6"));
    Entry("c_rev", d(3, 1), "302.26", {a, firm, c2}, "401.20", {a, k226}, 50, QStringLiteral("Д-7"));
    Entry("c_shop", d(3, 2), "401.20", {a, k226}, "302.26", {a, shop, c3}, 90, QStringLiteral("Д-8"));
}

template <bool Dbf>
void TLimitsSuite<Dbf>::BuildImported()
{
    TBudgetWorld& w = World();
    auto& ids = w.Ids;
    Book("inst1", QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Школа № 1")}});
    Book("inst2", QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Школа № 2")}});
    Book("payee1", QStringLiteral("СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ"), {{QStringLiteral("CODE_"), QStringLiteral("П1")}, {QStringLiteral("DESCR_"), QStringLiteral("АО Энергосбыт")}});
    Book("payee2", QStringLiteral("СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ"), {{QStringLiteral("CODE_"), QStringLiteral("П2")}, {QStringLiteral("DESCR_"), QStringLiteral("МУП Водоканал")}});
    // A payment row: its classification (КОСГУ by name), payee, date, number, amount and account.
    auto pay = [&ids](const char* kosgu, const char* payee, const QDate& date, const char* number, double sum, const char* account) {
        return QVariantMap{{QStringLiteral("IDPPP_"), ids["ppp"]},       {QStringLiteral("IDFKR_"), ids["fkr"]},
                           {QStringLiteral("IDKCSR_"), ids["kcsr"]},     {QStringLiteral("IDKVR_"), ids["kvr"]},
                           {QStringLiteral("IDEKR_"), ids[kosgu]},       {QStringLiteral("IDPOLUCH_"), ids[payee]},
                           {QStringLiteral("PDATE_"), date},             {QStringLiteral("PNUM_"), QString::fromUtf8(number)},
                           {QStringLiteral("SUM_"), sum},                {QStringLiteral("LS_"), QString::fromUtf8(account)}};
    };
    auto d = [](int month, int day) { return QDate(2025, month, day); };
    const char* kind = "ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ";
    // March of the first school: two payments to the same payee on one code, one to another
    // payee on another code from an account of another kind; March of the second school; a
    // document of the first school reaching into February, and a deleted one.
    ids.insert(QStringLiteral("di_1"), Imported(kind, ids["inst1"], d(3, 1), d(3, 31), QStringLiteral("03751000012"),
                                                 {pay("kosgu_225", "payee1", d(3, 10), "1", 100, "03751000012"),
                                                  pay("kosgu_225", "payee1", d(3, 12), "2", 50, "03751000012"),
                                                  pay("kosgu_226", "payee2", d(3, 15), "3", 30, "03751000013")}));
    ids.insert(QStringLiteral("di_2"), Imported(kind, ids["inst2"], d(3, 1), d(3, 31), QStringLiteral("03751000022"),
                                                 {pay("kosgu_225", "payee1", d(3, 11), "7", 20, "03751000022")}));
    ids.insert(QStringLiteral("di_feb"), Imported(kind, ids["inst1"], d(2, 15), d(3, 15), QStringLiteral("03751000012"),
                                                   {pay("kosgu_225", "payee1", d(2, 20), "9", 1000, "03751000012")}));
    ids.insert(QStringLiteral("di_del"), Imported(kind, ids["inst1"], d(3, 1), d(3, 31), QStringLiteral("03751000012"),
                                                   {pay("kosgu_225", "payee1", d(3, 20), "8", 5000, "03751000012")}, true));
    // A statement of the first school's personal account.
    auto line = [&ids](const char* kosgu, double plan, double cash, double restored, double financed) {
        return QVariantMap{{QStringLiteral("IDPPP_"), ids["ppp"]},   {QStringLiteral("IDFKR_"), ids["fkr"]},
                           {QStringLiteral("IDKCSR_"), ids["kcsr"]}, {QStringLiteral("IDKVR_"), ids["kvr"]},
                           {QStringLiteral("IDEKR_"), ids[kosgu]},   {QStringLiteral("SUM_"), plan},
                           {QStringLiteral("SUMKR_"), cash},         {QStringLiteral("SUMKRVOST_"), restored},
                           {QStringLiteral("SUMFIN_"), financed}};
    };
    ids.insert(QStringLiteral("di_ls"), Imported("ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА", ids["inst1"], d(3, 1), d(3, 31), QStringLiteral("03751000012"),
                                                  {line("kosgu_225", 1000, 150, 10, 400), line("kosgu_225", 500, 0, 0, 100),
                                                   line("kosgu_226", 300, 30, 0, 30)}));
}

}  // namespace tLimits
