/*
 * Adds a second legal entity to the tax-register tests and gives them its forms to open. The first
 * SetUp of a storage runs BuildQuarter, which points EntityId at the new entity while it writes
 * and leaves the row ids by name in the static Quarter() world; later tests reuse those rows.
 * Within the build the order matters: accounts and books come first, because the cards and entries
 * after them look up ids by name through Q() or by account code. Tests then reach the data through
 * OpenQuarter, which opens a form by menu command and selects the quarter's entity in it.
 */
#pragma once
// The third quarter of 2025 of a second legal entity, beside the tax-register fixture's world and
// built once per storage after it: the stock register's cards and turnovers of two materials and
// one card in processing, the tax entries of materials written off to cost accounts of several
// expense groups, deferred expenses and their write-offs, settlements with a supplier, a buyer and
// a bank on the settlement accounts (with June's balances before the quarter), transport costs and
// goods month by month, other and non-operating expenses, revenue, and fixed assets depreciated
// and sold with their tax history. Everything is written into the journal, the totals and the
// registers straight; the forms' rows are worked out by hand in the tests and checked against
// hledger over the exported entries.

#include "tTaxRegisterFixture.h"

#include "core/references/uAccount.h"
#include "core/references/uReference.h"

namespace tTaxForms {

// The quarter's rows live beside those of the base suite, under names and an entity of their own,
// so the two sets of expected figures stay apart. A new row in BuildQuarter shifts the sums worked
// out by hand in the tests that read the same account and dates.
template <bool Dbf>
class TQuarterSuite : public TTaxFormSuite<Dbf>
{
protected:
    QStringList FormClasses() const override
    {
        return {QStringLiteral("TR7001RepForm"), QStringLiteral("TR7002RepForm"), QStringLiteral("TR7003RepForm"),
                QStringLiteral("TR7004RepForm"), QStringLiteral("TR8000RepForm")};
    }

    // A function-local static in a class template exists once per instantiation, so the two
    // storages hold separate worlds. It outlives the single test, and Entity stays 0 until
    // BuildQuarter has run, which SetUp uses as its mark.
    static TTaxWorld& Quarter()
    {
        static TTaxWorld world;
        return world;
    }

    void SetUp() override
    {
        // The base comes first: the build writes through Host() and the chart of accounts, and the
        // EntityId saved below is the one the base leaves.
        TTaxFormSuite<Dbf>::SetUp();
        // BuildQuarter sets Entity in its first step, so once that row exists the build is not
        // repeated for this storage, even when a later row fails its check.
        if (Quarter().Entity == 0) {
            // BuildQuarter moves EntityId to the quarter's entity. Without putting it back, the
            // first test would run with another entity than the tests after it.
            const int saved = this->EntityId;
            BuildQuarter();
            this->EntityId = saved;
        }
        // This runs on every SetUp, built or not, so messages raised by the build do not reach the
        // first test's own checks.
        this->TakeMessages();
    }

    // An unknown name gives 0, not a failure. A misspelt name, or one used before its row is
    // built, therefore goes into a link or an analytic as 0.
    int Q(const char* name) const { return Quarter().Ids.value(QString::fromUtf8(name)); }

    // An element of a book, named in the quarter's world.
    int Element(const char* name, const QString& table, QVariantMap values)
    {
        // The map is taken by value, so these two marks overwrite what the caller passed without
        // changing the caller's map. "1" marks an element as opposed to a group.
        values.insert(QStringLiteral("ELEMENT_"), QStringLiteral("1"));
        values.insert(QStringLiteral("DEL_"), QStringLiteral("0"));
        const int id = this->Host().AddRow(table, values);
        EXPECT_GT(id, 0) << name;
        Quarter().Ids.insert(QString::fromUtf8(name), id);
        return id;
    }

    // The element of a book with the kind, made when the book has none.
    int KindElement(const char* name, const QString& table, const char* kind, const char* descr)
    {
        // Looks the row up by its kind and falls back to Element(). A row found is used as it
        // stands: descr is written just for a new one, so a test should not expect this text in a
        // report when the book already had the kind.
        TDnDataSet book(nullptr, table);
        EXPECT_TRUE(book.Open());
        if (book.LocateRecord(QStringLiteral("_KIND_"), cds::Value(QString::fromUtf8(kind)), true, cds::LocateDefault)) {
            const int id = RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")));
            // The found row is named here as Element() names a new one, so Q() works the same on
            // both paths.
            Quarter().Ids.insert(QString::fromUtf8(name), id);
            return id;
        }
        return Element(name, table, {{QStringLiteral("KIND_"), QString::fromUtf8(kind)}, {QStringLiteral("DESCR_"), QString::fromUtf8(descr)}});
    }

