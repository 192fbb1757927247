// The data commands of the reference-book window: the counterparties' export, folders turned into
// elements and back, flags switched in place, the books filled from others, the information files,
// the contracts of invoices, the access rights from their template and the groups of the fixed
// assets, materials and goods.

#include "windows/references/uReferenceForm.h"

#include "windows/references/uRefFormCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "core/data/uDataContext.h"
#include "windows/references/uRefDataCommands.h"
#include "windows/references/uRefInformationFile.h"
#include "windows/references/uRefTreeMove.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QUrl>

using namespace RefFormCommon;

// ---------------------------------------------------------------------------------------------
// Data commands

int TReferenceForm::cmdSaveKAGExecute()
{
    // A result of -1 means no file was written: the command is disabled, the right is missing, the
    // file choice is cancelled or the writing fails.
    if (!Book || !cmdSaveKAG->isEnabled())
        return -1;
    const QString key = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");
    // The right to read is asked only when the shell services exist; without them the command goes
    // on to the file choice.
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckReadAccess(key))
        return -1;
    const QString start = QCoreApplication::applicationDirPath() + QLatin1Char('/')
                          + RefDataCommands::CounterpartyExportFileName(QDate::currentDate()) + QStringLiteral(".txt");
    const QString fileName = RefDataCommands::ExportFileChooser()(start);
    if (fileName.isEmpty())
        return -1;
    // The console's copy of the whole book, not the window's filtered list; a fresh read without one.
    TDnDataContext* context = DnDataContext();
    // The cached set is borrowed from the data context and is not freed here. Only a set opened
    // below belongs to this method, through the unique pointer.
    TDnDataSet* cached = context ? context->CachedDataSet(QStringLiteral("KAGDataSet")) : nullptr;
    std::unique_ptr<TDnDataSet> own;
    // The set opened here lives until the method returns, so it outlasts the export. If it doesn't
    // open it is dropped, and the writer below gets a null pointer in its place.
    if (!cached) {
        own = std::make_unique<TDnDataSet>(nullptr, key);
        own->SetIndexFields(QStringLiteral("_CODE_"));
        if (!own->Open())
            own.reset();
    }
    QString error;
    // Only a negative count is a failure. An export of 0 lines still ends with the success
    // message.
    const int lines = RefDataCommands::WriteCounterpartyExport(cached ? cached : own.get(), fileName, &error);
    if (lines < 0) {
        ShowMessageBox(QStringLiteral("Ошибка при сохранении файла!"), QStringLiteral("Контроль"), MB_ICONERROR);
        return -1;
    }
    ShowMessageBox(QStringLiteral("Файл сформирован успешно!"), QStringLiteral("Контроль"), MB_ICONINFORMATION);
    return lines;
}

