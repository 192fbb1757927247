// The VAT books' parameter form on both storages, opened for "Книга покупок (продаж)" and "Реестр СФ"
// and driven through its controls: book documents written in code give the purchase book with the
// rows of one supplier invoice merged (the sales book keeps them apart), the variants of ordinary
// and advance rows, invoice numbers right-aligned in 12 characters; received invoices give the
// register with their amounts by rate (20 % in the other-rate columns); the invoice journal writes
// a corrective invoice's amounts as corrections; a period without documents builds nothing and
// says so. The books are built through the program's templates.

#include "tBookXls.h"
#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uDates.h"
#include "core/util/uMessageBox.h"
#include "reports/fill/uDNReport.h"
#include "reports/fill/uVatBooks.h"
#include "reports/ledger/uR2020RepForm.h"
#include "service/processing/uNDSBookBuild.h"
#include "reports/workbook/uDnF1Book.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "reports/workbook/uFormReportFactory.h"
#include "reports/workbook/uTableEditorForm.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>

namespace {

using TValues = std::map<QString, cds::Value>;

// The initialiser runs once, ahead of the tests: from then on a message box reported as a failure
// fails the running test, and the table editor form is registered.
const bool kReporter = [] {
    TScriptedMessageBoxes::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    TTableEditorForm::Register();
    return true;
}();

// The key decides what the form offers: this one shows the panel of books, the next one the choice
// of registers.
const QString kBooks = QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК_ПРОДАЖ");
const QString kRegisters = QStringLiteral("ОТЧЕТ.РЕЕСТР_СЧЕТОВ_ФАКТУР");

// Null counts as 0.00, and two fixed decimals let amounts be compared as text: 88.2 becomes
// "88.20", whatever binary fraction the sum carries.
QString Money(const cds::Value& v)
{
    return QString::number(v.isNull() ? 0.0 : v.toDouble(), 'f', 2);
}

// A posted document of the kind with its journal and header values and rows of values.
int WriteDocument(const QString& kind, int entity, const QString& number, const QDate& date, const TValues& journal,
                  const TValues& header, const QList<TValues>& rows)
{
    // The date, number and legal entity are given at creation; the journal and header values
    // follow only when the document is written at the end.
    auto doc = tDocumentFixture::NewDocument(kind, date, number, entity);
    // ADD_FAILURE and a return of 0 stand in for an ASSERT, which GoogleTest allows only in
    // functions returning void.
    if (!doc->Loaded) {
        ADD_FAILURE() << "no kind " << kind.toStdString();
        return 0;
    }
    int npp = 0;
    for (const TValues& row : rows) {
        // Each row is linked to its document through _CONNECT_ and numbered from 1. The caller's
        // values are set last, so a row that names one of these two fields overrides it.
        doc->Rows->Insert();
        doc->Rows->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(doc->ConnectId));
        doc->Rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(++npp));
        for (const auto& [k, v] : row)
            doc->Rows->SetFieldValue(k, v);
        doc->Rows->Post();
    }
    // The document's sum is taken from the rows, so this has to follow the last Post and precede
    // the write.
    doc->RecalcDocSumFromRows(false);
    return tDocumentFixture::WritePostedDocument(*doc, journal, header);
}

// A book row: invoice, counterparty, ISAVANS_ and the amounts (net and VAT at 18 % or 20 %).
TValues BookRow(const QString& sfpNum, const QDate& sfpDate, int counterparty, const char* advance, double net18, double vat18,
                double netOther = 0, double vatOther = 0)
{
    // _SUM_ is the net amount here and _NDS_ the tax, both over the two rate groups. For 50/9 and
    // 10/2 that gives 60 and 11. The table the fill receives has the tax included in _SUM_, so the
    // expected rows show larger figures. The other rate is set to 20 only when there is a net
    // amount for it.
    return {{QStringLiteral("_SFPNUM_"), cds::Value(sfpNum)},
            {QStringLiteral("_SFPDATE_"), cds::Value(sfpDate)},
            {QStringLiteral("_SFNUM_"), cds::Value(sfpNum)},
            {QStringLiteral("_SFDATE_"), cds::Value(sfpDate)},
            {QStringLiteral("_ITEMDATE_"), cds::Value(sfpDate)},
            {QStringLiteral("_IDKAG_"), cds::Value(counterparty)},
            {QStringLiteral("_ISAVANS_"), cds::Value(QString::fromLatin1(advance))},
            {QStringLiteral("_SUMFREE18_"), cds::Value(net18)},
            {QStringLiteral("_SUMNDS18_"), cds::Value(vat18)},
            {QStringLiteral("_SUMFREED_"), cds::Value(netOther)},
            {QStringLiteral("_SUMNDSD_"), cds::Value(vatOther)},
            {QStringLiteral("_STNDSDOP_"), cds::Value(netOther != 0 ? 20.0 : 0.0)},
            {QStringLiteral("_SUM_"), cds::Value(net18 + netOther)},
            {QStringLiteral("_NDS_"), cds::Value(vat18 + vatOther)}};
}

