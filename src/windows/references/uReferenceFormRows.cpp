// The rows of the reference-book window: opening a row (entering and leaving groups, choosing,
// the element form), new, copied and deleted rows, writing and refreshing, and the books and
// windows opened from the current row.

#include "windows/references/uReferenceForm.h"

#include "windows/references/uRefFormCommon.h"
#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uExceptions.h"
#include "core/util/uMessageBox.h"
#include "core/util/uWindowNames.h"
#include "platform/cds/uClientDataSet.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/mainwindow/uModalFormFactory.h"
#include "core/data/uDataContext.h"
#include "windows/references/uRefElementFactory.h"
#include "windows/references/uRefRelatedBooks.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QListWidget>
#include <QCoreApplication>
#include <QDialog>

using namespace RefFormCommon;

// ---------------------------------------------------------------------------------------------
// Rows: opening, editing, deletion marks, choice

void TReferenceForm::OpenCurrentRow(bool withChoice)
{
    // Sorts the current row into one of three outcomes: a group is entered or left by changing
    // CurrentGroupID and rebuilding the list, a row in a window that allows choice is chosen, and
    // other rows open their information file or element form. A closed or empty set has no row to
    // act on.
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return;
    // RowIsGroup and RowIsUp are read right below, so the row state is brought up to date with the
    // cursor first.
    ctListDataSourceDataChange();
    if (RowIsGroup) {
        // With withChoice set, a group can itself be the choice instead of being entered. A row
        // with RowIsUp set is left out and goes on to the navigation below.
        if (withChoice && ChoiceAllowed() && !RowIsUp) {
            cmdChooseExecute();
            return;
        }
        // List mode has no groups to enter, so a group row is either chosen or left alone.
        if (ListMode()) {
            if (ChoiceAllowed())
                cmdChooseExecute();
            return;
        }
        // The row of the open group doubles as the way out. With group 12 lying in group 5,
        // opening row 12 from inside 5 sets CurrentGroupID to 12; opening row 12 again finds it
        // equal and returns to its _PARENT_, 5.
        const int rowId = Book->GetCurrentItem(false);
        if (rowId == CurrentGroupID) {
            CurrentGroupID = RefIdOf(Book->GetFieldValue(QStringLiteral("_PARENT_")));
            Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(CurrentGroupID)), true);
        } else {
            CurrentGroupID = rowId;
        }
        // RowLevel() works on the current row, so the cursor must stand on the open group before
        // it is called. At the root, or when the group's row is not found, the level stays 0.
        // OpenElement relies on this value when it adds a group.
        GroupLevel = 0;
        if (CurrentGroupID != 0) {
            if (Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(CurrentGroupID)), true))
                GroupLevel = RowLevel();
        }
        // The rebuild needs the new CurrentGroupID and GroupLevel, so it comes after both. The
        // cursor then goes back to the row that was opened: the group just entered, or the one
        // just left.
        RebuildList();
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(rowId)), true);
        ctDBGrid->SyncFromDataSet();
        ctListDataSourceDataChange();
        return;
    }
    // A row just arrived at (a click and at once a double click) is chosen as it is now.
    if (ChoiceAllowed())
        cmdChooseExecute();
    else if (cmdOpenInformationFile->isEnabled())
        cmdOpenInformationFileExecute();   // an information file opens instead of its element form
    else
        cmdEditExecute();
}

// Opens the current row through OpenElement, in mode 2 (read-only) when the list's data set is
// read-only and in mode 1 otherwise. An up row of a group is not edited.
void TReferenceForm::cmdEditExecute()
{
    if (!Book)
        return;
    ctListDataSourceDataChange();
    if (RowIsGroup && RowIsUp)
        return;
    OpenElement(Book->MainDataSet->ctClientDataSet1->ReadOnly() ? 2 : 1);
}