    // The account of the code, made under the parent with the books when the chart has none.
    int TaxAccount(const char* code, const char* parent, const QStringList& books)
    {
        // An account already in the chart is returned unchanged and its books are not compared
        // with those asked for; KeepAnalytic is the way to alter such an account. The id is not
        // put into the quarter's world, since entries name accounts by code.
        const QString c = QString::fromUtf8(code);
        if (const int id = AccountIdByCode(c); id != 0)
            return id;
        // The first two books go in as separate arguments and the rest as a list. For "Н91.02.1"
        // with two books, value(0) and value(1) take both and mid(2) is empty; for "Н62" with
        // none, value() gives null strings. A null parent means parent id 0.
        return this->ChartAccount(c, false, parent ? AccountIdByCode(QString::fromUtf8(parent)) : 0, QString(), books.value(0), books.value(1),
                                  QString(), books.mid(2));
    }

    // Makes the account keep the book at the analytic position.
    void KeepAnalytic(const char* code, int position, const QString& book)
    {
        TDnDataSet* chart = this->Host().ChartOfAccounts()->MainDataSet;
        // ASSERT leaves this helper alone: BuildQuarter goes on with its next line, so a missing
        // account shows up here first and then in the entries that rely on the analytic.
        ASSERT_TRUE(chart->LocateRecord(QStringLiteral("_CODE_"), cds::Value(QString::fromUtf8(code)), true, cds::LocateDefault)) << code;
        chart->Edit();
        // The position is part of the field name and counts from 1: position 2 writes "_IDSC2_".
        // What is stored is the catalogue's id, not its key string.
        chart->SetFieldValue(QStringLiteral("_IDSC%1_").arg(position), cds::Value(CatalogueIdOfKey(book)));
        EXPECT_TRUE(chart->Post());
        // Post closes the edit in the data set and ApplyUpdates sends it on to the storage, so the
        // order cannot be swapped. The refresh after it lets the code that follows see the changed
        // account.
        EXPECT_TRUE(chart->ApplyUpdates(false));
        this->Host().RefreshChartOfAccounts();
    }

    // An entry of the quarter's entity posted into the totals.
    int QEntry(const char* name, const QDate& date, const char* debit, QList<int> dtAnl, const char* credit, QList<int> ctAnl, double sum,
               double col, const char* descr, const char* number, int document, const char* kindDt = "НУ", const char* kindCt = "НУ")
    {
        // No entity is passed, so the calls belong inside BuildQuarter, after EntityId has been
        // switched. The place of an id in dtAnl or ctAnl is its analytic number, and 0 fills a
        // place left empty. Both sides default to the kind "НУ"; entries of another kind have to
        // name it for each side.
        const int id = this->Entry(name, date, QString::fromUtf8(debit), dtAnl, QString::fromUtf8(credit), ctAnl, sum, col, QString::fromUtf8(descr),
                                   QString::fromUtf8(number), document, QString::fromUtf8(kindDt), QString::fromUtf8(kindCt));
        Quarter().Ids.insert(QString::fromUtf8(name), id);
        return id;
    }

    void BuildQuarter();

public:
    // A run of the register broken by Ctrl+C at its first step of progress: nothing is built.
    template <typename TForm>
    void ExpectBrokenRun(int command, const std::function<void(TForm*)>& prepare = nullptr)
    {
        SCOPED_TRACE(command);
        TForm* form = OpenQuarter<TForm>(command);
        // A form that does not open ends this helper at once, before prepare or ExpectBroken could
        // use the null pointer.
        ASSERT_NE(form, nullptr);
        // prepare runs after the period and the entity are set and before the run, so it can tick
        // options or replace either of them.
        if (prepare)
            prepare(form);
        this->ExpectBroken(form);
    }

