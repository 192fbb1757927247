// Finding and filtering in the reference-book window: the repeatable find, the quick find over a
// column, the filter form, the quick filter on a cell, the filter panels at the right and the
// selection a register window makes for the payroll lists.

#include "windows/references/uReferenceForm.h"

#include "windows/references/uRefFormCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefFilterPanel.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefListFilters.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>

using namespace RefFormCommon;

// ---------------------------------------------------------------------------------------------
// The find and the quick find

bool TReferenceForm::FindInList(const QString& text, bool down, bool matchCase, bool wholeWord, bool fromTop)
{
    // These checks come before the search, so the prompt to repeat appears when a real search has
    // failed, not when there is no text, no open rows or no column to look in.
    if (!Book || text.isEmpty())
        return false;
    cds::ClientDataSet* set = Book->MainDataSet->ctClientDataSet1;
    if (!set->Active() || set->IsEmpty())
        return false;
    // Grid columns count from 1, so an index below 1 means that no column is selected. The search
    // then goes over DESCR_, or over CODE_ when the book's Presentation is "0".
    cds::Field* field = ctDBGrid->SelectedIndex() >= 1 ? ctDBGrid->SelectedField() : nullptr;
    if (!field)
        field = set->FindField(Book->Presentation != QLatin1String("0") ? QStringLiteral("DESCR_") : QStringLiteral("CODE_"));
    if (!field)
        return false;
    const QString pattern = matchCase ? text : text.toUpper();
    auto matches = [&] {
        QString v = field->AsString();
        if (!matchCase)
            v = v.toUpper();
        // A whole word here is the entire trimmed value, not a word inside it: "Склад" matches
        // "Склад " but not "Склад 2", which a plain search would find.
        return wholeWord ? v.trimmed() == pattern.trimmed() : v.contains(pattern);
    };
    const cds::Bookmark mark = set->GetBookmark();
    set->DisableControls();
    bool found = false;
    // A search from the top tests the first row itself. Otherwise the loop moves before it tests,
    // so the current row is skipped and a repeated find goes on to the next match instead of
    // stopping on the same one.
    if (fromTop) {
        set->First();
        found = matches();
    }
    // Moving past either end sets Eof or Bof while the cursor stays on a row already tested, so
    // the flag is checked before matching. It is what ends a search without a match.
    while (!found) {
        if (down) {
            set->Next();
            if (set->Eof())
                break;
        } else {
            set->Prior();
            if (set->Bof())
                break;
        }
        found = matches();
    }
    // The controls are enabled before the question is asked, so the grid is not frozen while the
    // message box waits.
    set->EnableControls();
    if (found) {
        if (ctFindDialog->isVisible() && ctFindDialog->HideUpDown())
            ctFindDialog->close();
    } else if (ShowMessageBox(QStringLiteral("Информация не найдена! Повторить поиск?"), QStringLiteral("Поиск"),
                              MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The repeat starts from the opposite end: the first row when going down, the last when
        // going up. That row is tested here because the nested call moves off it before its first
        // test. The nested call asks again when it finds nothing, so the search goes round until
        // there is a match or the user declines.
        if (down)
            set->First();
        else
            set->Last();
        if (matches())
            found = true;
        else
            found = FindInList(text, down, matchCase, wholeWord, false);
    } else if (set->BookmarkValid(mark)) {
        set->GotoBookmark(mark);
    }
    Book->GetCurrentItem(false);
    // The scan ran with the controls disabled, so the grid is set to the row the search ended on
    // and the row's state is worked out again.
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
    return found;
}

void TReferenceForm::cmdFindNextExecute()
{
    // With no remembered text there is nothing to repeat, so the ordinary find command runs
    // instead. The dialog's Tag is set first because trigger() runs the action at once.
    if (!FindText.trimmed().isEmpty()) {
        FindInList(FindText, true, ctFindDialog->MatchCase(), ctFindDialog->WholeWord(), false);
        return;
    }
    ctFindDialog->Tag = 1;
    cmdFind->trigger();
}

void TReferenceForm::ShowQuickFind(const QString& first)
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active())
        return;
    // The edit is emptied before the first step: QuickFindStep looks for the edit's text plus the
    // new character and would otherwise include what was left from the last time.
    ctEditQFind->clear();
    // When the selected index has no field the next column is tried, starting from 1: index 0
    // becomes 1, and an index 3 without a field becomes 4. If that has no field either, the edit
    // is not shown.
    int index = ctDBGrid->SelectedIndex();
    if (index < 1 || !ctDBGrid->FieldOfIndex(index))
        index = qMax(1, index + 1);
    if (!ctDBGrid->FieldOfIndex(index))
        return;
    // QuickFindStep reads the column back from this property, so the search keeps to it even if
    // the grid's selection moves.
    ctEditQFind->setProperty("Tag", index);
    // Over the searched column, at the bottom of the grid.
    int left = ctDBGrid->MarkerWidth();
    // With a marker 12 wide and columns of 60 and 200, the third column starts at 272. The scroll
    // position is taken off afterwards, so that the edit follows a grid scrolled sideways.
    for (int i = 1; i < index; ++i)
        left += ctDBGrid->ColumnWidth(i);
    const QPoint origin = ctDBGrid->mapTo(ctPanelMain, QPoint(0, 0));
    ctEditQFind->setGeometry(origin.x() + left - ctDBGrid->horizontalScrollBar()->value(),
                             origin.y() + ctDBGrid->height() - ctEditQFind->sizeHint().height() - 5,
                             ctDBGrid->ColumnWidth(index), ctEditQFind->sizeHint().height());
    ctEditQFind->show();
    ctEditQFind->raise();
    ctEditQFind->setFocus();
    // The first character enters the edit when some row matches it; otherwise the edit opens
    // empty.
    if (!first.isEmpty() && QuickFindStep(first)) {
        ctEditQFind->setText(first);
        ctEditQFind->setCursorPosition(first.size());
    }
}