// Runs the real form without a user. SetUp puts catching functions at three points: the choice of
// template, the creation of the form and the start of the fill. Open makes the report and returns
// the form caught; Run sets the controls, starts the report and returns the rows that reached the
// fill.
template <typename T>
class R2020RepForm : public tDocumentFixture::TDocumentsSuite<T::value>
{
protected:
    void SetUp() override
    {
        // The base comes first because everything below works on the host it provides.
        tDocumentFixture::TDocumentsSuite<T::value>::SetUp();
        auto& host = this->Host();
        host.ReadRightHook = nullptr;
        host.WriteRightHook = nullptr;
        host.FullRightsHook = nullptr;
        // Has to come before the catching routines further down: registered after them, it would
        // put the plain ones back and Filled would stay empty.
        RegisterVatBooks();
        // The program's templates are copied into the test's temporary directory, where the .xls
        // files are written as well, so a run leaves the source tree as it was. A template that
        // cannot be copied ends SetUp.
        for (const char* code : {"КНИГА_ПОКУПОК", "КНИГА_ПРОДАЖ", "ЖУРНАЛ_СФ"}) {
            const QString name = QString::fromUtf8(code) + QStringLiteral(".vts");
            ASSERT_TRUE(QFile::copy(QStringLiteral(DN_SOURCE_DIR "/data/templates/") + name, QDir(Forms.path()).filePath(name)));
        }
        // The point is fixed as decimal separator, so the printed sheets do not depend on the
        // machine's locale. FormsDir reads a member of this fixture, which is why TearDown ends
        // the scope.
        TDnF1BookEnvironment e;
        e.FormsDir = [this] { return Forms.path() + QLatin1Char('/'); };
        e.DecimalSeparator = [] { return QChar(u'.'); };
        Environment = std::make_unique<TDnF1BookEnvironmentScope>(e);
        // The earlier hook is kept for TearDown. The new one answers without asking the user; a
        // key other than the sales book's or the invoice journal's gets the purchase book's
        // template.
        PreviousChoice = TDNReportCustom::ChooseTemplateHook;
        TDNReportCustom::ChooseTemplateHook = [](const QString& key, QString& code) {
            code = key == QStringLiteral("ОТЧЕТ.КНИГА_ПРОДАЖ") ? QStringLiteral("КНИГА_ПРОДАЖ")
                   : key == QStringLiteral("ОТЧЕТ.ЖУРНАЛ_СФ") ? QStringLiteral("ЖУРНАЛ_СФ")
                                                             : QStringLiteral("КНИГА_ПОКУПОК");
        };
        // The report creates its form through the factory by name. This creator does that and
        // remembers the form, which is how Open gets hold of it.
        PreviousForm = FormReportFactory().Register(QStringLiteral("TR2020RepForm"), [this](const TMDIFormParams& p) -> QWidget* {
            auto* form = new TR2020RepForm(p);
            Form = form;
            TCustomReportForm::ShowForm(form);
            return form;
        });
        // The table the form hands to the fill step, caught as the fill starts; the fill goes on.
        for (const char* routine : {"FillPurchaseSalesBook", "FillInvoiceJournal"}) {
            const bool journal = QString::fromLatin1(routine) == QLatin1String("FillInvoiceJournal");
            // Both routines share one wrapper. It clears the results first, so after several runs
            // in a test only the last one is held.
            TDNReport::RegisterFillRoutine(QString::fromLatin1(routine), [this, journal](TDNReport& r) {
                Filled.clear();
                Currencies.clear();
                FillKey = r.ReportKey;
                TDnDataSet& t = *r.MainDataSet;
                // The walk leaves the table at its end, so the real fill called below has to go to
                // the first row itself.
                for (t.First(); !t.ctClientDataSet1->Eof(); t.Next()) {
                    Filled << RowText(t);
                    // The currency is read only for the invoice journal, so Currencies is empty
                    // after a run of a book or a register.
                    if (journal)
                        Currencies << RefIdOf(t.GetFieldValue(QStringLiteral("_IDCUR_")));
                }
                journal ? FillInvoiceJournal(r) : FillPurchaseSalesBook(r);
                // The sheets are read only if the fill left a book. They must be read after the
                // fill, whereas the rows above are taken before it.
                if (r.Book) {
                    Sheet = BookRows(*r.Book, 20);
                    XlsSheet = XlrdRows(*r.Book, Forms.path(), 20);
                }
            });
        }
        // A static local of a class template exists once per instantiation, so the documents are
        // written once for each storage and shared by its tests. A test that needs other documents
        // adds a legal entity of its own, or its amounts would change the totals the others
        // expect.
        static bool written = false;
        if (!written) {
            written = true;
            Write();
        }
    }
    void TearDown() override
    {
        // Form is a QPointer, so it is null if the form is already gone, and deleting null does
        // nothing.
        delete Form.data();
        // Replaces the catching routines, which hold a pointer to this fixture and would otherwise
        // be called after it is destroyed.
        RegisterVatBooks();
        FormReportFactory().Register(QStringLiteral("TR2020RepForm"), PreviousForm);
        TDNReportCustom::ChooseTemplateHook = PreviousChoice;
        Environment.reset();
    }

    // Writes a row as "[supplier's number] own number", then k and the counterparty's id, t and
    // the type, 18: and D: for the two rate groups, = for the total and cor for the correction,
    // each as amount/VAT. Only the own number is trimmed, so the padding of the first one stays
    // visible to the tests. Nine texts go in by the first arg call and the last three by the
    // second.
    static QString RowText(TDnDataSet& t)
    {
        auto s = [&t](const char* k) { return DataLayer::ValueText(t.GetFieldValue(QString::fromLatin1(k))); };
        auto m = [&t](const char* k) { return Money(t.GetFieldValue(QString::fromLatin1(k))); };
        QString text = QStringLiteral("[%1] %2 k%3 t%4 18:%5/%6 D:%7/%8 = %9/%10 cor %11/%12")
                           .arg(s("_SFPNUM_"), s("_SFNUM_").trimmed(), QString::number(RefIdOf(t.GetFieldValue(QStringLiteral("_IDKAG_")))),
                                s("_SFTYPE_"), m("_SUMFREE18_"), m("_SUMNDS18_"), m("_SUMFREED_"), m("_SUMNDSD_"), m("_SUM_"))
                           .arg(m("_NDS_"), m("_SUMCOR_"), m("_NDSCOR_"));
        // The additional sheets' rows: their kind and the two periods.
        const QDate dl = t.GetFieldValue(QStringLiteral("_DLDATE_")).toDate(), of = t.GetFieldValue(QStringLiteral("_OFDATE_")).toDate();
        // Ordinary rows have neither date and get no prefix. A zero date is excluded separately
        // because it may still be a valid QDate.
        if ((dl.isValid() && !IsZeroDate(dl)) || (of.isValid() && !IsZeroDate(of)))
            text = QStringLiteral("%1 %2 %3 ").arg(s("_TYPE_"), dl.toString(QStringLiteral("dd.MM.yyyy")), of.toString(QStringLiteral("dd.MM.yyyy"))) + text;
        return text;
    }

