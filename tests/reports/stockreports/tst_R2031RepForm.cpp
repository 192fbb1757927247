// The stock card on both storages, opened by its menu command: the materials fixture's cards of
// February and March row by row as worked out by hand, a group of materials standing for the
// materials below it, receipts before issues of the same day by the legal entity's option, a
// movement without a document counted only when marked so; the demo's goods over the quarter,
// where each card's opening plus its movements is its closing and the receipts equal hledger's
// debit turnover of 41; the persons following the warehouse; bad input and Ctrl+C building nothing.

#include "tStockFormsFixture.h"

#include "reports/stockreports/uR2031RepForm.h"
#include "reports/stockreports/uStockFormControls.h"

#include <QButtonGroup>
#include <QLineEdit>

using namespace tStockForms;

namespace {

// Shared base of the stock card tests, instantiated once for each type in Storages. B carries a
// boolean, which goes on to TStockFormSuite as its template argument. Form opens and fills the
// form, Materials runs it and returns the result as text, and CardRows turns a report table into
// lines, so the same expected lists serve every storage.
template <typename B>
class R2031RepForm : public TStockFormSuite<B::value>
{
protected:
    // The form of the menu command with the kind, the period and the legal entity set.
    TR2031RepForm* Form(int kind, const QString& begin, const QString& end, int entity)
    {
        // The base class depends on B, so the word template is needed for the compiler to read the
        // angle bracket after Open as the start of template arguments.
        TR2031RepForm* form = this->template Open<TR2031RepForm>(1408);
        if (!form)
            return nullptr;
        // A button's id is the kind: 0 materials, 1 goods, 2 fixed assets. QButtonGroup gives null
        // for an id it does not hold, and the button for 2 is there only in budget accounting, so
        // a caller passing 2 must switch that mode on first.
        form->VidNfaButtons->button(kind)->click();
        form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        form->ctRefChoiceFrameURL->TakeFoundElement(entity);
        // The tests read the form's dependent state, such as enabled fields and the chosen person,
        // after an idle step, so one is taken here before the form is handed to the caller.
        form->IdleStep();
        return form;
    }

    // A materials run of February and March 2025 over the fixture's legal entity, a material or
    // group chosen by code; the rows in the table's order.
    QStringList Materials(const QString& material = QString())
    {
        TR2031RepForm* form = Form(0, QStringLiteral("01.02.2025"), QStringLiteral("31.03.2025"), LegalEntityByCode(QStringLiteral("0090")));
        if (!form)
            return {QStringLiteral("no form")};
        // An empty code becomes id 0, which leaves the material open, and the run then lists the
        // cards of all the entity's materials.
        form->ctRefChoiceFrameMZ->TakeFoundElement(material.isEmpty() ? 0 : IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), material));
        form->cmdGetReport->trigger();
        // Both the flag and the rows are taken before the form is deleted below, since nothing may
        // be read through it afterwards.
        Built = !form->Report->LastEditor.isNull();
        const QStringList rows = CardRows(*form->ReportTable);
        delete form;
        return rows;
    }
    // Outcome of the latest Materials run that got a form: true when the report left an editor
    // behind. A run without a form returns early and leaves the earlier value standing.
    bool Built = false;

public:
    // type|name|code|date|number|received|cost|issued|cost|balance|cost
    static QStringList CardRows(TDnDataSet& t)
    {
        QStringList rows;
        // The rows are taken in the table's own order with no sorting, so comparing them with an
        // expected list also checks the order of cards and movements. The cursor ends up past the
        // last row, and a caller that goes on reading must call First again.
        for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
            // Opening and closing rows belong to no document. An invalid date, or one of 1900 or
            // earlier, gives an empty cell; 3 February 2025 gives "03.02", without the year.
            const QDate d = t.GetFieldValue(QStringLiteral("_DOCDATE_")).toDate();
            QStringList cells = {t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed(),
                                 t.GetFieldValue(QStringLiteral("_NOM_")).toString().trimmed(),
                                 t.GetFieldValue(QStringLiteral("_NOMCODE_")).toString().trimmed(),
                                 d.isValid() && d.year() > 1900 ? d.toString(QStringLiteral("dd.MM")) : QString(),
                                 t.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed()};
            // A key containing COL is a quantity and gets three decimals, the others are money and
            // get two: 10 in _DEBCOL_ is "10.000" and 1000 in _DEBSUM_ is "1000.00". With fixed
            // decimals the rows can be compared as plain text, without a tolerance.
            for (const char* key : {"_DEBCOL_", "_DEBSUM_", "_CREDCOL_", "_CREDSUM_", "_ECOL_", "_ESUMSEB_"})
                cells << QString::number(t.GetFieldValue(QString::fromLatin1(key)).toDouble(), 'f', QByteArray(key).contains("COL") ? 3 : 2);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
};
TYPED_TEST_SUITE(R2031RepForm, Storages);

// An opening or closing row, a receipt and an issue.
QString Balance(int type, const char* name, const char* code, const char* col, const char* sum)
{
    // Date, number and the four movement cells are fixed as empty or zero. Balance(2, "Гвозди",
    // "Г-1", "60.000", "120.00") gives "2|Гвозди|Г-1|||0.000|0.00|0.000|0.00|60.000|120.00". The
    // texts must keep the decimals that CardRows writes.
    return QStringLiteral("%1|%2|%3|||0.000|0.00|0.000|0.00|%4|%5")
        .arg(type)
        .arg(QString::fromUtf8(name), QString::fromUtf8(code), QString::fromLatin1(col), QString::fromLatin1(sum));
}
QString In(const char* name, const char* code, const char* date, const char* doc, const char* col, const char* sum)
{
    // A movement is type 1. Its balance cells stay zero because the report table carries balances
    // on the opening and closing rows alone; the running balance appears first in the built sheet.
    return QStringLiteral("1|%1|%2|%3|%4|%5|%6|0.000|0.00|0.000|0.00")
        .arg(QString::fromUtf8(name), QString::fromUtf8(code), QString::fromLatin1(date), QString::fromUtf8(doc),
             QString::fromLatin1(col), QString::fromLatin1(sum));
}
QString Out(const char* name, const char* code, const char* date, const char* doc, const char* col, const char* sum)
{
    // The same layout as a receipt, with the zero pair moved to the received cells and the amounts
    // placed in the issued ones.
    return QStringLiteral("1|%1|%2|%3|%4|0.000|0.00|%5|%6|0.000|0.00")
        .arg(QString::fromUtf8(name), QString::fromUtf8(code), QString::fromLatin1(date), QString::fromUtf8(doc),
             QString::fromLatin1(col), QString::fromLatin1(sum));
}

