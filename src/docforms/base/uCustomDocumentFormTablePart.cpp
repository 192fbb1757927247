// TCustomDocumentForm: the table part. The rows' commands (new, edit, copy, delete, renumber), the
// questions that start a fill, the clearing of the table parts, the document's totals from its rows
// (sums, VAT, currency), the walk over the rows and the grid's own handlers.

#include "docforms/base/uCustomDocumentForm.h"

#include "docforms/base/uDocFormColumns.h"

#include "engine/documents/uDocument.h"
#include "windows/references/uAnalitFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uCustomMDIGridForm.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

using namespace DocFormColumns;

namespace {

// A null amount counts as 0, so an empty column neither breaks a sum nor differs from a stored
// zero when totals are compared.
double Amount(const cds::Value& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The table part

void TCustomDocumentForm::cmdCustomAddElementExecute()
{
    // The idle step runs before the test of the command's enabled state, so the test sees the
    // state that step leaves behind.
    ApplicationEvents1Idle();
    if (!Document || !Document->Rows || !cmdCustomAddElement->isEnabled())
        return;
    TDnDataSet* rows = Document->Rows;
    // The number is taken before Insert, while the cursor still stands among the existing rows and
    // not on the blank one.
    const int npp = Document->NextRowNpp();
    rows->Insert();
    // The row is tied to its document through _CONNECT_, which holds the _ID_ of the journal
    // record.
    rows->SetFieldValue(QStringLiteral("_CONNECT_"), Document->JournalValue(QStringLiteral("_ID_")));
    if (HasColumn(rows, QStringLiteral("NPP_")))
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    // The header's accounts and analytics go to the new row side by side.
    for (const QString& side : kSides.mid(0, 4)) {
        TAnalitFrame* head = SideFrame(side, false);
        TAnalitFrame* row = SideFrame(side, true);
        // Keys carry a leading underscore and column names do not, so mid(1) turns a key into its
        // column. A side is copied when both its frames are bound to data and both tables have its
        // account column; otherwise the row keeps that side empty.
        const QString column = AccountKey(side).mid(1);
        if (!head || !row || !head->DataSet() || !row->DataSet() || !HasColumn(rows, column) ||
            !HasColumn(Document->Header, column))
            continue;
        rows->SetFieldValue(AccountKey(side), Document->HeaderValue(AccountKey(side)));
        // Each of the five analytics is tested on its own, because the rows and the header need
        // not have the same set of columns.
        for (int n = 1; n <= 5; ++n)
            if (HasColumn(rows, AnalitKey(n, side).mid(1)) && HasColumn(Document->Header, AnalitKey(n, side).mid(1)))
                rows->SetFieldValue(AnalitKey(n, side), Document->HeaderValue(AnalitKey(n, side)));
    }
    rows->Post();
    // The operation fills the sides still empty.
    ApplyHOperAccounts(false, false, true, false, false, false);
    // The new row is shown: on its own page, or in the grid when rows are edited there.
    if (!Document->GridEditMode && ctPageControl->isTabVisible(RowPageIndex))
        ctPageControl->setCurrentIndex(RowPageIndex);
    else if (ctPageControl->currentIndex() != GridPageIndex)
        ctPageControl->setCurrentIndex(GridPageIndex);
}

// Only turns to the row page. When rows are edited in the grid, or the row page is hidden, the
// command changes nothing.
void TCustomDocumentForm::cmdCustomEditExecute()
{
    if (!Document || !Document->Rows || Document->Rows->RecordCount() == 0)
        return;
    if (!Document->GridEditMode && ctPageControl->isTabVisible(RowPageIndex))
        ctPageControl->setCurrentIndex(RowPageIndex);
}

// Copies the current row into a new one in three steps: read all values, insert, write them back.
// The identity and the number are then replaced, and the totals are recalculated because the copy
// brings its own sums.
void TCustomDocumentForm::cmdCustomCopyExecute()
{
    ApplicationEvents1Idle();
    if (!Document || !Document->Rows || !cmdCustomCopy->isEnabled())
        return;
    TDnDataSet* rows = Document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // The values are collected before Insert, since afterwards the current record is the new row
    // and the source can no longer be read through the cursor. Field names are turned into the
    // underscored upper-case keys SetFieldValue takes.
    QList<std::pair<QString, cds::Value>> values;
    for (int i = 0; i < c->FieldCount(); ++i)
        values.append({QLatin1Char('_') + c->Fields(i)->FieldName().toUpper(), c->Fields(i)->AsValue()});
    const int npp = Document->NextRowNpp();
    rows->Insert();
    for (const auto& [key, value] : values)
        rows->SetFieldValue(key, value);
    // This must follow the loop above, which has just copied the source row's _ID_ and _NPP_. Zero
    // marks a row without an identity of its own; SettleRowOnRowPage passes over such rows.
    rows->SetFieldValue(QStringLiteral("_ID_"), cds::Value(0));
    if (HasColumn(rows, QStringLiteral("NPP_")))
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
    rows->Post();
    RecalcDocumentTotals(false);
    if (!Document->GridEditMode && ctPageControl->isTabVisible(RowPageIndex))
        ctPageControl->setCurrentIndex(RowPageIndex);
}

void TCustomDocumentForm::cmdCustomDeleteExecute()
{
    ApplicationEvents1Idle();
    if (!Document || !Document->Rows || !cmdCustomDelete->isEnabled() || Document->Rows->RecordCount() == 0)
        return;
    const QString title = QStringLiteral("Режим удаления");
    if (ShowMessageBox(QStringLiteral("Удалить информацию?"), title, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    try {
        // When the deletion throws, the user gets a message and the method leaves before the
        // totals are touched, so they still match the rows.
        Document->Rows->ctClientDataSet1->Delete();
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), title, MB_ICONERROR);
        return;
    }
    RecalcDocumentTotals(false);
}

// Numbers the rows 1, 2, 3 and so on in the order they are shown now, so sorting the grid first
// decides the result.
void TCustomDocumentForm::cmdCustomDefNppExecute()
{
    if (!Document || !Document->Rows || HeaderReadOnly() || !HasColumn(Document->Rows, QStringLiteral("NPP_")))
        return;
    TDnDataSet* rows = Document->Rows;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // An edit in progress is posted first, so that the walk starts from a settled row.
    if (c->State() != cds::DataSetState::Browse)
        rows->Post();
    rows->SetControlsEnabled(false);
    const cds::Bookmark mark = c->GetBookmark();
    int npp = 0;
    for (c->First(); !c->Eof(); c->Next()) {
        ++npp;
        // Rows that already have the right number are not edited, which keeps them unchanged for
        // the write. With numbers 1, 2, 4, 5 the first two are left alone and the last two become
        // 3 and 4.
        if (rows->GetFieldValue(QStringLiteral("_NPP_")).toInt() != npp) {
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(npp));
            rows->Post();
        }
    }
    // Ordered by the number the rows moved under the cursor: the first row is shown then.
    const bool byNumber = c->IndexFieldNames().trimmed().toUpper().startsWith(QStringLiteral("NPP_"));
    if (!byNumber && c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    else
        c->First();
    rows->SetControlsEnabled(true);
}

// Returns true when the caller may go on with the fill. That takes a successful write of pending
// changes, a Yes here and no Cancel in the question about clearing. A read-only document skips the
// write.
bool TCustomDocumentForm::AskFillTableParts(bool keepExtraTables)
{
    if (!Document)
        return false;
    // The rows a fill makes belong to the document as written: its changes go first.
    if (!HeaderReadOnly() && HasUnwrittenChanges() && !cmdWriteExecute())
        return false;
    // The message box takes the focus, so the widget that had it is remembered and gets it back
    // whatever the answer.
    QWidget* focused = QApplication::focusWidget();
    const int answer = ShowMessageBox(QStringLiteral("Сформировать табличную часть документа?"), QStringLiteral("Контроль документа"),
                                      MB_YESNO | MB_ICONQUESTION);
    if (focused)
        focused->setFocus();
    return answer == IDYES && AskClearTableParts(keepExtraTables);
}

// The result says whether the caller may continue, not whether the rows were cleared: No keeps the
// rows and still returns true, and Cancel alone returns false. Without a document there is nothing
// to clear, so the answer is true.
bool TCustomDocumentForm::AskClearTableParts(bool keepExtraTables)
{
    if (!Document)
        return true;
    TDnDataSet* rows = Document->Rows;
    const bool any = (rows && rows->RecordCount() > 0) || (Document->Extra1 && Document->Extra1->RecordCount() > 0);
    if (any) {
        QWidget* focused = QApplication::focusWidget();
        const int answer = ShowMessageBox(QStringLiteral("Очистить табличную часть?"), windowTitle(),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
        if (focused)
            focused->setFocus();
        if (answer == IDCANCEL)
            return false;
        if (answer == IDNO)
            return true;
    }
    // The rows leave memory only: the write deletes them in the database.
    QList<TDnDataSet*> sets;
    if (!keepExtraTables)
        sets << Document->Extra1 << Document->Extra2 << Document->Extra3;
    sets << rows;
    for (TDnDataSet* set : sets) {
        if (!set || set->RecordCount() == 0)
            continue;
        cds::ClientDataSet* c = set->ctClientDataSet1;
        // A pending edit or insert is dropped and not posted, because its row is about to go
        // anyway.
        if (c->State() != cds::DataSetState::Browse)
            c->Cancel();
        set->SetControlsEnabled(false);
        c->First();
        // Delete brings the following row under the cursor, so the loop has no Next; with one,
        // every second row would be skipped.
        while (!c->Eof())
            c->Delete();
        set->SetControlsEnabled(true);
    }
    if (any)
        RecalcDocumentTotals(false);
    return true;
}

// Adds up the rows and stores the results in the journal record. With fromVatChange each row's VAT
// is worked out again first, which is done only for documents whose VAT follows the operation
// (VATByOperation).
void TCustomDocumentForm::RecalcDocumentTotals(bool fromVatChange)
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    if (fromVatChange && !VATByOperation)
        return;
    TDnDataSet* rows = Document->Rows;
    TDnDataSet* journal = Document->JournalRecord;
    // Without rows, or with the grid page hidden, the document's own sum is the source. The order
    // matters: RecalcVAT may leave the journal record in edit, and RecalcCurrencySums posts it and
    // converts the new VAT.
    if (!rows || !ctPageControl->isTabVisible(GridPageIndex) || rows->RecordCount() == 0) {
        RecalcVAT(false, false);
        RecalcCurrencySums();
        ShowValues();
        return;
    }
    const double rate = Document->DocCurrencyRate(true);
    const bool defaultCurrency = Document->IsDocDefaultCurrency();
    if (rows->ctClientDataSet1->State() != cds::DataSetState::Browse)
        rows->Post();
    const bool credit = HasColumn(rows, QStringLiteral("ISCREDIT_"));
    const bool advance = Document->Kind == QStringLiteral("АВАНСОВЫЙ_ОТЧЕТ");
    const bool allSums = Document->Kind == QStringLiteral("РАСШИФРОВКА_К_ДОГОВОРУ") ||
                         Document->Kind == QStringLiteral("БЮДЖЕТНОЕ_ОБЯЗАТЕЛЬСТВО");
    // A column the rows lack reads as 0, so one loop serves tables with different sets of columns.
    auto value = [rows](const char* column) {
        const QString c = QString::fromLatin1(column);
        return HasColumn(rows, c) ? Amount(rows->GetFieldValue(QLatin1Char('_') + c)) : 0.0;
    };
    double sum = 0, sumRub = 0, vat = 0, vatRub = 0, quantity = 0, additional = 0, debit = 0, creditSum = 0;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    rows->SetControlsEnabled(false);
    const cds::Bookmark mark = c->GetBookmark();
    for (c->First(); !c->Eof(); c->Next()) {
        // s is the row's sign in the document's sum, quantity and VAT; a is its sign in the
        // additional sum. Plain rows keep 1 and 0.
        int s = 1, a = 0;
        if (advance) {
            // For an advance report the row type sets both signs. Rows of type 0 with 1000, type 1
            // with 800 and type 2 with 200 give a sum of 800, an additional sum of 1000 - 800 -
            // 200 = 0, a debit of 1000 and a credit of 800. A row of an unlisted type adds
            // nothing.
            const QString type = Text(rows->GetFieldValue(QStringLiteral("_TYPEOPER_")));
            if (type == QStringLiteral("0")) {
                s = 0, a = 1;
                debit += value("SUM_");
            } else if (type == QStringLiteral("1") || type == QStringLiteral("5")) {
                s = 1, a = -1;
                creditSum += value("SUM_");
            } else if (type == QStringLiteral("2")) {
                s = 0, a = -1;
            } else if (type == QStringLiteral("3") || type == QStringLiteral("4")) {
                s = 0, a = 1;
            } else {
                s = 0, a = 0;
            }
        } else if (credit) {
            // Credit rows are subtracted: 500 on debit and 200 on credit give a sum of 300, while
            // the two sides are also kept apart as 500 and 200 for the header.
            if (IsOne(rows->GetFieldValue(QStringLiteral("_ISCREDIT_")))) {
                s = -1;
                creditSum += value("SUM_");
            } else {
                debit += value("SUM_");
            }
        }
        // The VAT is renewed before it is read below. RecalcVAT does not post, so the row can
        // still be in edit here; the check after the loop posts one left in that state.
        if (fromVatChange)
            RecalcVAT(true, false);
        sum += s * value("SUM_");
        quantity += s * value("COL_");
        vat += s * value("NDS_");
        additional += allSums ? value("SUMALL_") : a * value("SUM_");
        if (!defaultCurrency) {
            // Each row is rounded before it is added, so the converted total equals the sum of the
            // rounded rows. Two rows of 1.00 at a rate of 90.123 give 90.12 + 90.12 = 180.24,
            // where converting the total of 2.00 would give 180.25.
            sumRub += RoundByFactor(100, s * value("SUM_") * rate);
            vatRub += RoundByFactor(100, s * value("NDS_") * rate);
        }
    }
    if (c->State() != cds::DataSetState::Browse)
        rows->Post();
    if (c->BookmarkValid(mark))
        c->GotoBookmark(mark);
    rows->SetControlsEnabled(true);
    if (defaultCurrency) {
        sumRub = sum;
        vatRub = vat;
    }
    TDnDataSet* header = Document->Header;
    // The header keeps debit and credit apart, for tables that have both columns. It is opened for
    // editing only when a rounded side differs from the stored one, so a recalculation without
    // effect leaves no change behind.
    if ((credit || advance) && header && HasColumn(header, QStringLiteral("DTSUM_")) && HasColumn(header, QStringLiteral("CTSUM_")) &&
        (RoundByFactor(100, debit) != Amount(header->GetFieldValue(QStringLiteral("_DTSUM_"))) ||
         RoundByFactor(100, creditSum) != Amount(header->GetFieldValue(QStringLiteral("_CTSUM_"))))) {
        header->Edit();
        header->SetFieldValue(QStringLiteral("_DTSUM_"), cds::Value(RoundByFactor(100, debit)));
        header->SetFieldValue(QStringLiteral("_CTSUM_"), cds::Value(RoundByFactor(100, creditSum)));
        header->Post();
    }
    const std::pair<const char*, double> totals[] = {{"DOCSUM_", sum},      {"DOCSUMRUR_", sumRub}, {"DOCNDS_", vat},
                                                     {"DOCNDSRUR_", vatRub}, {"DOCCOL_", quantity}, {"DOCSUMDOP_", additional}};
    bool differs = false;
    // The stored value is compared at four decimals and the new total at two, so a stored 100.004
    // differs from 100.00 and is rewritten. One differing column is enough to write all the totals
    // the journal has.
    for (const auto& [column, total] : totals)
        differs = differs || (HasColumn(journal, QString::fromLatin1(column)) &&
                              RoundByFactor(10000, Amount(journal->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)))) !=
                                  RoundByFactor(100, total));
    if (differs) {
        journal->Edit();
        for (const auto& [column, total] : totals)
            if (HasColumn(journal, QString::fromLatin1(column)))
                journal->SetFieldValue(QLatin1Char('_') + QString::fromLatin1(column), cds::Value(RoundByFactor(100, total)));
        journal->Post();
    }
    ShowValues();
}

