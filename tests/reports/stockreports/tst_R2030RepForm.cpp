// The stock balance and turnover sheets' form on both storages, opened by the menu commands
// "Ведомость остатков" and "Оборотная ведомость" and driven through its controls. Over the demo
// organisation's goods quarter the balance on 01.04.2025 of each item is the one its receipts and
// sales in the demo's sources leave, and the sheet's total cost is hledger's balance of 41 on
// 31.03.2025 over the exported entries; the quarter's turnovers are hledger's debit and credit
// turnovers of 41, and the lines by document and by corresponding account add up to their rows.
// Over the materials fixture: two unit costs of one item in two rows, nested groups rolled up into
// their parents, "Только группы", a warehouse, ranges of persons, a group of materials, the rows by
// card, both detail layouts, the quantity sheet's unit cost from the credit turnover, every row
// worked out by hand. A period that ends before it begins and Ctrl+C build nothing.
//
// DN_STOCK_SHEET_SHOT=<file.png> saves the form in "В разрезе корр.счетов" with its built sheet beside it.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2030RepForm.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include <map>

using namespace tStockForms;

namespace {

template <typename B>
class R2030RepForm : public TStockFormSuite<B::value>
{
protected:
    // The form of a menu command (602 balances, 601 turnovers) with its controls set: the variant,
    // the dates, the legal entity and the "Детализация" layout.
    TR2030RepForm* Form(int command, bool goods, const QString& begin, const QString& end, int entity,
                        const QString& detail = QString())
    {
        TR2030RepForm* form = this->template Open<TR2030RepForm>(command);
        if (!form)
            return nullptr;
        form->VariantButtons->button(goods ? 1 : 0)->click();
        if (!begin.isEmpty())
            form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        form->ctRefChoiceFrameURL->TakeFoundElement(entity);
        if (!detail.isEmpty())
            form->ctDBComboBoxOptions->setCurrentText(detail);
        form->IdleStep();
        return form;
    }
};
TYPED_TEST_SUITE(R2030RepForm, Storages);

// ---- the demo's goods against its sources and hledger --------------------------------------------

struct TItemBalance
{
    qint64 Qty = 0, Kopecks = 0;   // quantity in thousandths
};

// The goods' balances before a date as the demo's sources give them: every receipt row adds its
// quantity and cost, every sale row takes its quantity at the cost it names. By item code.
std::map<QString, TItemBalance> SourceBalances(const QDate& before)
{
    std::map<QString, QString> codes;   // @name -> item code
    QFile books(QStringLiteral(DN_SOURCE_DIR "/data/demo/books.tsv"));
    books.open(QIODevice::ReadOnly);
    for (const QString& line : QString::fromUtf8(books.readAll()).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() > 2 && f[0] == QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"))
            codes[QLatin1Char('@') + f[1]] = f[2].section(QLatin1Char('='), 1);
    }
    std::map<QString, TItemBalance> result;
    QFile documents(QStringLiteral(DN_SOURCE_DIR "/data/demo/documents.tsv"));
    documents.open(QIODevice::ReadOnly);
    int sign = 0;
    for (const QString& line : QString::fromUtf8(documents.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (!line.startsWith(QLatin1Char('\t'))) {
            const QDate date = QDate::fromString(f.value(2), Qt::ISODate);
            sign = date >= before ? 0 : f[0] == QStringLiteral("ПОСТУПЛЕНИЕ_ТОВАРОВ") ? 1 : f[0] == QStringLiteral("ВЫБЫТИЕ_ТОВАРОВ") ? -1 : 0;
            continue;
        }
        std::map<QString, QString> v;
        for (const QString& cell : f)
            v[cell.section(QLatin1Char('='), 0, 0)] = cell.section(QLatin1Char('='), 1);
        if (sign == 0 || !codes.count(v["IDNOM"]))
            continue;
        TItemBalance& b = result[codes[v["IDNOM"]]];
        b.Qty += sign * qRound64(v["COL"].toDouble() * 1000);
        b.Kopecks += sign * qRound64(v["SUMSEB"].toDouble() * 100);
    }
    return result;
}

TYPED_TEST(R2030RepForm, DemoGoodsBalanceOnTheFirstOfAprilIsTheSourcesAndHledgers)
{
    const int demo = LegalEntityByCode(QStringLiteral("0001"));
    ASSERT_NE(demo, 0);
    TR2030RepForm* form = this->Form(602, true, QString(), QStringLiteral("01.04.2025"), demo);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->BalanceMode());
    EXPECT_FALSE(form->ctDBEditBDate->isVisible() && form->ctDBEditBDate->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelOborot->isVisibleTo(form));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ"));
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("по номенклатуре"));