// The white paint's two cards (the first warehouse at 100, the second at 120) and the blue paint.
const QStringList kPaints = {
    Balance(0, "Краска белая", "К-1", "0.000", "0.00"),   In("Краска белая", "К-1", "03.02", "М-1", "10.000", "1000.00"),
    Out("Краска белая", "К-1", "20.02", "Т-1", "3.000", "300.00"), Balance(2, "Краска белая", "К-1", "7.000", "700.00"),
    Balance(0, "Краска белая", "К-1", "0.000", "0.00"),   In("Краска белая", "К-1", "05.02", "М-3", "5.000", "600.00"),
    Balance(2, "Краска белая", "К-1", "5.000", "600.00"), Balance(0, "Краска синяя", "К-2", "0.000", "0.00"),
    In("Краска синяя", "К-2", "04.02", "М-2", "4.000", "1000.00"), Out("Краска синяя", "К-2", "12.03", "Т-2", "1.000", "250.00"),
    Balance(2, "Краска синяя", "К-2", "3.000", "750.00"),
};

}  // namespace

TYPED_TEST(R2031RepForm, MaterialsCardsOfFebruaryAndMarchAsWorkedOutByHand)
{
    // Cards come in the order of the names. The nails show the arithmetic: 100 received for 200.00
    // is 2.00 each, so 40 issued cost 80.00 and 60 remain at 120.00. The helmet has no movement in
    // the period and still gets its opening and closing rows.
    QStringList expected = {
        Balance(0, "Ветошь", "В-1", "0.000", "0.00"),       In("Ветошь", "В-1", "03.02", "М-1", "5.000", "150.00"),
        Balance(2, "Ветошь", "В-1", "5.000", "150.00"),     Balance(0, "Гвозди", "Г-1", "0.000", "0.00"),
        In("Гвозди", "Г-1", "03.02", "М-1", "100.000", "200.00"), Out("Гвозди", "Г-1", "20.02", "Т-1", "40.000", "80.00"),
        Balance(2, "Гвозди", "Г-1", "60.000", "120.00"),    Balance(0, "Каска", "С-3", "1.000", "900.00"),
        Balance(2, "Каска", "С-3", "1.000", "900.00"),
    };
    // The white paint gives two separate cards, since stock is not merged across warehouses: 7
    // left at 100 is 700.00 in the first, 5 at 120 is 600.00 in the second.
    expected << kPaints;
    expected << Balance(0, "Рукавицы", "С-2", "10.000", "400.00") << Balance(2, "Рукавицы", "С-2", "10.000", "400.00")
             << Balance(0, "Халат рабочий", "С-1", "2.000", "1000.00") << Balance(2, "Халат рабочий", "С-1", "2.000", "1000.00");
    EXPECT_EQ(this->Materials(), expected);
    EXPECT_TRUE(this->Built);
    EXPECT_EQ(this->TakeMessages(), QStringList());
    // A group stands for the materials below it at any depth; an element for itself.
    EXPECT_EQ(this->Materials(QStringLiteral("М1")), kPaints);
    // The blue paint starts at index 7 of kPaints, after four rows of the first white card and
    // three of the second; its four rows run to the end of the list.
    EXPECT_EQ(this->Materials(QStringLiteral("К-2")), kPaints.mid(7));
    // Indexes 7 and 8 of the full list are the helmet's opening and closing, after three rows for
    // the rags and four for the nails.
    EXPECT_EQ(this->Materials(QStringLiteral("С-3")), expected.mid(7, 2));
}