    // Set by Write in the first test of a storage and read by all later ones. Being static members
    // of a template, they are separate for each storage, so the ids of one never reach the other.
    static inline int Entity = 0, K1 = 0, K2 = 0;
    // The documents most tests share. Their amounts are chosen so that a row put in the wrong
    // place shows: February's purchase rows at 18 % make 100 + 50 + 300 + 40 = 490 with tax of
    // 88.20, and the other rate adds 10 and 2.
    void Write()
    {
        auto& host = this->Host();
        Entity = host.AddLegalEntity(QStringLiteral("КН-"), QString());
        K1 = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ООО Альфа")}});
        K2 = host.AddRow(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), {{QStringLiteral("DESCR_"), QStringLiteral("ИП Бета")}});
        const QDate d(2024, 2, 10);
        // The purchase book: two rows of one supplier invoice, one of another supplier, an advance row.
        WriteDocument(QStringLiteral("КНИГА_ПОКУПОК"), Entity, QStringLiteral("1"), QDate(2024, 2, 29), {}, {},
                      {BookRow(QStringLiteral("С-15"), d, K1, "0", 100, 18), BookRow(QStringLiteral("С-15"), d, K1, "0", 50, 9, 10, 2),
                       BookRow(QStringLiteral("A1234567890123"), d.addDays(1), K2, "0", 300, 54),
                       BookRow(QStringLiteral("АВ-1"), d.addDays(2), K2, "1", 40, 7.2)});
        // An additional sheet of April that corrects February.
        TValues sheetRow = BookRow(QStringLiteral("Д-3"), QDate(2024, 2, 20), K1, "0", 100, 18);
        // _DLDATE_ is what ties the sheet to February; the document itself is dated 15 April. The
        // tests of additional sheets find it from either end.
        sheetRow[QStringLiteral("_DLDATE_")] = cds::Value(QDate(2024, 2, 20));
        WriteDocument(QStringLiteral("КНИГА_ПОКУПОК_ДОП_ЛИСТ"), Entity, QStringLiteral("1"), QDate(2024, 4, 15), {}, {}, {sheetRow});
        // The sales book keeps two rows of one invoice apart.
        WriteDocument(QStringLiteral("КНИГА_ПРОДАЖ"), Entity, QStringLiteral("1"), QDate(2024, 2, 29), {}, {},
                      {BookRow(QStringLiteral("Р-7"), d, K1, "0", 200, 36), BookRow(QStringLiteral("Р-7"), d, K1, "0", 10, 1.8)});
        // Received invoices: rows at 18 % and 20 %, and an invoice without rows; a corrective issued one.
        auto row = [](double rate, double net, double vat) {
            return TValues{{QStringLiteral("_STNDS_"), cds::Value(rate)}, {QStringLiteral("_SUM_"), cds::Value(net)}, {QStringLiteral("_NDS_"), cds::Value(vat)}};
        };
        WriteDocument(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), Entity, QStringLiteral("П-1"), d,
                      {{QStringLiteral("_SFDATE_"), cds::Value(d)}, {QStringLiteral("_SFNUM_"), cds::Value(QStringLiteral("П-1"))}},
                      {{QStringLiteral("_IDKAG_"), cds::Value(K1)}, {QStringLiteral("_SFPNUM_"), cds::Value(QStringLiteral("С-15"))},
                       {QStringLiteral("_SFPDATE_"), cds::Value(d)}},
                      {row(18, 1000, 180), row(20, 500, 100)});
        // Has no rows, so its amounts and its rate of 10 % can come only from the journal values:
        // 70 and 7, which the register shows as 77.00/7.00.
        WriteDocument(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), Entity, QStringLiteral("П-2"), d.addDays(1),
                      {{QStringLiteral("_SFDATE_"), cds::Value(d.addDays(1))}, {QStringLiteral("_SFNUM_"), cds::Value(QStringLiteral("П-2"))},
                       {QStringLiteral("_STNDS_"), cds::Value(10.0)}, {QStringLiteral("_DOCSUM_"), cds::Value(70.0)},
                       {QStringLiteral("_DOCNDS_"), cds::Value(7.0)}},
                      {{QStringLiteral("_IDKAG_"), cds::Value(K2)}, {QStringLiteral("_SFPNUM_"), cds::Value(QStringLiteral("77"))}}, {});
        // A corrective invoice refers to the one it corrects, В-0 of 5 January, through the two
        // _DOCOSN fields. Its amounts are negative, a decrease.
        WriteDocument(QStringLiteral("СФ_ВЫДАННЫЙ"), Entity, QStringLiteral("В-1"), d,
                      {{QStringLiteral("_SFDATE_"), cds::Value(d)}, {QStringLiteral("_SFNUM_"), cds::Value(QStringLiteral("В-1"))}},
                      {{QStringLiteral("_IDKAG_"), cds::Value(K1)}, {QStringLiteral("_ISCORECT_"), cds::Value(QStringLiteral("1"))},
                       {QStringLiteral("_DOCOSNNUM_"), cds::Value(QStringLiteral("В-0"))}, {QStringLiteral("_DOCOSNDAT_"), cds::Value(QDate(2024, 1, 5))}},
                      {row(18, -100, -18)});
    }

    // If Execute fails the report is deleted here and the caller gets null, hence the ASSERT after
    // each call. After a success it must stay alive, since the form goes on using it through its
    // Report field.
    TR2020RepForm* Open(const QString& key)
    {
        auto* report = new TDNReport(nullptr, key, QStringLiteral("Книга покупок (продаж)"), 0, false);
        if (!report->Execute(QString(), false)) {
            delete report;
            return nullptr;
        }
        return Form.data();
    }
    // The row of an invoice, as opposed to a row of a book: one rate with its net amount and tax.
    static TValues RateRow(double rate, double net, double vat)
    {
        return {{QStringLiteral("_STNDS_"), cds::Value(rate)}, {QStringLiteral("_SUM_"), cds::Value(net)}, {QStringLiteral("_NDS_"), cds::Value(vat)}};
    }
    // One run over February 2024 for the fixture's legal entity; the rows the fill got.
    QStringList Run(TR2020RepForm* form, const QDate& begin = QDate(2024, 2, 1), const QDate& end = QDate(2024, 2, 29), int entity = 0)
    {
        // Cleared before the start, so a run that stops before the fill returns an empty list and
        // not the rows of the run before.
        Filled.clear();
        FillKey.clear();
        // An entity of 0 stands for the fixture's own legal entity. A test that checks the form
        // with none chosen therefore cannot use Run.
        form->ctRefChoiceFrameURL->TakeFoundElement(entity != 0 ? entity : Entity);
        form->ctDBEditBDate->setText(begin.toString(QStringLiteral("dd.MM.yyyy")));
        form->ctDBEditEDate->setText(end.toString(QStringLiteral("dd.MM.yyyy")));
        // Called by hand because the test does not wait for the application to fall idle; the form
        // brings its controls in line with the parameters here, and it has to happen before the
        // report is started.
        form->ApplicationEvents1Idle();
        form->cmdGetReportExecute();
        return Filled;
    }

    TScriptedMessageBoxes Unexpected;   // any message box not asked for fails the test
    QTemporaryDir Forms;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
    std::function<void(const QString&, QString&)> PreviousChoice;
    TMDIFormCreator PreviousForm;
    // Turns null by itself when the form is destroyed, so neither Open nor TearDown can be left
    // with a dangling pointer.
    QPointer<TR2020RepForm> Form;
    // One text per row, made by RowText in the order in which the fill receives the table. Tests
    // that do not care about the order sort their copy.
    QStringList Filled;
    QList<int> Currencies;   // the invoice journal's rows: their currency
    QString FillKey;
    QStringList Sheet, XlsSheet;   // the filled book as shown and as xlrd reads its .xls
};

