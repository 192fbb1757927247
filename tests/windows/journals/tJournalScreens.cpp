// The windows paint: the journal of entries with its state icons and side panel, the totals window
// with a row's monthly balances and a printed certificate in the spreadsheet window. With
// DN_SCREENSHOT_DIR set the pictures are kept there.

#include "tJournalsFixture.h"

#include "engine/accounting/totals/uBookkeepingTotals.h"
#include "engine/documents/uJournalEntries.h"
#include "windows/journals/uJournalEntriesForm.h"
#include "windows/journals/uPrintEntries.h"
#include "windows/journals/uTotalsForm.h"
#include "reports/workbook/uTableEditorForm.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>

using namespace tJournals;

namespace {

// The window painted into a picture; kept when asked. The picture is not blank.
void Shoot(QWidget* w, const QString& name)
{
    w->resize(1100, 560);
    w->show();
    // Runs the events that resize and show left queued, so that the picture is taken of a window
    // that has settled.
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    // Every seventh pixel is sampled in both directions, so a picture of 1100 by 560 gives 158 by
    // 80 points instead of 616000. A blank window has one colour or very few, hence the demand for
    // at least five.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4) << name.toStdString();
    const QString dir = qEnvironmentVariable("DN_SCREENSHOT_DIR");
    // The colour check above does not end the helper, so a picture that fails it is still saved
    // and can be looked at.
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace

using JournalScreens = JournalsSuite;

TEST_F(JournalScreens, TheJournalTheTotalsAndACertificatePaint)
{
    auto* journal = new TJournalEntries(nullptr, -1, true, false);
    {
        TJournalEntriesForm form(journal, QStringLiteral("Журнал проводок"), 0, QStringLiteral("JURENTRIES_0"), QString(), QString(), 0);
        form.GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(D.HandOpen));
        form.ApplicationEvents1Idle();
        Shoot(&form, QStringLiteral("jentries-journal"));
    }
    const int row = Host().AddRow(QStringLiteral("РЕГИСТР.БУХИТОГИ"),
                                  {{QStringLiteral("IDACC_"), D.A6001}, {QStringLiteral("IDURL_"), D.L1},
                                   {QStringLiteral("PERIOD_"), QDate(2024, 1, 1)}, {QStringLiteral("TYPE_"), QStringLiteral("С")},
                                   {QStringLiteral("SALDOB_"), 100.0}, {QStringLiteral("OBDT1_"), 30.0}, {QStringLiteral("OBCT1_"), 10.0},
                                   {QStringLiteral("OBDT2_"), 5.5}});
    {
        auto* totals = new TBookkeepingTotals(nullptr, true, false);
        TBookkeepingTotalsForm form(totals, QStringLiteral("Бухгалтерские итоги"), 0, QStringLiteral("REGBITOG"), QString(), QString(), 0);
        form.GridDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(row));
        form.ApplicationEvents1Idle();
        EXPECT_FALSE(form.ctStaticTextSaldo[2]->text().isEmpty());
        Shoot(&form, QStringLiteral("jentries-totals"));
    }
    TTableEditorForm::Register();
    // Both entries carry this document id, and TJournalEntries below gets the same id where the
    // journal above got -1. The sum 1250.5 stands on the credit of 60.01 in the first entry and on
    // its debit in the second.
    const int document = 9101;
    AddEntry(QDate(2024, 6, 1), D.A10, D.A6001, 1250.5, D.L1, false, true, QStringLiteral("Н-1"), document);
    AddEntry(QDate(2024, 6, 1), D.A6001, D.A50, 1250.5, D.L1, false, true, QStringLiteral("Н-1"), document);
    TJournalEntries entries(nullptr, document, true, true);
    // The fixture's chooser hook takes this answer off the list, so it has to be there before
    // PrintEntries runs; an empty list would cancel the choice.
    Chosen = {QStringLiteral("JURENT10")};
    QPointer<QWidget> editor = PrintEntries(&entries, true);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Бухгалтерская справка"));
    Shoot(editor, QStringLiteral("jentries-certificate"));
    // The test deletes the window itself. The QPointer is null if the window has already gone, and
    // deleting null does nothing.
    delete editor.data();
}