namespace {

// The movements of the nails' card (03.02 received by М-1, 20.02 issued by Т-1), changed for a case
// and put back whatever the case's outcome.
class TNailMovements
{
public:
    // Finds the one register card of the nails, then its movements through CONNECT_, and notes the
    // receipt and the issue by their document numbers. On any failure the ids stay 0, so a test
    // has to assert the ones it needs before it writes to them.
    TNailMovements()
    {
        TDnDataSet card(nullptr, QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ"));
        card.AddCondition(QStringLiteral("IDNOM_ = ") + QString::number(IdByCode(QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("Г-1"))));
        // With several cards for the material it would be unclear whose movements to change, so
        // anything but exactly one card leaves the object empty.
        if (!card.Open() || card.RecordCount() != 1)
            return;
        TDnDataSet m(nullptr, Table);
        m.AddCondition(QStringLiteral("CONNECT_ = ") + QString::number(RefIdOf(card.GetFieldValue(QStringLiteral("_ID_")))));
        if (!m.Open())
            return;
        for (m.First(); !m.ctClientDataSet1->Eof(); m.ctClientDataSet1->Next()) {
            TSaved s;
            s.Id = RefIdOf(m.GetFieldValue(QStringLiteral("_ID_")));
            // These are the columns the tests below change. A test that alters another column has
            // to add it here, or its change will outlive the test and reach the later ones.
            for (const char* key : {"_DOCDATE_", "_DOCTIME_", "_IDDOC_", "_ISINBT_"})
                s.Values.push_back({QString::fromLatin1(key), m.GetFieldValue(QString::fromLatin1(key))});
            const QString number = m.GetFieldValue(QStringLiteral("_DOCNUM_")).toString().trimmed();
            if (number == QStringLiteral("М-1"))
                Receipt = s.Id;
            else if (number == QStringLiteral("Т-1"))
                Issue = s.Id;
            // The movement is saved whatever its number, so a row that is neither the receipt nor
            // the issue is covered as well.
            Saved.push_back(s);
        }
    }
    // Runs also when an ASSERT leaves the test early, because that is an ordinary return. The
    // saved columns are written back whether or not the test touched them.
    ~TNailMovements()
    {
        for (const TSaved& s : Saved)
            for (const auto& [key, value] : s.Values)
                SetColumn(Table, s.Id, key, value);
    }
    const QString Table = QStringLiteral("РЕГИСТР.МАТЕРИАЛЫ_ОБОРОТЫ");
    // Ids of the two movements in Table, 0 while not found.
    int Receipt = 0, Issue = 0;

private:
    // One movement's id with its former values, each kept beside the name of its column so that
    // the destructor can write them back without knowing the list.
    struct TSaved
    {
        int Id = 0;
        std::vector<std::pair<QString, cds::Value>> Values;
    };
    std::vector<TSaved> Saved;
};

}  // namespace

TYPED_TEST(R2031RepForm, ReceiptsComeFirstOnTheirDayByTheLegalEntitysOption)
{
    TNailMovements nails;
    ASSERT_NE(nails.Receipt, 0);
    ASSERT_NE(nails.Issue, 0);
    // The issue moved to the receipt's day, an hour after midnight; the receipt late that evening.
    SetColumn(nails.Table, nails.Issue, QStringLiteral("_DOCDATE_"), cds::Value(QDate(2025, 2, 3)));
    // By time alone the issue at 01:00 comes before the receipt at 23:00, so the two settings of
    // the option must give opposite orders. With the times the other way round both settings would
    // give the same list and the test would show nothing.
    SetColumn(nails.Table, nails.Issue, QStringLiteral("_DOCTIME_"), cds::Value(QStringLiteral("01:00:00")));
    SetColumn(nails.Table, nails.Receipt, QStringLiteral("_DOCTIME_"), cds::Value(QStringLiteral("23:00:00")));
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    const QString in = In("Гвозди", "Г-1", "03.02", "М-1", "100.000", "200.00");
    // The issue is expected under its new date. Its quantity and cost are untouched, so the
    // closing remains 60 and 120.00 whichever row comes first.
    const QString out = Out("Гвозди", "Г-1", "03.02", "Т-1", "40.000", "80.00");
    for (const char* option : {"0", "1"}) {
        SCOPED_TRACE(option);
        // The option is written before Materials opens a new form, so each pass works with the
        // value just set.
        SetColumn(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), entity, QStringLiteral("_ISTMCNOTM_"), cds::Value(QString::fromLatin1(option)));
        const QStringList rows = this->Materials(QStringLiteral("Г-1"));
        const bool first = QByteArray(option) == "1";
        // With "0" the rows follow the time, issue then receipt; with "1" the receipt is put
        // first. Opening and closing keep their places in both cases.
        EXPECT_EQ(rows, (QStringList{Balance(0, "Гвозди", "Г-1", "0.000", "0.00"), first ? in : out, first ? out : in,
                                     Balance(2, "Гвозди", "Г-1", "60.000", "120.00")}));
    }
    // The option sits in the legal entity's row, which TNailMovements does not save, so it has to
    // be reset by hand. A failed EXPECT in the loop does not leave the test, so this line is still
    // reached.
    SetColumn(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), entity, QStringLiteral("_ISTMCNOTM_"), cds::Value(QStringLiteral("0")));
}

TYPED_TEST(R2031RepForm, AMovementWithoutADocumentCountsOnlyWhenMarkedSo)
{
    TNailMovements nails;
    ASSERT_NE(nails.Issue, 0);
    // Clearing the link makes this a movement without a document. The document number is a column
    // of its own and stays, which is why the issue is still expected as Т-1 once it is marked.
    SetColumn(nails.Table, nails.Issue, QStringLiteral("_IDDOC_"), cds::Value(0));
    const QString opening = Balance(0, "Гвозди", "Г-1", "0.000", "0.00");
    const QString in = In("Гвозди", "Г-1", "03.02", "М-1", "100.000", "200.00");
    // One closing serves both runs. With the mark at 0 the card lists 100 received and no issue,
    // yet closes at 60, so the closing is not the sum of the rows shown.
    const QString closing = Balance(2, "Гвозди", "Г-1", "60.000", "120.00");
    SetColumn(nails.Table, nails.Issue, QStringLiteral("_ISINBT_"), cds::Value(QStringLiteral("0")));
    EXPECT_EQ(this->Materials(QStringLiteral("Г-1")), (QStringList{opening, in, closing}));
    SetColumn(nails.Table, nails.Issue, QStringLiteral("_ISINBT_"), cds::Value(QStringLiteral("1")));
    EXPECT_EQ(this->Materials(QStringLiteral("Г-1")),
              (QStringList{opening, in, Out("Гвозди", "Г-1", "20.02", "Т-1", "40.000", "80.00"), closing}));
}