using Storages = ::testing::Types<std::false_type, std::true_type>;
TYPED_TEST_SUITE(R2020RepForm, Storages);

}  // namespace

TYPED_TEST(R2020RepForm, ThePurchaseBookMergesTheRowsOfOneSupplierInvoice)
{
    TR2020RepForm* form = this->Open(kBooks);
    ASSERT_NE(form, nullptr);
    // isVisibleTo looks at the panel's own state within the form, so the check does not depend on
    // the form being on the screen.
    EXPECT_TRUE(form->ctPanelBook->isVisibleTo(form));
    EXPECT_FALSE(form->ctRadioGroupReestr->isVisibleTo(form));
    const QString k1 = QString::number(this->K1), k2 = QString::number(this->K2);
    QStringList rows = this->Run(form);
    // The order of the merged rows is not part of this test. Sorted, the padded numbers come
    // first, because a space precedes any letter.
    rows.sort();
    EXPECT_EQ(this->FillKey, QStringLiteral("ОТЧЕТ.КНИГА_ПОКУПОК"));
    // The two rows of С-15 become one: 100 + 50 = 150 and 18 + 9 = 27 at 18 %, plus 10 and 2 at
    // the other rate, 189.00 in all with tax. The number of 14 characters is cut to its first 12,
    // while С-15 is padded with eight spaces on the left.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("[        АВ-1] АВ-1 k%1 t0 18:40.00/7.20 D:0.00/0.00 = 47.20/7.20 cor 0.00/0.00").arg(k2),
                                 QStringLiteral("[        С-15] С-15 k%1 t0 18:150.00/27.00 D:10.00/2.00 = 189.00/29.00 cor 0.00/0.00").arg(k1),
                                 QStringLiteral("[A12345678901] A12345678901 k%1 t0 18:300.00/54.00 D:0.00/0.00 = 354.00/54.00 cor 0.00/0.00")
                                     .arg(k2)}))
        << rows.join('\n').toStdString();
    // "Только обычные" leaves the advance row out, "Только авансовые (сторно)" keeps it alone.
    form->SetVariantIndex(2);
    // Of the three merged rows two remain: С-15 and the long number.
    EXPECT_EQ(this->Run(form).size(), 2);
    form->SetVariantIndex(3);
    rows = this->Run(form);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("АВ-1")));
    // The report's own key comes back after the run.
    EXPECT_EQ(form->Report->ReportKey, kBooks);
}

TYPED_TEST(R2020RepForm, TheSalesBookKeepsTheRowsOfOneInvoiceApart)
{
    TR2020RepForm* form = this->Open(kBooks);
    ASSERT_NE(form, nullptr);
    // Index 1 is the sales book; the purchase book is what the form starts with, as the test above
    // relies on.
    form->SetBookIndex(1);
    const QStringList rows = this->Run(form);
    EXPECT_EQ(this->FillKey, QStringLiteral("ОТЧЕТ.КНИГА_ПРОДАЖ"));
    // Not sorted: the rows must also keep the order they have in the document, 200 before 10.
    // Merged they would be one row of 210.00/37.80.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("18:200.00/36.00")));
    EXPECT_TRUE(rows[1].contains(QStringLiteral("18:10.00/1.80")));
}