// Builds a separate book object holding one row and gives it to an element form. Mode 1 edits the
// current row of source, 2 shows it read-only, 3 adds a group, 4 adds an element and 5 adds a copy
// of the current row. The result is the shown form, or null when the request is refused, fails or
// gets no window name.
QWidget* TReferenceForm::OpenElement(int mode, TReferenceCustom* source)
{
    if (!Book)
        return nullptr;
    if (!source)
        source = Book;
    const QString key = Key(source);
    // New and copied rows are refused for this book without a message; modes 1 and 2 go on.
    if ((mode >= 3) && key == QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА"))
        return nullptr;
    ctListDataSourceDataChange();
    // In a protected book a group row turns the request into read-only viewing, whatever mode was
    // asked for. Since this precedes the checks for insertion, they are judged by the changed
    // mode.
    if (ProtectedBook && RowIsGroup)
        mode = 2;
    // A book with an owner book takes new rows only when a concrete owner is set. OwnerId 0 and
    // -99 both stand for no such owner and differ just in the message: -99 says the owner book is
    // not set, 0 says that entry goes through the owner book.
    if (mode >= 3 && mode <= 5 && source->OwnerBookId != 0 && (source->OwnerId == 0 || source->OwnerId == -99)) {
        QString owner;
        // The owner's title is looked up for the message alone; if the catalogue or its record is
        // absent, the quotes stay empty.
        if (TDnDataSet* catalogue = DataLayer::Catalogue();
            catalogue && catalogue->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(source->OwnerBookId)), true))
            owner = catalogue->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed().toUpper();
        const QString text = source->OwnerId == -99
                                 ? QStringLiteral("Не задан справочник-владелец \"") + owner + QStringLiteral("\" !")
                                 : QStringLiteral("Ввод информации в справочник возможен только через\rсправочник-владелец \"") + owner
                                       + QStringLiteral("\" !");
        ShowMessageBox(text, QStringLiteral("Режим вставки"), MB_ICONERROR);
        return nullptr;
    }
    // The new group would lie one level below the open one. With GroupLevels 2, a group added at
    // GroupLevel 1 passes (2 < 2 is false), while one added at GroupLevel 2 is refused (2 < 3).
    if (mode == 3 && source->GroupLevels < GroupLevel + 1) {
        ShowMessageBox(QStringLiteral("Превышен максимально допустимый уровень вложенности!"), QStringLiteral("Режим вставки"), MB_ICONERROR);
        return nullptr;
    }
    // Modes 3 to 5 create a row, so they skip this test and work on an empty list too; modes 1 and
    // 2 need a row to read.
    const bool fresh = mode >= 3;
    if (!fresh && (!source->MainDataSet->ctClientDataSet1->Active() || source->MainDataSet->ctClientDataSet1->IsEmpty()))
        return nullptr;
    // Rows not yet stored have no id of their own, so their windows are asked for under 0, and
    // those of existing rows under the row's id. An empty name ends the call before anything is
    // created.
    const int rowId = fresh ? 0 : source->GetCurrentItem(false);
    const QString name = ActivateOpenWindow(objectName(), fresh ? QStringLiteral("0") : QString::number(rowId), QString(), QString());
    if (name.isEmpty())
        return nullptr;

    TReferenceServices* services = ReferenceServices();
    // Outside choice mode the chart snapshot is switched off before the element's object is
    // constructed. In choice mode the switch is left as it is.
    if (!InChoiceMode())
        services->SetChartSnapshotOn(false);
    // The object has no parent, so until a form exists each failing exit must delete it. The
    // QPointer turns null if the object has been destroyed elsewhere, which the exception handlers
    // test before deleting.
    QPointer<TReference> element = new TReference(nullptr, key, name, false, false);
    if (!InChoiceMode() && AppConsole() && AppConsole()->ChartSnapshot)
        services->SetChartSnapshotOn(true);
    if (!element->IsReady()) {
        delete element.data();
        return nullptr;
    }
    element->OpenMode = mode;
    element->ElementFormMode = mode;
    try {
        QString caption = windowTitle();
        if (fresh) {
            // A new row works in a set restricted to id 0, the same id that is written into the
            // row once it is filled.
            element->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(0)), QStringLiteral("="), QStringLiteral("and"), true);
            caption += mode == 3 ? QStringLiteral(" [новая группа]") : QStringLiteral(" [новый элемент]");
        } else {
            // The row is fetched anew into the element's own set, so editing in the form does not
            // go through the list's data set.
            element->AddConditionByItemOf(QStringLiteral("_ID_"), source, QStringLiteral("="), QStringLiteral("and"), true);
            element->Fetch(true);
            caption += QStringLiteral(" [") + source->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QStringLiteral("] [")
                       + source->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']');
        }
        // The book of books is left without an owner here, and the filling of a new row below
        // makes the same exception for _OWNER_.
        if (key != QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"))
            element->OwnerId = source->OwnerId;
        element->RefOwnerId = source->RefOwnerId;
        element->IsEnumeration = source->IsEnumeration;
        TDnDataSet* target = element->MainDataSet;
        if (mode == 3 || mode == 4) {
            target->Insert();
            target->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(qint64(source->ConnectId)));
            if (key != QStringLiteral("СПРАВОЧНИК.СПРАВОЧНИКИ"))
                target->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(qint64(source->OwnerId)));
            // A RefOwnerId of -1 means there is none, and the field is then left as Insert made
            // it.
            if (source->RefOwnerId != -1)
                target->SetFieldValue(QStringLiteral("_REFOWNER_"), cds::Value(qint64(source->RefOwnerId)));
            target->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(QStringLiteral("0")));
            // The new row lands in the group now open in the list, or at the root when
            // CurrentGroupID is 0. _ELEMENT_ tells the two kinds apart: "1" for an element, "0"
            // for a group.
            target->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(qint64(CurrentGroupID)));
            target->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(mode == 4 ? QStringLiteral("1") : QStringLiteral("0")));
            QString code;
            // The next code is asked of source, the book behind the list, because the element's
            // own set is restricted to id 0.
            source->NextAutoCode(QStringLiteral("CODE_"), code);
            target->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
            // Only groups get a level here, the same GroupLevel + 1 that was checked against
            // GroupLevels above.
            if (mode == 3)
                target->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(qint64(GroupLevel + 1)));
        } else if (mode == 5) {
            // Fields are matched by name, and only stored ones (kind Data) are copied, so
            // calculated or lookup values are not written. Null values are skipped and leave the
            // target as Insert made it. _PARENT_ comes along from the source row, so a copy stays
            // in that row's group and not necessarily in the open one.
            cds::ClientDataSet* from = source->MainDataSet->ctClientDataSet1;
            target->Insert();
            for (int i = 0; i < from->FieldCount(); ++i) {
                cds::Field* f = from->Fields(i);
                if (f->Kind() != cds::FieldKind::Data || f->IsNull())
                    continue;
                if (cds::Field* to = target->ctClientDataSet1->FindField(f->FieldName()); to && to->Kind() == cds::FieldKind::Data)
                    to->SetValue(f->AsValue());
            }
            // The loop has brought over the original's code, so the new one must be written after
            // it.
            QString code;
            source->NextAutoCode(QStringLiteral("CODE_"), code);
            target->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(code));
            if (key == QStringLiteral("СПРАВОЧНИК.ВИДЫ_ОПЛАТ_УДЕРЖАНИЙ"))
                target->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QString()));
            // In this book the two codes are emptied and both flags reset to "0", so a copy does
            // not carry the values of its original.
            if (key == QStringLiteral("СПРАВОЧНИК.КОДЫ")) {
                target->SetFieldValue(QStringLiteral("_INCODE_"), cds::Value(QString()));
                target->SetFieldValue(QStringLiteral("_OUTCODE_"), cds::Value(QString()));
                target->SetFieldValue(QStringLiteral("_ISARHIV_"), cds::Value(QStringLiteral("0")));
                target->SetFieldValue(QStringLiteral("_ISERROR_"), cds::Value(QStringLiteral("0")));
            }
        }
        // This must follow the filling: in mode 5 the loop has copied the id of the original row,
        // and leaving it would make the copy pass for that row.
        if (fresh)
            target->SetFieldValue(QStringLiteral("_ID_"), cds::Value(qint64(0)));
        QString kind;
        // The kind is the name under which the factory looks up the form. A new element builds it
        // from the book's form code, so a code "X" gives "etXRefForm". A new group asks for the
        // group form with "0", while existing and copied rows ask by their own _ELEMENT_, so a
        // copied group gets the group form as well.
        if (mode == 4) {
            QString code;
            element->RefFormCode(code);
            kind = QStringLiteral("et") + code + QStringLiteral("RefForm");
        } else if (mode == 3) {
            element->ElementFormName(QStringLiteral("0"), kind);
        } else {
            element->ElementFormName(source->GetFieldValue(QStringLiteral("_ELEMENT_")).toString().trimmed(), kind);
        }
        // Read-only is set last, once the row has been fetched. A set still in insert state is
        // posted, so the form starts on a complete row in browse state.
        if (mode == 2)
            target->ctClientDataSet1->SetReadOnly(true);
        else if (target->ctClientDataSet1->State() != cds::DataSetState::Browse)
            target->Post();
        QWidget* form = TRefElementFactory::CreateRefElement(kind, element, caption, Book->WindowIcon, source);
        if (!form) {
            delete element.data();
            return nullptr;
        }
        // The form's book goes with the form.
        connect(form, &QObject::destroyed, element, &QObject::deleteLater);
        // From here the form owns the element through the connection above, so it must no longer
        // be deleted by hand.
        if (auto* mdi = qobject_cast<TCustomMDIForm*>(form))
            mdi->ShowInMainWindow();
        else
            form->show();
        return form;
    } catch (const ERefElementUnknown&) {
        // The factory has told the user.
        if (element)
            delete element.data();
        return nullptr;
    } catch (const std::exception& e) {
        // Failures while filling, posting or creating the form end here: the element is released
        // if it still exists, and the user sees the text of the exception.
        if (element)
            delete element.data();
        ShowMessageBox(QString::fromUtf8(e.what()), QStringLiteral("Контроль"), MB_ICONERROR);
        return nullptr;
    }
}