TYPED_TEST(R2031RepForm, DemoGoodsCardsAddUpAndTheirReceiptsAreHledgersDebitOf41)
{
    TR2031RepForm* form = this->Form(1, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"), LegalEntityByCode(QStringLiteral("0001")));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_FALSE(form->Report->LastEditor.isNull());
    TDnDataSet& t = *form->ReportTable;
    // Running totals of one card, built up from its rows and compared at its closing row. Whole
    // thousandths and kopecks are exact, so long sums gather no rounding error.
    struct TCard
    {
        qint64 Qty = 0, Cost = 0;    // running, thousandths and kopecks
        int Account = 0;
        bool Closed = false;
    };
    // Keyed by _CONNECT_, the id of the card. The first row of a card creates its entry with zero
    // totals.
    std::map<int, TCard> cards;
    qint64 received = 0;
    // The goods kind covers five account codes, while hledger is asked for the turnover of 41, so
    // receipts are summed only for cards whose account falls under this one.
    const QList<int> goods = StockAccountIds(StockAccountIdList(0, {QStringLiteral(" 41")}));
    // Rounding is needed because a decimal fraction is rarely exact in a double: 0.29 times 100
    // comes out a little under 29, and cutting off the fraction would lose a kopeck.
    auto kopecks = [&t](const char* key) { return qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * 100); };
    auto thousandths = [&t](const char* key) { return qRound64(t.GetFieldValue(QString::fromLatin1(key)).toDouble() * 1000); };
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
        // Taken by reference, so that the totals carry over from one row of the card to the next.
        TCard& c = cards[t.GetFieldValue(QStringLiteral("_CONNECT_")).toInt()];
        const QString name = t.GetFieldValue(QStringLiteral("_NOM_")).toString().trimmed();
        EXPECT_FALSE(name.isEmpty() || name == QStringLiteral("Нет"));
        // The opening row must come first in its card: it sets the totals instead of adding to
        // them, and it supplies the account by which the movements below are judged.
        switch (t.GetFieldValue(QStringLiteral("_TYPE_")).toString().toInt()) {
        case 0:
            c.Account = t.GetFieldValue(QStringLiteral("_IDACC_")).toInt();
            c.Qty = thousandths("_ECOL_");
            c.Cost = kopecks("_ESUMSEB_");
            break;
        case 1:
            // Quantity and cost move separately, so a movement of value alone would still be added
            // up correctly.
            c.Qty += thousandths("_DEBCOL_") - thousandths("_CREDCOL_");
            c.Cost += kopecks("_DEBSUM_") - kopecks("_CREDSUM_");
            if (goods.contains(c.Account))
                received += kopecks("_DEBSUM_");
            break;
        default:
            // Opening plus the movements of the period is the closing.
            EXPECT_EQ(c.Qty, thousandths("_ECOL_")) << name.toStdString();
            EXPECT_EQ(c.Cost, kopecks("_ESUMSEB_")) << name.toStdString();
            c.Closed = true;
        }
    }
    ASSERT_FALSE(cards.empty());
    // The sums are compared only when a closing row turns up. A card without one would otherwise
    // pass unnoticed.
    for (const auto& [id, c] : cards)
        EXPECT_TRUE(c.Closed) << id;
    // If the report and hledger both came to zero they would agree without proving anything.
    EXPECT_GT(received, 0);
    QTemporaryDir out;
    const QString journal = ExportJournal(out.path());
    ASSERT_FALSE(journal.isEmpty());
    // The comparison is made only where hledger is installed; the checks of the cards themselves
    // do not depend on it.
    if (tJournalBalances::Installed(QStringLiteral("hledger"))) {
        QString error;
        // The end is 1 April for a period closing on 31 March, since hledger leaves the end date
        // itself out. Both sides are in kopecks.
        EXPECT_EQ(HledgerGoods(journal, QDate(2025, 1, 1), QDate(2025, 4, 1), 1, &error), received) << error.toStdString();
    }
    // The built card read back as .xls: a card's heading names its item.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    t.First();
    const QString first = t.GetFieldValue(QStringLiteral("_NOM_")).toString().trimmed();
    const QStringList xls = tReports::XlrdShownRows(editor->Book(), out.path(), 9);
    EXPECT_TRUE(xls.contains(QStringLiteral("Материал|") + first)) << xls.join(QLatin1Char('\n')).toStdString();
}

TYPED_TEST(R2031RepForm, BadInputAndCtrlCBuildNothing)
{
    const int entity = LegalEntityByCode(QStringLiteral("0090"));
    // The period begins on 1 April and ends on 31 March, so the run has to stop at the check of
    // the dates, with one message and no editor.
    TR2031RepForm* form = this->Form(0, QStringLiteral("01.04.2025"), QStringLiteral("31.03.2025"), entity);
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_TRUE(form->Report->LastEditor.isNull());

    // The same form is used again with a valid period, because the run must now get past the date
    // check to the stage where it is interrupted.
    form->ctDBEditBDate->setText(QStringLiteral("01.02.2025"));
    const QString last = this->RunBrokenAt(form, QStringLiteral("Обработка регистра - "));
    EXPECT_TRUE(form->Broken);
    EXPECT_TRUE(form->Report->LastEditor.isNull());
    EXPECT_EQ(last, QString());
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Обработка: Процесс прерван пользователем!")});

    // A source of finance with a quote selects nothing and breaks nothing.
    TR2031RepForm* again = this->Form(0, QStringLiteral("01.02.2025"), QStringLiteral("31.03.2025"), entity);
    // A combo box that is not editable takes through setCurrentText only a text already in its
    // list, so the item is added first. An apostrophe closes a string in SQL; no message and no
    // rows mean that the value was compared as ordinary text.
    again->ctDBComboBoxIFin->addItem(QStringLiteral("Д'"));
    again->ctDBComboBoxIFin->setCurrentText(QStringLiteral("Д'"));
    again->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    EXPECT_EQ(again->ReportTable->RecordCount(), 0);
}

