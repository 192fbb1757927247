// The consolidated reports over imported documents on both storages in budget mode, opened as the
// journal of imported documents opens them: the payment documents summed per classification and
// payee (checked against isql-fb's or dbfread's grouping of the same rows), listed row by row for
// one institution, narrowed by the kind of personal account, a КОСГУ group or element and the
// payee; the statements summed per classification; a document reaching out of the period and a
// deleted one left out; documents written while the form is open are read by the next run; a
// wrong period builds nothing.

#include "tLimitsFixture.h"

#include "reports/budgetreports/uR9000RepForm.h"
#include "reports/fill/uDNReport.h"
#include "core/util/uWindowNames.h"
#include "shell/mdi/uEnumChoiceFrame.h"

#include <QComboBox>
#include <QPushButton>

using namespace tLimits;
using tBudgetForms::Sorted;

namespace {

// Each test is instantiated once per storage type in Storages, and B::value tells the two apart.
// The expected figures are shared, so both storages must give the same rows. Form() brings a
// report form to a known state, and IndependentSums() recomputes the payment totals without using
// the form or its report table.
template <typename B>
class R9000RepForm : public TLimitsSuite<B::value>
{
protected:
    // Opens the form through the report object, then sets period, entity and filters in turn, so a
    // test changes only what it is about. The key selects payments or statements, and the default
    // period is March 2025. The result is null when the form did not open, so callers assert on it
    // before touching any member.
    TR9000RepForm* Form(const QString& key = TR9000RepForm::PaymentsKey, const QString& begin = QStringLiteral("01.03.2025"),
                        const QString& end = QStringLiteral("31.03.2025"))
    {
        // As the journal's report button runs it: the report with its parameter form.
        TR9000RepForm* form = OpenedForm<TR9000RepForm>([&key] {
            auto* report = new TDNReport(nullptr, key, QString(), 0, false);
            report->Execute(MakeWindowName(QStringLiteral("REPORT"), key), false);
        });
        if (!form)
            return nullptr;
        this->KeepOptions(form);
        form->ctDBEditBDate->setText(begin);
        form->ctDBEditEDate->setText(end);
        // The same entity id restricts the journal in IndependentSums(), so the report and the
        // independent reader cover the same documents. In the clearing loop further down, the null
        // check is needed because some frames exist only for some keys: the statements form has no
        // payee panel.
        form->ctRefChoiceFrameURL->TakeFoundElement(this->World().Entity);
        // The choices of an earlier run are kept in the record: cleared.
        for (TRefChoiceFrame* frame : {form->ctRefChoiceFrameKAG, form->ctRefChoiceFramePoluch, form->ctRefChoiceFrameEKR})
            if (frame)
                frame->TakeFoundElement(0);
        // Index 0 leaves the kind of personal account unrestricted: with it the March test gets
        // payments of both КОСГУ codes, while index 1 narrows them.
        form->ctEnumChoiceFrameLSType->ctDBComboBox->setCurrentIndex(0);
        return form;
    }