// Works out the VAT of the current row or of the whole document from its sum. The target is left
// in edit when the VAT changes, so the caller has to see to the post.
void TCustomDocumentForm::RecalcVAT(bool isRow, bool force)
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    if ((!VATByOperation && !force) || IsEntriesForm)
        return;
    TDnDataSet* journal = Document->JournalRecord;
    TDnDataSet* target = isRow ? Document->Rows : journal;
    const QString sumKey = isRow ? QStringLiteral("_SUM_") : QStringLiteral("_DOCSUM_");
    const QString vatKey = isRow ? QStringLiteral("_NDS_") : QStringLiteral("_DOCNDS_");
    if (!target || target->RecordCount() == 0 || !HasColumn(target, vatKey.mid(1)) || !HasColumn(target, sumKey.mid(1)))
        return;
    const double rate = Amount(journal->GetFieldValue(QStringLiteral("_STNDS_")));
    const double sum = Amount(target->GetFieldValue(sumKey));
    // With _ISVTCNDS_ set the VAT is contained in the sum: 120 at 20 percent gives 120 / 120 * 20
    // = 20. Otherwise it is charged on the sum: 120 * 20 / 100 = 24.
    double vat = IsOne(journal->GetFieldValue(QStringLiteral("_ISVTCNDS_"))) ? sum / (100 + rate) * rate : sum * rate / 100;
    vat = RoundByFactor(100, vat);
    if (!IsOne(journal->GetFieldValue(QStringLiteral("_ISNDS_"))))
        vat = 0;
    const double stored = Amount(target->GetFieldValue(vatKey));
    // When VAT follows the operation, any difference is overwritten. A forced call without that
    // setting fills in a VAT that is still zero and leaves a figure already entered as it is.
    if ((VATByOperation && stored != vat) || (force && stored == 0 && vat != 0)) {
        target->Edit();
        target->SetFieldValue(vatKey, cds::Value(vat));
    }
}