TYPED_TEST(R2031RepForm, KindsAccountsAndPersonsFollowingTheWarehouse)
{
    TR2031RepForm* form = this->Form(0, QStringLiteral("01.02.2025"), QStringLiteral("31.03.2025"), LegalEntityByCode(QStringLiteral("0090")));
    ASSERT_NE(form, nullptr);
    // Outside budget accounting there are no fixed assets and no budget code.
    EXPECT_EQ(form->VidNfaButtons->buttons().size(), 2);
    // isVisibleTo tells whether the panel would show if the form did, so the answer does not
    // depend on the form being on screen. Plain isVisible is false for any child of a hidden
    // window.
    EXPECT_FALSE(form->ctPanelKbk->isVisibleTo(form));
    EXPECT_EQ(form->AccountCodes(), (QStringList{QStringLiteral(" 10"), QStringLiteral("002.01")}));
    EXPECT_TRUE(form->ctPanelMZ->isVisibleTo(form));
    form->VidNfaButtons->button(1)->click();
    EXPECT_EQ(form->Kind(), TR2031RepForm::Goods);
    // The click has to reach the parameter record as well as the form's own state.
    EXPECT_EQ(form->ParamRecord->GetFieldValue(QStringLiteral("_VIDNFA_")).toString().trimmed(), QStringLiteral("1"));
    EXPECT_TRUE(form->ctPanelNom->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelMZ->isVisibleTo(form));
    EXPECT_EQ(form->AccountCodes().size(), 5);
    // Back to materials, because the cards compared at the end of the test are those of materials.
    form->VidNfaButtons->button(0)->click();

    const int st1 = IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("11"));
    const int st2 = IdByCode(QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"), QStringLiteral("12"));
    // Reads the record anew at each call, so it can be asked again after every change of
    // warehouse; 0 means that no person is chosen.
    auto person = [form] { return RefIdOf(form->ParamRecord->GetFieldValue(QStringLiteral("_IDMOL_"))); };
    // With no warehouse chosen there is nobody to pick from, and the person's field has to be
    // disabled.
    form->ctRefChoiceFrameSclad->TakeFoundElement(0);
    form->IdleStep();
    EXPECT_FALSE(form->ctRefChoiceFrameMOL->isEnabled());
    form->ctRefChoiceFrameSclad->TakeFoundElement(st1);
    form->IdleStep();
    EXPECT_TRUE(form->ctRefChoiceFrameMOL->isEnabled());
    TDnDataSet persons(nullptr, QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"));
    ASSERT_TRUE(persons.Open());
    std::map<int, int> ofWarehouse;   // the first person of each warehouse
    // emplace leaves an existing key alone, so later persons of the same warehouse are passed
    // over.
    for (persons.First(); !persons.ctClientDataSet1->Eof(); persons.ctClientDataSet1->Next())
        ofWarehouse.emplace(RefIdOf(persons.GetFieldValue(QStringLiteral("_IDSCLAD_"))), RefIdOf(persons.GetFieldValue(QStringLiteral("_ID_"))));
    form->ctRefChoiceFrameMOL->TakeFoundElement(ofWarehouse[st1]);
    form->IdleStep();
    EXPECT_EQ(person(), ofWarehouse[st1]);
    // Another warehouse: the person goes; one of the new warehouse stays.
    form->ctRefChoiceFrameSclad->TakeFoundElement(st2);
    form->IdleStep();
    EXPECT_EQ(person(), 0);
    form->ctRefChoiceFrameMOL->TakeFoundElement(ofWarehouse[st2]);
    form->IdleStep();
    EXPECT_EQ(person(), ofWarehouse[st2]);
    // The cards of the chosen person only: the working clothes and the white paint of the second warehouse.
    form->cmdGetReport->trigger();
    QStringList expected = {Balance(0, "Каска", "С-3", "1.000", "900.00"), Balance(2, "Каска", "С-3", "1.000", "900.00")};
    // Three rows from index 4 are the second card of the white paint, the 5 received at 120. The
    // first card belongs to the other warehouse and must not appear.
    expected << kPaints.mid(4, 3);
    expected << Balance(0, "Рукавицы", "С-2", "10.000", "400.00") << Balance(2, "Рукавицы", "С-2", "10.000", "400.00")
             << Balance(0, "Халат рабочий", "С-1", "2.000", "1000.00") << Balance(2, "Халат рабочий", "С-1", "2.000", "1000.00");
    EXPECT_EQ(this->CardRows(*form->ReportTable), expected);
}

TYPED_TEST(R2031RepForm, InBudgetAccountingFixedAssetsAreOffered)
{
    // Must come before the form, as the third button is offered only in this mode. The form is
    // deleted by hand at the end of the test, while the mode is still on.
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    TR2031RepForm* form = this->Form(2, QStringLiteral("01.01.2025"), QStringLiteral("31.03.2025"), LegalEntityByCode(QStringLiteral("0090")));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->VidNfaButtons->buttons().size(), 3);
    EXPECT_TRUE(form->ctPanelKbk->isVisibleTo(form));
    EXPECT_EQ(form->Kind(), TR2031RepForm::Assets);
    EXPECT_TRUE(form->ctPanelOS->isVisibleTo(form));
    EXPECT_TRUE(form->ctPanelScladOS->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelSclad->isVisibleTo(form));
    EXPECT_EQ(form->AccountCodes().size(), 14);
    EXPECT_EQ(form->AccountCodes().first(), QStringLiteral("А01"));
    form->VidNfaButtons->button(0)->click();
    // The list of accounts depends on the mode as well as the kind: materials have 17 codes here
    // and two outside budget accounting.
    EXPECT_EQ(form->AccountCodes().size(), 17);
    delete form;
}