bool TReferenceForm::QuickFindStep(const QString& candidate)
{
    if (!Book)
        return false;
    cds::ClientDataSet* set = Book->MainDataSet->ctClientDataSet1;
    cds::Field* field = ctDBGrid->FieldOfIndex(ctEditQFind->property("Tag").toInt());
    if (!field || !set->Active() || set->IsEmpty())
        return false;
    // The candidate is not in the edit yet, so the two are joined: with "12" in the edit and "3"
    // typed, "123" is looked for. An empty candidate repeats the search for the text as it stands.
    const QString typed = RefListFilters::QuickFindText(ctEditQFind->text() + candidate);
    const cds::Bookmark mark = set->GetBookmark();
    set->DisableControls();
    bool found = false;
    // The scan starts at the first row, so it lands on the first match in the list's current
    // order, not on the next one after the current row.
    for (set->First(); !set->Eof(); set->Next())
        if (RefListFilters::QuickFindMatches(typed, field->DisplayText())) {
            found = true;
            break;
        }
    // Without a match the cursor goes back, so a refused character does not move the list.
    if (!found && set->BookmarkValid(mark))
        set->GotoBookmark(mark);
    set->EnableControls();
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
    return found;
}

void TReferenceForm::HideQuickFind()
{
    ctEditQFind->hide();
    ctDBGrid->setFocus();
}