TYPED_TEST(R2020RepForm, TheRegisterOfReceivedInvoicesSplitsEachDocumentByRate)
{
    TR2020RepForm* form = this->Open(kRegisters);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->ctPanelBook->isVisibleTo(form));
    EXPECT_TRUE(form->ctRadioGroupReestr->isVisibleTo(form));
    QStringList rows = this->Run(form);
    rows.sort();
    const QString k1 = QString::number(this->K1), k2 = QString::number(this->K2);
    // 20 % goes to the other-rate columns; an invoice without rows counts at its journal's rate.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("[          77] П-2 k%1 t0 18:0.00/0.00 D:0.00/0.00 = 77.00/7.00 cor 0.00/0.00").arg(k2),
                                 QStringLiteral("[        С-15] П-1 k%1 t0 18:1000.00/180.00 D:500.00/100.00 = 1780.00/280.00 cor 0.00/0.00").arg(k1)}))
        << rows.join('\n').toStdString();
}

TYPED_TEST(R2020RepForm, TheInvoiceJournalWritesACorrectiveInvoiceAsCorrection)
{
    TR2020RepForm* form = this->Open(kRegisters);
    ASSERT_NE(form, nullptr);
    // Index 2 switches from the register of received invoices to the invoice journal, which takes
    // issued invoices too.
    form->SetReestrIndex(2);
    QStringList rows = this->Run(form);
    EXPECT_EQ(this->FillKey, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_СФ"));
    // The two received invoices and the issued one. The period and the legal entity are the same
    // as for the register, which had only two rows.
    ASSERT_EQ(rows.size(), 3);
    rows.sort();
    const QString k1 = QString::number(this->K1);
    // The row bears the number of the corrected invoice, В-0, and type 2. The total is zero, and
    // -100 - 18 = -118 stands in the correction columns instead. The brackets are empty because an
    // issued invoice was given no supplier's number.
    EXPECT_TRUE(rows.contains(QStringLiteral("[] В-0 k%1 t2 18:-100.00/-18.00 D:0.00/0.00 = 0.00/0.00 cor -118.00/-18.00").arg(k1)))
        << rows.join('\n').toStdString();
}

TYPED_TEST(R2020RepForm, TheAdditionalSheetsOfAPeriodComeWithTheTotalsOfThePeriodTheyCorrect)
{
    TR2020RepForm* form = this->Open(kBooks);
    ASSERT_NE(form, nullptr);
    // Variant 1 is the additional sheets. The idle call then swaps the panels, which is checked
    // before the list in the new panel is used.
    form->SetVariantIndex(1);
    form->ApplicationEvents1Idle();
    EXPECT_TRUE(form->ctPanelDLOptions->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelKAG->isVisibleTo(form));
    // Entry 0 selects the sheets filed within the period given, hence the run over April. Entry 1,
    // in a later test, starts from the period corrected.
    form->ctComboBoxOptions->setCurrentIndex(0);
    const QStringList rows = this->Run(form, QDate(2024, 4, 1), QDate(2024, 4, 30));
    // February's book summed into the total row of February, then the sheet's row.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("0 29.02.2024 30.04.2024 []  k0 t0 18:490.00/88.20 D:10.00/2.00 = 590.20/90.20 cor 0.00/0.00"),
                                 QStringLiteral("1 29.02.2024 30.04.2024 [         Д-3] Д-3 k%1 t0 18:100.00/18.00 D:0.00/0.00 = 118.00/18.00 cor 0.00/0.00")
                                     .arg(this->K1)}))
        << rows.join('\n').toStdString();
    EXPECT_EQ(form->Periods, QStringList{QStringLiteral("29.02.2024")});
}

TYPED_TEST(R2020RepForm, TaxPeriodsAreMonthsOrQuartersByTheLegalEntity)
{
    TR2020RepForm* form = this->Open(kBooks);
    ASSERT_NE(form, nullptr);
    // The days include the last one of a year and the first one of a quarter, where an error by
    // one month or one day would give the neighbouring quarter.
    struct
    {
        bool Quarterly;
        QDate Day, Start, End;
    } cases[] = {{false, QDate(2024, 2, 15), QDate(2024, 2, 1), QDate(2024, 2, 29)},
                 {true, QDate(2024, 2, 15), QDate(2024, 1, 1), QDate(2024, 3, 31)},
                 {true, QDate(2024, 12, 31), QDate(2024, 10, 1), QDate(2024, 12, 31)},
                 {true, QDate(2024, 4, 1), QDate(2024, 4, 1), QDate(2024, 6, 30)}};
    for (const auto& c : cases) {
        // Set directly on the form, so the calculation is tested without a legal entity; in a run
        // the form takes the value from the entity chosen.
        form->Quarterly = c.Quarterly;
        EXPECT_EQ(form->TaxPeriodStart(c.Day), c.Start) << c.Day.toString().toStdString();
        EXPECT_EQ(form->TaxPeriodEnd(c.Day), c.End) << c.Day.toString().toStdString();
    }
}