    QStringList expected;
    qint64 total = 0;
    for (const auto& [code, b] : SourceBalances(QDate(2025, 4, 1))) {
        expected << code + QLatin1Char('|') + QString::number(b.Qty / 1000.0, 'f', 3) + QLatin1Char('|')
                        + QString::number(b.Kopecks / 100.0, 'f', 2);
        total += b.Kopecks;
    }
    QStringList rows = Rows(*form->ReportTable, {QStringLiteral("_NOMNOMER_"), QStringLiteral("_ECOL_"), QStringLiteral("_ESUMSEB_")});
    rows.sort();
    EXPECT_EQ(rows, expected);
    ASSERT_FALSE(expected.isEmpty());

    QTemporaryDir out;
    const QString journal = ExportJournal(out.path());
    ASSERT_FALSE(journal.isEmpty());
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QString error;
        EXPECT_EQ(HledgerGoods(journal, QDate(), QDate(2025, 4, 1), 0, &error), total) << error.toStdString();
    }
    // The built sheet, written as .xls and read back: its last line holds the total cost.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const QStringList xls = tReports::XlrdShownRows(editor->Book(), out.path(), 8);
    const QString money = QString::number(total / 100.0, 'f', 2);
    EXPECT_TRUE(std::any_of(xls.begin(), xls.end(), [&](const QString& l) { return l.endsWith(QLatin1Char('|') + money); }))
        << xls.join(QLatin1Char('\n')).toStdString();
    // Each item's line: its number under "Код", its name under "Наименование".
    for (const QString& item : Rows(*form->ReportTable, {QStringLiteral("_NOMNOMER_"), QStringLiteral("_CODENOM_")})) {
        const QString name = item.section(QLatin1Char('|'), 1);
        EXPECT_FALSE(name.isEmpty() || name == item.section(QLatin1Char('|'), 0, 0)) << item.toStdString();
        EXPECT_TRUE(std::any_of(xls.begin(), xls.end(), [&](const QString& l) { return l.startsWith(item + QLatin1Char('|')); }))
            << item.toStdString() << "\n" << xls.join(QLatin1Char('\n')).toStdString();
    }
}