bool TReferenceForm::QuickFindKey(QKeyEvent* event)
{
    // True means the key has been dealt with here; false leaves it to the edit's own handling.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        HideQuickFind();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // The edit removes the character, then the list follows the remaining text.
        QMetaObject::invokeMethod(this, [this] {
            // The queued call runs once the key has been processed, and by then the edit may
            // already be hidden.
            if (ctEditQFind->isVisible())
                QuickFindStep(QString());
        }, Qt::QueuedConnection);
        return false;
    default:
        break;
    }
    QString typed = event->text();
    // Keys that give no single printable character, and combinations with Ctrl or Alt, stay with
    // the edit.
    if (typed.size() != 1 || !typed.at(0).isPrint() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // A comma is searched for and inserted as a point, so typing 12,5 looks for 12.5.
    if (typed == QLatin1String(","))
        typed = QStringLiteral(".");
    // A character no row matches is refused: the edit keeps its text.
    if (QuickFindStep(typed))
        ctEditQFind->insert(typed);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The filter form

QString TReferenceForm::ReferenceFilterText(const QList<TFilterRow>& rows, const QStringList& titles, bool groupMode,
                                            const QString& quickFilter, QString* error)
{
    // Values that do not read are refused here, naming the row, instead of reaching the filter.
    for (int i = 0; i < rows.size(); ++i) {
        // Rows with a TypeText are not checked here. For the others both values are read, and a
        // blank one is accepted.
        const TFilterRow& r = rows[i];
        if (!r.TypeText.trimmed().isEmpty())
            continue;
        const QChar kind = r.FieldType.isEmpty() ? QLatin1Char('C') : r.FieldType.at(0).toUpper();
        for (const cds::Value& v : {r.Descr1, r.Descr2}) {
            const QString text = v.isNull() ? QString() : v.toString().trimmed();
            if (text.isEmpty())
                continue;
            // On an N field a value that ValueText returns in quotes counts as not being a number;
            // on a D field an empty normalized date counts as unreadable. A row without a type is
            // taken as C and passes.
            const QString value = FilterText::ValueText(r.FieldType, text);
            const bool bad = (kind == QLatin1Char('N') && value.startsWith(QLatin1Char('\'')))
                             || (kind == QLatin1Char('D') && FilterText::NormalizedDate(text).isEmpty());
            if (bad) {
                // The row is named by its title, or by its Code when titles is shorter than rows.
                // The returned text is empty, just as it is when there are no conditions, so a
                // caller has to look at error to tell the two apart.
                if (error)
                    *error = QStringLiteral("Неверное значение \"") + text + QStringLiteral("\" в строке \"")
                             + (i < titles.size() ? titles[i].trimmed() : r.Code.trimmed()) + QStringLiteral("\"!");
                return QString();
            }
        }
    }
    QString text = FilterText::Build(rows, QString());
    // Folders have element_ = '0' and must pass in group mode, or the way through the groups would
    // disappear. A condition X becomes (element_ = '0') or (X); an empty one restricts nothing and
    // is left empty.
    if (groupMode && !text.isEmpty())
        text = QStringLiteral("(element_ = '0') or (") + text + QLatin1Char(')');
    if (!quickFilter.isEmpty())
        text = text.isEmpty() ? quickFilter : text + QStringLiteral(" and ") + quickFilter;
    if (error)
        error->clear();
    return text;
}

void TReferenceForm::ApplyFilter()
{
    if (!FilterDataSet || !Book)
        return;
    if (FilterDataSet->CurrentId == -1)
        return;
    QStringList titles;
    const QList<TFilterRow> rows = FilterFormRows(&titles);
    QString error;
    const QString filter = ReferenceFilterText(rows, titles, !ListMode(), QuickFilter, &error);
    // The return comes before SetFilter, so after a refused value the list keeps the filter it
    // had.
    if (!error.isEmpty()) {
        ShowMessageBox(error, QStringLiteral("Контроль"), MB_ICONWARNING);
        return;
    }
    Book->MainDataSet->SetFilter(filter, QStringLiteral("and"));
    // If the combined text leaves the dataset unfiltered, the quick filter is set by itself, so it
    // is not lost together with the form's conditions.
    if (!Book->MainDataSet->ctClientDataSet1->Filtered() && !QuickFilter.isEmpty())
        Book->MainDataSet->SetFilter(QuickFilter, QStringLiteral("and"));
    ctDBGrid->SyncFromDataSet();
}

// ---------------------------------------------------------------------------------------------
// The quick filter, clearing the filters, a register window's selection

void TReferenceForm::cmdFilterQuickExecute()
{
    if (!Book)
        return;
    cds::Field* field = ctDBGrid->SelectedField();
    cds::ClientDataSet* set = Book->MainDataSet->ctClientDataSet1;
    if (!field || !set->Active() || set->IsEmpty())
        return;
    // The column to filter on is derived from the selected field's name and may be a different
    // one, so it is looked up in the dataset. If it is absent nothing changes.
    const QString column = RefListFilters::QuickFilterColumn(field->FieldName());
    cds::Field* filtered = set->FindField(column);
    if (!filtered)
        return;
    const QString text = RefListFilters::QuickFilterText(filtered->FieldName(), filtered->AsValue());
    // The id is read before filtering, which can move the cursor to another row.
    const int id = Book->GetCurrentItem(false);
    Book->MainDataSet->SetFilter(text, QStringLiteral("and"));
    // The dataset's whole resulting filter is kept, not just the text made for this cell, and
    // ApplyFilter later joins it to the form's conditions. If the dataset did not become filtered,
    // nothing is kept.
    QuickFilter = set->Filtered() ? Book->MainDataSet->Filter : QString();
    if (id > 0)
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::cmdClearFilterExecute()
{
    if (!Book)
        return;
    // The row that was current stays current when the whole list shows again.
    const int id = Book->MainDataSet->ctClientDataSet1->Active() && !Book->MainDataSet->ctClientDataSet1->IsEmpty()
                       ? Book->GetCurrentItem(false)
                       : 0;
    QuickFilter.clear();
    // The selection of a register window goes with the filter.
    if (SelectionDataSet) {
        // The handler installed by WMReload hides rows independently of the filter text, so
        // clearing the text alone would leave them hidden.
        Book->MainDataSet->ctClientDataSet1->OnFilterRecord = nullptr;
        Book->MainDataSet->ctClientDataSet1->SetFiltered(false);
        SelectionDataSet->CancelUpdates();
    }
    Book->MainDataSet->SetFilter(QString());
    if (id > 0)
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::WMReload()
{
    ReferenceReloadHook(this);
    if (!Book || !SelectionDataSet)
        return;
    cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
    rows->OnFilterRecord = nullptr;
    cds::ClientDataSet* selection = SelectionDataSet->ctClientDataSet1;
    // A single selected row with ID_ equal to -1 lifts the restriction: with 5 and -1 selected no
    // handler is installed, and element 7 is not hidden by the selection.
    selection->First();
    bool unrestricted = false;
    for (int i = 1; i <= selection->RecordCount() && !unrestricted; ++i) {
        selection->SetRecNo(i);
        unrestricted = selection->FieldByName(u"ID_")->AsInteger() == -1;
    }
    selection->First();
    if (!unrestricted) {
        // The handler outlives this call, so it holds a QPointer. Once the selection dataset is
        // deleted the pointer reads as null and rows pass.
        QPointer<TDnDataSet> chosen(SelectionDataSet);
        rows->OnFilterRecord = [chosen](const cds::ClientDataSet& row) {
            const cds::Field* element = row.FindField(QStringLiteral("ELEMENT_"));
            if (element && element->AsString().trimmed() == QLatin1String("0"))
                return true;
            if (!chosen)
                return true;
            const qint64 id = row.FieldByName(u"ID_")->AsInteger();
            cds::ClientDataSet* ids = chosen->ctClientDataSet1;
            // With 5 and 9 selected, element 7 is hidden. An empty selection hides the elements
            // and leaves the folders. The walk moves the selection's own cursor.
            for (int i = 1; i <= ids->RecordCount(); ++i) {
                ids->SetRecNo(i);
                if (ids->FieldByName(u"ID_")->AsInteger() == id)
                    return true;
            }
            return false;
        };
    }
    // Filtering may already be on from an earlier selection, so it is switched off and on again to
    // have the rows judged by the new handler.
    rows->SetFiltered(false);
    rows->SetFiltered(true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

// ---------------------------------------------------------------------------------------------
// The filter panels

void TReferenceForm::SetUpFilterPanel()
{
    // The commands that set a filter start disabled, and a clearing command is enabled just for
    // the kind of panel it belongs to. For a book without a panel they all stay disabled.
    const TRefFilterPanel::Kind kind = TRefFilterPanel::KindOf(Key(Book));
    cmdSetFormFilter->setEnabled(false);
    cmdClearFormFilter->setEnabled(kind == TRefFilterPanel::Staff);
    cmdSetFormVNOFilter->setEnabled(false);
    cmdSetFormRDFilter->setEnabled(false);
    cmdClearFromRDFilter->setEnabled(kind == TRefFilterPanel::ContractRegister);
    cmdSetFormKRFilter->setEnabled(false);
    cmdClearFormKRFilter->setEnabled(kind == TRefFilterPanel::PayrollCards);
    if (kind == TRefFilterPanel::None)
        return;
    auto* panel = new TRefFilterPanel(Book, kind, ctSplitter);
    // FilterPanel is assigned after this check, so a panel without a record is not used by the
    // Apply methods, which return when FilterPanel is null.
    if (!panel->Record()) {
        delete panel;
        cmdClearFormFilter->setEnabled(false);
        return;
    }
    FilterPanel = panel;
    ctSplitter->addWidget(panel);
    ctSplitter->setStretchFactor(2, 0);
    ctSplitter->setCollapsible(ctSplitter->indexOf(panel), false);
    connect(panel, &TRefFilterPanel::Changed, this, [this] { FilterPanelChanged = true; });
    // "Фильтр" and "Сброс" carry the window's commands, enabled with them.
    auto bind = [](QPushButton* button, QAction* action) {
        // A click triggers the action, and the action's changed signal copies its enabled state to
        // the button. The signal reports later changes, so the present state is copied once as
        // well.
        if (!button)
            return;
        QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
        QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
        button->setEnabled(action->isEnabled());
    };
    if (kind == TRefFilterPanel::Staff) {
        bind(panel->SetButton, cmdSetFormFilter);
        bind(panel->ClearButton, cmdClearFormFilter);
    } else if (kind == TRefFilterPanel::PayrollCards) {
        bind(panel->SetButton, cmdSetFormKRFilter);
        bind(panel->ClearButton, cmdClearFormKRFilter);
    } else if (kind == TRefFilterPanel::ContractRegister) {
        bind(panel->SetButton, cmdSetFormRDFilter);
        bind(panel->ClearButton, cmdClearFromRDFilter);
    } else {
        bind(panel->SetButton, cmdSetFormVNOFilter);
    }
}

void TReferenceForm::ApplyStaffFilter(bool reset, bool fromCreation)
{
    if (!Book || !FilterPanel || FilterPanel->PanelKind != TRefFilterPanel::Staff)
        return;
    // Qt keeps override cursors on a stack, so each way out below needs its own restore, including
    // the early return after a reset.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (reset) {
        for (const char* c : {"IDKPP_", "IDOTD_", "IDBRIG_"})
            FilterPanel->SetValue(QString::fromLatin1(c), 0);
        FilterPanel->SetValue(QStringLiteral("ISNOTWORK_"), QStringLiteral("0"));
        FilterPanel->WriteRecord();
        FilterPanel->ShowRecord();
        RebuildList();
        Book->MainDataSet->SetFilter(QString());
        QApplication::restoreOverrideCursor();
        ctDBGrid->SyncFromDataSet();
        ctListDataSourceDataChange();
        return;
    }
    FilterPanel->WriteRecord();
    // The department is the list's selection: read again when it is not the one the list shows.
    if (FilterPanel->Id(QStringLiteral("IDKPP_")) != FListDepartment && !fromCreation)
        RebuildList();
    const QString text = RefListFilters::StaffFilterText(FilterPanel->Id(QStringLiteral("IDOTD_")),
                                                         FilterPanel->Id(QStringLiteral("IDBRIG_")),
                                                         FilterPanel->Text(QStringLiteral("ISNOTWORK_")) == QLatin1String("1"));
    // These conditions work on rows already read, so a change of IDOTD_, IDBRIG_ or ISNOTWORK_
    // alone needs no new reading. RebuildList stores the department it read in FListDepartment:
    // with 3 stored and 5 in the panel the list is read again, with 3 in both it is just filtered.
    Book->MainDataSet->SetFilter(text, QStringLiteral("and"));
    QuickFilter = Book->MainDataSet->ctClientDataSet1->Filtered() ? Book->MainDataSet->Filter : QString();
    QApplication::restoreOverrideCursor();
    FilterPanelChanged = false;
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::ApplyPayrollCardFilter(bool reset, bool fromCreation)
{
    if (!Book || !FilterPanel || FilterPanel->PanelKind != TRefFilterPanel::PayrollCards)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A reset only fills in the panel here. FinishPanelApply writes the values, reads the list
    // again and restores the cursor set above.
    if (reset) {
        for (const char* c : {"IDURL_", "IDPODR_", "IDFIZL_", "IDVRABOT_", "IDDLJ_", "IDKP_"})
            FilterPanel->SetValue(QString::fromLatin1(c), 0);
        FilterPanel->SetValue(QStringLiteral("ISARCHIVE_"), QStringLiteral("2"));
    }
    FinishPanelApply(reset, fromCreation);
}

void TReferenceForm::FinishPanelApply(bool reset, bool fromCreation)
{
    // The caller must already have checked Book and FilterPanel and set the wait cursor, which is
    // restored below.
    FilterPanel->WriteRecord();
    if (reset)
        FilterPanel->ShowRecord();
    // The filter row is the list's selection.
    if (reset || !fromCreation)
        RebuildList();
    // The panel's values reach the list as conditions in RebuildList, so no filter text is needed.
    // QuickFilter is cleared too, or the next ApplyFilter would bring the old text back.
    Book->MainDataSet->SetFilter(QString());
    QuickFilter.clear();
    QApplication::restoreOverrideCursor();
    if (!reset)
        FilterPanelChanged = false;
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::ApplyContractRegisterFilter(bool reset, bool fromCreation)
{
    if (!Book || !FilterPanel || FilterPanel->PanelKind != TRefFilterPanel::ContractRegister)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (reset) {
        for (const char* c : {"IDURL_", "IDUA_", "IDKAG_", "IDSTATUS_", "IDTYPEDOG_", "IDOKAG_"})
            FilterPanel->SetValue(QString::fromLatin1(c), 0);
        FilterPanel->SetValue(QStringLiteral("ISACTIVE_"), QStringLiteral("0"));
        // _BPERIOD_ is set to null in the record itself, while the ids above are reset to 0
        // through the panel.
        if (TDnDataSet* r = FilterPanel->Record())
            r->SetFieldValue(QStringLiteral("_BPERIOD_"), cds::Value());
    }
    FinishPanelApply(reset, fromCreation);
}

void TReferenceForm::ApplyReportFormFilter(bool /*reset*/, bool fromCreation)
{
    if (!Book || !FilterPanel || FilterPanel->PanelKind != TRefFilterPanel::ReportForms)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FilterPanel->WriteRecord();
    const QString text = RefListFilters::ReportFormFilterText(
        RefListFilters::ReportFormFilterDate(FilterPanel->ChosenMonth(), FilterPanel->ChosenYear()));
    // On creation the list is not read again here, but the filter below is still set.
    if (!fromCreation)
        RebuildList();
    Book->MainDataSet->SetFilter(text, QStringLiteral("and"));
    // An empty text carries no condition, so there is nothing for ApplyFilter to join later.
    QuickFilter = text.isEmpty() ? QString() : Book->MainDataSet->Filter;
    QApplication::restoreOverrideCursor();
    FilterPanelChanged = false;
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}