TYPED_TEST(R2020RepForm, TheBooksTheBuilderMakesPrintWithTheirInvoicesAndTotals)
{
    auto& host = this->Host();
    // A legal entity of its own keeps the builder away from the fixture's documents and the new
    // book out of the other tests' totals.
    const int entity = host.AddLegalEntity(QStringLiteral("СК-"), QString());
    auto row = [](double rate, double net, double vat) {
        return TValues{{QStringLiteral("_STNDS_"), cds::Value(rate)}, {QStringLiteral("_SUM_"), cds::Value(net)}, {QStringLiteral("_NDS_"), cds::Value(vat)}};
    };
    const QDate d(2024, 3, 5);
    WriteDocument(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), entity, QStringLiteral("П-11"), d,
                  {{QStringLiteral("_SFDATE_"), cds::Value(d)}, {QStringLiteral("_SFNUM_"), cds::Value(QStringLiteral("П-11"))}},
                  {{QStringLiteral("_IDKAG_"), cds::Value(this->K1)}}, {row(18, 1000, 180), row(20, 500, 100)});
    WriteDocument(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), entity, QStringLiteral("П-12"), d.addDays(1),
                  {{QStringLiteral("_SFDATE_"), cds::Value(d.addDays(1))}, {QStringLiteral("_SFNUM_"), cds::Value(QStringLiteral("П-12"))}},
                  {{QStringLiteral("_IDKAG_"), cds::Value(this->K2)}}, {row(10, 300, 30)});
    // The builder needs the period inside the range of the bookkeeping totals.
    TDnDataSet* options = host.DataSetByName(QStringLiteral("OptionsDataSet"));
    ASSERT_TRUE(options && options->RecordCount() > 0);
    options->Edit();
    options->SetFieldValue(QStringLiteral("_BDATEITOG_"), cds::Value(QDate(2024, 1, 1)));
    options->SetFieldValue(QStringLiteral("_EDATEITOG_"), cds::Value(QDate(2024, 12, 31)));
    options->Post();
    // Posting changes only the row in the data set; ApplyUpdates passes the change on to the
    // storage.
    options->ApplyUpdates(false);
    {
        TNDSBookBuild build;
        build.LegalEntityId = entity;
        build.FBeginDate = QDate(2024, 3, 1);
        build.FEndDate = QDate(2024, 3, 31);
        // Takes over from the fixture's box for this block and answers OK once. At the end of the
        // block a message box counts as a failure again.
        TScriptedMessageBoxes boxes({IDOK});
        EXPECT_EQ(build.Run(), TProcessingOutcome::Done);
        // The list holds the ids of the books built. Exactly one is expected, and its id is used
        // to load it just below.
        ASSERT_EQ(build.BookDocuments[0].size(), 1);
        // The builder leaves its books unposted; the book counts once it is posted (marked here,
        // its entries are not the subject).
        TDocument book(nullptr, QString(), build.BookDocuments[0][0]);
        ASSERT_TRUE(book.Loaded);
        tDocumentFixture::SetValue(book.JournalRecord, "_ISPOST_", cds::Value(QStringLiteral("1")));
        ASSERT_TRUE(book.ApplyDocument());
    }
    // The book is dated the day of the build: the report's period is that day's month.
    TR2020RepForm* form = this->Open(kBooks);
    ASSERT_NE(form, nullptr);
    // The controls are set here directly because the book's date is today's and not one of the
    // fixed periods of the other tests.
    form->ctRefChoiceFrameURL->TakeFoundElement(entity);
    const QDate today = QDate::currentDate();
    this->Filled.clear();
    form->ctDBEditBDate->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd.MM.yyyy")));
    form->ctDBEditEDate->setText(QDate(today.year(), today.month(), today.daysInMonth()).toString(QStringLiteral("dd.MM.yyyy")));
    form->cmdGetReportExecute();
    QStringList rows = this->Filled;
    rows.sort();
    // П-12 is at 10 %, so both rate groups are zero and 330.00/30.00 stands only in the total.
    // Neither invoice was given a supplier's number, and the brackets show the document's own
    // instead.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("[        П-11] П-11 k%1 t0 18:1000.00/180.00 D:500.00/100.00 = 1780.00/280.00 cor 0.00/0.00").arg(this->K1),
                                 QStringLiteral("[        П-12] П-12 k%1 t0 18:0.00/0.00 D:0.00/0.00 = 330.00/30.00 cor 0.00/0.00").arg(this->K2)}))
        << rows.join('\n').toStdString();
    // The printed book names both invoices, and its .xls holds what the sheet shows.
    const QString sheet = this->Sheet.join(QLatin1Char('\n'));
    EXPECT_TRUE(sheet.contains(QStringLiteral("П-11")) && sheet.contains(QStringLiteral("П-12"))) << sheet.toStdString();
    // Read from one and the same book by the last fill, so a difference can come only from writing
    // or reading the .xls.
    EXPECT_EQ(this->XlsSheet, this->Sheet);
}

TYPED_TEST(R2020RepForm, APeriodWithoutDocumentsBuildsNothingAndSaysSo)
{
    TR2020RepForm* form = this->Open(kBooks);
    ASSERT_NE(form, nullptr);
    // Declared before the run, because otherwise the fixture's own boxes would take the message
    // and fail the test.
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_TRUE(this->Run(form, QDate(2023, 6, 1), QDate(2023, 6, 30)).isEmpty());
    // One message and no more, so the form must not go on to a second question after finding
    // nothing.
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Документы для выгрузки отсутствуют"));
    EXPECT_EQ(boxes.Asked()[0].Caption, QStringLiteral("Операция прервана"));
}

TYPED_TEST(R2020RepForm, ReportNeedsALegalEntity)
{
    TR2020RepForm* form = this->Open(kBooks);
    ASSERT_NE(form, nullptr);
    // The entity is cleared in both places, in the choice control and in the parameter record, so
    // that neither can supply it when the form updates its controls.
    form->ctRefChoiceFrameURL->TakeFoundElement(0);
    form->ParamRecord->Edit();
    form->ParamRecord->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(0));
    form->ParamRecord->Post();
    // The button's state is set by this handler, so without the call the check would see the state
    // from before the entity was cleared.
    form->ApplicationEvents1Idle();
    EXPECT_FALSE(form->cmdGetReport->isEnabled());
}