    // The imported payment rows of March grouped by КОСГУ code and payee, with their sums, read
    // by the independent reader of the storage.
    QStringList IndependentSums()
    {
        // Returns sorted "КОСГУ code|payee id|sum" rows, for instance "225|<payee1 id>|170.00".
        // The period is fixed to March 2025 in both branches, so the result is comparable only
        // with a form opened on the default dates and with no filters chosen.
        const auto& w = this->World();
        // The tables hold КОСГУ ids while the expected rows hold codes. An id outside this map is
        // passed through unchanged, so an unexpected element shows up in the comparison instead of
        // vanishing.
        QHash<QString, QString> codes{{QString::number(w["kosgu_225"]), QStringLiteral("225")},
                                      {QString::number(w["kosgu_226"]), QStringLiteral("226")}};
        QStringList rows;
        // With B::value false the storage is a Firebird database and one SQL query does the
        // joining and grouping. Otherwise the storage is a directory of DBF files, and the same
        // joins and sums are done by hand below.
        if (!B::value) {
            // A document counts only when it lies wholly inside March: its begin date is not
            // before the 1st and its end date not after the 31st. One that starts in February is
            // therefore left out entirely, not in part.
            rows = tDocumentFixture::IsqlRows(
                this->Host(),
                QStringLiteral("SELECT 'R|' || e || '|' || p || '|' || s FROM (SELECT r.IDEKR_ e, r.IDPOLUCH_ p, "
                               "SUM(r.SUM_) s FROM DOCT2202 r "
                               "JOIN DOCH2202 h ON h.CONNECT_ = r.CONNECT_ JOIN JURN0001 j ON j.ID_ = r.CONNECT_ "
                               "WHERE j.DEL_ <> '1' AND j.IDURL_ = %1 AND h.BDATE_ >= '2025-03-01' AND h.EDATE_ <= '2025-03-31' "
                               "GROUP BY r.IDEKR_, r.IDPOLUCH_)")
                    .arg(w.Entity));
        } else {
            const QString dir = this->Db->Location();
            // These two sets replace the SQL joins: live holds the ids of undeleted journal
            // entries of the entity, inside the ids of headers within the period. A payment row is
            // summed only if its CONNECT_ is in both.
            QSet<QString> live, inside;
            const QStringList journal = tDocumentFixture::DbfRows(QDir(dir).filePath(QStringLiteral("JURN0001.DBF")),
                                                                  {QStringLiteral("ID_"), QStringLiteral("DEL_"), QStringLiteral("IDURL_")});
            for (const QString& j : journal)
                if (j.section(QLatin1Char('|'), 1, 1) != QStringLiteral("1") && j.section(QLatin1Char('|'), 2, 2) == QString::number(w.Entity))
                    live.insert(j.section(QLatin1Char('|'), 0, 0));
            // Dates are compared as text, which gives the right order because they are written
            // year first with fixed width, as in 2025-03-01.
            for (const QString& h : tDocumentFixture::DbfRows(QDir(dir).filePath(QStringLiteral("DOCH2202.DBF")),
                                                              {QStringLiteral("CONNECT_"), QStringLiteral("BDATE_"), QStringLiteral("EDATE_")}))
                if (h.section(QLatin1Char('|'), 1, 1) >= QStringLiteral("2025-03-01") && h.section(QLatin1Char('|'), 2, 2) <= QStringLiteral("2025-03-31"))
                    inside.insert(h.section(QLatin1Char('|'), 0, 0));
            // The key is the "IDEKR_|IDPOLUCH_" part of the row, so it already has the first two
            // cells of the output and only the sum is appended to it.
            QMap<QString, double> sums;
            for (const QString& r : tDocumentFixture::DbfRows(QDir(dir).filePath(QStringLiteral("DOCT2202.DBF")),
                                                              {QStringLiteral("CONNECT_"), QStringLiteral("IDEKR_"), QStringLiteral("IDPOLUCH_"),
                                                               QStringLiteral("SUM_")}))
                if (live.contains(r.section(QLatin1Char('|'), 0, 0)) && inside.contains(r.section(QLatin1Char('|'), 0, 0)))
                    sums[r.section(QLatin1Char('|'), 1, 2)] += r.section(QLatin1Char('|'), 3, 3).toDouble();
            for (auto it = sums.cbegin(); it != sums.cend(); ++it)
                rows << it.key() + QLatin1Char('|') + QString::number(it.value(), 'f', 2);
        }
        // Both branches meet here. Rows without exactly three cells are dropped, and each sum is
        // parsed and printed again with two decimals, so 170 and 170.00 from different readers
        // compare equal.
        QStringList result;
        SCOPED_TRACE(rows.join(QLatin1Char('\n')).toStdString());
        for (const QString& r : rows) {
            const QStringList cells = r.split(QLatin1Char('|'));
            if (cells.size() == 3)
                result << codes.value(cells[0], cells[0]) + QLatin1Char('|') + cells[1] + QLatin1Char('|')
                              + QString::number(cells[2].toDouble(), 'f', 2);
        }
        // Neither reader promises an order by code, so the comparison has to be made on sorted
        // rows on both sides.
        return Sorted(result);
    }
};
TYPED_TEST_SUITE(R9000RepForm, Storages);

// The order matters: the first five columns are the classification codes, and the test of choices
// takes them with mid(0, 5) before adding its own columns.
const QStringList kPaymentColumns = {QStringLiteral("_CODEPPP_"), QStringLiteral("_CODEFKR_"), QStringLiteral("_CODEKCSR_"),
                                     QStringLiteral("_CODEKVR_"), QStringLiteral("_CODEEKR_"), QStringLiteral("_IDPOLUCH_"),
                                     QStringLiteral("_PSUM_"),    QStringLiteral("_CODE_"),    QStringLiteral("_CODEPOLUCH_")};

}  // namespace

