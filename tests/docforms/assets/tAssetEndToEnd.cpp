// A fixed asset's year end to end through the operation form, on both storage kinds: accepted (with a
// second asset written off at commissioning), moved to another department, depreciated, modernised,
// revalued, corrected off the balance and written off. Every document is written and posted from its
// form with the entries its operation's templates give (written out by hand), printed through its
// printed form (the kinds without one through the operation's title page) and read back with xlrd;
// the totals equal hledger over the posted entries; the journal of fixed-asset documents refuses to
// unpost a document whose assets later documents use until the user agrees, and unposting them all
// brings the cards and the totals back.

#include "tAssetFormFixture.h"
#include "tOpenReportForm.h"
#include "tFormsPosting.h"
#include "tPostingFixture.h"

#include "docforms/cash/uCashFormKit.h"
#include "core/references/uRefValues.h"
#include "docforms/base/uDocFormCommands.h"
#include "engine/documents/uJournalDoc.h"
#include "windows/journals/uJournalDocForm.h"
#include "docforms/base/uDocumentHeaderCommands.h"
#include "engine/registers/uRegister.h"
#include "shell/console/uAppConsole.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "reports/fill/uReportsRegistration.h"
#include "reports/stockreports/uR2060RepForm.h"
#include "reports/stockreports/uR2061RepForm.h"
#include "reports/stockreports/uR2062RepForm.h"
#include "reports/stockreports/uR2063RepForm.h"
#include "reports/stockreports/uStockReportsRegistration.h"
#include "reports/workbook/uDNReportCustom.h"
#include "reports/workbook/uFormReportFactory.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTabWidget>


using namespace tDocumentFixture;
using namespace tFormsPosting;
using tAssetFormFixture::AssetForm;

namespace {

// A fixed-asset statement's form opened by its menu command for the legal entity and the dates, every
// level grouped and no filter.
template <typename TForm>
TForm* OpenStatement(int command, int entity, const QString& begin, const QString& end)
{
    TForm* form = OpenReportForm<TForm>(command);
    if (!form)
        return nullptr;
    for (QCheckBox* box : form->template findChildren<QCheckBox*>())
        box->setChecked(false);
    form->ctRefChoiceFrameURL->TakeFoundElement(entity);
    if (!begin.isEmpty())
        form->ctDBEditBDate->setText(begin);
    form->ctDBEditEDate->setText(end);
    return form;
}

template <bool Dbf>
class AssetEndToEnd : public AssetForm<Dbf, TEndToEndSuite<Dbf>>
{
public:
    // A register card's values, as "key=value" of the keys asked.
    static QString CardText(int card, const QStringList& keys)
    {
        TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.ОС"));
        cards.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(card), QStringLiteral("="), QStringLiteral("and"), true);
        if (!cards.Open() || cards.RecordCount() != 1)
            return QStringLiteral("no card");
        QStringList cells;
        for (const QString& k : keys) {
            const cds::Value v = cards.GetFieldValue(k);
            cells << (v.isNumber() ? QString::number(v.toDouble(), 'f', 2) : DataLayer::ValueText(v).trimmed());
        }
        return cells.join(QLatin1Char('|'));
    }
    // The register cards of the legal entity, by asset.
    static int CardOf(int entity, int asset)
    {
        TDnDataSet cards(nullptr, QStringLiteral("РЕГИСТР.ОС"));
        cards.AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(entity), QStringLiteral("="), QStringLiteral("and"), true);
        cards.AddFieldCondition(QStringLiteral("_IDNOM_"), cds::Value(asset), QStringLiteral("="), QStringLiteral("and"));
        if (!cards.Open() || cards.RecordCount() != 1)
            return 0;
        return RefIdOf(cards.GetFieldValue(QStringLiteral("_ID_")));
    }
    // Written and posted from the form; the document's id.
    static int Post(TD0102DocForm* form)
    {
        form->ctPageControl->setCurrentIndex(0);
        form->ApplicationEvents1Idle();
        TScriptedMessageBoxes any;
        if (!form->cmdMakeActionsExecute()) {
            QStringList asked;
            for (const auto& a : any.Asked())
                asked << a.Text;
            ADD_FAILURE() << "not posted (command " << (form->cmdCustomMakeActions->isEnabled() ? "enabled" : "disabled") << "): " << asked.join(QLatin1Char('\n')).toStdString();
            return 0;
        }
        return RefIdOf(form->Document->JournalRecord->GetFieldValue(QStringLiteral("_ID_")));
    }
    // The document printed from its form through the template; the printed sheet's rows.
    QStringList Print(const QString& kind, int id, const QString& templateName)
    {
        this->PrintTemplate = templateName;
        this->Offered.clear();
        QPointer<TD0102DocForm> form = this->template OpenForm<TD0102DocForm>(new TDocument(nullptr, kind, id, true, false), domEdit);
        if (!form)
            return {QStringLiteral("the form did not open")};
        form->ApplicationEvents1Idle();
        const QStringList rows = PrintedRows(CommandOf(form->Commands.get(), QStringLiteral("Печать документа")), this->Forms.path(),
                                             templateName, this->Offered);
        delete form.data();
        return rows;
    }
    // The register's card chosen into the current row ("Подбор").
    static void Choose(TD0102DocForm* form, int card)
    {
        auto* reg = new TRegister(form, false, false, QStringLiteral("РЕГИСТР.ОС"));
        reg->MainDataSet->Open();
        QWidget window;
        form->FSelectionRegister.Set(reg, &window);
        form->RegisterCardChosen(card);
        form->FSelectionRegister.Forget();
    }
};
using AssetEndToEndFb = AssetEndToEnd<false>;
using AssetEndToEndDbf = AssetEndToEnd<true>;