// Toggles the deletion mark after a question; rows are marked, not removed. A single row is
// changed through the list's own set, a group in tree mode together with its subtree through a
// second book object.
void TReferenceForm::cmdDeleteExecute()
{
    if (!Book || !cmdDelete->isEnabled())
        return;
    TDnDataSet* set = Book->MainDataSet;
    if (!set->ctClientDataSet1->Active() || set->ctClientDataSet1->IsEmpty())
        return;
    ctListDataSourceDataChange();
    // The present mark decides the direction: a row already marked gets the question about
    // restoring and "0", an unmarked one the question about deleting and "1". For a group its own
    // mark decides for the whole subtree, even where rows inside it are marked differently.
    const bool deleted = RefFlagOf(Book->GetFieldValue(QStringLiteral("_DEL_")));
    const QString title = deleted ? QStringLiteral("Режим восстановления") : QStringLiteral("Режим удаления");
    if (ShowMessageBox(deleted ? QStringLiteral("Восстановить информацию?") : QStringLiteral("Удалить информацию?"), title,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString mark = deleted ? QStringLiteral("0") : QStringLiteral("1");
    const int rowId = Book->GetCurrentItem(false);
    bool ok = true;
    try {
        // In list mode a group is treated like a plain row, so its contents keep their marks.
        if (!ListMode() && RowIsGroup && rowId != 0) {
            // Every row of the subtree, then the group itself, in a book object of its own.
            TReferenceServices* services = ReferenceServices();
            services->SetChartSnapshotOn(false);
            std::unique_ptr<TReference> walk(new TReference(nullptr, Key(Book), QString(), false, false));
            if (AppConsole() && AppConsole()->ChartSnapshot)
                services->SetChartSnapshotOn(true);
            if (!walk->IsReady())
                throw EDnError(QStringLiteral("Нет такого справочника!"));
            QString filter;
            // The group's own row is joined to the filter by "or": for id 7 the condition is "(ID_
            // = 7) or ..." followed by the filter text. With an empty filter the "or" must go too,
            // or the condition would end in the middle.
            walk->GroupFilterText(rowId, true, filter);
            walk->AddCondition(filter.isEmpty() ? QStringLiteral("(ID_ = ") + QString::number(rowId) + QLatin1Char(')')
                                                : QStringLiteral("(ID_ = ") + QString::number(rowId) + QStringLiteral(") or ") + filter);
            if (!walk->Open())
                throw EDnError(QStringLiteral("Ошибка удаления информации!"));
            cds::ClientDataSet* rows = walk->MainDataSet->ctClientDataSet1;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                walk->MainDataSet->Edit();
                walk->MainDataSet->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(mark));
                walk->MainDataSet->Post();
                // Changes are sent in portions to keep the pending log short: the flush comes once
                // more than 30 are waiting, so at the 31st. A failed flush ends the walk and also
                // skips the final save.
                if (walk->MainDataSet->ChangeCount() > 30 && !walk->MainDataSet->FlushChanges()) {
                    ok = false;
                    break;
                }
            }
            // Sends the remainder that did not fill a portion.
            if (ok)
                ok = walk->ApplyUpdatesLogged(false);
            // The marks were written past the list's own book, so it has to be read again. The
            // reread loses the open group's parents and the cursor position, which the next two
            // calls bring back.
            Book->RefreshAll();
            Book->IncludeParentGroups(CurrentGroupID);
            set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(rowId)), true);
        } else {
            set->Edit();
            set->SetFieldValue(QStringLiteral("_DEL_"), cds::Value(mark));
            set->Post();
            ok = Book->SaveLogged();
        }
    } catch (const std::exception&) {
        ok = false;
    }
    // Exceptions and failed saves meet in this one message. The grid and the row state are brought
    // up to date afterwards in either case.
    if (!ok)
        ShowMessageBox(QStringLiteral("Ошибка удаления информации!"), QStringLiteral("Режим удаления"), MB_ICONERROR);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