// Converts in opposite directions. An entries form derives the currency sum from the header's sum
// by dividing by the rate; other documents derive the default-currency sum and VAT from the
// journal's by multiplying.
void TCustomDocumentForm::RecalcCurrencySums()
{
    if (!Document)
        return;
    TDnDataSet* journal = Document->JournalRecord;
    TDnDataSet* set = IsEntriesForm ? Document->Header : journal;
    if (!set || set->RecordCount() == 0 || set->ctClientDataSet1->ReadOnly())
        return;
    const double rate = Document->DocCurrencyRate(true);
    const bool defaultCurrency = Document->IsDocDefaultCurrency();
    // Posts what is pending, including a VAT that RecalcVAT has just put into the journal record.
    if (set->ctClientDataSet1->State() != cds::DataSetState::Browse)
        set->Post();
    if (IsEntriesForm) {
        if (!HasColumn(set, QStringLiteral("SUMCUR_")) || !HasColumn(set, QStringLiteral("SUM_")))
            return;
        const double sum = Amount(set->GetFieldValue(QStringLiteral("_SUM_")));
        // A sum of 9000 at a rate of 90 gives 100. A zero rate would divide by zero, so the sum is
        // then taken over unconverted, as for the default currency.
        const double sumCur = defaultCurrency || rate == 0 ? sum : RoundByFactor(100, sum / rate);
        if (Amount(set->GetFieldValue(QStringLiteral("_SUMCUR_"))) != sumCur) {
            set->Edit();
            set->SetFieldValue(QStringLiteral("_SUMCUR_"), cds::Value(sumCur));
            set->Post();
        }
        return;
    }
    if (!HasColumn(set, QStringLiteral("DOCSUMRUR_")) || !HasColumn(set, QStringLiteral("DOCNDSRUR_")))
        return;
    double sumRub = Amount(set->GetFieldValue(QStringLiteral("_DOCSUM_")));
    double vatRub = Amount(set->GetFieldValue(QStringLiteral("_DOCNDS_")));
    if (!defaultCurrency) {
        sumRub = RoundByFactor(100, sumRub * rate);
        vatRub = RoundByFactor(100, vatRub * rate);
    }
    if (Amount(set->GetFieldValue(QStringLiteral("_DOCSUMRUR_"))) != sumRub ||
        Amount(set->GetFieldValue(QStringLiteral("_DOCNDSRUR_"))) != vatRub) {
        set->Edit();
        set->SetFieldValue(QStringLiteral("_DOCSUMRUR_"), cds::Value(sumRub));
        set->SetFieldValue(QStringLiteral("_DOCNDSRUR_"), cds::Value(vatRub));
        set->Post();
    }
}

