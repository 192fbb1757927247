// The account card's parameter form on both storages, opened by its menu command and driven through
// its controls: the account typed into the analytic frame, a value or group of counterparties with
// its "Фильтр" box, the turnover kind. A small book of suppliers gives hand-worked cards: the opening
// line, one line per entry with both sides' codes and analytics and the running balance, an entry
// between two sub-accounts on both sides, daily turnovers, the turnover of the period and the
// closing line, filtered by a group and by one value. Each account keeps its own filters while the
// period is carried and kept; the boxes follow the values; a wrong period, a break by the user and
// bad input build nothing or what the user expects; a batch run builds from the stored record; a
// seeded book's card equals hledger's register line by line with its running total.

#include "tLedgerForms.h"

#include "engine/accounting/export/uLedgerJournalExport.h"
#include "engine/accounting/tJournalBalances.h"
#include "core/references/uRefValues.h"
#include "reports/ledger/uR2017RepForm.h"
#include "reports/fill/uDNReport.h"
#include "windows/references/uAnalitFrame.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>

using namespace tReports;

namespace {

// One line of the card's table in its order: kind, date, debit, credit, the running balance of an
// entry line, and of an entry line the codes of both sides with their analytic texts.
QStringList CardLines(TDnDataSet& t)
{
    QStringList lines;
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        const int kind = t.GetFieldValue(QStringLiteral("_TYP_")).toInt();
        QStringList cells = {QString::number(kind), t.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate().toString(QStringLiteral("dd.MM")),
                             QString::number(t.GetFieldValue(QStringLiteral("_SUMDT_")).toDouble(), 'f', 2),
                             QString::number(t.GetFieldValue(QStringLiteral("_SUMCT_")).toDouble(), 'f', 2)};
        if (kind == 1) {
            cells << QString::number(t.GetFieldValue(QStringLiteral("_SALDO_")).toDouble(), 'f', 2);
            for (const char* side : {"DT_", "CT_"}) {
                QString text = t.GetFieldValue(QStringLiteral("_CODEACC") + QLatin1String(side)).toString().trimmed();
                const QString anl = t.GetFieldValue(QStringLiteral("_CODANL1") + QLatin1String(side)).toString().trimmed();
                if (!anl.isEmpty())
                    text += QLatin1Char(' ') + anl;
                cells << text;
            }
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// The filter of level 1 as the user sets it: a value (0: none) and its box.
struct TFilter
{
    int Value = 0;
    bool On = false;
};

template <typename B>
class R2017RepForm : public TLedgerFormSuite<B>
{
protected:
    int Suppliers = 0, K1 = 0, K2 = 0, K3 = 0;

    void Reset() { TLedgerFormSuite<B>::Reset(QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("КАРТОЧКА_СЧЕТА")); }

    // The suppliers' book: two in a group, one outside it; goods owed in January, then in February
    // and March paid, an advance, an advance moved between the sub-accounts, goods of both.
    void PostSuppliers()
    {
        Suppliers = this->Counterparty(QStringLiteral("100"), QStringLiteral("Поставщики"), 0, true);
        K1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"), Suppliers);
        K2 = this->Counterparty(QStringLiteral("002"), QStringLiteral("АО Техника"), Suppliers);
        K3 = this->Counterparty(QStringLiteral("003"), QStringLiteral("ИП Сидоров"));
        TTotalsBook book;
        book.Entries = SuppliersEntries(K1, K2, K3);
        ASSERT_NO_FATAL_FAILURE(this->Post(book));
    }

    // The form opened by the menu command "Карточка счета".
    TR2017RepForm* Open()
    {
        RunReportByNumber(nullptr, 205, 0, false);
        return qobject_cast<TR2017RepForm*>(OpenReportForm());
    }

    void Choose(TR2017RepForm* form, const QString& account, const QDate& begin, const QDate& end)
    {
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctAnalitFrame->TypeAccountCode(account);
        form->ApplicationEvents1Idle();
    }

    // One run of "Отчет" with the filter of level 1 and the turnover kind set as the user does.
    TR2017RepForm* Run(const QString& account, const QDate& begin, const QDate& end, const TFilter& filter = {},
                       bool daily = false)
    {
        TR2017RepForm* form = Open();
        if (!form)
            return nullptr;
        Choose(form, account, begin, end);
        form->ctAnalitFrame->SetAnalitValue(1, filter.Value);
        form->ApplicationEvents1Idle();
        // The box as the user leaves it (the account's record keeps it from the last run).
        if (form->ctDBCheckBoxFiltr[0]->isChecked() != filter.On)
            form->ctDBCheckBoxFiltr[0]->click();
        (daily ? form->ctRadioButtonDaily : form->ctRadioButtonPeriod)->click();
        form->ApplicationEvents1Idle();
        form->cmdGetReport->trigger();
        return form;
    }
};
TYPED_TEST_SUITE(R2017RepForm, LedgerStorages);

}  // namespace

TYPED_TEST(R2017RepForm, LinesOfTheCardAsTheFiltersAndTheTurnoverKindSay)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    // By hand. 60 is active-passive: 300 owed to 001 opens the period on the credit side, the
    // running balance starts at -300. The advance moved from 60.02 to 60.01 is on both sides.
    const QString k1 = QStringLiteral("001 ООО Бумага"), k2 = QStringLiteral("002 АО Техника"), k3 = QStringLiteral("003 ИП Сидоров");
    const struct
    {
        const char* Name;
        const char* Account;
        TFilter Filter;
        bool Daily;
        QString FilterText;
        QStringList Lines;
    } cases[] = {
        {"whole account", "60", {}, false, QString(),
         {"0|01.02|0.00|300.00", "1|05.02|300.00|0.00|0.00|60.01 " + k1 + "|51", "1|10.02|120.00|0.00|120.00|60.02 " + k2 + "|51",
          "1|10.02|20.00|20.00|120.00|60.01 " + k3 + "|60.02 " + k2, "1|01.03|0.00|50.00|70.00|41|60.02 " + k2,
          "1|03.03|0.00|70.00|0.00|41|60.01 " + k3, "3|31.03|440.00|140.00", "4|31.03|0.00|0.00"}},
        // the group's suppliers only: the moved advance on its credit side alone
        {"filter by the group, daily", "60", {-1, true}, true, QStringLiteral("Контрагенты: 100 Поставщики"),
         {"0|01.02|0.00|300.00", "1|05.02|300.00|0.00|0.00|60.01 " + k1 + "|51", "2|05.02|300.00|0.00",
          "1|10.02|120.00|0.00|120.00|60.02 " + k2 + "|51", "1|10.02|0.00|20.00|100.00|60.01 " + k3 + "|60.02 " + k2,
          "2|10.02|120.00|20.00", "1|01.03|0.00|50.00|50.00|41|60.02 " + k2, "2|01.03|0.00|50.00", "3|31.03|420.00|70.00",
          "4|31.03|50.00|0.00"}},
        {"filter by one value", "60", {-3, true}, false, QStringLiteral("Контрагенты: 003 ИП Сидоров"),
         {"0|01.02|0.00|0.00", "1|10.02|20.00|0.00|20.00|60.01 " + k3 + "|60.02 " + k2, "1|03.03|0.00|70.00|-50.00|41|60.01 " + k3,
          "3|31.03|20.00|70.00", "4|31.03|0.00|50.00"}},
        // a value chosen without its box filters nothing
        {"value without its box", "60.01", {-3, false}, false, QString(),
         {"0|01.02|0.00|300.00", "1|05.02|300.00|0.00|0.00|60.01 " + k1 + "|51",
          "1|10.02|20.00|0.00|20.00|60.01 " + k3 + "|60.02 " + k2, "1|03.03|0.00|70.00|-50.00|41|60.01 " + k3,
          "3|31.03|320.00|70.00", "4|31.03|0.00|50.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // -1 stands for the group, -n for the n-th supplier.
        TFilter filter = c.Filter;
        if (filter.Value == -1)
            filter.Value = this->Suppliers;
        else if (filter.Value == -3)
            filter.Value = this->K3;
        TR2017RepForm* form = this->Run(QString::fromLatin1(c.Account), QDate(2024, 2, 1), QDate(2024, 3, 31), filter, c.Daily);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        EXPECT_EQ(form->Report->ReportKey, QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"));
        EXPECT_EQ(CardLines(*form->ReportTable), c.Lines);
        EXPECT_EQ(form->Report->ReportText2, QString::fromLatin1(c.Account));
        EXPECT_EQ(form->Report->ReportText1, c.FilterText);
        // The sheet: the account in its title, the closing line from the closing balance; the book
        // written as .xls and read by xlrd holds what the editor shows.
        auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
        ASSERT_NE(editor, nullptr);
        const QStringList book = BookRows(editor->Book(), 9);
        EXPECT_TRUE(book.value(0).startsWith(QStringLiteral("Карточка счета ") + QString::fromLatin1(c.Account))) << book.value(0).toStdString();
        const QStringList closing = c.Lines.last().split(QLatin1Char('|'));
        EXPECT_TRUE(book.contains(QStringLiteral("||Сальдо на конец|||") + closing[2] + QLatin1Char('|') + closing[3]))
            << book.join(QLatin1Char('\n')).toStdString();
        if (!c.FilterText.isEmpty())
            EXPECT_TRUE(book.contains(QStringLiteral("Отбор: ") + c.FilterText)) << book.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(XlrdRows(editor->Book(), this->Forms.path(), 9), book);
        CloseReportWindows();
    }
}

// An entry line's "Содержание" holds the entry's text and the analytic texts of both sides, one
// per line: its row grows to show every line, in the editor and in the .xls written from it.
TYPED_TEST(R2017RepForm, ContentCellsGrowToShowEveryLine)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    TR2017RepForm* form = this->Run(QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    const TF1Book61& book = editor->Book();
    // The advance moved between the sub-accounts names a supplier on each side: two lines; the
    // payment to 001 names one.
    int twoLines = 0, oneLine = 0;
    for (int r = 1; r <= book.LastRow(); ++r) {
        const QString text = book.TextRC(r, 3);
        if (text == QStringLiteral("003 ИП Сидоров\n002 АО Техника"))
            twoLines = r;
        else if (text == QStringLiteral("001 ООО Бумага"))
            oneLine = r;
    }
    ASSERT_NE(twoLines, 0);
    ASSERT_NE(oneLine, 0);
    EXPECT_GE(book.RowHeight(twoLines), book.RowHeight(oneLine) * 3 / 2);

    // Read back by xlrd: the cell wraps its text and its row is as high as the book's.
    const QString py = XlsTestUtil::PythonWithXlrd();
    ASSERT_FALSE(py.isEmpty()) << "xlrd missing";
    const QString path = QDir(this->Forms.path()).filePath(QStringLiteral("карточка.xls"));
    uXlsBinding::WriteBookFile(book, path, F1::FileExcel97);
    const QString script = QStringLiteral(
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
        "s = b.sheet_by_index(0)\n"
        "for r in (int(sys.argv[2]), int(sys.argv[3])):\n"
        "    info = s.rowinfo_map.get(r - 1)\n"
        "    h = info.height if info is not None else s.default_row_height\n"
        "    wrap = b.xf_list[s.cell_xf_index(r - 1, 2)].alignment.text_wrapped\n"
        "    print('%d|%d|%d' % (s.cell_value(r - 1, 2).count('\\n') + 1, wrap, h))\n");
    int rc = -1;
    const QStringList out = XlsTestUtil::RunPython(py, script, {path, QString::number(twoLines), QString::number(oneLine)}, &rc)
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rc, 0) << out.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(out.size(), 2) << out.join(QLatin1Char('\n')).toStdString();
    const QStringList two = out[0].split(QLatin1Char('|')), one = out[1].split(QLatin1Char('|'));
    EXPECT_EQ(two.value(0), QStringLiteral("2"));
    EXPECT_EQ(two.value(1), QStringLiteral("1"));
    EXPECT_EQ(two.value(2).toInt(), book.RowHeight(twoLines));
    EXPECT_GE(two.value(2).toInt(), one.value(2).toInt() * 3 / 2);
}

// A card longer than a sheet's 65,536 rows: the sheet is filled to its last row and each section
// that no longer fits is refused with one message, however many of its lines follow.
TYPED_TEST(R2017RepForm, ACardPastTheLastRowOfTheSheetSaysSoOncePerSection)
{
    // The sheet's limit is the workbook's: one storage shows it (posting 65,600 entries on both
    // would only double the run).
    if (TypeParam::value)
        GTEST_SKIP() << "shown on the database storage";
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    TTotalsBook book;
    const int count = 65600;
    book.Entries.reserve(count);
    for (int i = 0; i < count; ++i)
        book.Entries.push_back(Entry(QDate(2024, 1, 1).addDays(i % 366), QStringLiteral("51"), QStringLiteral("80"), 1));
    // Posted by the bulk road: the entries are the card's input here, not the posting.
    ASSERT_NO_FATAL_FAILURE(this->Post(book, QString(), QStringLiteral("bulk")));
    TR2017RepForm* form = this->Run(QStringLiteral("51"), QDate(2024, 1, 1), QDate(2024, 12, 31));
    ASSERT_NE(form, nullptr);
    const QString refused = QStringLiteral("Ошибка: Отчет не помещается на лист: на листе не больше 65536 строк. Строки секции \"%1\" сверх них не выведены.");
    EXPECT_EQ(this->TakeMessages(), (QStringList{refused.arg(QStringLiteral("Таблица")), refused.arg(QStringLiteral("Оборот")),
                                                 refused.arg(QStringLiteral("Сальдо"))}));
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Book().LastRow(), 65536);
}

TYPED_TEST(R2017RepForm, EachAccountKeepsItsFiltersAndThePeriodIsCarriedAndKept)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    const int k1 = this->Counterparty(QStringLiteral("001"), QStringLiteral("ООО Бумага"));
    TR2017RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    // Nothing chosen: no run, no box to tick.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
    EXPECT_FALSE(form->ctDBCheckBoxFiltr[0]->isEnabled());
    this->Choose(form, QStringLiteral("60.01"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    EXPECT_TRUE(form->cmdGetReport->isEnabled());
    // The box of level 1 waits for its value; the other levels 60.01 does not keep.
    EXPECT_FALSE(form->ctDBCheckBoxFiltr[0]->isEnabled());
    form->ctAnalitFrame->SetAnalitValue(1, k1);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctDBCheckBoxFiltr[0]->isEnabled());
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(form->ctDBCheckBoxFiltr[size_t(i)]->isEnabled()) << i;
    form->ctDBCheckBoxFiltr[0]->click();
    form->ctRadioButtonDaily->click();
    // Another account: its own record, the period carried over.
    this->Choose(form, QStringLiteral("51"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    EXPECT_FALSE(form->ctDBCheckBoxFiltr[0]->isChecked());
    EXPECT_TRUE(form->ctRadioButtonPeriod->isChecked());
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.02.2024"));
    EXPECT_EQ(form->ctDBEditEDate->text(), QStringLiteral("31.03.2024"));
    // Back to 60.01: its value, its ticked filter and its daily turnovers.
    form->ctDBEditBDate->setText(QStringLiteral("01.01.2024"));
    form->ctAnalitFrame->TypeAccountCode(QStringLiteral("60.01"));
    form->ApplicationEvents1Idle();
    EXPECT_EQ(form->ctAnalitFrame->AnalitValue(1), k1);
    EXPECT_EQ(form->ctAnalitFrame->ctDBEdit[0]->text().trimmed(), QStringLiteral("001 ООО Бумага"));
    EXPECT_TRUE(form->ctDBCheckBoxFiltr[0]->isChecked());
    EXPECT_TRUE(form->ctRadioButtonDaily->isChecked());
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.01.2024"));
    // The value taken away: its filter goes off with it.
    form->ctAnalitFrame->SetAnalitValue(1, 0);
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->ctDBCheckBoxFiltr[0]->isChecked());
    EXPECT_FALSE(form->ctDBCheckBoxFiltr[0]->isEnabled());
    // A period ending before it begins.
    form->ctDBEditBDate->setText(QStringLiteral("31.03.2024"));
    form->ctDBEditEDate->setText(QStringLiteral("01.02.2024"));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    // The period is remembered for the next time the form opens.
    form->ctDBEditBDate->setText(QStringLiteral("01.04.2024"));
    form->ctDBEditEDate->setText(QStringLiteral("30.06.2024"));
    form->StoreControls();
    CloseReportWindows();
    form = this->Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ctDBEditBDate->text(), QStringLiteral("01.04.2024"));
    EXPECT_EQ(form->ctDBEditEDate->text(), QStringLiteral("30.06.2024"));
}

TYPED_TEST(R2017RepForm, ABreakByTheUserBuildsNoBook)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    TR2017RepForm* form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("60"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    // Ctrl+C pressed while the run shows its progress: the break is the next event the run lets through.
    QMetaObject::invokeMethod(form->cmdIsBreak, &QAction::trigger, Qt::QueuedConnection);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}

// What the user may meet: a period without entries, a counterparty deleted from its book after its
// entries were made, an account deleted from the chart after it was chosen. None of them throws.
TYPED_TEST(R2017RepForm, BadInputGivesTheLinesTheUserExpects)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    // No entries in the period: the opening, turnover and closing lines, the balance carried.
    TR2017RepForm* form = this->Run(QStringLiteral("60"), QDate(2024, 6, 1), QDate(2024, 6, 30));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(CardLines(*form->ReportTable), (QStringList{"0|01.06|0.00|0.00", "3|30.06|0.00|0.00", "4|30.06|0.00|0.00"}));
    EXPECT_NE(form->Report->LastEditor.data(), nullptr);
    CloseReportWindows();
    // A counterparty whose text is longer than the card's column: the line shows what fits.
    const QString longName = QStringLiteral("Общество с ограниченной ответственностью Бумажная фабрика Северная");
    const int longOne = this->Counterparty(QStringLiteral("004"), longName);
    {
        TTotalsBook longBook;
        longBook.Entries = SuppliersEntries(this->K1, this->K2, this->K3);
        longBook.Entries.push_back(Entry(QDate(2024, 4, 2), QStringLiteral("60.01"), QStringLiteral("51"), 10, longOne, 0));
        ASSERT_NO_FATAL_FAILURE(this->Post(longBook));
    }
    form = this->Run(QStringLiteral("60.01"), QDate(2024, 4, 1), QDate(2024, 4, 30));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(CardLines(*form->ReportTable).value(1),
              QStringLiteral("1|02.04|10.00|0.00|-40.00|60.01 ") + (QStringLiteral("004 ") + longName).left(50) + QStringLiteral("|51"));
    CloseReportWindows();
    // 003 deleted from the book: its entries show "не заполнено".
    TDnStorage* storage = DnDataContext()->Storage();
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), -1);
    storage->ExecSQL(QStringLiteral("DELETE FROM ") + book.TableName + QStringLiteral(" WHERE ID_ = ") + QString::number(this->K3));
    if (storage->InTransaction())
        storage->Commit();
    form = this->Run(QStringLiteral("60.01"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(CardLines(*form->ReportTable), (QStringList{"0|01.03|20.00|0.00", "1|03.03|0.00|70.00|-50.00|41|60.01 не заполнено",
                                                          "3|31.03|0.00|70.00", "4|31.03|0.00|50.00"}));
    CloseReportWindows();
    // The account chosen, then deleted from the chart: nothing is built, nothing thrown, the
    // choice stays.
    form = this->Open();
    ASSERT_NE(form, nullptr);
    this->Choose(form, QStringLiteral("76"), QDate(2024, 2, 1), QDate(2024, 3, 31));
    const int chosen = RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_")));
    ASSERT_NE(chosen, 0);
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), -1);
    storage->ExecSQL(QStringLiteral("DELETE FROM ") + chart.TableName + QStringLiteral(" WHERE ID_ = ") + QString::number(chosen));
    if (storage->InTransaction())
        storage->Commit();
    ASSERT_TRUE(this->Db->Host->Reload()) << this->Db->Host->Error.toStdString();
    EXPECT_NO_THROW(form->cmdGetReport->trigger());
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
    EXPECT_EQ(RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDACC_"))), chosen);
    CloseReportWindows();
    EXPECT_TRUE(this->Db->ReplaceChart(this->Db->Dir.path() + QStringLiteral("/ledger-chart.csv"))) << this->Db->Failure.toStdString();
}