namespace {

// The fixed-asset fixture of budget accounting, written and posted through the document engine once
// per storage: an institution of its own with two places and a person each; the budget chart's
// fixed-asset group "А01" with its account "А01.2" (КБК its first analytic); the lathe (120 000),
// the computer (60 000) and the printer (9 000) accepted in the workshop on 15.01, the printer
// written off on 25.01; the lathe moved to the assembly place on 10.02 and revalued to 150 000 on
// 05.03; the computer written off on 20.03. The failure, if any.
QString BuildAssets(tDocumentsHost::TDocumentsHost& host)
{
    // The ids are fixed in advance so that the account can name its group as PARENT_ before either
    // row is written. AddRow must give back the same id; any other result counts as a failure.
    const int group = 95001, account = 95002;
    if (host.BudgetAccount(QStringLiteral("105")) == 0)
        return QStringLiteral("no budget chart");
    QVariantMap head{{QStringLiteral("ID_"), group},           {QStringLiteral("CODE_"), QStringLiteral("А01")},
                     {QStringLiteral("DESCR_"), QStringLiteral("Основные средства")},
                     {QStringLiteral("LVL_"), 1},              {QStringLiteral("ELEMENT_"), QStringLiteral("0")},
                     {QStringLiteral("DEL_"), QStringLiteral("0")}, {QStringLiteral("ACTIVITY_"), QStringLiteral("1")}};
    // The account starts as a copy of the group. insert replaces the values of keys already there
    // and adds the new ones, so DEL_ and ACTIVITY_ are the only fields carried over unchanged.
    QVariantMap leaf = head;
    leaf.insert({{QStringLiteral("ID_"), account},
                 {QStringLiteral("CODE_"), QStringLiteral("А01.2")},
                 {QStringLiteral("DESCR_"), QStringLiteral("Основные средства (приносящая доход)")},
                 {QStringLiteral("PARENT_"), group},
                 {QStringLiteral("LVL_"), 2},
                 {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                 {QStringLiteral("IFIN_"), QStringLiteral("ВБ")},
                 {QStringLiteral("IDSC1_"), CatalogueIdOfKey(QStringLiteral("СПРАВОЧНИК.КБК"))}});
    // The group goes in before the account that points to it, and if the group fails the account
    // is not tried.
    if (host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), head) != group
        || host.AddRow(QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ_БЮДЖЕТ"), leaf) != account)
        return QStringLiteral("budget chart");
    // The chart read again, as a start of the program in budget mode reads it.
    if (!host.SetBudgetMode(true))
        return host.Error;
    const QString kbk = QString::number(host.BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode()));
    // Fields are separated by tabs: the catalogue, a key for the row, then its values. A value
    // with @ refers to a row by that key and one with # to an account by its code. Each row
    // referred to stands above the rows that use it, as pl1 does for pm1.
    const QString books = QStringLiteral(
        "СПРАВОЧНИК.ЮРЛИЦА\tinst\tCODE=0091\tDESCR=Учреждение «Парк»\tDESCRFULL=Учреждение «Парк»\tDESCRPRNT=Учреждение «Парк»\n"
        "СПРАВОЧНИК.ПОДР_НФА\tpl1\tCODE=21\tDESCR=Цех\n"
        "СПРАВОЧНИК.ПОДР_НФА\tpl2\tCODE=22\tDESCR=Участок сборки\n"
        "СПРАВОЧНИК.МОЛ_В_ПОДР_НФА\tpm1\tCODE=01\tDESCR=Жуков\tOWNER=@pl1\n"
        "СПРАВОЧНИК.МОЛ_В_ПОДР_НФА\tpm2\tCODE=01\tDESCR=Зайцев\tOWNER=@pl2\n"
        "СПРАВОЧНИК.ОС\ta_lathe\tCODE=ОС-01\tDESCR=Станок токарный\tINVNOM=ОС-01\tIDURL=@inst\tIDACC=#А01.2\tSROKPI=60\n"
        "СПРАВОЧНИК.ОС\ta_pc\tCODE=ОС-02\tDESCR=Компьютер\tINVNOM=ОС-02\tIDURL=@inst\tIDACC=#А01.2\tSROKPI=36\n"
        "СПРАВОЧНИК.ОС\ta_prn\tCODE=ОС-03\tDESCR=Принтер\tINVNOM=ОС-03\tIDURL=@inst\tIDACC=#А01.2\tSROKPI=36\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\toa_in\tOWNER=$ПРИНЯТИЕ_К_УЧЕТУ_ОС\tDESCR=Принятие к учету ОС\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\toa_move\tOWNER=$ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС\tDESCR=Перемещение ОС\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\tREGSCCT=1\tISVNPER=1\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\toa_reval\tOWNER=$ПЕРЕОЦЕНКА_ОС\tDESCR=Переоценка ОС\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\n"
        "СПРАВОЧНИК.ОПЕРАЦИИ\toa_off\tOWNER=$СПИСАНИЕ_ОС\tDESCR=Списание ОС\tDEL=0\tISBUDJET=1\tREGSCLAD=ОС\n");
    // A row of one whole asset with its values after the document.
    auto row = [&kbk](const char* item, const char* value, const char* state, const char* more) {
        // The value fills six sum fields through the repeated %2. The last argument is joined
        // straight after the КБК, so any extra field must bring its own leading tab, as in
        // "\tDOCDATE5=2025-01-25".
        return QStringLiteral("\tIDNOM=@%1\tCOL=1\tECOL=1\tSUMBS=%2\tSUMNUBS=%2\tSUMSE=%2\tSUMNUSE=%2\tSUMOS=%2\tSUMNUOS=%2"
                              "\tCONDITION=%3\tSROKPI=60\tDOCDATE1=2025-01-15\tIDACCBS=#А01.2\tIDANL1BS=%4%5\n")
            .arg(QString::fromLatin1(item), QString::fromLatin1(value), QString::fromLatin1(state), kbk, QString::fromUtf8(more));
    };
    // A line with a document's kind, number and date is followed by its rows, which begin with a
    // tab. The documents run by date, each starting from what the earlier ones left. The
    // revaluation agrees with itself: 120000 times 1.25 is 150000, and SUM is the difference of
    // 30000. It names the place and person in its row, where the other documents have them in the
    // head.
    const QString documents =
        QStringLiteral("ПРИНЯТИЕ_К_УЧЕТУ_ОС\tПО-1\t2025-01-15\tOPER=@oa_in\tIDURL=@inst\tIDSCLAD=@pl1\tIDMOL=@pm1\n") +
        row("a_lathe", "120000.00", "1", "") + row("a_pc", "60000.00", "1", "") + row("a_prn", "9000.00", "1", "") +
        QStringLiteral("СПИСАНИЕ_ОС\tСО-1\t2025-01-25\tOPER=@oa_off\tIDURL=@inst\tIDSCLAD=@pl1\tIDMOL=@pm1\n") +
        row("a_prn", "9000.00", "5", "\tDOCDATE5=2025-01-25") +
        QStringLiteral("ВНУТРЕННЕЕ_ПЕРЕМЕЩЕНИЕ_ОС\tВП-1\t2025-02-10\tOPER=@oa_move\tIDURL=@inst\tIDSCLAD=@pl1\tIDMOL=@pm1"
                       "\tIDNASCLAD=@pl2\tIDNAMOL=@pm2\n") +
        row("a_lathe", "120000.00", "1", "") +
        QStringLiteral("ПЕРЕОЦЕНКА_ОС\tПЦ-1\t2025-03-05\tOPER=@oa_reval\tIDURL=@inst\tIS2003=1\n") +
        row("a_lathe", "150000.00", "1", "\tKOEFFP=1.25\tSUM=30000.00\tIDSCLAD=@pl2\tIDMOL=@pm2") +
        QStringLiteral("СПИСАНИЕ_ОС\tСО-2\t2025-03-20\tOPER=@oa_off\tIDURL=@inst\tIDSCLAD=@pl1\tIDMOL=@pm1\n") +
        row("a_pc", "60000.00", "5", "\tDOCDATE5=2025-03-20");
    return BuildFromTexts(books.toUtf8(), documents.toUtf8(), QStringLiteral("assets"));
}

// type|name|code|place|date|number|received|value|given out|value|balance|value of a fixed-asset card,
// the place by its code.
QStringList AssetCardRows(TDnDataSet& t)
{
    // Place codes by id. Should the book not open, the map stays empty and the rows show ids
    // instead of codes.
    std::map<int, QString> places;
    TDnDataSet book(nullptr, QStringLiteral("СПРАВОЧНИК.ПОДР_НФА"));
    if (book.Open())
        for (book.First(); !book.ctClientDataSet1->Eof(); book.ctClientDataSet1->Next())
            places[RefIdOf(book.GetFieldValue(QStringLiteral("_ID_")))] = book.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
    // CardRows is static and does not use B, so any instantiation will do for a table from either
    // storage.
    QStringList rows = R2031RepForm<std::false_type>::CardRows(t);
    int i = 0;
    // CardRows has left the cursor at the end, so the table is read from the start again. The
    // order is the same, which lets i pair each record with its text row.
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next(), ++i) {
        QStringList cells = rows[i].split(QLatin1Char('|'));
        const int place = t.GetFieldValue(QStringLiteral("_IDSKLADOS_")).toInt();
        // The place goes in after type, name and code. An unknown place is written as its id, so
        // that a failed comparison shows which one it was.
        cells.insert(3, places.count(place) ? places[place] : QString::number(place));
        rows[i] = cells.join(QLatin1Char('|'));
    }
    return rows;
}

}  // namespace