TYPED_TEST(R2030RepForm, DemoGoodsTurnoversOfTheQuarterAreHledgers)
{
    const int demo = LegalEntityByCode(QStringLiteral("0001"));
    QTemporaryDir out;
    const QString journal = ExportJournal(out.path());
    ASSERT_FALSE(journal.isEmpty());
    for (const QString& detail : {QStringLiteral("Развернутая ведомость"), QStringLiteral("В разрезе документов движения"),
                                  QStringLiteral("В разрезе корр.счетов")}) {
        SCOPED_TRACE(detail.toStdString());
        TR2030RepForm* form = this->Form(601, true, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"), demo, detail);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->BalanceMode());
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"));
        TDnDataSet& t = *form->ReportTable;
        qint64 debit = 0, credit = 0, end = 0;
        std::map<int, std::pair<qint64, qint64>> lines;   // main row -> its lines' debit and credit
        std::map<int, std::pair<qint64, qint64>> mains;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            const qint64 d = qRound64(t.GetFieldValue(QStringLiteral("_DEBSUM_")).toDouble() * 100);
            const qint64 c = qRound64(t.GetFieldValue(QStringLiteral("_CREDSUM_")).toDouble() * 100);
            const int npp = t.GetFieldValue(QStringLiteral("_NPP_")).toInt();
            if (t.GetFieldValue(QStringLiteral("_DETEIL_")).toInt() != 0) {
                lines[npp].first += d;
                lines[npp].second += c;
                if (detail == QStringLiteral("В разрезе документов движения"))
                    EXPECT_FALSE(t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed().isEmpty());
                else
                    EXPECT_TRUE(t.GetFieldValue(QStringLiteral("_CODEACCKS_")).toString().contains(QStringLiteral("60.01"))
                                || t.GetFieldValue(QStringLiteral("_CODEACCKS_")).toString().contains(QStringLiteral("90")));
                continue;
            }
            mains[npp] = {d, c};
            debit += d;
            credit += c;
            end += qRound64(t.GetFieldValue(QStringLiteral("_ESUMSEB_")).toDouble() * 100);
            EXPECT_EQ(t.GetFieldValue(QStringLiteral("_BSUMSEB_")).toDouble(), 0.0);
        }
        if (detail != QStringLiteral("Развернутая ведомость")) {
            EXPECT_FALSE(lines.empty());
            for (const auto& [npp, sums] : lines)
                EXPECT_EQ(sums, mains[npp]) << npp;
        }
        EXPECT_EQ(debit - credit, end);
        // DN_STOCK_SHEET_SHOT=<file.png>: the form by corresponding accounts with its built sheet beside it.
        if (const QString shot = qEnvironmentVariable("DN_STOCK_SHEET_SHOT");
            !shot.isEmpty() && detail == QStringLiteral("В разрезе корр.счетов")) {
            auto* editor = qobject_cast<QWidget*>(form->Report->LastEditor.data());
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(SaveFormWithSheet(form, editor, QSize(460, 720), QSize(1100, 720), shot));
        }
        if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
            QString error;
            EXPECT_EQ(HledgerGoods(journal, QDate(2025, 1, 1), QDate(2025, 4, 1), 1, &error), debit) << error.toStdString();
            EXPECT_EQ(-HledgerGoods(journal, QDate(2025, 1, 1), QDate(2025, 4, 1), -1, &error), credit) << error.toStdString();
        }
        delete form;
    }
}

// ---- the materials fixture, every row by hand ---------------------------------------------------

const QStringList kSheetColumns = {QStringLiteral("_NOMNOMER_"), QStringLiteral("_CODESCLAD_"), QStringLiteral("_CODEMOL_"),
                                   QStringLiteral("_SUMSEB_"),   QStringLiteral("_BCOL_"),     QStringLiteral("_BSUMSEB_"),
                                   QStringLiteral("_DEBCOL_"),   QStringLiteral("_DEBSUM_"),   QStringLiteral("_CREDCOL_"),
                                   QStringLiteral("_CREDSUM_"),  QStringLiteral("_ECOL_"),     QStringLiteral("_ESUMSEB_")};

struct TSheetCase
{
    const char* Name;
    int Command;            // 602 balances on End, 601 turnovers of the period
    const char* Begin;
    const char* End;
    const char* Detail;
    QStringList Ticked;     // check boxes by object name
    const char* Warehouse;  // code, or empty
    const char* Mol1;
    const char* Mol2;
    const char* Group;      // a material or a group of them by code, or empty
    const char* Filter;     // "Анализ кол-ва"
    QStringList Rows;       // kSheetColumns joined by "|", sorted
};