// A batch run takes up the record of the account it is given, with the filter value and the period
// the caller gives, and builds the card without writing the record back.
TYPED_TEST(R2017RepForm, ABatchRunBuildsFromTheStoredParameters)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    ASSERT_NO_FATAL_FAILURE(this->PostSuppliers());
    auto* report = new TDNReport(nullptr, QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"), QStringLiteral("Карточка счета"), 0, false);
    QPointer<TDNReport> watch = report;
    TDnDataSet* record = report->DataSet2;
    ASSERT_TRUE(record && record->ctClientDataSet1->Active());
    const int stored = this->Db->RowCount(QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА"));
    record->Edit();
    record->SetFieldValue(QStringLiteral("_IDACC_"), cds::Value(AccountIdByCode(QStringLiteral("60"))));
    record->SetFieldValue(QStringLiteral("_IDANL1_"), cds::Value(this->K3));
    record->SetFieldValue(QStringLiteral("_ISFILTER1_"), cds::Value(QStringLiteral("1")));
    record->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate(2024, 2, 1)));
    record->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate(2024, 3, 31)));
    record->Post();
    ASSERT_TRUE(report->Execute(QStringLiteral("card") + QString::number(QDateTime::currentMSecsSinceEpoch()), true));
    EXPECT_TRUE(this->TakeMessages().isEmpty());
    EXPECT_EQ(report->ReportText1, QStringLiteral("Контрагенты: 003 ИП Сидоров"));
    auto* editor = qobject_cast<TTableEditorForm*>(report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(BookRows(editor->Book(), 9).contains(QStringLiteral("||Сальдо на конец|||0.00|50.00")))
        << BookRows(editor->Book(), 9).join(QLatin1Char('\n')).toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(this->Db->RowCount(QStringLiteral("ОТЧЕТ.КАРТОЧКА_СЧЕТА")), stored);
    CloseReportWindows();
}