void TReferenceForm::cmdWriteExecute()
{
    if (Book)
        Book->SaveLogged();
}

// Ends a choice window with the current row. Both flags are set before close(), so code that runs
// during closing already finds the choice made.
void TReferenceForm::cmdChooseExecute()
{
    if (!ChoiceAllowed())
        return;
    Book->GetCurrentItem(false);
    Chosen = true;
    Book->ChoiceDone = true;
    close();
}

// Rereads the book and returns to the same row. Unsaved changes block it, because rereading would
// drop them. The parent groups of the open group are added again in tree mode only, as a plain
// list has no open group.
void TReferenceForm::cmdRefreshExecute()
{
    if (!Book || Book->MainDataSet->HasChanges())
        return;
    const int id = Book->GetCurrentItem(false);
    Book->RefreshAll();
    if (!ListMode())
        Book->IncludeParentGroups(CurrentGroupID);
    if (id > 0)
        Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
}

// Runs the dialog modally and returns its result, or 0 when it could not be run.
int TReferenceForm::cmdAddIFinExecute()
{
    // Only with nothing unsaved in the window: the book is read again afterwards.
    if (!cmdAddIFin->isEnabled() || !Book || Book->MainDataSet->HasChanges(false))
        return 0;
    std::unique_ptr<QDialog> form(ModalFormFactory().CreateForm(QStringLiteral("TAddIFinForm"), this));
    if (!form)
        return 0;
    const int result = RunModal(*form);
    form.reset();
    // Events were handled while the dialog ran, so Book is tested again. The reread happens
    // whatever the dialog returned.
    if (Book)
        Book->RefreshAll();
    return result;
}