    // A form of the quarter's entity over the period, opened by its menu command.
    template <typename TForm>
    TForm* OpenQuarter(int command, const QString& begin = QStringLiteral("01.07.2025"), const QString& end = QStringLiteral("30.09.2025"))
    {
        // The word template is required because Open is a member template of a base that depends
        // on Dbf; without it the "<" would be parsed as a comparison.
        TForm* form = this->template Open<TForm>(command, begin, end);
        // The entity is selected after Open has returned, so the quarter's entity is the one the
        // form is left with. A form that did not open is passed on as null for the caller to
        // check.
        if (form)
            form->ctRefChoiceFrameURL->TakeFoundElement(Quarter().Entity);
        return form;
    }
};

// Writes the whole world in order of dependence: entity, accounts, books, stock cards and moves,
// entries, then fixed assets with their history and sale.
template <bool Dbf>
void TQuarterSuite<Dbf>::BuildQuarter()
{
    TTaxWorld& w = Quarter();
    auto& host = this->Host();
    w.Entity = Element("entity", QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Регистры")}});
    // From here on entries belong to the new entity. SetUp restores the former id, so this method
    // does not.
    this->EntityId = w.Entity;

    // Accounts the seeded chart lacks, and the objects of the sale accounts as their analytic 2.
    TaxAccount("Н97.01", "Н97", {QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ")});
    TaxAccount("Н97.02", "Н97", {QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ")});
    TaxAccount("Н62", nullptr, {});
    TaxAccount("Н42", nullptr, {QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")});
    // The order of the books fixes the order of ids in the entries: shipments on this account pass
    // the counterparty first and the item second, as in {sup, nom}.
    TaxAccount("Н45.01", "Н45", {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА")});
    const QString pdr = QStringLiteral("СПРАВОЧНИК.ПРОЧИЕ_ДОХОДЫ_И_РАСХОДЫ"), os = QStringLiteral("СПРАВОЧНИК.ОС");
    TaxAccount("Н91.02.1", "Н91.02", {pdr, os});
    TaxAccount("Н91.02.6", "Н91.02", {pdr});
    TaxAccount("Н91.02.9", "Н91.02", {pdr});
    // These two accounts are expected to be in the chart already. The sale of the van needs the
    // asset as analytic 2 of "Н91.01.1", and the assigned claim needs the buyer as analytic 3 of
    // "Н91.01.4".
    KeepAnalytic("Н91.01.1", 2, os);
    KeepAnalytic("Н91.01.4", 3, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));

    // Books.
    const QString groups = QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ");
    // The groups precede the cost items because the items store the group's id in IDVIDRASH_; in
    // the other order Q() would give 0.
    KindElement("g_wage", groups, "ОПЛАТА_ТРУДА", "Оплата труда");
    KindElement("g_rep", groups, "ПРЕДСТАВИТЕЛЬСКИЕ_РАСХОДЫ", "Представительские расходы");
    KindElement("g_ad", groups, "РАСХОДЫ_НА_РЕКЛАМУ_НОРМИРУЕМЫЕ", "Расходы на рекламу нормируемые");
    KindElement("g_tr", groups, "ТРАНСПОРТНЫЕ_РАСХОДЫ", "Транспортные расходы");
    KindElement("g_esn", groups, "ЕСН", "Страховые взносы");
    const QString items = QStringLiteral("СПРАВОЧНИК.СЗ_ОБЩИЙ");
    Element("cs_wage", items, {{QStringLiteral("DESCR_"), QStringLiteral("Зарплата цеха")}, {QStringLiteral("IDVIDRASH_"), Q("g_wage")}});
    Element("cs_rep", items, {{QStringLiteral("DESCR_"), QStringLiteral("Прием делегации")}, {QStringLiteral("IDVIDRASH_"), Q("g_rep")}});
    Element("cs_ad", items, {{QStringLiteral("DESCR_"), QStringLiteral("Реклама")}, {QStringLiteral("IDVIDRASH_"), Q("g_ad")}});
    Element("cs_tr", items, {{QStringLiteral("DESCR_"), QStringLiteral("Перевозка")}, {QStringLiteral("IDVIDRASH_"), Q("g_tr")}});
    Element("cs_esn", items, {{QStringLiteral("DESCR_"), QStringLiteral("Взносы")}, {QStringLiteral("IDVIDRASH_"), Q("g_esn")}});
    const QString kinds = QStringLiteral("СПРАВОЧНИК.НУ_ВИДЫ_ПРОЧИХ_ДОХ_И_РАСХ");
    KindElement("k_res", kinds, "ОТЧИСЛЕНИЯ_В_ОЦЕНОЧНЫЕ_РЕЗЕРВЫ", "Отчисления в оценочные резервы");
    KindElement("k_fx", kinds, "КУРСОВЫЕ_РАЗНИЦЫ", "Курсовые разницы");
    KindElement("k_pre", kinds, "ДИР_ОТ_РЕАЛИЗ_ПРАВ_ТРЕБ_ДО_НАСТ_СРОКА_ПЛАТ", "Уступка права до срока");
    // The items differ on purpose in what they carry: p_res and p_fx have a kind and ISPRINNU_
    // "1", p_misc has the flag without a kind, p_no has the flag "0", and p_pre has a kind without
    // the flag.
    Element("p_res", pdr, {{QStringLiteral("DESCR_"), QStringLiteral("Резерв по долгам")}, {QStringLiteral("IDVPDR_"), Q("k_res")}, {QStringLiteral("ISPRINNU_"), QStringLiteral("1")}});
    Element("p_fx", pdr, {{QStringLiteral("DESCR_"), QStringLiteral("Курсовая разница")}, {QStringLiteral("IDVPDR_"), Q("k_fx")}, {QStringLiteral("ISPRINNU_"), QStringLiteral("1")}});
    Element("p_misc", pdr, {{QStringLiteral("DESCR_"), QStringLiteral("Пени")}, {QStringLiteral("ISPRINNU_"), QStringLiteral("1")}});
    Element("p_no", pdr, {{QStringLiteral("DESCR_"), QStringLiteral("Штраф в бюджет")}, {QStringLiteral("ISPRINNU_"), QStringLiteral("0")}});
    Element("p_pre", pdr, {{QStringLiteral("DESCR_"), QStringLiteral("Уступка долга")}, {QStringLiteral("IDVPDR_"), Q("k_pre")}});
    Element("p_sale", pdr, {{QStringLiteral("DESCR_"), QStringLiteral("Продажа ОС")}});
    Element("p_other", pdr, {{QStringLiteral("DESCR_"), QStringLiteral("Прочий доход")}});
    const QString kag = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), dog = QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ");
    Element("sup", kag, {{QStringLiteral("DESCR_"), QStringLiteral("ООО Снабжение")}});
    Element("buy", kag, {{QStringLiteral("DESCR_"), QStringLiteral("ООО Покупатель")}});
    Element("bank", kag, {{QStringLiteral("DESCR_"), QStringLiteral("АО Банк")}});
    // A contract names its counterparty in OWNER_, so the three parties have to exist before it.
    Element("d_sup", dog, {{QStringLiteral("DESCR_"), QStringLiteral("Договор поставки")}, {QStringLiteral("OWNER_"), Q("sup")}});
    Element("d_buy", dog, {{QStringLiteral("DESCR_"), QStringLiteral("Договор продажи")}, {QStringLiteral("OWNER_"), Q("buy")}});
    Element("d_bank", dog, {{QStringLiteral("DESCR_"), QStringLiteral("Кредитный договор")}, {QStringLiteral("OWNER_"), Q("bank")}});
    Element("mat1", QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Гвозди")}, {QStringLiteral("CODE_"), QStringLiteral("М-1")}});
    Element("mat2", QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Шурупы")}, {QStringLiteral("CODE_"), QStringLiteral("М-2")}});
    Element("nom", QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), {{QStringLiteral("DESCR_"), QStringLiteral("Чайник")}, {QStringLiteral("CODE_"), QStringLiteral("Т-1")}});
    Element("op_in", QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Поступление материалов")}});
    Element("op_out", QStringLiteral("СПРАВОЧНИК.ОПЕРАЦИИ"), {{QStringLiteral("DESCR_"), QStringLiteral("Отпуск материалов")}});
    const QString deferred = QStringLiteral("СПРАВОЧНИК.РАСХОДЫ_БУД_ПЕРИОДОВ");
    // Twelve whole months for the 1200 entered below give 100 a month, the sum of the write-offs
    // in July and August.
    Element("rbp_lic", deferred, {{QStringLiteral("DESCR_"), QStringLiteral("Лицензия")}, {QStringLiteral("BDATE_"), QDate(2025, 1, 1)},
                                  {QStringLiteral("EDATE_"), QDate(2025, 12, 31)}});
    // The term starts and ends inside a month, unlike the licence's: 16 July 2025 to 14 June 2026
    // is 334 days counting both ends, 16 of them in July.
    Element("rbp_rent", deferred, {{QStringLiteral("DESCR_"), QStringLiteral("Аренда вперед")}, {QStringLiteral("BDATE_"), QDate(2025, 7, 16)},
                                   {QStringLiteral("EDATE_"), QDate(2026, 6, 14)}});

    // The stock register: two cards of one material (one with a receipt before the quarter and an
    // internal move that does not count), a card of the second material without turnovers, and a
    // card in processing.
    const int a1001 = AccountIdByCode(QStringLiteral(" 10.01")), a1007 = AccountIdByCode(QStringLiteral(" 10.07"));
    auto card = [&](const char* name, int item, int account, double col, double cost) {
        const int id = host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"), {{QStringLiteral("IDNOM_"), item}, {QStringLiteral("IDACC_"), account},
                                                                         {QStringLiteral("IDURL_"), w.Entity}, {QStringLiteral("BCOL_"), col},
                                                                         {QStringLiteral("BSNUSEB_"), cost}});
        EXPECT_GT(id, 0);
        w.Ids.insert(QString::fromUtf8(name), id);
        return id;
    };
    // Cost over quantity gives the price the moves use: cardA has 100 / 10 = 10, as in its June
    // moves, and cardB 60 / 5 = 12, as in its July moves.
    const int cA = card("cardA", Q("mat1"), a1001, 10, 100), cB = card("cardB", Q("mat1"), a1001, 5, 60);
    card("cardC", Q("mat2"), a1001, 0, 0);
    const int cD = card("cardD", Q("mat1"), a1007, 2, 20);
    // Nothing is derived here: the caller passes the quantity, unit cost and total, and has to
    // keep them in step, as in 6 * 11 = 66. The direction is also given twice, so a move with a
    // non-zero out needs credit set to true.
    auto move = [&](int c, const QDate& d, double in, double out, double cost, double unit, bool credit, bool internal, const char* corr,
                    int op, const char* number, int document) {
        EXPECT_GT(host.AddRow(QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ"),
                              {{QStringLiteral("CONNECT_"), c}, {QStringLiteral("DOCDATE_"), d}, {QStringLiteral("DEBCOL_"), in},
                               {QStringLiteral("CREDCOL_"), out}, {QStringLiteral("SNUSEB_"), cost}, {QStringLiteral("SNUEDSEB_"), unit},
                               {QStringLiteral("ISCREDIT_"), credit ? QStringLiteral("1") : QStringLiteral("0")},
                               {QStringLiteral("ISVNPER_"), internal ? QStringLiteral("1") : QStringLiteral("0")},
                               {QStringLiteral("IDACCKS_"), AccountIdByCode(QString::fromUtf8(corr))}, {QStringLiteral("IDHOPER_"), op},
                               {QStringLiteral("DOCNUM_"), QString::fromUtf8(number)}, {QStringLiteral("IDDOC_"), document}}),
                  0);
    };
    const int in = Q("op_in"), out = Q("op_out");
    move(cA, QDate(2025, 6, 15), 4, 0, 40, 10, false, false, " 60.01", in, "ПМ-0", 9700);
    move(cA, QDate(2025, 6, 20), 0, 2, 20, 10, true, true, " 10.07", out, "ВП-0", 9699);
    move(cA, QDate(2025, 7, 5), 6, 0, 66, 11, false, false, " 60.01", in, "ПМ-1", 9701);
    move(cA, QDate(2025, 7, 10), 2, 0, 30, 15, false, false, " 76.02", in, "ПМ-2", 9702);
    // Number, document id, quantity and cost match the tax entry "qw_direct" below: 3 units at 11
    // make 33. Change the two together.
    move(cA, QDate(2025, 7, 12), 0, 3, 33, 11, true, false, " 20", out, "ТР-1", 9703);
    // This and the cardD move of the same date are two sides of one document, 9704: one unit at 12
    // leaves cardB and enters cardD. The move of 16 July brings a unit back, so cardB ends the
    // quarter with the quantity it began with.
    move(cB, QDate(2025, 7, 15), 0, 1, 12, 12, true, true, " 10.07", out, "ВП-1", 9704);
    move(cB, QDate(2025, 7, 16), 1, 0, 12, 12, false, true, " 10.07", in, "ВП-2", 9705);
    move(cD, QDate(2025, 7, 15), 1, 0, 12, 12, false, true, " 10.07", in, "ВП-1", 9704);
    // Dated one day after the quarter, this receipt of 9 units shows up in the figures if the end
    // of the period is not respected.
    move(cA, QDate(2025, 10, 1), 9, 0, 99, 11, false, false, " 60.01", in, "ПМ-9", 9706);

    auto d = [](int m, int day) { return QDate(2025, m, day); };
    const int mat1 = Q("mat1"), sup = Q("sup"), buy = Q("buy"), bank = Q("bank"), dSup = Q("d_sup"), dBuy = Q("d_buy"), dBank = Q("d_bank");
    // The settlement entries need this on both sides, because QEntry would otherwise mark them
    // "НУ".
    const char* bu = "БУ";
    // Materials written off to cost accounts of several expense groups, one to an account no row
    // names, one to shipment (not selected).
    QEntry("qw_direct", d(7, 15), "Н20.01", {Q("cs_wage")}, "Н10.01", {mat1}, 33, 3, "В производство", "ТР-1", 9703);
    QEntry("qw_rep", d(7, 16), "Н26.02", {Q("cs_rep")}, "Н10.01", {mat1}, 50, 0, "На прием", "ТР-2", 9710);
    QEntry("qw_ad", d(7, 17), "Н26.02", {Q("cs_ad")}, "Н10.01", {mat1}, 24, 2, "На рекламу", "ТР-3", 9711);
    // This 20 also lands on "Н44.01" with the same cost item as the transport costs below, so the
    // July debit there is 20 + 150 = 170.
    QEntry("qw_tr", d(7, 18), "Н44.01", {Q("cs_tr")}, "Н10.01", {mat1}, 20, 2, "На перевозку", "ТР-4", 9712);
    QEntry("qw_loss", d(7, 19), "Н99.01", {}, "Н10.01", {mat1}, 7, 1, "Недостача", "ТР-5", 9713);
    QEntry("qw_ship", d(7, 20), "Н45.01", {sup, Q("nom")}, "Н10.01", {mat1}, 5, 1, "Отгрузка", "ТР-6", 9714);

    // Deferred expenses: the licence paid in June, written off monthly; the rent paid in July.
    QEntry("qr_lic", d(6, 10), "Н97.01", {Q("rbp_lic")}, "Н10.01", {mat1}, 1200, 0, "Лицензия", "Л-1", 9720);
    // With the rent entered in July, just the licence's 1200 is open when the quarter begins. At
    // its end 1200 - 200 = 1000 remains of the licence and 600 - 50 = 550 of the rent; there is no
    // write-off in September.
    QEntry("qr_rent", d(7, 16), "Н97.01", {Q("rbp_rent")}, "Н10.01", {mat1}, 600, 0, "Аренда", "А-1", 9721);
    QEntry("qr_lic7", d(7, 31), "Н26.02", {Q("cs_esn")}, "Н97.01", {Q("rbp_lic")}, 100, 0, "Списание лицензии", "С-7", 9722);
    QEntry("qr_lic8", d(8, 31), "Н26.02", {Q("cs_esn")}, "Н97.01", {Q("rbp_lic")}, 100, 0, "Списание лицензии", "С-8", 9723);
    QEntry("qr_rent8", d(8, 31), "Н26.02", {Q("cs_esn")}, "Н97.01", {Q("rbp_rent")}, 50, 0, "Списание аренды", "С-9", 9724);

    // Settlements: June's balances, then the quarter.
    QEntry("qs_jun_sup", d(6, 5), " 10.01", {mat1}, " 60.01", {sup, dSup}, 1000, 0, "Поставка", "ТН-1", 9730, bu, bu);
    QEntry("qs_jun_buy", d(6, 7), " 62.01", {buy, dBuy}, " 90.01.1", {}, 700, 0, "Продажа", "РН-1", 9731, bu, bu);
    // The supplier is owed 1000 at the start, less 400 paid here and 30 by the September advance,
    // which leaves 570.
    QEntry("qs_pay_sup", d(7, 3), " 60.01", {sup, dSup}, " 51", {}, 400, 0, "Оплата поставщику", "ПП-1", 9732, bu, bu);
    QEntry("qs_sale", d(7, 8), " 62.01", {buy, dBuy}, " 90.01.1", {}, 500, 0, "Продажа", "РН-2", 9733, bu, bu);
    // The payment closes the buyer exactly: 700 from June plus 500 sold in July is 1200, so
    // turnovers exist while the closing balance is zero.
    QEntry("qs_got", d(7, 9), " 51", {}, " 62.01", {buy, dBuy}, 1200, 0, "Оплата покупателя", "ПТ-1", 9734, bu, bu);
    QEntry("qs_loan", d(8, 1), " 51", {}, " 66.01", {bank, dBank}, 5000, 0, "Кредит", "ПТ-2", 9735, bu, bu);
    QEntry("qs_int", d(8, 31), " 91.02", {}, " 66.02", {bank, dBank}, 50, 0, "Проценты", "БС-1", 9736, bu, bu);
    // The loan closes at 5000 - 2000 = 3000 on " 66.01". The interest of 50 stays apart on "
    // 66.02", for the same bank and contract.
    QEntry("qs_back", d(9, 30), " 66.01", {bank, dBank}, " 51", {}, 2000, 0, "Возврат кредита", "ПП-2", 9737, bu, bu);
    QEntry("qs_adv", d(9, 10), " 60.01", {sup, dSup}, " 76.АВ", {}, 30, 0, "Аванс", "АВ-1", 9738, bu, bu);

    // Transport costs and goods, month by month, with June's balances.
    const int nom = Q("nom"), tr = Q("cs_tr");
    // The item's balance on "Н44.01" runs 300 at the end of June, 470 in July with the 20 from
    // "qw_tr", and 220 after August's write-off of 250.
    QEntry("qt_jun", d(6, 20), "Н44.01", {tr}, "Н10.01", {mat1}, 300, 0, "Доставка", "Д-0", 9740);
    QEntry("qg_jun", d(6, 21), "Н41", {nom}, "Н10.01", {mat1}, 2000, 0, "Товар", "Т-0", 9741);
    QEntry("qt_jul", d(7, 20), "Н44.01", {tr}, "Н10.01", {mat1}, 150, 0, "Доставка", "Д-1", 9742);
    QEntry("qg_jul", d(7, 21), "Н41", {nom}, "Н10.01", {mat1}, 1000, 0, "Товар", "Т-1", 9743);
    // The markup is debited to goods as well, so "Н41" grows by 1200 in July and stands at 3200,
    // of which 200 is matched on "Н42". August's shipment takes it to 2400.
    QEntry("qm_jul", d(7, 22), "Н41", {nom}, "Н42", {nom}, 200, 0, "Наценка", "Н-1", 9744);
    QEntry("qt_aug", d(8, 20), "Н90.02", {}, "Н44.01", {tr}, 250, 0, "Списание доставки", "Д-2", 9745);
    QEntry("qg_aug", d(8, 21), "Н45.01", {buy, nom}, "Н41", {nom}, 800, 0, "Отгрузка", "Т-2", 9746);
    // Of the 800 shipped to this buyer in August 500 is sold here, leaving 300 on "Н45.01". The 5
    // of "qw_ship" is held there under the supplier.
    QEntry("qg_sep", d(9, 21), "Н90.02", {}, "Н45.01", {buy, nom}, 500, 0, "Реализация", "Т-3", 9747);

    // Other expenses: indirect costs charged (labour, representation) and written off to sales;
    // a loss on depreciable property; taxes; a cost item that the book lacks.
    QEntry("qo_wage", d(7, 25), "Н26.02", {Q("cs_wage")}, "Н70", {}, 900, 0, "Зарплата конторы", "З-1", 9750);
    // Together with the 50 of materials in "qw_rep" this item is charged 130 in July, while the
    // closing entry below writes off 80 of it.
    QEntry("qo_rep", d(7, 26), "Н26.02", {Q("cs_rep")}, "Н70", {}, 80, 0, "Представительские", "З-2", 9751);
    QEntry("qo_close", d(7, 31), "Н90.08", {}, "Н26.02", {Q("cs_rep")}, 80, 0, "Закрытие 26", "ЗМ-1", 9752);
    QEntry("qo_loss", d(8, 5), "Н91.02", {Q("p_misc")}, "Н97.02", {}, 400, 0, "Убыток от продажи", "У-1", 9753);
    QEntry("qo_tax", d(8, 6), "Н91.02.9", {Q("p_misc")}, "Н70", {}, 70, 0, "Налог на имущество", "Н-2", 9754);
    // The id is a bare number and not a name for Q(), so the entry carries an item id that leads
    // to no row, which is different from an empty analytic.
    QEntry("qo_lost", d(8, 7), "Н26.02", {999999}, "Н70", {}, 10, 0, "Без статьи", "З-3", 9755);

    // Non-operating expenses (kind "ПН" on the debit).
    QEntry("qn_res", d(9, 1), "Н91.02.6", {Q("p_res")}, "Н96", {}, 300, 0, "Резерв", "НР-1", 9760, "ПН", "ПН");
    QEntry("qn_fx", d(9, 2), "Н91.02.6", {Q("p_fx")}, "Н70", {}, 40, 0, "Курсовая", "НР-2", 9761, "ПН", "ПН");
    QEntry("qn_misc", d(9, 3), "Н91.02.6", {Q("p_misc")}, "Н70", {}, 15, 0, "Пени", "НР-3", 9762, "ПН", "ПН");
    // The four entries make 380 in total, and 355 without this one, whose item has ISPRINNU_ "0".
    // The two sums tell whether the flag was taken into account.
    QEntry("qn_no", d(9, 4), "Н91.02.6", {Q("p_no")}, "Н70", {}, 25, 0, "Штраф", "НР-4", 9763, "ПН", "ПН");

    // Income (kind "ПН" on the credit).
    QEntry("qi_sale", d(7, 8), "Н62", {}, "Н90.01.1", {0, nom}, 500, 0, "Выручка", "В-1", 9770, "ПН", "ПН");
    // The 0 keeps the second place empty so that the buyer lands on analytic 3, the position
    // KeepAnalytic set up for counterparties on this account.
    QEntry("qi_pre", d(8, 8), "Н62", {}, "Н91.01.4", {Q("p_pre"), 0, buy}, 120, 0, "Уступка", "В-2", 9771, "ПН", "ПН");
    QEntry("qi_other", d(8, 9), "Н62", {}, "Н91.01.6", {Q("p_other")}, 60, 0, "Прочий", "В-3", 9772, "ПН", "ПН");

    // Fixed assets: one depreciated month by month on " 20.01" and then on " 26", one with a
    // method the register does not know, one sold in September.
    Element("os_a", os, {{QStringLiteral("DESCR_"), QStringLiteral("Пресс")}, {QStringLiteral("CODE_"), QStringLiteral("ОС-1")}, {QStringLiteral("TYPENFA_"), QStringLiteral("ОС")}});
    Element("os_b", os, {{QStringLiteral("DESCR_"), QStringLiteral("Кран")}, {QStringLiteral("CODE_"), QStringLiteral("ОС-2")}, {QStringLiteral("TYPENFA_"), QStringLiteral("ОС")}});
    Element("os_c", os, {{QStringLiteral("DESCR_"), QStringLiteral("Фургон")}, {QStringLiteral("CODE_"), QStringLiteral("ОС-3")}, {QStringLiteral("TYPENFA_"), QStringLiteral("ОС")}});
    // The card holds what does not change over the months, the method and the coefficient; the
    // monthly sums are written by state() against the id returned here.
    auto osCard = [&](const char* name, int object, const char* method, const char* coefficient) {
        const int id = host.AddRow(QStringLiteral("РЕГИСТР.ОС"), {{QStringLiteral("IDNOM_"), object}, {QStringLiteral("IDURL_"), w.Entity},
                                                                  {QStringLiteral("TYPENFA_"), QStringLiteral("ОС")},
                                                                  {QStringLiteral("NAMSPOSOB_"), QString::fromUtf8(method)},
                                                                  {QStringLiteral("NSPECKF_"), QString::fromUtf8(coefficient)}});
        w.Ids.insert(QString::fromUtf8(name), id);
        return id;
    };
    // Card A alone has a coefficient, "2"; the other two pass an empty one. Method "7" is on card
    // B, while A and C share "1".
    const int kA = osCard("card_a", Q("os_a"), "1", "2"), kB = osCard("card_b", Q("os_b"), "7", ""), kC = osCard("card_c", Q("os_c"), "1", "");
    // Writes one dated state of a card. SUMNUAM_ is a running total, so a month's depreciation is
    // the difference between two states and not the value itself.
    auto state = [&](int c, const QDate& date, double bs, double am, const char* account, const QDate& disposed = QDate()) {
        QVariantMap v{{QStringLiteral("CONNECT_"), c}, {QStringLiteral("DOCDATE_"), date}, {QStringLiteral("DOCTIME_"), QStringLiteral("12:00:00")},
                      {QStringLiteral("SUMNUBS_"), bs}, {QStringLiteral("SUMNUAM_"), am}, {QStringLiteral("IDACCZT_"), AccountIdByCode(QString::fromUtf8(account))},
                      {QStringLiteral("DOCDATE1_"), QDate(2025, 1, 1)}, {QStringLiteral("NSROKPI_"), 60}, {QStringLiteral("IDURL_"), w.Entity}};
        // A default QDate is invalid, so a card still in use gets no DOCDATE5_ at all instead of
        // an empty date.
        if (disposed.isValid())
            v.insert(QStringLiteral("DOCDATE5_"), disposed);
        EXPECT_GT(host.AddRow(QStringLiteral("РЕГИСТР.ОС_ОБОРОТЫ"), v), 0);
    };
    // The state of 30 June is the base for July: 700 - 600 = 100. August repeats 700 and so gives
    // 0, and September gives 850 - 700 = 150 with the cost account changed to " 26".
    state(kA, d(6, 30), 6000, 600, " 20");
    state(kA, d(7, 31), 6000, 700, " 20");
    state(kA, d(8, 31), 6000, 700, " 20");
    state(kA, d(9, 30), 6000, 850, " 26");
    // A single state with no earlier one: there is nothing before it to subtract its 30 from.
    state(kB, d(7, 31), 3000, 30, " 91.02");
    state(kC, d(8, 31), 10000, 3900, " 20");
    // The state carries the disposal date and the final total: 10000 - 4000 = 6000 is the residual
    // value that "qf_cost" writes off.
    state(kC, d(9, 15), 10000, 4000, " 20", d(9, 15));
    // The sale ends in a loss: 9000 - 6000 - 3500 = -500. All three entries carry the asset as
    // analytic 2, which ties them together, since the dismantling has a later date and a document
    // of its own.
    QEntry("qf_sale", d(9, 15), "Н62", {}, "Н91.01.1", {Q("p_sale"), Q("os_c")}, 9000, 0, "Продажа фургона", "ОС-П", 9780);
    QEntry("qf_cost", d(9, 15), "Н91.02.1", {Q("p_sale"), Q("os_c")}, "Н01", {}, 6000, 0, "Остаточная стоимость", "ОС-П", 9780);
    QEntry("qf_cost2", d(9, 16), "Н91.02.1", {Q("p_sale"), Q("os_c")}, "Н70", {}, 3500, 0, "Демонтаж", "ОС-Д", 9781);
}

}  // namespace tTaxForms