namespace {

// hledger's register of the postings of an account (by its code and those below it) over the
// journal, with the balance before the period counted: per posting the entry's id, the amount and
// the running total in kopecks.
struct TPosting
{
    int Id = 0;
    qint64 Amount = 0, Total = 0;
};

std::vector<TPosting> HledgerRegister(const QString& file, const QString& code, const QDate& begin, const QDate& end, QString* error)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("hledger"),
            {QStringLiteral("-f"), file, QStringLiteral("register"), QStringLiteral("^%1(\\.|:|$)").arg(QRegularExpression::escape(code)),
             QStringLiteral("-H"), QStringLiteral("-b"), begin.toString(Qt::ISODate), QStringLiteral("-e"),
             end.addDays(1).toString(Qt::ISODate), QStringLiteral("cur:^RUB$"), QStringLiteral("-O"), QStringLiteral("csv")});
    std::vector<TPosting> postings;
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        *error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return postings;
    }
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList cells = SplitCsvLine(lines[i]);
        postings.push_back({cells.value(2).toInt(), HledgerCents(cells.value(5)), HledgerCents(cells.value(6))});
    }
    return postings;
}

}  // namespace

// A seeded year of entries on the bank account and the suppliers' accounts, among them entries
// between the two suppliers' sub-accounts and of the bank account with itself, posted and exported
// as the totals tool exports them. The card of each account for a half-year: every entry line is
// the entry's postings in hledger's register, in its order, its running balance hledger's running
// total after them; the opening and closing lines are hledger's balances and the turnover line the
// sums of the postings of each side.
TYPED_TEST(R2017RepForm, CardOfASeededBookEqualsHledgersRegister)
{
    ASSERT_TRUE(this->Db->Failure.isEmpty()) << this->Db->Failure.toStdString();
    this->Reset();
    if (!tJournalBalances::Installed(QStringLiteral("hledger")))
        GTEST_SKIP() << "hledger is not installed";
    std::vector<int> counterparties;
    for (int i = 1; i <= 5; ++i)
        counterparties.push_back(this->Counterparty(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Поставщик %1").arg(i)));
    TTotalsBook book;
    QRandomGenerator random(20241217);
    const QStringList accounts = {QStringLiteral("51"), QStringLiteral("60.01"), QStringLiteral("60.02"), QStringLiteral("41"),
                                  QStringLiteral("76")};
    for (int i = 0; i < 400; ++i) {
        const QString debit = accounts[random.bounded(accounts.size())];
        const QString credit = accounts[random.bounded(accounts.size())];
        const qint64 cents = 1 + random.bounded(3000000);
        auto anl = [&](const QString& a) { return a.startsWith(QLatin1String("60")) ? counterparties[size_t(random.bounded(5))] : 0; };
        book.Entries.push_back(Entry(QDate(2024, 1, 1).addDays(random.bounded(366)), debit, credit, double(cents) / 100, anl(debit),
                                     anl(credit)));
    }
    ASSERT_NO_FATAL_FAILURE(this->Post(book));
    const QString file = this->Forms.path() + QStringLiteral("/book.journal");
    TLedgerJournalExport exporter;
    ASSERT_TRUE(exporter.WriteFile(file)) << exporter.Error.toStdString();
    const QDate begin(2024, 4, 1), end(2024, 9, 30);
    for (const QString code : {QStringLiteral("51"), QStringLiteral("60")}) {
        SCOPED_TRACE(code.toStdString());
        QString error;
        const std::vector<TPosting> postings = HledgerRegister(file, code, begin, end, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(postings.empty());
        auto balance = [&](const QDate& from, const QDate& to, int side) {
            tJournalBalances::TQuery q;
            q.Begin = from;
            q.End = to;
            q.Side = side;
            qint64 sum = 0;
            for (const auto& [account, kopecks] : tJournalBalances::Balances(QStringLiteral("hledger"), file, q, &error))
                if (account == code || account.startsWith(code + QLatin1Char('.')))
                    sum += kopecks;
            return sum;
        };
        const qint64 opening = balance(QDate(), begin, 0), closing = balance(QDate(), end.addDays(1), 0);
        const qint64 debits = balance(begin, end.addDays(1), 1), credits = -balance(begin, end.addDays(1), -1);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        TR2017RepForm* form = this->Run(code, begin, end);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(this->TakeMessages().isEmpty());
        TDnDataSet& t = *form->ReportTable;
        auto cents = [&t](const char* key) { return qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * 100); };
        size_t next = 0;
        int lines = 0;
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            const int kind = t.GetFieldValue(QStringLiteral("_TYP_")).toInt();
            if (kind == 0) {
                EXPECT_EQ(cents("_SUMDT_") - cents("_SUMCT_"), opening);
            } else if (kind == 3) {
                EXPECT_EQ(cents("_SUMDT_"), debits);
                EXPECT_EQ(cents("_SUMCT_"), credits);
            } else if (kind == 4) {
                EXPECT_EQ(cents("_SUMDT_") - cents("_SUMCT_"), closing);
            } else if (kind == 1) {
                ++lines;
                // The entry's postings in the register: one, or two for an entry within the account.
                const int id = t.GetFieldValue(QStringLiteral("_IDENT_")).toInt();
                ASSERT_LT(next, postings.size());
                EXPECT_EQ(postings[next].Id, id);
                qint64 debit = 0, credit = 0, total = 0;
                for (; next < postings.size() && postings[next].Id == id; ++next) {
                    (postings[next].Amount > 0 ? debit : credit) += postings[next].Amount;
                    total = postings[next].Total;
                }
                EXPECT_EQ(cents("_SUMDT_"), debit) << id;
                EXPECT_EQ(cents("_SUMCT_"), -credit) << id;
                EXPECT_EQ(cents("_SALDO_"), total) << id;
            }
        }
        EXPECT_EQ(next, postings.size());
        EXPECT_GT(lines, 50);
        CloseReportWindows();
    }
}