// A row: item number, warehouse, person, unit cost, then begin, debit, credit and end (quantity, cost).
QString R(const char* item, const char* store, const char* person, double unit, double bq, double bs, double dq, double ds,
          double cq, double cs, double eq, double es)
{
    return QStringList{QString::fromUtf8(item), QString::fromUtf8(store), QString::fromUtf8(person), QString::number(unit, 'f', 2),
                       QString::number(bq, 'f', 3), QString::number(bs, 'f', 2), QString::number(dq, 'f', 3),
                       QString::number(ds, 'f', 2), QString::number(cq, 'f', 3), QString::number(cs, 'f', 2),
                       QString::number(eq, 'f', 3), QString::number(es, 'f', 2)}
        .join(QLatin1Char('|'));
}
// A balance row: item, warehouse, person, unit cost, end quantity and cost.
QString E(const char* item, const char* store, const char* person, double unit, double eq, double es)
{
    return R(item, store, person, unit, 0, 0, 0, 0, 0, 0, eq, es);
}

TYPED_TEST(R2030RepForm, MaterialsSheetsRowByRowAsWorkedOutByHand)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    ASSERT_NE(entity, 0);
    const QString st1 = QStringLiteral("Склад цеха"), st2 = QStringLiteral("Склад участка");
    // On 01.03.2025 (the end of February): К-1 7 at 100 in the first warehouse and 5 at 120 in the
    // second, К-2 4 at 250, Г-1 60 at 2, В-1 5 at 30; the groups М1 and М2 roll up into М.
    const QStringList groups = {E("Группа М1", "", "", 0, 16, 2300), E("Группа М2", "", "", 0, 60, 120),
                                E("Группа М", "", "", 0, 76, 2420)};
    const QStringList items = {E("К-1", "", "", 100, 7, 700), E("К-1", "", "", 120, 5, 600), E("К-2", "", "", 250, 4, 1000),
                               E("Г-1", "", "", 2, 60, 120), E("В-1", "", "", 30, 5, 150)};
    const TSheetCase cases[] = {
        {"balances", 602, "", "01.03.2025", "", {}, "", "", "", "", "нет", Sorted(items + groups)},
        {"only groups", 602, "", "01.03.2025", "", {QStringLiteral("ctDBCheckBoxOnlyGroup")}, "", "", "", "", "нет",
         Sorted({E("Группа М", "", "", 0, 76, 2420), E("В-1", "", "", 30, 5, 150)})},
        // Every card is there with 0 before its receipt: "<> 0" leaves none.
        {"balance before the receipts", 602, "", "03.02.2025", "", {}, "", "", "", "", "<> 0", {}},
        {"a group of materials at any depth", 602, "", "01.03.2025", "", {}, "", "", "", "М", "нет",
         Sorted(QStringList{items[0], items[1], items[2], items[3]} + groups)},
        {"a group below it", 602, "", "01.03.2025", "", {}, "", "", "", "М1", "нет",
         Sorted({items[0], items[1], items[2], E("Группа М1", "", "", 0, 16, 2300), E("Группа М", "", "", 0, 16, 2300)})},
        {"one material", 602, "", "01.03.2025", "", {}, "", "", "", "К-1", "нет",
         Sorted({items[0], items[1], E("Группа М1", "", "", 0, 12, 1300), E("Группа М", "", "", 0, 12, 1300)})},
        {"a warehouse", 602, "", "01.03.2025", "", {QStringLiteral("ctDBCheckBoxOnlyGroup")}, "12", "", "", "", "нет",
         Sorted({E("Группа М", "Склад участка", "", 0, 5, 600)})},
        {"persons from the first to the second", 602, "", "01.03.2025", "", {QStringLiteral("ctDBCheckBoxOnlyGroup")}, "11", "01", "02", "", "нет",
         Sorted({E("Группа М", "Склад цеха", "Антонов", 0, 67, 820), E("В-1", "Склад цеха", "Антонов", 30, 5, 150),
                 E("Группа М", "Склад цеха", "Борисов", 0, 4, 1000)})},
        {"persons from the second to the third", 602, "", "01.03.2025", "", {QStringLiteral("ctDBCheckBoxOnlyGroup")}, "11", "02", "03", "", "нет",
         Sorted({E("Группа М", "Склад цеха", "Борисов", 0, 4, 1000)})},
        {"one person", 602, "", "01.03.2025", "", {QStringLiteral("ctDBCheckBoxOnlyGroup")}, "11", "02", "", "", "нет",
         Sorted({E("Группа М", "Склад цеха", "Борисов", 0, 4, 1000)})},
        // March: К-2 gives 1 at 250 to production by Т-2.
        // Total rows take their unit cost from their credit turnover too.
        {"turnovers of March", 601, "01.03.2025", "31.03.2025", "Развернутая ведомость", {}, "", "", "", "К-2", "нет",
         Sorted({R("К-2", "", "", 250, 4, 1000, 0, 0, 1, 250, 3, 750), R("Группа М1", "", "", 250, 4, 1000, 0, 0, 1, 250, 3, 750),
                 R("Группа М", "", "", 250, 4, 1000, 0, 0, 1, 250, 3, 750)})},
        {"by documents", 601, "01.03.2025", "31.03.2025", "В разрезе документов движения", {}, "", "", "", "К-2", "нет",
         Sorted({R("К-2", "", "", 250, 4, 1000, 0, 0, 1, 250, 3, 750), R("К-2", "", "", 250, 0, 0, 0, 0, 1, 250, 0, 0),
                 R("Группа М1", "", "", 250, 4, 1000, 0, 0, 1, 250, 3, 750), R("Группа М", "", "", 250, 4, 1000, 0, 0, 1, 250, 3, 750)})},
        // February and March: both unit costs of К-1 merge, its unit cost that of the credit turnover.
        {"quantity sheet", 601, "01.02.2025", "31.03.2025", "Количественная ведомость", {}, "", "", "", "К-1", "нет",
         Sorted({R("К-1", "", "", 100, 0, 0, 15, 1600, 3, 300, 12, 1300), R("Группа М1", "", "", 100, 0, 0, 15, 1600, 3, 300, 12, 1300),
                 R("Группа М", "", "", 100, 0, 0, 15, 1600, 3, 300, 12, 1300)})},
        {"by card", 602, "", "01.03.2025", "", {QStringLiteral("ctDBCheckBoxIsScCart")}, "", "", "", "К-1", "нет",
         Sorted({E("К-1", "", "", 100, 7, 700), E("К-1", "", "", 120, 5, 600), E("Группа М1", "", "", 0, 12, 1300),
                 E("Группа М", "", "", 0, 12, 1300)})},
        // The summary by warehouse (and by person with "Детализация по МОЛ"): every item of a place in
        // one row, its unit cost that of its credit turnover.
        {"summary by warehouse", 601, "01.02.2025", "31.03.2025", "Сводно по складам, МОЛ", {}, "", "", "", "", "нет",
         Sorted({R("", "Склад цеха", "", 14.32, 0, 0, 119, 2350, 44, 630, 75, 1720),
                 R("", "Склад участка", "", 0, 0, 0, 5, 600, 0, 0, 5, 600)})},
        {"summary by person", 601, "01.02.2025", "31.03.2025", "Сводно по складам, МОЛ", {QStringLiteral("ctDBCheckBoxMOL")}, "", "",
         "", "", "нет",
         Sorted({R("", "Склад цеха", "Антонов", 8.84, 0, 0, 115, 1350, 43, 380, 72, 970),
                 R("", "Склад цеха", "Борисов", 250, 0, 0, 4, 1000, 1, 250, 3, 750),
                 R("", "Склад участка", "Григорьев", 0, 0, 0, 5, 600, 0, 0, 5, 600)})},
        // "= 0" of the turnover sheet keeps a row with any of its four values 0; "> 0" the rows whose end is.
        {"quantity filter = 0", 601, "01.03.2025", "31.03.2025", "Развернутая ведомость", {QStringLiteral("ctDBCheckBoxOnlyGroup")}, "",
         "", "", "В-1", "= 0", Sorted({R("В-1", "", "", 30, 5, 150, 0, 0, 0, 0, 5, 150)})},
    };
    const int account = AccountIdByCode(QStringLiteral(" 10.01"));
    ASSERT_NE(account, 0);
    for (const TSheetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TR2030RepForm* form = this->Form(c.Command, false, QString::fromLatin1(c.Begin), QString::fromLatin1(c.End), entity,
                                         QString::fromUtf8(c.Detail));
        ASSERT_NE(form, nullptr);
        form->ctRefChoiceFrameAcc->TakeFoundElement(account);
        form->ctRefChoiceFrameSclad->TakeFoundElement(*c.Warehouse ? IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QString::fromUtf8(c.Warehouse)) : 0);
        form->IdleStep();
        auto person = [&](const char* code) {
            if (!*code)
                return 0;
            TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"));
            set.Open();
            const int store = IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QString::fromUtf8(c.Warehouse));
            for (set.First(); !set.ctClientDataSet1->Eof(); set.ctClientDataSet1->Next())
                if (set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == QString::fromUtf8(code)
                    && RefIdOf(set.GetFieldValue(QStringLiteral("_IDSCLAD_"))) == store)
                    return RefIdOf(set.GetFieldValue(QStringLiteral("_ID_")));
            return 0;
        };
        form->ctRefChoiceFrameMOL1->TakeFoundElement(person(c.Mol1));
        form->IdleStep();
        form->ctRefChoiceFrameMOL2->TakeFoundElement(person(c.Mol2));
        form->ctRefChoiceFrameMAT->TakeFoundElement(*c.Group ? IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QString::fromUtf8(c.Group)) : 0);
        for (QCheckBox* box : {form->ctDBCheckBoxOnlyGroup, form->ctDBCheckBoxIsScCart, form->ctDBCheckBoxIsDate, form->ctDBCheckBoxIsNum,
                               form->ctDBCheckBoxMOL})
            box->setChecked(c.Ticked.contains(box->objectName()));
        form->ctDBComboBoxCol->setCurrentText(QString::fromUtf8(c.Filter));
        form->IdleStep();
        form->cmdGetReport->trigger();
        EXPECT_EQ(this->TakeMessages(), QStringList());
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, kSheetColumns)), c.Rows);
        EXPECT_EQ(form->Report->ReportKey, QString::fromUtf8(c.Detail) == QStringLiteral("Сводно по складам, МОЛ")
                                               ? QStringLiteral("ОТЧЕТ.СВОДНАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ")
                                           : QString::fromUtf8(c.Detail) == QStringLiteral("Количественная ведомость")
                                               ? QStringLiteral("ОТЧЕТ.КОЛИЧЕСТВЕННАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ")
                                           : c.Command == 602 ? QStringLiteral("ОТЧЕТ.ВЕДОМОСТЬ_ОСТАТКОВ")
                                                              : QStringLiteral("ОТЧЕТ.РАЗВЕРНУТАЯ_ОБОРОТНАЯ_ВЕДОМОСТЬ"));
        EXPECT_FALSE(form->Report->LastEditor.isNull());
        delete form;
    }
}