// Documents in a foreign currency: the registers and the invoice journal count their amounts in
// roubles at the document's rate; a document whose rate is 0 keeps its amounts as they stand.
TYPED_TEST(R2020RepForm, ForeignCurrencyDocumentsCountInRoublesAtTheirRate)
{
    auto& host = this->Host();
    // With its own entity, and dates in May, no document in roubles can get into the rows compared
    // here.
    const int entity = host.AddLegalEntity(QStringLiteral("ВЛ-"), QString());
    const int currency = host.AddRow(QStringLiteral("СПРАВОЧНИК.ВАЛЮТА"), {{QStringLiteral("DESCR_"), QStringLiteral("Евро")}});
    const QDate d(2024, 5, 6);
    // The currency is the same for both invoices and only the rate differs, so the case with a
    // rate of 0 differs from the other in nothing but that and its amounts.
    auto journal = [currency](const QString& number, const QDate& date, double rate) {
        return TValues{{QStringLiteral("_SFDATE_"), cds::Value(date)}, {QStringLiteral("_SFNUM_"), cds::Value(number)},
                       {QStringLiteral("_IDCUR_"), cds::Value(currency)}, {QStringLiteral("_CURS_"), cds::Value(rate)}};
    };
    auto header = [this](const char* supplierNumber) {
        return TValues{{QStringLiteral("_IDKAG_"), cds::Value(this->K1)}, {QStringLiteral("_SFPNUM_"), cds::Value(QString::fromUtf8(supplierNumber))}};
    };
    WriteDocument(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), entity, QStringLiteral("ВП-1"), d, journal(QStringLiteral("ВП-1"), d, 2.5), header("E-15"),
                  {this->RateRow(18, 100, 18), this->RateRow(20, 40, 8)});
    // Multiplying by this rate would turn the row into zeros; instead 70 + 12.60 = 82.60 is
    // expected unchanged.
    WriteDocument(QStringLiteral("СФ_ПОЛУЧЕННЫЙ"), entity, QStringLiteral("ВП-2"), d.addDays(1), journal(QStringLiteral("ВП-2"), d.addDays(1), 0),
                  header("E-16"), {this->RateRow(18, 70, 12.6)});
    TR2020RepForm* form = this->Open(kRegisters);
    ASSERT_NE(form, nullptr);
    QStringList rows = this->Run(form, QDate(2024, 5, 1), QDate(2024, 5, 31), entity);
    rows.sort();
    const QString k1 = QString::number(this->K1);
    // 100 + 18 and 40 + 8 at 2.5: 250/45 at 18 %, 100/20 at the other rate, 415/65 in all.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("[        E-15] ВП-1 k%1 t0 18:250.00/45.00 D:100.00/20.00 = 415.00/65.00 cor 0.00/0.00").arg(k1),
                                 QStringLiteral("[        E-16] ВП-2 k%1 t0 18:70.00/12.60 D:0.00/0.00 = 82.60/12.60 cor 0.00/0.00").arg(k1)}))
        << rows.join('\n').toStdString();
    // The invoice journal: the same amounts, each row with its document's currency.
    form->SetReestrIndex(2);
    this->Run(form, QDate(2024, 5, 1), QDate(2024, 5, 31), entity);
    ASSERT_EQ(this->Filled.size(), 2);
    // Collected in the order of the fill, which does not matter here as both entries are equal.
    EXPECT_EQ(this->Currencies, (QList<int>{currency, currency}));
    rows = this->Filled;
    rows.sort();
    // Only the amounts are compared, so whatever the journal puts in front of them is left to
    // other tests. Sorting by the number in brackets puts E-15 first.
    EXPECT_TRUE(rows[0].endsWith(QStringLiteral("18:250.00/45.00 D:100.00/20.00 = 415.00/65.00 cor 0.00/0.00"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral("18:70.00/12.60 D:0.00/0.00 = 82.60/12.60 cor 0.00/0.00"))) << rows[1].toStdString();
    EXPECT_EQ(this->XlsSheet, this->Sheet);
}

// A legal entity that keeps its books by quarters: an additional sheet of May correcting February
// corrects the first quarter, whose total row sums the books of January and March.
TYPED_TEST(R2020RepForm, AQuarterlyLegalEntitysAdditionalSheetCorrectsItsQuarter)
{
    auto& host = this->Host();
    // Added as a plain row and not through AddLegalEntity, because _ISKPPKV_ has to be set: it is
    // what makes the form work by quarters, as the check of Quarterly after the run shows.
    const int entity = host.AddRow(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), {{QStringLiteral("CODE_"), QStringLiteral("UR")},
                                                                       {QStringLiteral("DESCR_"), QStringLiteral("Организация КВ-")},
                                                                       {QStringLiteral("ELEMENT_"), QStringLiteral("1")},
                                                                       {QStringLiteral("DOCPREFIX_"), QStringLiteral("КВ-")},
                                                                       {QStringLiteral("ISKPPKV_"), QStringLiteral("1")}});
    WriteDocument(QStringLiteral("КНИГА_ПОКУПОК"), entity, QStringLiteral("1"), QDate(2024, 1, 31), {}, {},
                  {BookRow(QStringLiteral("Я-1"), QDate(2024, 1, 10), this->K1, "0", 100, 18)});
    WriteDocument(QStringLiteral("КНИГА_ПОКУПОК"), entity, QStringLiteral("2"), QDate(2024, 3, 31), {}, {},
                  {BookRow(QStringLiteral("М-1"), QDate(2024, 3, 10), this->K2, "0", 200, 36, 50, 10)});
    // A book of April belongs to the second quarter and stays out of the first one's total.
    WriteDocument(QStringLiteral("КНИГА_ПОКУПОК"), entity, QStringLiteral("3"), QDate(2024, 4, 30), {}, {},
                  {BookRow(QStringLiteral("А-1"), QDate(2024, 4, 10), this->K2, "0", 1000, 180)});
    // February has no book here, so a form that looked for the month of the corrected date would
    // find nothing to sum. By quarters it finds January and March.
    TValues sheetRow = BookRow(QStringLiteral("Д-9"), QDate(2024, 2, 20), this->K1, "0", 10, 1.8);
    sheetRow[QStringLiteral("_DLDATE_")] = cds::Value(QDate(2024, 2, 20));
    WriteDocument(QStringLiteral("КНИГА_ПОКУПОК_ДОП_ЛИСТ"), entity, QStringLiteral("1"), QDate(2024, 5, 15), {}, {}, {sheetRow});

    TR2020RepForm* form = this->Open(kBooks);
    ASSERT_NE(form, nullptr);
    form->SetVariantIndex(1);
    form->ApplicationEvents1Idle();
    form->ctComboBoxOptions->setCurrentIndex(0);
    const QStringList rows = this->Run(form, QDate(2024, 5, 1), QDate(2024, 5, 31), entity);
    EXPECT_TRUE(form->Quarterly);
    // 100 + 200 = 300 and 18 + 36 = 54 at 18 %, 50 and 10 at the other rate, 414.00 in all;
    // April's 1000 would show at once. The dates are the ends of the two quarters: February falls
    // into the one ending 31 March, May into the one ending 30 June.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("0 31.03.2024 30.06.2024 []  k0 t0 18:300.00/54.00 D:50.00/10.00 = 414.00/64.00 cor 0.00/0.00"),
                                 QStringLiteral("1 31.03.2024 30.06.2024 [         Д-9] Д-9 k%1 t0 18:10.00/1.80 D:0.00/0.00 = 11.80/1.80 cor 0.00/0.00")
                                     .arg(this->K1)}))
        << rows.join('\n').toStdString();
    EXPECT_EQ(form->Periods, QStringList{QStringLiteral("31.03.2024")});
    // The ordinary book of the quarter's last month holds March's book alone: the period is the
    // report's, the tax period only groups the additional sheets.
    form->SetVariantIndex(0);
    form->ApplicationEvents1Idle();
    const QStringList march = this->Run(form, QDate(2024, 3, 1), QDate(2024, 3, 31), entity);
    // January's book would add a second row here if the period were widened to the quarter.
    ASSERT_EQ(march.size(), 1) << march.join('\n').toStdString();
    EXPECT_TRUE(march[0].contains(QStringLiteral("М-1")));
}