// The direction comes from the current row: a cleared element flag means a folder to become an
// element, a set one the reverse. After the conversion the book is read again and the same row is
// found by its id.
void TReferenceForm::cmdConvertElementExecute()
{
    if (!Book || !Book->MainDataSet->ctClientDataSet1->Active() || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return;
    // The enabled state of the commands is normally brought up to date at the idle step. Running
    // that step here makes the test below judge the row that is current now.
    ApplicationEvents1Idle();
    if (!cmdConvertElement->isEnabled())
        return;
    // The id is kept before anything changes, because the reload further down loses the cursor
    // position and the row is located by this id again.
    const int id = Book->GetCurrentItem(false);
    const bool folder = !RefFlagOf(Book->GetFieldValue(QStringLiteral("_ELEMENT_")));
    if (ShowMessageBox(folder ? QStringLiteral("Преобразовать папку справочника в элемент?")
                              : QStringLiteral("Преобразовать элемент справочника в папку?"),
                       QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return;
    // Only the way from element to folder needs a level, and it is one more than the window's
    // group level: with GroupLevel 0 the call passes 1.
    const TRefMoveResult result = folder ? RefTreeMove::FolderToElement(Book, id) : RefTreeMove::ElementToFolder(Book, id, GroupLevel + 1);
    // Any outcome but Moved leaves the list as it stands, with no reload. An outcome without a
    // text ends silently.
    if (result.Kind != TRefMoveResult::Moved) {
        if (!result.Text.isEmpty())
            ShowMessageBox(result.Text, result.Caption, MB_ICONERROR);
        return;
    }
    Book->RefreshAll();
    // Group mode shows the current group and its ancestors above the rows, so they are put back
    // after the reload. List mode has no such rows.
    if (!ListMode())
        Book->IncludeParentGroups(CurrentGroupID);
    // The tree shows the groups, and the conversion has just added or removed one, so its nodes
    // are built again.
    SetUpTreeNodes();
    Book->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    // The grid is brought to the located row first; then the description line and the row flags
    // are taken from that row.
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
}

// True tells the caller that the event was used, false that this column or book has no flag to
// switch. The access rights go to their own method, which also handles folders.
bool TReferenceForm::ToggleFlagField()
{
    if (Book && Key(Book) == QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА"))
        return ToggleAccessRight();
    if (!Book || Book->MainDataSet->ctClientDataSet1->ReadOnly() || ctDBGrid->ReadOnly() || IsGridReadOnly)
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    // A flag is recognised by its shape: a name beginning with IS in either case, a text field of
    // one character, and a stored field rather than a lookup or calculated one.
    if (!f || !f->FieldName().startsWith(QLatin1String("IS"), Qt::CaseInsensitive) || f->DataType() != cds::FieldType::String
        || f->Size() != 1 || f->Kind() != cds::FieldKind::Data)
        return false;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return false;
    TDnDataSet* set = Book->MainDataSet;
    // This is read before Edit, since the switch itself would count as a change. If earlier
    // changes are waiting, the new value stays with them, because applying the updates now would
    // write those too.
    const bool hadChanges = set->HasChanges();
    set->Edit();
    // Only "0" becomes "1". Any other value, an empty one included, becomes "0".
    f->SetValue(f->AsString() == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
    set->Post();
    if (hadChanges)
        return true;
    Book->ApplyUpdatesLogged();
    Book->Changed = true;
    return true;
}

// One command serves several books. The two mapping books are filled here from their sources, and
// every other book for which the command is enabled goes on to the property groups.
int TReferenceForm::cmdFillReferenceExecute()
{
    if (!Book)
        return -1;
    ApplicationEvents1Idle();
    if (!cmdFillReference->isEnabled())
        return -1;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return -1;
    const bool responsibility = Key(Book) == QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ЦМО");
    if (Key(Book) != QStringLiteral("СПРАВОЧНИК.СООТВЕТСТВИЕ_ПЛАНОВ_СЧЕТОВ") && !responsibility)
        return FillPropertyGroupsExecute();
    if (ShowMessageBox(responsibility ? QStringLiteral("Заполнить справочник данными регистра НФА?")
                                      : QStringLiteral("Заполнить справочник текущими счетами?"),
                       QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    QString error;
    const int written = responsibility ? RefDataCommands::FillResponsibilityMapping(Book, &error)
                                       : RefDataCommands::FillChartMapping(Book, &error);
    // An error is reported, but the method doesn't stop there: the list below is read again in
    // either case, and the negative count goes back to the caller.
    if (written < 0)
        ShowMessageBox(QStringLiteral("Справочник не заполнен: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    // Book is a QPointer and turns null when the book is destroyed. It is tested again because the
    // fill and the message box ran since the first test.
    if (!Book)
        return written;
    Book->RefreshAll();
    if (!ListMode())
        Book->IncludeParentGroups(CurrentGroupID);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
    return written;
}

// Null does not always mean failure: a file handed to the desktop has no viewer window to return,
// so that way ends with null as well.
QWidget* TReferenceForm::cmdOpenInformationFileExecute()
{
    if (!Book || !cmdOpenInformationFile->isEnabled() || !Book->MainDataSet->ctClientDataSet1->Active()
        || Book->MainDataSet->ctClientDataSet1->IsEmpty())
        return nullptr;
    const QString caption = QStringLiteral("Справочная информация");
    TShellServices* shell = ShellServices();
    const QString folder = shell ? shell->ProgramFolder() : QCoreApplication::applicationDirPath();
    const QString file = RefInformationFile::Resolve(Book->GetFieldValue(QStringLiteral("_FILENAME_")).toString(), folder);
    if (file.isEmpty()) {
        ShowMessageBox(QStringLiteral("Информация не найдена!"), caption, MB_ICONWARNING);
        return nullptr;
    }
    // This test stands before both ways of opening, so that it holds for the desktop's opener as
    // well as for the viewers. Moving it below the next branch would let programs through to the
    // desktop.
    if (RefInformationFile::IsProgram(file)) {
        ShowMessageBox(QStringLiteral("Файл \"") + QFileInfo(file).fileName()
                           + QStringLiteral("\" является программой и не открывается из справочника."),
                       caption, MB_ICONERROR);
        return nullptr;
    }
    if (Book->GetFieldValue(QStringLiteral("_ISEXTPROG_")).toString().trimmed() == QLatin1String("1")) {
        RefInformationFile::DesktopOpener()(QUrl::fromLocalFile(file));
        return nullptr;
    }
    bool dos = false;
    // The viewer type is worked out from the row's type field and the file itself. The call also
    // fills the dos flag, which is passed on to the viewer.
    const QString type = RefInformationFile::ViewerType(Book->GetFieldValue(QStringLiteral("_FILETYPE_")).toString(), file, &dos);
    // The viewer is plugged in from outside, so it is tested before the call; without one nothing
    // opens.
    if (!RefInformationFile::Viewer())
        return nullptr;
    return RefInformationFile::Viewer()(this, file, type, dos, QFileInfo(file).completeBaseName());
}

// ---------------------------------------------------------------------------------------------
// Data commands of the contracts, access rights and fixed assets

int TReferenceForm::cmdInsDogExecute()
{
    // The contract is first looked for by number and date among the rows of the list. Only when no
    // element matches is a new row made in the current group.
    if (!Book || !cmdInsDog->isEnabled())
        return 0;
    TDnDataSet* set = Book->MainDataSet;
    cds::ClientDataSet* rows = set->ctClientDataSet1;
    const QString number = Book->ContractNumber.trimmed();
    const QDate date = Book->ContractDate;
    // The invoice's contract when it is in the list already.
    set->SetControlsEnabled(false);
    int found = 0;
    // The loop moves on once more before it sees that a match was found, so the cursor ends one
    // row past it. That is why the row is located by id afterwards.
    for (rows->First(); !rows->Eof() && found == 0; rows->Next()) {
        if (!RefFlagOf(set->GetFieldValue(QStringLiteral("_ELEMENT_"))))
            continue;
        const cds::Value d = set->GetFieldValue(QStringLiteral("_DOGDATE_"));
        const QDate contractDate = d.isNull() ? QDate() : d.toDate();
        // Both sides are trimmed because codes are stored padded. The dates must agree too: for
        // number 15 with a date, a row "15" without a date is no match, while two missing dates
        // count as equal.
        if (set->GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() == number
            && (contractDate == date || (!contractDate.isValid() && !date.isValid())))
            found = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    }
    // The controls are switched on again before either way out, so the grid can follow the cursor
    // when it is synchronised below.
    set->SetControlsEnabled(true);
    if (found != 0) {
        set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(found)), true);
        ctDBGrid->SyncFromDataSet();
        ctListDataSourceDataChange();
        return found;
    }
    set->Insert();
    // A negative connection number means there is none to record, and the field is then left
    // untouched.
    if (set->ConnectId >= 0)
        set->SetFieldValue(QStringLiteral("_CONNECT_"), cds::Value(qint64(set->ConnectId)));
    set->SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(qint64(Book->OwnerId)));
    set->SetFieldValue(QStringLiteral("_PARENT_"), cds::Value(qint64(CurrentGroupID)));
    set->SetFieldValue(QStringLiteral("_CODE_"), cds::Value(number));
    // The code is padded after it is set, in the form the other rows have; the search above trims
    // it again.
    set->PadFieldValue(QStringLiteral("_CODE_"));
    set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(QStringLiteral("Счет № ") + number + QStringLiteral(" от ")
                                                               + date.toString(QStringLiteral("dd.MM.yyyy"))));
    set->SetFieldValue(QStringLiteral("_ELEMENT_"), cds::Value(QStringLiteral("1")));
    set->SetFieldValue(QStringLiteral("_LVL_"), cds::Value(qint64(0)));
    if (date.isValid())
        set->SetFieldValue(QStringLiteral("_DOGDATE_"), cds::Value(date));
    // Not every list has the legal entity's column, so it is looked up first. The field itself is
    // named without the leading underscore that the value accessors use.
    if (rows->FindField(QStringLiteral("IDURL_")))
        set->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(qint64(Book->LegalEntityId)));
    set->Post();
    // The id is read while the cursor is still on the posted row. It serves to find the row again
    // after saving and is the method's result.
    const int id = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    Book->SaveLogged();
    set->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(id)), true);
    ctDBGrid->SyncFromDataSet();
    ctListDataSourceDataChange();
    return id;
}

int TReferenceForm::cmdCompareShablonExecute()
{
    // The template is applied by owner id and not through this window's rows, and the list is read
    // again afterwards. Changes still waiting in the list therefore stop the command at the start.
    if (!Book || !cmdCompareShablon->isEnabled() || Book->MainDataSet->HasChanges())
        return -1;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return -1;
    if (Book->MainDataSet->ctClientDataSet1->ReadOnly())
        return -1;
    if (ShowMessageBox(QStringLiteral("Проверить состав записей по справочнику-шаблону?"), QStringLiteral("Контроль"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    // Without an owning user group there are no rights to compare, and the method ends without a
    // message.
    if (Book->OwnerId == 0)
        return -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const int changed = RefDataCommands::CopyRightsTemplate(Book->OwnerId, &error);
    // Qt keeps override cursors on a stack, so each one set needs its own restore. It is done
    // before the message box, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    // The list is refreshed whether or not the copy succeeded, and before the result is reported.
    cmdRefreshExecute();
    if (changed < 0)
        ShowMessageBox(QStringLiteral("Права доступа не заполнены: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    else
        ShowMessageBox(QStringLiteral("Проверка произведена!"), QStringLiteral("Контроль"), MB_ICONWARNING);
    return changed;
}

// The result says whether the event was used, not whether a right was changed: it is also true
// when the write access is refused or the question about the folder is answered with No.
bool TReferenceForm::ToggleAccessRight()
{
    if (!Book || Key(Book) != QStringLiteral("СПРАВОЧНИК.ПРАВА_ДОСТУПА") || Book->MainDataSet->ctClientDataSet1->ReadOnly())
        return false;
    cds::Field* f = ctDBGrid->SelectedField();
    if (!f)
        return false;
    const QString column = f->FieldName().toUpper();
    if (column != QLatin1String("ISREAD_") && column != QLatin1String("ISWRITE_"))
        return false;
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return true;
    TDnDataSet* set = Book->MainDataSet;
    const int id = RefIdOf(set->GetFieldValue(QStringLiteral("_ID_")));
    const bool folder = !RefFlagOf(set->GetFieldValue(QStringLiteral("_ELEMENT_")));
    // The new value is fixed once, from the current row: "0" gives "1", anything else gives "0".
    // The folder step reuses it, so rows with mixed values all receive the same one instead of
    // each being inverted.
    const QString value = f->AsString().trimmed() == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
    set->Edit();
    f->SetValue(value);
    set->Post();
    // The row's own value is written before the question about its contents. Answering No keeps
    // the folder's new value and leaves the rows inside as they were.
    Book->ApplyUpdatesLogged();
    if (!folder)
        return true;
    if (ShowMessageBox(QStringLiteral("Изменить показатель во всех элементах папки?"), QStringLiteral("Контроль"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    QString error;
    const int changed = RefDataCommands::SetRightInFolder(Key(Book), Book->OwnerId, id, column, value, &error);
    // The rows inside the folder were changed outside the window's data set, so the list has to be
    // read again to show them.
    cmdRefreshExecute();
    if (changed < 0)
        ShowMessageBox(QStringLiteral("Изменения не записаны: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    else
        ShowMessageBox(QStringLiteral("Изменения произведены!"), QStringLiteral("Контроль"), MB_ICONWARNING);
    return true;
}

int TReferenceForm::cmdSetAmGroupExecute()
{
    if (!Book || Key(Book) != QStringLiteral("СПРАВОЧНИК.ОС") || !cmdSetAmGroup->isEnabled())
        return -1;
    // The groups are written into the book: only with the right to change it, and not past a
    // window opened for reading.
    if (TShellServices* shell = ShellServices(); shell && !shell->CheckWriteAccess(Key(Book)))
        return -1;
    // The assignment below works without this book object and the list is read again after it, so
    // waiting changes stop the command here.
    if (Book->MainDataSet->ctClientDataSet1->ReadOnly() || Book->MainDataSet->HasChanges())
        return -1;
    if (ShowMessageBox(QStringLiteral("Проставить амортизационные группы?"), QStringLiteral("Контроль"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const int changed = RefDataCommands::AssignAmortisationGroups(&error);
    QApplication::restoreOverrideCursor();
    if (changed < 0)
        ShowMessageBox(QStringLiteral("Амортизационные группы не проставлены: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    // The data context may hold its own copy of the fixed assets. It is refreshed apart from the
    // window's list, which has a separate data set.
    if (TDnDataContext* ctx = DnDataContext())
        if (TDnDataSet* cached = ctx->CachedDataSet(QStringLiteral("OSDataSet")))
            cached->Refresh();
    cmdRefreshExecute();
    return changed;
}

// The command's state and the write right are checked by cmdFillReferenceExecute before it comes
// here and are not checked again, so another caller must do that first.
int TReferenceForm::FillPropertyGroupsExecute()
{
    if (!Book)
        return -1;
    const QString key = Key(Book);
    if (ShowMessageBox(QStringLiteral("Заполнить группы имущества?"), QStringLiteral("Контроль"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return -1;
    // Group 1, immovable property, is offered for the fixed assets only; for other books the list
    // in the prompt begins with 2.
    QString prompt;
    if (key == QStringLiteral("СПРАВОЧНИК.ОС"))
        prompt = QStringLiteral("1. недвижимое имущество\n");
    prompt += QStringLiteral("2. особо ценное движимое имущество\n3. иное движимое имущество\n4. предметы лизинга");
    QString answer;
    if (!RefDataCommands::PropertyGroupAsker()(QStringLiteral("Группа имущества"), prompt, answer))
        return -1;
    // The answer is free text, so it is checked against the book's key before anything is written.
    // A refused answer ends the command and is not asked for again.
    if (!RefDataCommands::PropertyGroupAllowed(key, answer)) {
        ShowMessageBox(QStringLiteral("Неверная группа имущества"), QStringLiteral("Ошибка!"), MB_ICONERROR);
        return -1;
    }
    QString error;
    const int changed = RefDataCommands::FillPropertyGroups(Book, answer.trimmed(), &error);
    if (changed < 0)
        ShowMessageBox(QStringLiteral("Группы имущества не заполнены: ") + error, QStringLiteral("Ошибка"), MB_ICONERROR);
    cmdRefreshExecute();
    // This maps a book's key to the name of its cached copy. A further book with such a copy needs
    // an entry here, or the copy keeps the old groups after a fill.
    static const QHash<QString, QString> cachedSets = {{QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("NomDataSet")},
                                                      {QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("MatDataSet")},
                                                      {QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("OSDataSet")}};
    if (TDnDataContext* ctx = DnDataContext())
        if (TDnDataSet* cached = ctx->CachedDataSet(cachedSets.value(key)))
            cached->Refresh();
    return changed;
}