TYPED_TEST(R2030RepForm, APeriodEndingBeforeItBeginsBuildsNothing)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    TR2030RepForm* form = this->Form(601, false, QStringLiteral("01.04.2025"), QStringLiteral("31.03.2025"), entity,
                                     QStringLiteral("Развернутая ведомость"));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    // No layout shown: "Отчет" stays disabled.
    form->ctDBComboBoxOptions->setCurrentIndex(-1);
    form->IdleStep();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
}

TYPED_TEST(R2030RepForm, CtrlCWhileTheTableIsFilledBuildsNothing)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    TR2030RepForm* form = this->Form(602, false, QString(), QStringLiteral("01.03.2025"), entity);
    ASSERT_NE(form, nullptr);
    const QString last = this->RunBrokenAt(form, QStringLiteral("Заполнение таблицы - "));
    EXPECT_TRUE(form->Broken);
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    EXPECT_EQ(last, QString());
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
}

}  // namespace

namespace {

TYPED_TEST(R2030RepForm, ASourceOfFinanceWithAQuoteSelectsNothingAndBreaksNothing)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    TR2030RepForm* form = this->Form(602, false, QString(), QStringLiteral("01.03.2025"), entity);
    ASSERT_NE(form, nullptr);
    form->ctDBComboBoxIFin->addItem(QStringLiteral("Д'"));
    form->ctDBComboBoxIFin->setCurrentText(QStringLiteral("Д'"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_IFIN_")).toString(), QStringLiteral("Д'"));
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    EXPECT_FALSE(form->Report->LastEditor.isNull());
}

TYPED_TEST(R2030RepForm, TheFilterTextNamesTheChoices)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    TR2030RepForm* form = this->Form(602, false, QString(), QStringLiteral("01.03.2025"), entity);
    ASSERT_NE(form, nullptr);
    form->ctRefChoiceFrameAcc->TakeFoundElement(AccountIdByCode(QStringLiteral(" 10.01")));
    form->ctRefChoiceFrameSclad->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("11")));
    form->ctRefChoiceFrameMAT->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("М1")));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const QString filter = form->Report->ReportText1;
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Счет: "))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("10.01"))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("; Склад: "))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("Склад цеха"))) << filter.toStdString();
    EXPECT_TRUE(filter.contains(QStringLiteral("; Номенклатура: "))) << filter.toStdString();
    EXPECT_TRUE(filter.endsWith(QLatin1Char(';'))) << filter.toStdString();
    EXPECT_EQ(form->Report->ReportText2, QStringLiteral("по материалам"));
}

}  // namespace