// Stores the document's current rate in the journal record. It does not convert any sums itself.
void TCustomDocumentForm::TakeCurrencyRate()
{
    if (!Document || !Document->JournalRecord || Document->JournalRecord->ctClientDataSet1->ReadOnly())
        return;
    TDnDataSet* journal = Document->JournalRecord;
    const double rate = Document->DocCurrencyRate(false);
    const double stored = Amount(journal->GetFieldValue(QStringLiteral("_CURS_")));
    // For the default currency an empty rate already means 1, so it is left empty and the record
    // is not changed merely to write that 1.
    if (Document->IsDocDefaultCurrency() && stored == 0 && rate == 1)
        return;
    if (stored != rate && HasColumn(journal, QStringLiteral("CURS_"))) {
        journal->Edit();
        journal->SetFieldValue(QStringLiteral("_CURS_"), cds::Value(rate));
        journal->Post();
    }
}

// Writes the second value of each pair when it differs from the first after rounding; round gets
// the column name, so precision may vary by column. Edit is called once, at the first real change.
// Nothing is posted: true tells the caller that the set is in edit.
bool TCustomDocumentForm::EditChangedSums(TDnDataSet* set, const TSumChanges& changes, double (*round)(const char*, double))
{
    bool edited = false;
    for (const auto& [key, values] : changes) {
        const QByteArray column = QByteArray(key).mid(1);
        if (!set->Columns.FindByName(QString::fromLatin1(column)) ||
            round(column.constData(), values.first) == round(column.constData(), values.second))
            continue;
        if (!edited)
            set->Edit();
        edited = true;
        set->SetFieldValue(QString::fromLatin1(key), cds::Value(round(column.constData(), values.second)));
    }
    return edited;
}