// "Корректируемый": the additional sheets filed after the period that correct it, with the total
// row of the corrected period's books, both dated by the first sheet's period.
TYPED_TEST(R2020RepForm, TheAdditionalSheetsThatCorrectThePeriodComeWithItsTotals)
{
    TR2020RepForm* form = this->Open(kBooks);
    ASSERT_NE(form, nullptr);
    form->SetVariantIndex(1);
    form->ApplicationEvents1Idle();
    // The second entry turns the search round: the period entered is now the corrected one, so
    // February is given and the April sheet has to be found. The expected rows equal those of the
    // run over April.
    form->ctComboBoxOptions->setCurrentIndex(1);
    ASSERT_EQ(form->ctComboBoxOptions->currentText(), QStringLiteral("Корректируемый"));
    const QStringList rows = this->Run(form, QDate(2024, 2, 1), QDate(2024, 2, 29));
    // February's book summed into its total row, the April sheet correcting February after it.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("0 29.02.2024 30.04.2024 []  k0 t0 18:490.00/88.20 D:10.00/2.00 = 590.20/90.20 cor 0.00/0.00"),
                                 QStringLiteral("1 29.02.2024 30.04.2024 [         Д-3] Д-3 k%1 t0 18:100.00/18.00 D:0.00/0.00 = 118.00/18.00 cor 0.00/0.00")
                                     .arg(this->K1)}))
        << rows.join('\n').toStdString();
    // A month that no sheet corrects: nothing to build, and it says so.
    TScriptedMessageBoxes boxes({IDOK});
    EXPECT_TRUE(this->Run(form, QDate(2024, 3, 1), QDate(2024, 3, 31)).isEmpty());
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(boxes.Asked()[0].Text, QStringLiteral("Документы для выгрузки отсутствуют"));
}

// An amended invoice in the invoice journal: its row names the invoice it amends, marked as an
// amendment, with its own amounts.
TYPED_TEST(R2020RepForm, TheInvoiceJournalWritesAnAmendedInvoiceUnderTheInvoiceItAmends)
{
    auto& host = this->Host();
    // Separate from the fixture's entity, so that this invoice is the only row of its journal.
    const int entity = host.AddLegalEntity(QStringLiteral("ИС-"), QString());
    const QDate d(2024, 6, 10);
    // It bears three numbers: its own, В-6; that of the invoice it amends, В-5; and 1 as the
    // number of the amendment.
    WriteDocument(QStringLiteral("СФ_ВЫДАННЫЙ"), entity, QStringLiteral("В-6"), d,
                  {{QStringLiteral("_SFDATE_"), cds::Value(d)}, {QStringLiteral("_SFNUM_"), cds::Value(QStringLiteral("В-6"))}},
                  {{QStringLiteral("_IDKAG_"), cds::Value(this->K2)}, {QStringLiteral("_ISISPRAV_"), cds::Value(QStringLiteral("1"))},
                   {QStringLiteral("_DOCOSNNUM_"), cds::Value(QStringLiteral("В-5"))}, {QStringLiteral("_DOCOSNDAT_"), cds::Value(QDate(2024, 6, 3))},
                   {QStringLiteral("_ISPRAVNUM_"), cds::Value(QStringLiteral("1"))}, {QStringLiteral("_ISPAVDATE_"), cds::Value(d)}},
                  {this->RateRow(18, 200, 36)});
    TR2020RepForm* form = this->Open(kRegisters);
    ASSERT_NE(form, nullptr);
    form->SetReestrIndex(2);
    const QStringList rows = this->Run(form, QDate(2024, 6, 1), QDate(2024, 6, 30), entity);
    // Type 1 here against type 2 for a corrective invoice, and the amounts go to the ordinary
    // columns, 200 + 36 = 236, with the correction columns at zero. The number printed is В-5 and
    // not the document's own В-6.
    EXPECT_EQ(rows, QStringList{QStringLiteral("[] В-5 k%1 t1 18:200.00/36.00 D:0.00/0.00 = 236.00/36.00 cor 0.00/0.00").arg(this->K2)})
        << rows.join('\n').toStdString();
}