// The fixture's fixed assets over February and March in budget accounting, through the menu: the
// lathe's move closes the workshop at zero and opens the assembly place, whose revaluation is a
// receipt of the difference; the computer's write-off gives out its value and closes at zero; the
// printer written off before the period is not listed. The built card read back by xlrd.
TYPED_TEST(R2031RepForm, FixedAssetCardsFollowTheirHistoryAsWorkedOutByHand)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    // A static local is initialised once, and the test body is a template with its own copy for
    // each storage, so the assets are written once per storage. A second build would meet the
    // fixed ids already in the chart.
    static const QString failure = BuildAssets(this->Host());
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // This institution is created by BuildAssets, so its code can be looked up only after the
    // build has succeeded.
    TR2031RepForm* form = this->Form(2, QStringLiteral("01.02.2025"), QStringLiteral("31.03.2025"), LegalEntityByCode(QStringLiteral("0091")));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_FALSE(form->Report->LastEditor.isNull());
    // A card is one asset at one place, so the lathe has two. At the assembly place it opens at
    // zero, receives 1 for 120000, then 0 for 30000, since a revaluation changes the value and not
    // the count, and closes at 1 for 150000.
    const QStringList expected = {
        QStringLiteral("0|Компьютер|ОС-02|21|||0.000|0.00|0.000|0.00|1.000|60000.00"),
        QStringLiteral("1|Компьютер|ОС-02|21|20.03|СО-2|0.000|0.00|1.000|60000.00|0.000|0.00"),
        QStringLiteral("2|Компьютер|ОС-02|21|||0.000|0.00|0.000|0.00|0.000|0.00"),
        QStringLiteral("0|Станок токарный|ОС-01|21|||0.000|0.00|0.000|0.00|1.000|120000.00"),
        QStringLiteral("1|Станок токарный|ОС-01|21|10.02|ВП-1|0.000|0.00|1.000|120000.00|0.000|0.00"),
        QStringLiteral("2|Станок токарный|ОС-01|21|||0.000|0.00|0.000|0.00|0.000|0.00"),
        QStringLiteral("0|Станок токарный|ОС-01|22|||0.000|0.00|0.000|0.00|0.000|0.00"),
        QStringLiteral("1|Станок токарный|ОС-01|22|10.02|ВП-1|1.000|120000.00|0.000|0.00|0.000|0.00"),
        QStringLiteral("1|Станок токарный|ОС-01|22|05.03|ПЦ-1|0.000|30000.00|0.000|0.00|0.000|0.00"),
        QStringLiteral("2|Станок токарный|ОС-01|22|||0.000|0.00|0.000|0.00|1.000|150000.00"),
    };
    EXPECT_EQ(AssetCardRows(*form->ReportTable), expected);
    // The opening rows carry the card's account and КБК.
    TDnDataSet& t = *form->ReportTable;
    const int kbk = this->Host().BudgetCode(tDocumentsHost::TDocumentsHost::ExpenseCode());
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        if (t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed() == QStringLiteral("0")) {
            EXPECT_EQ(AccountCodeById(t.GetFieldValue(QStringLiteral("_IDACC_")).toInt()).trimmed(), QStringLiteral("А01.2"));
            EXPECT_EQ(t.GetFieldValue(QStringLiteral("_IDKBK_")).toInt(), kbk);
        }

    // The built card: a heading per card and place, the movements with the running balance.
    auto* editor = qobject_cast<TTableEditorForm*>(form->Report->LastEditor.data());
    ASSERT_NE(editor, nullptr);
    QTemporaryDir out;
    const QStringList xls = tReports::XlrdShownRows(editor->Book(), out.path(), 9);
    // Three headings for two assets: the computer, the lathe in the workshop and the lathe at the
    // assembly place.
    EXPECT_EQ(xls.count(QStringLiteral("КАРТОЧКА КОЛИЧЕСТВЕННО-СУММОВОГО УЧЕТА ОСНОВНЫХ СРЕДСТВ")), 3)
        << xls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tReports::RowsFrom(xls, QStringLiteral("Объект|Станок токарный"), 2),
              (QStringList{QStringLiteral("Объект|Станок токарный"), QStringLiteral("Инвентарный номер|ОС-01")}));
    QStringList movements;
    // Keeps the rows holding a full date followed by a cell border, and the opening and closing
    // lines of each card. Headings and captions are dropped.
    for (const QString& row : xls)
        if (row.contains(QStringLiteral(".2025|")) || row.startsWith(QStringLiteral("||Остаток на начало"))
            || row.startsWith(QStringLiteral("||Обороты и остаток на конец")))
            movements << row;
    // Here the movement rows do carry the running balance: the lathe stands at 120000 after the
    // move and at 150000 after the revaluation. The closing line adds up the period's receipts,
    // 120000 and 30000, beside the final balance.
    EXPECT_EQ(movements, (QStringList{
                             QStringLiteral("||Остаток на начало|||||1.000|60000.00"),
                             QStringLiteral("20.03.2025|СО-2||0.000|0.00|1.000|60000.00|0.000|0.00"),
                             QStringLiteral("||Обороты и остаток на конец|0.000|0.00|1.000|60000.00|0.000|0.00"),
                             QStringLiteral("||Остаток на начало|||||1.000|120000.00"),
                             QStringLiteral("10.02.2025|ВП-1||0.000|0.00|1.000|120000.00|0.000|0.00"),
                             QStringLiteral("||Обороты и остаток на конец|0.000|0.00|1.000|120000.00|0.000|0.00"),
                             QStringLiteral("||Остаток на начало|||||0.000|0.00"),
                             QStringLiteral("10.02.2025|ВП-1||1.000|120000.00|0.000|0.00|1.000|120000.00"),
                             QStringLiteral("05.03.2025|ПЦ-1||0.000|30000.00|0.000|0.00|1.000|150000.00"),
                             QStringLiteral("||Обороты и остаток на конец|1.000|150000.00|0.000|0.00|1.000|150000.00"),
                         }))
        << xls.join(QLatin1Char('\n')).toStdString();

    // Only the chosen asset; another КБК gives none.
    form->ctRefChoiceFrameOS->TakeFoundElement(IdByCode(QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("ОС-02")));
    form->cmdGetReport->trigger();
    // The first three rows are the computer's opening, write-off and closing. The second run on
    // the same form replaces the earlier rows.
    EXPECT_EQ(AssetCardRows(*form->ReportTable), expected.mid(0, 3));
    // The asset is still chosen, so both conditions hold together. The documents were posted with
    // the expense code, and asking for the income code must leave no card.
    form->ctRefChoiceFrameKBK->TakeFoundElement(this->Host().BudgetCode(tDocumentsHost::TDocumentsHost::IncomeCode()));
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    delete form;
}