// Runs the payments report with no filters and compares it twice: with rows worked out by hand,
// and through IndependentSums() with what the storage itself holds.
TYPED_TEST(R9000RepForm, PaymentsSummedPerClassificationAndPayee)
{
    TR9000RepForm* form = this->Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->PaymentMode());
    EXPECT_TRUE(form->ctPanelPoluch->isVisibleTo(form));
    EXPECT_FALSE(form->ctPanelIFin->isVisibleTo(form));
    EXPECT_EQ(form->ctEnumChoiceFrameLSType->ctLabel->text(), QStringLiteral("Л/С:"));
    EXPECT_EQ(form->cmdClose->shortcut(), QKeySequence(Qt::Key_Escape));
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList());
    const auto& w = this->World();
    // Payee ids are assigned when the world is filled, so they are looked up by name and put into
    // the expected rows instead of being written as constants.
    const QString p1 = QString::number(w["payee1"]), p2 = QString::number(w["payee2"]);
    // Both schools' March documents; the one reaching into February and the deleted one not.
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, kPaymentColumns)),
              Sorted({QStringLiteral("075|0701|4200100|001|225|%1|170.00|075 0701 4200100 001 225|АО Энергосбыт").arg(p1),
                      QStringLiteral("075|0701|4200100|001|226|%1|30.00|075 0701 4200100 001 226|МУП Водоканал").arg(p2)}));
    // The 225 total of 170.00 spans both schools: the listing test shows 100.00 and 50.00 for
    // inst1, which leaves 20.00 for the other. The whole 30.00 under 226 belongs to inst1.
    EXPECT_EQ(this->IndependentSums(), Sorted({QStringLiteral("225|%1|170.00").arg(p1), QStringLiteral("226|%1|30.00").arg(p2)}));
    EXPECT_EQ(form->Report->ReportText1, QStringLiteral("Сводный отчет по платежным документам"));
    EXPECT_EQ(ParamText(form->ParamRecord, QStringLiteral("_LS_")), QStringLiteral("03751000022"));
    // An empty result means there is no sheet text to look at, so the checks on the printed title
    // and total are skipped and the table checks above stand alone.
    const QString xls = this->Sheet(form, 7);
    if (!xls.isEmpty()) {
        EXPECT_TRUE(xls.contains(QStringLiteral("Сводный отчет по платежным документам"))) << xls.toStdString();
        EXPECT_TRUE(xls.contains(QStringLiteral("170"))) << xls.toStdString();
    }
}

// Choosing an institution changes the shape of the report, not just its scope: rows are listed
// with date and number, and the title changes. The other choices narrow the rows but keep them
// summed.
TYPED_TEST(R9000RepForm, OneInstitutionAndTheChoices)
{
    const auto& w = this->World();
    const QString p1 = QString::number(w["payee1"]), p2 = QString::number(w["payee2"]);
    const QString codes = QStringLiteral("075|0701|4200100|001|");
    // An empty name means that choice is left unset, and Kind is the index in the list of account
    // kinds. Rows must follow the column order built in the loop, which differs between listed and
    // summed cases.
    const struct
    {
        const char* Name;
        const char* Institution;
        int Kind;
        const char* Kosgu;
        const char* Payee;
        QStringList Rows;
        const char* Title;
    } cases[] = {
        {"one institution", "inst1", 0, "", "",
         {codes + QStringLiteral("225|10.03.2025|1|%1|100.00").arg(p1), codes + QStringLiteral("225|12.03.2025|2|%1|50.00").arg(p1),
          codes + QStringLiteral("226|15.03.2025|3|%1|30.00").arg(p2)},
         "Отчет по платежным документам"},
        // The accounts whose number ends with "2".
        {"current accounts", "", 1, "", "", {codes + QStringLiteral("225|%1|170.00").arg(p1)}, "Сводный отчет по платежным документам (Текущий)"},
        {"a КОСГУ group", "", 0, "kosgu_220", "",
         {codes + QStringLiteral("225|%1|170.00").arg(p1), codes + QStringLiteral("226|%1|30.00").arg(p2)},
         "Сводный отчет по платежным документам"},
        {"a КОСГУ", "", 0, "kosgu_226", "", {codes + QStringLiteral("226|%1|30.00").arg(p2)}, "Сводный отчет по платежным документам"},
        {"a payee", "", 0, "", "payee1", {codes + QStringLiteral("225|%1|170.00").arg(p1)}, "Сводный отчет по платежным документам"},
        {"an institution without documents", "k_shop", 0, "", "", {}, "Отчет по платежным документам"},
    };
    // Each case opens its own form and closes it with its report windows at the end, so no window
    // of one case is left for the next to find.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TR9000RepForm* form = this->Form();
        ASSERT_NE(form, nullptr);
        // The name is tested before the lookup, so an empty one gives id 0, the same value Form()
        // uses to clear a choice.
        form->ctRefChoiceFrameKAG->TakeFoundElement(*c.Institution ? w[c.Institution] : 0);
        form->ctEnumChoiceFrameLSType->ctDBComboBox->setCurrentIndex(c.Kind);
        form->ctRefChoiceFrameEKR->TakeFoundElement(*c.Kosgu ? w[c.Kosgu] : 0);
        form->ctRefChoiceFramePoluch->TakeFoundElement(*c.Payee ? w[c.Payee] : 0);
        form->cmdGetReport->trigger();
        // For a listed case date and number go between the codes and the payee: inst1 then has two
        // 225 rows, 100.00 and 50.00, where a summed report would show one of 150.00.
        const bool listed = *c.Institution != 0;
        QStringList columns = kPaymentColumns.mid(0, 5);
        if (listed)
            columns << QStringLiteral("_PDATE_") << QStringLiteral("_PNUM_");
        columns << QStringLiteral("_IDPOLUCH_") << QStringLiteral("_PSUM_");
        EXPECT_EQ(Sorted(Rows(*form->ReportTable, columns)), Sorted(c.Rows));
        EXPECT_EQ(form->Report->ReportText1, QString::fromUtf8(c.Title));
        form->close();
        tReports::CloseReportWindows();
    }
}