// ---------------------------------------------------------------------------------------------
// The books and windows of the current row

QWidget* TReferenceForm::cmdOpenRefExecute(const QString& actionName)
{
    if (!Book)
        return nullptr;
    // The target depends on both the action and the book shown, so one handler serves several
    // actions. An empty target means this book has nothing to open for the action.
    const QString target = RefRelatedBooks::TargetOf(actionName, Key(Book));
    if (target.isEmpty())
        return nullptr;
    cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
    const bool hasRow = rows->Active() && !rows->IsEmpty();
    // Without a current row the book opens without an owner restriction.
    const int id = hasRow ? RefIdOf(Book->GetFieldValue(QStringLiteral("_ID_"))) : 0;
    const QString descr = hasRow ? Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() : QString();
    // The id and the action name are captured by value, because the function is applied to the
    // newly opened book and must not depend on this window's current row.
    return RefRelatedBooks::OpenBookWindow(target, QStringLiteral(" [") + descr + QLatin1Char(']'), [actionName, id](TReferenceCustom* book) {
        if (actionName == QStringLiteral("cmdOpenRefDogURL")) {
            // Every contract of the legal entity, whatever its counterparty.
            book->LegalEntityId = id;
            // Filters on the legal entity's column instead of the owner: for id 15 the condition
            // is "IDURL_=15".
            book->MainDataSet->SetFilter(QStringLiteral("IDURL_=") + QString::number(id), QStringLiteral("and"));
        } else {
            book->SetOwnerFilter(id);
        }
    });
}

