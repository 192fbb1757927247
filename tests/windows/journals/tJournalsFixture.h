#pragma once
// The documents configuration of the document tests (embedded Firebird) with a small chart, two
// legal entities, entries of every state and register rows, for the windows of the journals.

#include "tDocumentFixture.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "reports/workbook/uDnF1BookEnvironment.h"
#include "shell/console/uAppConsole.h"

#include <QStringList>
#include <functional>
#include <QTemporaryDir>
#include <memory>

namespace tJournals {

struct TData
{
    int A60 = 0, A6001 = 0, A50 = 0, A10 = 0;
    int L1 = 0, L2 = 0;
    // Entries: automatic posted (L1), manual unposted (L1), manual posted (L2), automatic without a
    // legal entity (unposted).
    int AutoPosted = 0, HandOpen = 0, HandPosted = 0, NoEntity = 0;
    int Document = 0;
};

class JournalsSuite : public tDocumentFixture::TDocumentsSuite<false>
{
protected:
    static TData D;
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

public:
    TAppConsole& Console() { return this->Host(); }
    // A new entry of the journal; its id.
    int AddEntry(const QDate& date, int debit, int credit, double sum, int entity, bool hand, bool posted,
                 const QString& number, int document = 0, double sumCur = 0, int currency = 0, int anl1Ct = 0);
    // The ids of the rows the data set shows, in its order.
    static QList<int> ShownIds(TDnDataSet* set);
    // Answers of the chooser of values ("value" lines); an empty text cancels.
    QStringList Chosen;
    QStringList ChooserLines;
    std::unique_ptr<QTemporaryDir> Forms;
    std::unique_ptr<TDnF1BookEnvironmentScope> Environment;
};

// The lines the totals dialog of "Сумма по журналу" shows when `command` runs it (the dialog is
// closed).
QStringList ItogSumLinesOf(const std::function<void()>& command);

// The rows of an .xls book file as xlrd reads them: cells joined by "|", trailing empties dropped.
QStringList XlrdRows(const QString& file, int cols);

}  // namespace tJournals