// The budget materials fixture's April in budget accounting: the paper and the soap given out to
// the employees from the warehouse, the gloves partly moved to the pantry, whose card opens empty
// and receives them; each card's opening plus its movements is its closing.
TYPED_TEST(R2031RepForm, BudgetMaterialsCardsWithATransferAsWorkedOutByHand)
{
    tDocumentFixture::TBudgetMode budget(this->Host());
    ASSERT_TRUE(budget.Ok);
    TR2031RepForm* form = this->Form(0, QStringLiteral("01.04.2025"), QStringLiteral("30.04.2025"), LegalEntityByCode(QStringLiteral("0092")));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    ASSERT_FALSE(form->Report->LastEditor.isNull());
    // The paper costs 50 a piece: 20 received for 1000, then 10 and 5 given out for 500 and 250,
    // leaves 5 for 250. The gloves cost 25; БП-2 appears on both their cards, as an issue of 2 for
    // 50 from the warehouse and as a receipt of the same in the pantry.
    EXPECT_EQ(this->CardRows(*form->ReportTable),
              (QStringList{
                  Balance(0, "Бумага", "Б-1", "0.000", "0.00"), In("Бумага", "Б-1", "01.04", "БП-1", "20.000", "1000.00"),
                  Out("Бумага", "Б-1", "03.04", "БВ-1", "10.000", "500.00"), Out("Бумага", "Б-1", "17.04", "БВ-2", "5.000", "250.00"),
                  Balance(2, "Бумага", "Б-1", "5.000", "250.00"),
                  Balance(0, "Мыло", "Б-2", "0.000", "0.00"), In("Мыло", "Б-2", "01.04", "БП-1", "10.000", "300.00"),
                  Out("Мыло", "Б-2", "03.04", "БВ-1", "4.000", "120.00"), Out("Мыло", "Б-2", "17.04", "БВ-2", "2.000", "60.00"),
                  Balance(2, "Мыло", "Б-2", "4.000", "120.00"),
                  Balance(0, "Перчатки", "Б-3", "0.000", "0.00"), In("Перчатки", "Б-3", "01.04", "БП-1", "10.000", "250.00"),
                  Out("Перчатки", "Б-3", "03.04", "БВ-1", "6.000", "150.00"), Out("Перчатки", "Б-3", "10.04", "БП-2", "2.000", "50.00"),
                  Balance(2, "Перчатки", "Б-3", "2.000", "50.00"),
                  Balance(0, "Перчатки", "Б-3", "0.000", "0.00"), In("Перчатки", "Б-3", "10.04", "БП-2", "2.000", "50.00"),
                  Balance(2, "Перчатки", "Б-3", "2.000", "50.00"),
              }));
    // The cards are on the budget chart's 105.36.2, which the budget code list reaches through "105".
    TDnDataSet& t = *form->ReportTable;
    // The account is checked on the opening rows, one for each card, so each of the four cards is
    // covered.
    for (t.First(); !t.ctClientDataSet1->Eof(); t.Next())
        if (t.GetFieldValue(QStringLiteral("_TYPE_")).toString().trimmed() == QStringLiteral("0"))
            EXPECT_EQ(t.GetFieldValue(QStringLiteral("_IDACC_")).toInt(), this->Host().BudgetAccount(QStringLiteral("105.36.2")));
    delete form;
}