// Collects the subordinate books of the current row. A single one opens at once and its window is
// returned; with several, the list box is shown and null returned, and the opening is left to
// OpenChosenSubordinate.
QWidget* TReferenceForm::cmdOpenSubordinatedExecute()
{
    if (!Book)
        return nullptr;
    cds::ClientDataSet* rows = Book->MainDataSet->ctClientDataSet1;
    if (!rows->Active() || rows->IsEmpty())
        return nullptr;
    QStringList lines;
    if (IsChart()) {
        lines = RefRelatedBooks::AccountAnalyticsBooks(Book);
    } else if (Book->SubordinateBooks && Book->SubordinateBooks->ctClientDataSet1->Active()) {
        cds::ClientDataSet* books = Book->SubordinateBooks->ctClientDataSet1;
        for (int i = 1; i <= books->RecordCount(); ++i) {
            books->SetRecNo(i);
            lines << Book->SubordinateBooks->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
        }
    }
    // The list box is filled even for a single line, since OpenChosenSubordinate checks the line
    // against its count and, for the chart, reads the key from its text.
    ctSubordinateListBox->clear();
    ctSubordinateListBox->addItems(lines);
    if (lines.size() == 1)
        return OpenChosenSubordinate(0);
    if (lines.isEmpty())
        return nullptr;
    // Above the bottom bar, by the subordinate button.
    const int item = 19;
    // Three lines take 3 * (19 + 4) = 69 pixels, or 3 * (19 + 2) = 63 for the chart.
    const int height = int(lines.size()) * (item + (IsChart() ? 2 : 4));
    const int width = IsChart() ? 300 : 250;
    QWidget* button = findChild<TDnButton*>(QStringLiteral("btn_cmdOpenSubordinated"));
    // Both positions are converted to window coordinates. A missing or hidden button puts the list
    // at the left edge, and a hidden bottom bar puts it at the window's lower edge. The limits of
    // 0 below keep a tall list from starting above the window.
    const int left = button && button->isVisible() ? button->mapTo(this, QPoint(0, 0)).x() : 0;
    const int bottom = ctPanelBottom->isVisible() ? ctPanelBottom->mapTo(this, QPoint(0, 0)).y() : this->height();
    ctSubordinateListBox->setGeometry(std::max(0, left), std::max(0, bottom - height), width, height);
    ctSubordinateListBox->show();
    ctSubordinateListBox->raise();
    ctSubordinateListBox->setCurrentRow(0);
    ctSubordinateListBox->setFocus();
    return nullptr;
}