// The printed sheet has the lines, in this order.
void ExpectSheet(const QStringList& sheet, const QStringList& lines)
{
    EXPECT_EQ(Among(sheet, lines), lines) << sheet.join(QLatin1Char('\n')).toStdString();
}

// The document's entries are those written out.
void ExpectEntries(int id, const QStringList& expected)
{
    const QStringList entries = EntriesOf(id);
    EXPECT_EQ(entries, expected) << entries.join(QLatin1Char('\n')).toStdString();
}

// Unposts from the journal of fixed-asset documents, every question answered as given; the questions asked.
QStringList UnpostFromAssetJournal(int documentId, const QList<int>& answers)
{
    return MakeActionsFromJournal(documentId, answers, QStringLiteral("ЖУРНАЛ.ОС"));
}

template <bool Dbf>
void AnAssetsYear(AssetEndToEnd<Dbf>& t)
{
    if (QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty())
        GTEST_SKIP() << "hledger is not installed";
    const int entity = t.RunEntity(QStringLiteral("ОСИ"));
    const int run = entity;  // names of their own in every run
    t.Host().DefaultLegalEntityId = entity;
    const auto acc = [](const char* code) { return AccountIdByCode(QLatin1Char(' ') + QString::fromUtf8(code)); };
    const int fixed = acc("01.01"), depreciation = acc("02"), depreciated = acc("02.01"), investments = acc("08.04"),
              cost = acc("20"), capital = acc("83.01"), other = acc("91.02");
    for (int a : {fixed, depreciation, depreciated, investments, cost, capital, other})
        ASSERT_GT(a, 0);
    const QList<int> accounts{fixed, depreciated, investments, cost, capital, other};
    const std::map<int, qint64> before = Totals(accounts);
    auto& host = t.Host();
    const int shop = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Цех %1").arg(run)}});
    const int keeper = host.AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Кузнецов")}});
    const int office = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Контора %1").arg(run)}});
    const int clerk = host.AddRow(QStringLiteral("СПРАВОЧНИК.МОЛ_В_ПОДР_НФА"), {{QStringLiteral("DESCR_"), QStringLiteral("Зайцева")}});
    // The cost account's analytics: the division and the cost item.
    const int division = host.AddRow(QStringLiteral("СПРАВОЧНИК.ПОДРАЗДЕЛЕНИЯ"), {{QStringLiteral("DESCR_"), QStringLiteral("Основное")}});
    const int costItem = host.AddRow(QStringLiteral("СПРАВОЧНИК.СЗ_ПРОИЗВОДСТВО"), {{QStringLiteral("DESCR_"), QStringLiteral("Амортизация")}});
    // Account 20 keeps its costs by the kind of product too.
    const int productKind = host.AddRow(QStringLiteral("СПРАВОЧНИК.ВИДЫ_НОМЕНКЛАТУРЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("Продукция")}});
    const QString codeA = QStringLiteral("ЖА-%1").arg(run), codeB = QStringLiteral("ЖБ-%1").arg(run);
    const int assetA = t.Asset(codeA, "1", "1", depreciation,
                               {{QStringLiteral("SROKPI_"), 60}, {QStringLiteral("NSROKPI_"), 60}, {QStringLiteral("COLPS_"), 1.0},
                                {QStringLiteral("SUMPS_"), 120000.0}, {QStringLiteral("SUMNUPS_"), 120000.0},
                                {QStringLiteral("IDACCNOM_"), fixed}});
    const int assetB = t.Asset(codeB, "1", "1", depreciation,
                               {{QStringLiteral("SROKPI_"), 12}, {QStringLiteral("NSROKPI_"), 12}, {QStringLiteral("COLPS_"), 1.0},
                                {QStringLiteral("SUMPS_"), 3000.0}, {QStringLiteral("SUMNUPS_"), 3000.0},
                                {QStringLiteral("IDACCNOM_"), fixed}});
    const QString ledger = QStringLiteral("ОС");
    struct TPosted
    {
        QString Kind;
        int Id;
    };
    QList<TPosted> posted;
    // A new document's form, its legal entity chosen before anything else.
    const auto form = [&](const char* kind, const QDate& date, const QString& number, int operation, int place = 0, int person = 0) {
        QPointer<TD0102DocForm> f = t.Form(QString::fromUtf8(kind), entity, date, number, operation);
        if (f) {
            if (f->HeaderCommands)
                f->HeaderCommands->LastLegalEntityId = entity;
            f->HOperChanged(true);
            if (place) {
                SetValue(f->Document->Header, "_IDSCLAD_", cds::Value(place));
                SetValue(f->Document->Header, "_IDMOL_", cds::Value(person));
            }
        }
        return f;
    };
    const QStringList cardKeys{QStringLiteral("_CONDITION_"), QStringLiteral("_IDSCLAD_"), QStringLiteral("_SUMBS_"),
                               QStringLiteral("_SUMAM_"),     QStringLiteral("_SUMOS_"),   QStringLiteral("_SROKPI_")};
    const auto cardLine = [](const char* condition, double place, double bs, double am, double os, int life) {
        return QStringLiteral("%1|%2|%3|%4|%5|%6").arg(QString::fromLatin1(condition)).arg(place, 0, 'f', 2)
            .arg(bs, 0, 'f', 2).arg(am, 0, 'f', 2).arg(os, 0, 'f', 2).arg(life, 0, 'f', 2);
    };

    const auto expectCard = [&](int card, const QString& expected) {
        const QString text = t.CardText(card, cardKeys);
        EXPECT_EQ(text, expected) << text.toStdString();
    };
    // A new document's form filled by "Заполнить" with as many rows as said; none when it is not.
    const auto filled = [&](const char* kind, const QDate& date, const QString& number, int operation, int place, int person,
                            int rows) {
        QPointer<TD0102DocForm> f = form(kind, date, number, operation, place, person);
        if (!f)
            return f;
        t.Fill(f);
        const int n = f->Document->Rows->RecordCount();
        EXPECT_EQ(n, rows) << kind;
        if (n != rows)
            delete f.data();
        return f;
    };
    // Written and posted from the form, which is closed then; its entries are those written out, and
    // printed through the template its sheet has the lines. The document's id, 0 when not posted.
    const auto finish = [&](QPointer<TD0102DocForm> f, const QStringList& entries, const QString& templateName,
                            const QStringList& lines) {
        const QString kind = f->Document->Kind;
        const int id = t.Post(f);
        delete f.data();
        if (id) {
            posted << TPosted{kind, id};
            ExpectEntries(id, entries);
            ExpectSheet(t.Print(kind, id, templateName), lines);
        }
        return id;
    };

    // 1. Acceptance on 10 January: both assets from the book, put into operation.
    int cardA = 0, cardB = 0;
    {
        // The rows show their asset account's frame.
        const int operation = t.Operation(QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС"), {{QStringLiteral("REGSCLAD_"), ledger},
                                                                                {QStringLiteral("ISBALGVIS_"), QStringLiteral("1")}});
        t.Entry(operation, QStringLiteral("Принятие к учету"), QStringLiteral("СчТЧ"), investments, QStringLiteral("ДОК.СУМ."));
        QPointer<TD0102DocForm> f = form("ПРИНЯТИЕ_К_УЧЕТУ_ОС", QDate(2024, 1, 10), QStringLiteral("ЖП-1"), operation, shop, keeper);
        ASSERT_TRUE(f);
        TDnDataSet* rows = f->Document->Rows;
        int n = 0;
        for (int asset : {assetA, assetB}) {
            t.InsertRow(rows, {{"_NPP_", cds::Value(++n)}, {"_FROMREF_", cds::Value(QStringLiteral("1"))}, {"_IDNOM_", cds::Value(asset)}});
            f->ShowValues();
            f->ctPageControl->setCurrentIndex(f->RowPageIndex);
            f->ApplicationEvents1Idle();
            // The asset chosen in the row's frame: the card's values, the asset in the account's analytics.
            f->NomenclatureLeft();
            EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))), asset);
            CashFormKit::WriteValue(rows, QStringLiteral("_IDACCZT_"), cds::Value(cost));
            CashFormKit::WriteValue(rows, QStringLiteral("_IDANL1ZT_"), cds::Value(division));
            CashFormKit::WriteValue(rows, QStringLiteral("_IDANL2ZT_"), cds::Value(costItem));
            CashFormKit::WriteValue(rows, QStringLiteral("_IDANL3ZT_"), cds::Value(productKind));
            TScriptedMessageBoxes boxes({IDYES});
            f->ctDBCheckBoxIsInExpl->setEnabled(true);
            f->ctDBCheckBoxIsInExpl->click();
            EXPECT_EQ(DataLayer::ValueText(rows->GetFieldValue(QStringLiteral("_CONDITION_"))).trimmed(), QStringLiteral("1"));
        }
        // One act per asset, with the row's depreciation, residual value and cost.
        ASSERT_GT(finish(f, {QStringLiteral("01.01>08.04:120000.00:P:Принятие к учету"), QStringLiteral("01.01>08.04:3000.00:P:Принятие к учету")},
                         QStringLiteral("АКТ_ПРИЕМА"),
                         {QStringLiteral("АКТ № ЖП-1 от 10.01.2024"), QStringLiteral("Объект|Станок ") + codeA,
                          QStringLiteral("Счет|01.01"), QStringLiteral("Сумма начисленной амортизации|0.00|Остаточная стоимость|120000.00"),
                          QStringLiteral("|5 лет|Линейный|1.67"), QStringLiteral("Первоначальная стоимость, руб.|120000.00"),
                          QStringLiteral("АКТ № ЖП-1 от 10.01.2024"), QStringLiteral("Объект|Станок ") + codeB,
                          QStringLiteral("Счет|01.01"), QStringLiteral("Сумма начисленной амортизации|0.00|Остаточная стоимость|3000.00"),
                          QStringLiteral("|1 год|Линейный|8.33"), QStringLiteral("Первоначальная стоимость, руб.|3000.00")}),
                  0);
        cardA = t.CardOf(entity, assetA);
        cardB = t.CardOf(entity, assetB);
        ASSERT_GT(cardA, 0);
        ASSERT_GT(cardB, 0);
        expectCard(cardA, cardLine("1", shop, 120000, 0, 120000, 60));
    }

    // 2. Movement on 31 January: the first asset from the shop to the office.
    {
        const int operation = t.Operation(QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС"),
                                          {{QStringLiteral("REGSCLAD_"), ledger}, {QStringLiteral("ISVNPER_"), QStringLiteral("1")},
                                           {QStringLiteral("ACCDOBS_"), QStringLiteral("01.01;")}});
        QPointer<TD0102DocForm> f = form("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС", QDate(2024, 1, 31), QStringLiteral("ЖВ-1"), operation, shop, keeper);
        ASSERT_TRUE(f);
        SetValue(f->Document->Header, "_IDNASCLAD_", cds::Value(office));
        SetValue(f->Document->Header, "_IDNAMOL_", cds::Value(clerk));
        t.Fill(f);
        TDnDataSet* rows = f->Document->Rows;
        ASSERT_EQ(rows->RecordCount(), 2);
        // The second asset stays in the shop: its row is taken out of the document.
        f->ctPageControl->setCurrentIndex(f->GridPageIndex);
        f->ApplicationEvents1Idle();
        ASSERT_TRUE(rows->LocateRecord(QStringLiteral("_IDREG_"), cds::Value(cardB)));
        {
            TScriptedMessageBoxes boxes({IDYES});
            f->cmdCustomDelete->trigger();
            ASSERT_EQ(boxes.Asked().size(), 1u);
            EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Удалить информацию?"));
        }
        ASSERT_EQ(rows->RecordCount(), 1);
        // No entry: the asset stays on its account.
        ASSERT_GT(finish(f, {}, QStringLiteral("ОС-2"),
                         {QStringLiteral("НАКЛАДНАЯ № ЖВ-1 от 31.01.2024"),
                          // the row's account; the date put into service as the spreadsheet keeps it (10.01.2024)
                          QStringLiteral("1.00|Станок %1|1.00|01.01|120000.00|0.00|45301.00").arg(codeA),
                          // the totals of the rows, on the back of the form
                          QStringLiteral("Оборотная сторона формы № ОС-2"), QStringLiteral("|Итого|||120000.00|0.00")}),
                  0);
        expectCard(cardA, cardLine("1", office, 120000, 0, 120000, 60));
        expectCard(cardB, cardLine("1", shop, 3000, 0, 3000, 12));
    }

    // 3. February's depreciation: 120000 / 60 and 3000 / 12.
    {
        QPointer<TD0102DocForm> f = filled("АМОРТИЗАЦИЯ_ОС", QDate(2024, 2, 29), QStringLiteral("ЖА-2"), t.DepreciationOperation(depreciated),
                                           0, 0, 2);
        ASSERT_TRUE(f);
        ASSERT_GT(finish(f, {QStringLiteral("20>02.01:2250.00:P:Амортизация")}, QStringLiteral("ЗАГОЛОВОК_ОС"),
                         {QStringLiteral("ОПЕРАЦИЯ С ОСНОВНЫМИ СРЕДСТВАМИ № ЖА-2 от 29.02.2024"),
                          QStringLiteral("Хозяйственная операция|АМОРТИЗАЦИЯ_ОС"), QStringLiteral("Сумма документа|2250.00"),
                          QStringLiteral("Сумма прописью|Две тысячи двести пятьдесят рублей 00 копеек")}),
                  0);
        expectCard(cardA, cardLine("1", office, 120000, 2000, 118000, 60));
    }

    // 4. The second asset's book now writes such assets off at commissioning: the correction of 10 March
    // takes it off the balance, its depreciation reversed and the rest charged to the cost account.
    {
        TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ОС"));
        book.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(assetB), QStringLiteral("="), QStringLiteral("and"), true);
        ASSERT_TRUE(book.Open());
        book.Edit();
        book.SetFieldValue(QStringLiteral("_AMSPOSOB_"), cds::Value(QStringLiteral("3")));
        book.Post();
        ASSERT_TRUE(book.ApplyUpdates());
        const int operation = t.Operation(QStringLiteral("КОРРЕКТИРОВКА_ОС"), {{QStringLiteral("REGSCLAD_"), ledger},
                                                                             {QStringLiteral("TYPEOPER_"), QStringLiteral("0109_03")}});
        t.Entry(operation, QStringLiteral("Сторно амортизации"), depreciated, QStringLiteral("СчТЧ"), QStringLiteral("АММ.СУМ."));
        t.Entry(operation, QStringLiteral("Списание на затраты"), QStringLiteral("ЗСчТЧ"), QStringLiteral("СчТЧ"),
                QStringLiteral("ЗС.СУМ.-АММ.СУМ."));
        QPointer<TD0102DocForm> f = filled("КОРРЕКТИРОВКА_ОС", QDate(2024, 3, 10), QStringLiteral("ЖК-3"), operation, 0, 0, 1);
        ASSERT_TRUE(f);
        ASSERT_GT(finish(f, {QStringLiteral("02.01>01.01:250.00:P:Сторно амортизации"), QStringLiteral("20>01.01:2750.00:P:Списание на затраты")},
                         QStringLiteral("ЗАГОЛОВОК_ОС"),
                         {QStringLiteral("ОПЕРАЦИЯ С ОСНОВНЫМИ СРЕДСТВАМИ № ЖК-3 от 10.03.2024"),
                          QStringLiteral("Хозяйственная операция|КОРРЕКТИРОВКА_ОС"), QStringLiteral("Сумма документа|250.00"),
                          QStringLiteral("Сумма прописью|Двести пятьдесят рублей 00 копеек")}),
                  0);
        expectCard(cardB, cardLine("7", shop, 3000, 0, 0, 12));
    }

    // 5. Modernisation on 15 March: 6000 added, the life shortened by the whole month served.
    {
        const int operation = t.Operation(QStringLiteral("МОДЕРНИЗАЦИЯ_ОС"), {{QStringLiteral("REGSCLAD_"), ledger}});
        t.Entry(operation, QStringLiteral("Модернизация"), QStringLiteral("СчТЧ"), investments, QStringLiteral("МОД.СУМ."));
        QPointer<TD0102DocForm> f = form("МОДЕРНИЗАЦИЯ_ОС", QDate(2024, 3, 15), QStringLiteral("ЖМ-3"), operation, office, clerk);
        ASSERT_TRUE(f);
        TDnDataSet* rows = f->Document->Rows;
        t.InsertRow(rows, {{"_NPP_", cds::Value(1)}});
        t.Choose(f, cardA);
        EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDREG_"))), cardA);
        f->ShowValues();
        f->ctPageControl->setCurrentIndex(f->RowPageIndex);
        f->ApplicationEvents1Idle();
        CashFormKit::WriteValue(rows, QStringLiteral("_SUMMOD_"), cds::Value(6000.0));
        CashFormKit::WriteValue(rows, QStringLiteral("_SUMNUMOD_"), cds::Value(6000.0));
        emit f->ctDBEditEltDocSumMod->editingFinished();
        EXPECT_EQ(t.RowsText(rows, {QStringLiteral("_SUM_"), QStringLiteral("_SUMBS_"), QStringLiteral("_SUMAM_"), QStringLiteral("_SUMOS_"),
                                    QStringLiteral("_SROKPI_"), QStringLiteral("_SUMVS_")}),
                  QStringList{QStringLiteral("120000.00|126000.00|2000.00|124000.00|59.00|124000.00")});
        ASSERT_GT(finish(f, {QStringLiteral("01.01>08.04:6000.00:P:Модернизация")}, QStringLiteral("ЗАГОЛОВОК_ОС"),
                         {QStringLiteral("ОПЕРАЦИЯ С ОСНОВНЫМИ СРЕДСТВАМИ № ЖМ-3 от 15.03.2024"),
                          QStringLiteral("Хозяйственная операция|МОДЕРНИЗАЦИЯ_ОС"), QStringLiteral("Подразделение|Контора %1").arg(run),
                          QStringLiteral("МОЛ|Зайцева"),
                          // the sum of the modernisation, not the cost the asset had before
                          QStringLiteral("Сумма документа|6000.00"), QStringLiteral("Сумма прописью|Шесть тысяч рублей 00 копеек")}),
                  0);
        expectCard(cardA, cardLine("1", office, 126000, 2000, 124000, 59));
    }

    // 6. Revaluation on 31 March by the coefficient 1.1 picked for the asset (the other one is off the
    // balance and not revalued).
    {
        const int operation = t.Operation(QStringLiteral("ПЕРЕОЦЕНКА_ОС"), {{QStringLiteral("REGSCLAD_"), ledger}});
        t.Entry(operation, QStringLiteral("Дооценка стоимости"), QStringLiteral("СчТЧ"), capital, QStringLiteral("ПЕР.СУМ."));
        t.Entry(operation, QStringLiteral("Дооценка амортизации"), capital, depreciated, QStringLiteral("ПЕРАМО.СУМ."));
        QPointer<TD0102DocForm> f = filled("ПЕРЕОЦЕНКА_ОС", QDate(2024, 3, 31), QStringLiteral("ЖР-3"), operation, 0, 0, 1);
        ASSERT_TRUE(f);
        TDnDataSet* rows = f->Document->Rows;
        rows->First();
        AppConsole()->HandOverValues = QStringList{QStringLiteral("1.1")};
        f->CoefficientGroupLeft(true);
        // Cost and depreciation by the coefficient; the life less the two months served.
        EXPECT_EQ(t.RowsText(rows, {QStringLiteral("_SUM_"), QStringLiteral("_SUMBS_"), QStringLiteral("_SUMAMB_"), QStringLiteral("_SUMAM_"),
                                    QStringLiteral("_SUMOS_"), QStringLiteral("_SROKPI_"), QStringLiteral("_KOEFFP_"), QStringLiteral("_KOEFFPP_")}),
                  QStringList{QStringLiteral("126000.00|138600.00|2000.00|2200.00|136400.00|58.00|1.10|1.00")});
        ASSERT_GT(finish(f, {QStringLiteral("01.01>83.01:12600.00:P:Дооценка стоимости"), QStringLiteral("83.01>02.01:200.00:P:Дооценка амортизации")},
                         QStringLiteral("ВЕДОМОСТЬ_ПЕРЕОЦЕНКИ"),
                         {QStringLiteral("ВЕДОМОСТЬ № ЖР-3"), QStringLiteral("переоценки основных средств по состоянию на 01 апреля 2024"),
                          // before, the coefficient, after, the changes
                          QStringLiteral("1.00|Станок %1|126000.00|2000.00|1.10|138600.00|2200.00|12600.00|200.00").arg(codeA),
                          QStringLiteral("|Итого||||138600.00|2200.00|12600.00|200.00")}),
                  0);
        expectCard(cardA, cardLine("1", office, 138600, 2200, 136400, 58));
    }

    // 7. Write-off on 30 June: the accumulated depreciation and the residual value.
    {
        const int operation = t.Operation(QStringLiteral("СПИСАНИЕ_ОС"), {{QStringLiteral("REGSCLAD_"), ledger}, {QStringLiteral("IDACCFBS_"), fixed}});
        t.Entry(operation, QStringLiteral("Списание амортизации"), depreciated, QStringLiteral("СчТЧ"), QStringLiteral("АМ.СУМ."));
        t.Entry(operation, QStringLiteral("Остаточная стоимость"), other, QStringLiteral("СчТЧ"), QStringLiteral("СПИС.СУМ."));
        QPointer<TD0102DocForm> f = filled("СПИСАНИЕ_ОС", QDate(2024, 6, 30), QStringLiteral("ЖС-6"), operation, office, clerk, 1);
        ASSERT_TRUE(f);
        ASSERT_GT(finish(f, {QStringLiteral("02.01>01.01:2200.00:P:Списание амортизации"), QStringLiteral("91.02>01.01:136400.00:P:Остаточная стоимость")},
                         QStringLiteral("АКТ_СПИСАНИЯ_ОС"),
                         {QStringLiteral("АКТ № ЖС-6 от 30.06.2024"), QStringLiteral("Счет дебета|||Счет кредита||01.01"),
                          QStringLiteral("1.00|Станок %1||01.01||5 мес.|138600.00|2200.00").arg(codeA),
                          QStringLiteral("|Итого|||||138600.00|2200.00")}),
                  0);
        expectCard(cardA, cardLine("5", office, 138600, 2200, 0, 58));
    }

    // The fixed-asset statements of the first quarter over what the form wrote, each through its own
    // parameter form: the turnovers by account and department (the move a credit at the shop and a
    // debit at the office, the second asset leaving the balance as a credit), the depreciation of the
    // first asset (the second one is written off at commissioning now and never listed), the
    // receipts and disposals by document, the inventory list on 1 April.
    {
        RegisterReports();
        RegisterStockReports();
        const QString begin = QStringLiteral("01.01.2024"), end = QStringLiteral("31.03.2024");
        const auto rows = [](TCustomReportForm* f, const QStringList& keys, bool only = false) {
            QStringList out;
            TDnDataSet& table = *f->ReportTable;
            for (table.First(); !table.ctClientDataSet1->Eof(); table.Next()) {
                if (only && RefIdOf(table.GetFieldValue(QStringLiteral("_IDNOM_"))) == 0)
                    continue;
                QStringList cells;
                for (const QString& k : keys) {
                    const cds::Value v = table.GetFieldValue(k);
                    cells << (v.isNumber() ? QString::number(v.toDouble(), 'f', 2) : DataLayer::ValueText(v).trimmed());
                }
                out << cells.join(QLatin1Char('|'));
            }
            out.sort();
            return out.join(QLatin1Char('\n')).toStdString();
        };
        // The built statement's window goes with its form.
        const auto close = [](TCustomReportForm* f) {
            if (f->Report && f->Report->LastEditor)
                delete f->Report->LastEditor.data();
            delete f;
        };
        const auto sorted = [](QStringList l) {
            l.sort();
            return l.join(QLatin1Char('\n')).toStdString();
        };
        const auto id = [](int v) { return QString::number(v) + QStringLiteral(".00"); };
        {
            auto* f = OpenStatement<TR2062RepForm>(1401, entity, begin, end);
            ASSERT_NE(f, nullptr);
            for (int level : {1, 2, 4, 5})
                f->Levels.NoBoxes[level]->setChecked(true);
            f->cmdGetReport->trigger();
            EXPECT_EQ(rows(f, {QStringLiteral("_IDACC_"), QStringLiteral("_IDSCLAD_"), QStringLiteral("_BSALDOS_"), QStringLiteral("_DTOBORS_"),
                               QStringLiteral("_CTOBORS_"), QStringLiteral("_ESALDOS_")}),
                      sorted(QStringList{id(fixed) + QStringLiteral("|0.00|0.00|261600.00|123000.00|138600.00"),
                                   id(fixed) + QLatin1Char('|') + id(office) + QStringLiteral("|0.00|138600.00|0.00|138600.00"),
                                   id(fixed) + QLatin1Char('|') + id(shop) + QStringLiteral("|0.00|123000.00|123000.00|0.00")}));
            close(f);
        }
        {
            auto* f = OpenStatement<TR2063RepForm>(1405, entity, begin, end);
            ASSERT_NE(f, nullptr);
            for (int level : {2, 3, 4})
                f->Levels.NoBoxes[level]->setChecked(true);
            f->cmdGetReport->trigger();
            EXPECT_EQ(rows(f, {QStringLiteral("_IDNOM_"), QStringLiteral("_SUMBS_"), QStringLiteral("_SUMAMR_"), QStringLiteral("_SUMAMP_"),
                               QStringLiteral("_SUMAMM_"), QStringLiteral("_SUMOS_")}),
                      sorted(QStringList{QStringLiteral("0.00|138600.00|0.00|2200.00|2200.00|136400.00"),
                                   id(assetA) + QStringLiteral("|138600.00|0.00|2200.00|2200.00|136400.00")}));
            close(f);
        }
        for (int kind : {0, 1}) {
            auto* f = OpenStatement<TR2061RepForm>(1403, entity, begin, end);
            ASSERT_NE(f, nullptr);
            f->VidButtons->button(kind)->click();
            f->IdleStep();
            f->cmdGetReport->trigger();
            const std::string documents = rows(f, {QStringLiteral("_DOCNUM_"), QStringLiteral("_IDSCLAD_"), QStringLiteral("_IDNOM_"),
                                                   QStringLiteral("_SUM_")}, true);
            const auto line = [&](const char* doc, int place, int asset, const char* sum) {
                return QString::fromUtf8(doc) + QLatin1Char('|') + id(place) + QLatin1Char('|') + id(asset) + QLatin1Char('|') + QString::fromLatin1(sum);
            };
            if (kind == 0)
                EXPECT_EQ(documents, sorted(QStringList{line("ЖВ-1", office, assetA, "120000.00"), line("ЖК-3", shop, assetB, "3000.00"),
                                                  line("ЖМ-3", office, assetA, "6000.00"), line("ЖП-1", shop, assetA, "120000.00"),
                                                  line("ЖП-1", shop, assetB, "3000.00"), line("ЖР-3", office, assetA, "12600.00")}));
            else
                EXPECT_EQ(documents, sorted(QStringList{line("ЖВ-1", shop, assetA, "120000.00"), line("ЖК-3", shop, assetB, "3000.00")}));
            close(f);
        }
        {
            auto* f = OpenStatement<TR2060RepForm>(1423, entity, QString(), QStringLiteral("01.04.2024"));
            ASSERT_NE(f, nullptr);
            f->cmdGetReport->trigger();
            EXPECT_EQ(rows(f, {QStringLiteral("_CODE_"), QStringLiteral("_DOCNUM_")}),
                      sorted(QStringList{codeA + QLatin1Char('|'), codeB + QStringLiteral("|ЖК-3")}));
            close(f);
        }
        FormReportFactory().FallbackCreator = nullptr;
        for (const char* name : {"TR2060RepForm", "TR2061RepForm", "TR2062RepForm", "TR2063RepForm"})
            FormReportFactory().Register(QString::fromLatin1(name), {});
    }

    // The totals equal hledger's balances of the posted entries.
    {
        QString error;
        const std::map<int, qint64> hledger = HledgerBalances(t.Forms.path(), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(tPostingFixture::RegisterNetTurnovers(), hledger);
    }

    // The journal of fixed-asset documents: unposting the acceptance, whose assets later documents
    // use, is refused to a user without full rights, and warns an administrator and stops at "No".
    {
        host.FullRightsHook = [] { return false; };
        const QStringList refused = UnpostFromAssetJournal(posted.first().Id, {IDOK});
        host.FullRightsHook = nullptr;
        ASSERT_EQ(refused.size(), 1) << refused.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(refused[0].endsWith(QStringLiteral("Распроведение документа доступно только Администратору!")))
            << refused[0].toStdString();
        EXPECT_FALSE(EntriesOf(posted.first().Id).isEmpty());
    }
    {
        const QStringList asked = UnpostFromAssetJournal(posted.first().Id, {IDNO});
        ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(asked[0].startsWith(QStringLiteral("Внимание! Имеются документы с более поздней датой"))) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].endsWith(QStringLiteral("Продолжить операцию несмотря на это?"))) << asked[0].toStdString();
        EXPECT_FALSE(EntriesOf(posted.first().Id).isEmpty());
    }
    // Unposted from the last to the first, nothing later uses their assets any more: asked once each.
    for (auto it = posted.crbegin(); it != posted.crend(); ++it) {
        SCOPED_TRACE(it->Kind.toStdString());
        EXPECT_EQ(UnpostFromAssetJournal(it->Id, {IDYES}), QStringList{QStringLiteral("Отменить проведение документа?")});
        EXPECT_TRUE(EntriesOf(it->Id).isEmpty());
    }
    EXPECT_EQ(Totals(accounts), before);
    // No movement left: the cards keep where they were opened and hold nothing.
    expectCard(cardA, cardLine("", shop, 0, 0, 0, 0));
    expectCard(cardB, cardLine("", shop, 0, 0, 0, 0));
}

}  // namespace

TEST_F(AssetEndToEndFb, AnAssetsYearThroughTheForm) { AnAssetsYear(*this); }
TEST_F(AssetEndToEndDbf, AnAssetsYearThroughTheForm) { AnAssetsYear(*this); }