namespace {

// The persons' choosers follow the warehouse: the first is offered only with a warehouse, the last
// only with a first; another warehouse clears the first person, and a last person without a first
// is cleared.
TYPED_TEST(R2030RepForm, PersonsFollowTheWarehouse)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    TR2030RepForm* form = this->Form(602, false, QString(), QStringLiteral("01.03.2025"), entity);
    ASSERT_NE(form, nullptr);
    const int st1 = IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("11"));
    const int st2 = IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("12"));
    form->ctRefChoiceFrameSclad->TakeFoundElement(0);
    form->IdleStep();
    EXPECT_FALSE(form->ctRefChoiceFrameMOL1->isEnabled());
    form->ctRefChoiceFrameSclad->TakeFoundElement(st1);
    form->IdleStep();
    EXPECT_TRUE(form->ctRefChoiceFrameMOL1->isEnabled());
    EXPECT_FALSE(form->ctRefChoiceFrameMOL2->isEnabled());
    TDnDataSet persons(nullptr, QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"));
    ASSERT_TRUE(persons.Open());
    QList<int> ofFirst;
    for (persons.First(); !persons.ctClientDataSet1->Eof(); persons.ctClientDataSet1->Next())
        if (RefIdOf(persons.GetFieldValue(QStringLiteral("_IDSCLAD_"))) == st1)
            ofFirst << RefIdOf(persons.GetFieldValue(QStringLiteral("_ID_")));
    ASSERT_EQ(ofFirst.size(), 3);
    form->ctRefChoiceFrameMOL1->TakeFoundElement(ofFirst[0]);
    form->IdleStep();
    EXPECT_TRUE(form->ctRefChoiceFrameMOL2->isEnabled());
    form->ctRefChoiceFrameMOL2->TakeFoundElement(ofFirst[2]);
    form->IdleStep();
    EXPECT_EQ(form->MolCondition(), QStringLiteral("((IDMOL_ = %1) or (IDMOL_ = %2) or (IDMOL_ = %3))").arg(ofFirst[0]).arg(ofFirst[1]).arg(ofFirst[2]));
    // Another warehouse: both persons go.
    form->ctRefChoiceFrameSclad->TakeFoundElement(st2);
    form->IdleStep();
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDMOL1_"))), 0);
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDMOL2_"))), 0);
    EXPECT_EQ(form->MolCondition(), QString());
}

}  // namespace