// Opens the book on the given line of the list box, counted from 0; a line out of range gives
// null.
QWidget* TReferenceForm::OpenChosenSubordinate(int line)
{
    ctSubordinateListBox->hide();
    // Lets the hidden list disappear from the screen before the slower opening. Other handlers can
    // run meanwhile, so Book and the line are checked after this call, not before.
    QCoreApplication::processEvents();
    if (!Book || line < 0 || line >= ctSubordinateListBox->count())
        return nullptr;
    // For the chart the line's text is itself the key of the book. It opens with the account's
    // code in the caption and without an owner filter.
    if (IsChart()) {
        const QString key = ctSubordinateListBox->item(line)->text();
        return RefRelatedBooks::OpenBookWindow(
            key, QStringLiteral(" [") + Book->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QLatin1Char(']'));
    }
    if (!Book->SubordinateBooks || line >= Book->SubordinateBooks->ctClientDataSet1->RecordCount())
        return nullptr;
    // The key is taken from _KIND_ of the matching record, because the list shows only _DESCR_.
    // The opened book is then restricted to rows owned by the current one.
    Book->SubordinateBooks->ctClientDataSet1->SetRecNo(line + 1);
    const QString key = Book->SubordinateBooks->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    const int id = RefIdOf(Book->GetFieldValue(QStringLiteral("_ID_")));
    return RefRelatedBooks::OpenBookWindow(
        key, QStringLiteral(" [") + Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']'),
        [id](TReferenceCustom* book) { book->SetOwnerFilter(id); });
}

// Opens the element form of the person that the current row refers to in _IDFIZL_. The window name
// is asked for by the row's own id, not the person's.
QWidget* TReferenceForm::cmdFLCardExecute()
{
    if (!Book || !cmdFLCard->isEnabled() || !Book->MainDataSet->ctClientDataSet1->Active()
        || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    const QString name = ActivateOpenWindow(Book->WindowName, QString::number(RefIdOf(Book->GetFieldValue(QStringLiteral("_ID_")))),
                                            QStringLiteral("FLCARD"), QString());
    if (name.isEmpty())
        return nullptr;
    // An id of 0 means the row refers to no person.
    const int person = RefIdOf(Book->GetFieldValue(QStringLiteral("_IDFIZL_")));
    if (person == 0)
        return nullptr;
    const QString personsKey = QStringLiteral("СПРАВОЧНИК.ФИЗ_ЛИЦА");
    QPointer<TReference> persons(new TReference(nullptr, personsKey, name));
    if (!persons->IsReady()) {
        delete persons.data();
        return nullptr;
    }
    persons->ElementFormMode = 1;
    TShellServices* shell = ShellServices();
    // The card is read-only if the list is, or if the shell denies writing to the book of persons.
    // Without a shell the list alone decides.
    const bool readOnly = Book->MainDataSet->ctClientDataSet1->ReadOnly() || (shell && !shell->HasWriteRight(personsKey));
    persons->AddCondition(QStringLiteral("(ID_ = ") + QString::number(person) + QLatin1Char(')'));
    persons->Open();
    if (readOnly)
        persons->MainDataSet->ctClientDataSet1->SetReadOnly(true);
    // The id may lead to no record; the object then has no form to own it and is deleted here.
    if (persons->MainDataSet->ctClientDataSet1->IsEmpty()) {
        delete persons.data();
        return nullptr;
    }
    persons->MainDataSet->ctClientDataSet1->First();
    const QString caption = QLatin1Char('[') + persons->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QStringLiteral("] ")
                            + persons->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
    QString code;
    persons->RefFormCode(code);
    QWidget* form = nullptr;
    try {
        form = TRefElementFactory::CreateRefElement(QStringLiteral("et") + code + QStringLiteral("RefForm"), persons, caption,
                                                    Book->WindowIcon, Book);
    } catch (const std::exception&) {
        form = nullptr;
    }
    // A factory that returned null and one that threw both arrive here, without a message.
    if (!form) {
        delete persons.data();
        return nullptr;
    }
    form->setObjectName(name);
    // The persons object has no parent, so this connection is what releases it when the window
    // closes.
    connect(form, &QObject::destroyed, persons, &QObject::deleteLater);
    if (auto* mdi = qobject_cast<TCustomMDIForm*>(form))
        mdi->ShowInMainWindow();
    else
        form->show();
    return form;
}

// Opens the book whose key stands in _KIND_ of the current row. The prefix is chosen by the kind
// of the list, and IsEnumeration wins over IsSubconto if both are set.
QWidget* TReferenceForm::cmdOpenReferenceExecute()
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    const QString key = Book->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    if (key.isEmpty())
        return nullptr;
    QString prefix = QStringLiteral("REF");
    if (Book->IsEnumeration)
        prefix = QStringLiteral("ENUM");
    else if (Book->IsSubconto)
        prefix = QStringLiteral("SUBCONTO");
    return RefRelatedBooks::OpenBookWindow(key, QString(), {}, prefix);
}