// Calls eachRow with the cursor on each row in turn. The callback must leave the cursor on its
// row, since the loop steps on from there.
void TCustomDocumentForm::WalkRows(const std::function<void()>& eachRow, bool* walking)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows)
        return;
    cds::ClientDataSet* c = rows->ctClientDataSet1;
    // The place is kept as a record number, so the same row comes back only while eachRow leaves
    // the number and order of the rows alone.
    const int current = c->RecNo();
    {
        // The destructor switches the controls back on and lowers the flag, so both also happen
        // when eachRow throws.
        struct TWalk
        {
            cds::ClientDataSet* Set;
            bool* Flag;
            ~TWalk()
            {
                Set->EnableControls();
                if (Flag)
                    *Flag = false;
            }
        } walk{c, walking};
        if (walking)
            *walking = true;
        c->DisableControls();
        for (c->First(); !c->Eof(); c->Next())
            eachRow();
    }
    // The cursor returns after the inner block has ended, so the controls are live again and the
    // walking flag is already down when they follow it to the row.
    c->SetRecNo(current);
}

// ---------------------------------------------------------------------------------------------
// The grid's own handlers

bool TCustomDocumentForm::GridEditingAllowed() const
{
    if (!Document || !Document->Rows || !Document->GridEditMode || HeaderReadOnly() ||
        Document->Rows->ctClientDataSet1->ReadOnly())
        return false;
    // Grid columns are counted from 1, so an index of 0 or less is not a data column.
    if (ctDBGrid->SelectedIndex() <= 0)
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    // Fields beginning with IDANL are closed to editing in the cell; HandleGridCellKey leaves them
    // out as well.
    return f && !f->FieldName().startsWith(QLatin1String("IDANL"), Qt::CaseInsensitive);
}