// The same form class opened under another key takes its statement mode: no payee panel is
// created, and the title stays the same whether or not an institution is chosen.
TYPED_TEST(R9000RepForm, StatementsSummedPerClassification)
{
    TR9000RepForm* form = this->Form(QStringLiteral("ОТЧЕТ.ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->PaymentMode());
    EXPECT_EQ(form->ctPanelPoluch, nullptr);
    // One institution only narrows the statements: they are still summed.
    form->ctRefChoiceFrameKAG->TakeFoundElement(this->World()["inst1"]);
    form->cmdGetReport->trigger();
    EXPECT_EQ(Sorted(Rows(*form->ReportTable, {QStringLiteral("_CODEEKR_"), QStringLiteral("_SUMPLAN_"), QStringLiteral("_SUMPRINBO_"),
                                               QStringLiteral("_SUMKR_"), QStringLiteral("_SUMKRVOST_"), QStringLiteral("_SUMFIN_")})),
              Sorted({QStringLiteral("225|1500.00|0.00|150.00|10.00|500.00"), QStringLiteral("226|300.00|0.00|30.00|0.00|30.00")}));
    EXPECT_EQ(form->Report->ReportText1, QStringLiteral("Отчет по лицевым счетам"));
}

// The first run over April must find nothing, which proves that the single row of the second run
// comes from the document written in between. The form is not reopened, so rows kept from the
// first run would fail the test.
TYPED_TEST(R9000RepForm, EveryRunReadsTheDocumentsAfresh)
{
    TR9000RepForm* form = this->Form(TR9000RepForm::PaymentsKey, QStringLiteral("01.04.2025"), QStringLiteral("30.04.2025"));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(form->ReportTable->RecordCount(), 0);
    // A document imported while the form is open.
    const auto& w = this->World();
    // The row carries only a КОСГУ, a payee and a sum, so the expected line starts with an empty
    // _CODEPPP_ cell: "|225|77.00".
    this->Imported("ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ", w["inst2"], QDate(2025, 4, 1), QDate(2025, 4, 30), QStringLiteral("03751000022"),
                   {{{QStringLiteral("IDEKR_"), w["kosgu_225"]}, {QStringLiteral("IDPOLUCH_"), w["payee2"]}, {QStringLiteral("SUM_"), 77.0}}});
    form->cmdGetReport->trigger();
    EXPECT_EQ(Rows(*form->ReportTable, {QStringLiteral("_CODEPPP_"), QStringLiteral("_CODEEKR_"), QStringLiteral("_PSUM_")}),
              QStringList{QStringLiteral("|225|77.00")});
}

// The period begins on 1 April and ends on 31 March. The run must stop with the one message, and
// the null LastEditor shows that no report was opened.
TYPED_TEST(R9000RepForm, WrongPeriodBuildsNothing)
{
    TR9000RepForm* form = this->Form(TR9000RepForm::PaymentsKey, QStringLiteral("01.04.2025"), QStringLiteral("31.03.2025"));
    ASSERT_NE(form, nullptr);
    form->cmdGetReport->trigger();
    EXPECT_EQ(this->TakeMessages(), QStringList{QStringLiteral("Внимание!: Неверно задан диапазон дат!")});
    EXPECT_EQ(form->Report->LastEditor.data(), nullptr);
}