// The window name is asked for without a row id, so the request is the same whichever row is
// current.
QWidget* TReferenceForm::cmdDataTableExecute()
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    const QString name = ActivateOpenWindow(QStringLiteral("DataTableForm"), QString(), QString(), QString());
    if (name.isEmpty())
        return nullptr;
    return MDIFormFactory().CreateForm(QStringLiteral("TDataTableForm"), Book, QStringLiteral("Данные таблицы [")
                                           + Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']'),
                                       -1, name, QString(), QString());
}

// The name is tied to this window's objectName and not to the row.
QWidget* TReferenceForm::cmdOpenCurCursExecute()
{
    if (!Book || !cmdOpenCurCurs->isEnabled() || !Book->MainDataSet->ctClientDataSet1->Active()
        || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    const QString name = ActivateOpenWindow(objectName(), QStringLiteral("CurCursForm"), QString(), QString());
    if (name.isEmpty())
        return nullptr;
    return MDIFormFactory().CreateForm(QStringLiteral("TCurCursForm"), Book, QStringLiteral("Курсы валюты [")
                                           + Book->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char(']'),
                                       -1, name, QStringLiteral("CurCursForm"), QString());
}

// Runs the report for the current row, and only for elements: a group, whose _ELEMENT_ flag is
// off, gives false.
bool TReferenceForm::cmdOpenJeExecute()
{
    if (!Book || !cmdOpenJe->isEnabled() || !Book->MainDataSet->ctClientDataSet1->Active()
        || Book->MainDataSet->ctClientDataSet1->IsEmpty() || !RefFlagOf(Book->GetFieldValue(QStringLiteral("_ELEMENT_"))))
        return false;
    return RunReportForObject(this, QStringLiteral("ОТЧЕТ.ЖУРНАЛ_ОПЕРАЦИЙ"), QStringLiteral("Журнал операций"),
                              Book->GetCurrentItem(false));
}

QWidget* TReferenceForm::cmdAboutActionExecute()
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    if (ActivateOpenWindow(QString(), QString(), QString(), QString(), QStringLiteral("AboutAccount")).isEmpty())
        return nullptr;
    QWidget* form = MDIFormFactory().CreateForm(QStringLiteral("TAboutAccountForm"), this, QStringLiteral("Описание счета"), -1,
                                                QStringLiteral("AboutAccount"), QString(), QString());
    if (form) {
        // The account's code is handed to the form as its tooltip. In budget mode only the first
        // six characters are used, so "12345678" becomes "123456"; shorter codes stay whole.
        QString code = Book->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
        if (TDnDataContext* ctx = DnDataContext(); ctx && ctx->BudgetMode())
            code = code.left(6);
        form->setToolTip(code);
    }
    return form;
}