void TCustomDocumentForm::ctDBGridTitleClick(int column)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    cds::Field* f = ctDBGrid->FieldOfIndex(column);
    if (!rows || !f)
        return;
    const QString name = f->FieldName().toUpper();
    QString order;
    // Code and description columns are sorted by the reference column they are named after:
    // IDCODE_IDPOPER_ gives IDPOPER_, with NPP_ added where present so that rows with the same
    // reference stay in number order. If the rows lack that column, the click does nothing.
    for (const QString prefix : {QStringLiteral("IDCODE_"), QStringLiteral("IDDESCR_")})
        if (name.startsWith(prefix))
            order = name.mid(prefix.size());
    if (!order.isEmpty()) {
        if (!HasColumn(rows, order))
            return;
        if (HasColumn(rows, QStringLiteral("NPP_")))
            order += QStringLiteral(";NPP_");
    } else {
        order = name;
    }
    rows->ctClientDataSet1->SetIndexFieldNames(order);
    for (int i = 1; i <= ctDBGrid->ColumnCount(); ++i) {
        const QString t = ctDBGrid->ColumnTitle(i);
        // Square brackets mark the sorted column. Old ones are removed before the new pair is
        // added, or a second click on the same title would double them: [Sum] of five characters
        // is cut to the three inside.
        if (t.startsWith(QLatin1Char('[')))
            ctDBGrid->SetColumnTitle(i, t.mid(1, t.size() - 2));
    }
    ctDBGrid->SetColumnTitle(column, QLatin1Char('[') + ctDBGrid->ColumnTitle(column) + QLatin1Char(']'));
    FSortedColumn = column;
}

// True means the key was used up here. Tab in the last column goes to the first visible and
// enabled button, and the selection returns to column 1 for the next visit. If no button can take
// the focus, the grid handles Tab itself.
bool TCustomDocumentForm::ctDBGridKeyDown(int key)
{
    if (key == Qt::Key_Tab && ctDBGrid->SelectedIndex() == ctDBGrid->ColumnCount()) {
        for (QPushButton* b : {ctBitBtnOK, ctBitBtnPost, ctBitBtnCancel})
            if (b->isVisible() && b->isEnabled()) {
                ctDBGrid->SetSelectedIndex(1);
                b->setFocus();
                return true;
            }
        return false;
    }
    // Down makes the grid read-only but still returns false, so the grid goes on to handle the
    // key.
    if (key == Qt::Key_Down)
        ctDBGrid->SetReadOnly(true);
    return false;
}

void TCustomDocumentForm::ctGridDataSourceDataChange()
{
    // Data events can still arrive while the form is being destroyed, when the document must not
    // be read.
    if (FDestroying || !Document || !Document->Rows)
        return;
    if (!Document->GridEditMode)
        ctDBGrid->SetReadOnly(true);
    // Remembers the sub-operation of the current row; 0 stands for no rows or no such column.
    FRowPOperId = HasColumn(Document->Rows, QStringLiteral("IDPOPER_")) && Document->Rows->RecordCount() > 0
                      ? RefIdOf(Document->Rows->GetFieldValue(QStringLiteral("_IDPOPER_")))
                      : 0;
}

bool TCustomDocumentForm::HandleGridCellKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Space chooses and Delete clears the reference of a cell in grid-edit mode.
    if ((key != Qt::Key_Space && key != Qt::Key_Delete) || (modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly() || HeaderReadOnly() || !Document->GridEditMode)
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f || !f->FieldName().startsWith(QLatin1String("ID"), Qt::CaseInsensitive) ||
        f->FieldName().startsWith(QLatin1String("IDANL"), Qt::CaseInsensitive))
        return false;
    // Delete passes true to clear the reference, and Space passes false to choose one. The totals
    // follow, because they can depend on fields of the row.
    ChooseGridCellReference(ctDBGrid, rows, key == Qt::Key_Delete);
    RecalcDocumentTotals(false);
    return true;
}

void TCustomDocumentForm::ctDBGridCellClick()
{
    // The flag is read and then raised at once, so a further click counts as made in a focused
    // grid and does not move the focus again.
    const bool gridHadFocus = FGridFocusedAtPress;
    FGridFocusedAtPress = true;
    if (!IsActiveWindow() || ctPageControl->currentIndex() != GridPageIndex || gridHadFocus)
        return;
    // The idle step hands the focus on to the grid.
    ctPanelBottom->setFocus();
}

// The callback is moved into the grid's painter and runs whenever a row marker is drawn, long
// after this method has returned. It should therefore be quick, and whatever it refers to must
// live as long as the painter.
void TCustomDocumentForm::ShowRowIcons(std::function<QString(int row)> iconOfRow)
{
    if (!ctDBGrid)
        return;
    ctDBGrid->MarkerPainter = [iconOfRow = std::move(iconOfRow)](QPainter* painter, const QRect& rect, int row) {
        if (TAppConsole* console = AppConsole(); console && console->FormColor().isValid())
            painter->fillRect(rect, console->FormColor());
        const QString name = iconOfRow(row);
        // An empty name means no icon, and an image that fails to load is passed over too, leaving
        // just the background.
        const QPixmap icon = name.isEmpty() ? QPixmap() : LoadGraphicsImage(name, true);
        if (!icon.isNull())
            painter->drawPixmap(rect.left() + 2, rect.top(), icon.scaled(16, 16, Qt::KeepAspectRatio));
    };
}
