/*
 * Moves folders and elements within the tree of a reference book and turns one kind into the
 * other. Each operation opens its own second object over the book's table, checks the move on
 * freshly read rows, edits them in memory and then writes the changes in one transaction. The
 * outcome comes back as a result with a kind, a message and a caption, so nothing here talks to
 * the user. A folder move also reads the target's level from the window's group tree, whose
 * current row it restores.
 */
#include "windows/references/uRefTreeMove.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefDataCommands.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace {

const QString kMoveCaption = QStringLiteral("Режим перемещения");

// A refusal is a broken rule of the tree, while a failure is a missing row or an error in reading
// or writing. The two conversions replace this caption with their own.
TRefMoveResult Refusal(const QString& text)
{
    TRefMoveResult r;
    r.Kind = TRefMoveResult::Refused;
    r.Text = text;
    r.Caption = kMoveCaption;
    return r;
}

TRefMoveResult Failure(const QString& text)
{
    TRefMoveResult r;
    r.Kind = TRefMoveResult::Failed;
    r.Text = text;
    r.Caption = QStringLiteral("Ошибка");
    return r;
}

// A second object over the book's table: the move reads and writes the rows themselves, never a
// cached copy.
std::unique_ptr<TReference> SiblingOf(TReferenceCustom* book)
{
    std::unique_ptr<TReference> sibling(new TReference(nullptr, book->RightsKey, QString(), false, false));
    if (!sibling->IsReady())
        return nullptr;
    // The logging setting is copied because the write goes through the sibling, not through the
    // book; without it the change would follow the sibling's own setting.
    sibling->LogEdits = book->LogEdits;
    return sibling;
}

// Writes the sibling's changes in one transaction; false (and nothing written) on a failure.
bool WriteTogether(TReference* sibling)
{
    return RefDataCommands::WriteInOneTransaction(sibling);
}

// The one row of the book with that id, read afresh; none when it is gone.
std::unique_ptr<TReference> RowOf(TReferenceCustom* book, int id)
{
    std::unique_ptr<TReference> row = SiblingOf(book);
    if (!row)
        return nullptr;
    // No Open follows this condition: the rows are tested directly after it, so the last argument
    // has to make the condition take effect at once.
    row->AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(id)), QStringLiteral("="), QStringLiteral("and"), true);
    cds::ClientDataSet* rows = row->MainDataSet->ctClientDataSet1;
    if (!rows->Active() || rows->IsEmpty())
        return nullptr;
    return row;
}

// Both conversions end here. ELEMENT_ is '1' for an element and '0' for a folder, and LVL_ must
// change with it: an element has level 0, a folder the level passed in.
TRefMoveResult WriteKind(TReference* row, const QString& element, int level)
{
    cds::ClientDataSet* rows = row->MainDataSet->ctClientDataSet1;
    rows->Edit();
    rows->FindField(QStringLiteral("ELEMENT_"))->SetValue(cds::Value(element));
    rows->FindField(QStringLiteral("LVL_"))->SetValue(cds::Value(qint64(level)));
    rows->Post();
    if (!WriteTogether(row))
        return Failure(QStringLiteral("Ошибка записи информации!"));
    TRefMoveResult result;
    result.Kind = TRefMoveResult::Moved;
    return result;
}

}  // namespace

namespace RefTreeMove {

// Reads all folders into parent, level and children maps, collects the subtree, and checks the
// target and the depth before the first edit. A refused move therefore leaves both the rows and
// the table untouched. A move that changes nothing returns the default result, Unchanged.
TRefMoveResult MoveFolder(TReferenceCustom* book, int folderId, int targetId)
{
    if (!book)
        return {};
    if (targetId == folderId)
        return Refusal(QStringLiteral("Невозможно переместить папку в саму же себя"));
    std::unique_ptr<TReference> folders = SiblingOf(book);
    if (!folders)
        return Failure(QStringLiteral("Справочник не найден!"));
    // Every folder of the book (of its owner), read once: the subtree is walked in memory.
    folders->AddCondition(QStringLiteral("(ELEMENT_ = '0')"));
    // Owner 0 means that the book is not split by owner; otherwise only the folders of the current
    // owner take part.
    if (book->OwnerId != 0)
        folders->SetOwnerFilter(book->OwnerId);
    if (!folders->Open())
        return Failure(QStringLiteral("Ошибка чтения справочника!"));
    cds::ClientDataSet* rows = folders->MainDataSet->ctClientDataSet1;
    cds::Field* idField = rows->FindField(QStringLiteral("ID_"));
    cds::Field* parentField = rows->FindField(QStringLiteral("PARENT_"));
    cds::Field* levelField = rows->FindField(QStringLiteral("LVL_"));
    if (!idField || !parentField || !levelField)
        return Failure(QStringLiteral("В справочнике нет колонок дерева!"));
    QHash<int, QList<int>> children;
    QHash<int, int> parents, levels;
    rows->DisableControls();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        const int id = RefIdOf(idField->AsValue());
        const int parent = RefIdOf(parentField->AsValue());
        parents.insert(id, parent);
        levels.insert(id, RefIdOf(levelField->AsValue()));
        children[parent] << id;
    }
    rows->EnableControls();
    // The rows were just read, so a folder the window still shows can be missing here when it was
    // deleted meanwhile.
    if (!parents.contains(folderId))
        return Failure(QStringLiteral("Папка не найдена (возможно, удалена)!"));
    if (parents.value(folderId) == targetId)
        return {};
    // The target's level, as the window's group tree knows it; an unknown target ends the move.
    TRefMoveResult result;
    if (targetId != 0) {
        if (!book->OpenGroupTree())
            return {};
        TDnDataSet* tree = book->GroupTree;
        // The group tree belongs to the window as well. Its current id is kept so that looking up
        // the target does not leave the window's tree on another folder.
        const int previous = tree->ctClientDataSet1->Active() ? tree->GetCurrentId(false) : 0;
        const bool found = tree->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(targetId)), true);
        if (found)
            result.TargetLevel = RefIdOf(tree->GetFieldValue(QStringLiteral("_LVL_")));
        if (previous > 0)
            tree->LocateRecord(QStringLiteral("_ID_"), cds::Value(qint64(previous)), true);
        if (!found)
            return {};
    }
    // The subtree, the folder first.
    QList<int> subtree{folderId};
    // The list grows while it is walked: each folder appends its direct children, and size() is
    // asked anew on every pass, so the loop ends after the deepest folders.
    for (int i = 0; i < subtree.size(); ++i)
        subtree += children.value(subtree[i]);
    const int top = levels.value(folderId);
    int deepest = top;
    for (int id : subtree)
        deepest = qMax(deepest, levels.value(id));
    // A drop into the own subtree is named as such before the depth is weighed (a subfolder as
    // the target always makes the tree too deep as well).
    const QSet<int> inside(subtree.begin(), subtree.end());
    if (inside.contains(targetId))
        return Refusal(QStringLiteral("Невозможно переместить папку родителя в папку потомка"));
    const int target = result.TargetLevel;
    // The deepest folder of the subtree must still fit. Moving a folder of level 2 with a deepest
    // subfolder of level 4 under a target of level 3 needs 3 + (4 - 2) + 1 = 6 levels, so a book
    // with 5 refuses it.
    if (target + (deepest - top) + 1 > book->GroupLevels)
        return Refusal(QStringLiteral("Превышен максимально допустимый уровень вложенности!"));

    // The parent and the levels of the subtree, written together.
    rows->DisableControls();
    try {
        // The rows are ordered by ID_, a column the loop does not change, so posting a new parent
        // or level does not reorder them.
        rows->SetIndexFieldNames(QStringLiteral("ID_"));
        for (int id : subtree) {
            if (!rows->Locate(QStringLiteral("ID_"), {cds::Value(qint64(id))}))
                continue;
            const int level = target + (levels.value(id) - top) + 1;
            const bool moved = id == folderId;
            // The moved folder is written in any case, since its parent changes. A subfolder is
            // written only when its level does: from level 2 to a target of level 1 the folder
            // gets 1 + 0 + 1 = 2 again, and its subfolders stay as they are.
            if (!moved && levels.value(id) == level)
                continue;
            rows->Edit();
            if (moved)
                parentField->SetValue(cds::Value(qint64(targetId)));
            levelField->SetValue(cds::Value(qint64(level)));
            rows->Post();
        }
    } catch (const std::exception& e) {
        // The controls were switched off before the loop, so this way out has to switch them on
        // again too.
        rows->EnableControls();
        return Failure(QString::fromUtf8(e.what()));
    }
    rows->EnableControls();
    if (!WriteTogether(folders.get()))
        return Failure(QStringLiteral("Ошибка записи информации!"));
    result.Kind = TRefMoveResult::Moved;
    return result;
}

// An element needs no check of depth or subtree, as nothing lies below it and its level does not
// depend on the folder. Only PARENT_ is written, and a move to the present parent returns
// Unchanged without a write.
TRefMoveResult MoveElement(TReferenceCustom* book, int elementId, int targetId)
{
    if (!book)
        return {};
    std::unique_ptr<TReference> element = RowOf(book, elementId);
    if (!element)
        return Failure(QStringLiteral("Элемент не найден (возможно, удален)!"));
    cds::ClientDataSet* rows = element->MainDataSet->ctClientDataSet1;
    if (RefIdOf(element->GetFieldValue(QStringLiteral("_PARENT_"))) == targetId)
        return {};
    rows->Edit();
    rows->FindField(QStringLiteral("PARENT_"))->SetValue(cds::Value(qint64(targetId)));
    rows->Post();
    if (!WriteTogether(element.get()))
        return Failure(QStringLiteral("Ошибка записи информации!"));
    // The refresh comes after the successful write, so that the cached copy reads the new parent.
    if (TDnDataContext* ctx = DnDataContext())
        if (TDnDataSet* cached = ctx->CachedDataSet(CachedSetName(book->RightsKey)))
            cached->Refresh();
    TRefMoveResult result;
    result.Kind = TRefMoveResult::Moved;
    return result;
}

TRefMoveResult FolderToElement(TReferenceCustom* book, int folderId)
{
    if (!book)
        return {};
    std::unique_ptr<TReference> row = RowOf(book, folderId);
    if (!row)
        return Failure(QStringLiteral("Папка не найдена (возможно, удалена)!"));
    // A second sibling is needed because the first is already narrowed to the folder's own row.
    // This one asks for the rows whose parent is the folder, elements and subfolders alike.
    std::unique_ptr<TReference> inside = SiblingOf(book);
    if (!inside)
        return Failure(QStringLiteral("Справочник не найден!"));
    inside->AddFieldCondition(QStringLiteral("_PARENT_"), cds::Value(qint64(folderId)), QStringLiteral("="), QStringLiteral("and"), true);
    if (!inside->MainDataSet->ctClientDataSet1->Active())
        return Failure(QStringLiteral("Ошибка чтения справочника!"));
    if (!inside->MainDataSet->ctClientDataSet1->IsEmpty()) {
        TRefMoveResult r = Refusal(QStringLiteral("В папке содержаться элементы! Преобразование невозможно!"));
        r.Caption = QStringLiteral("Контроль");
        return r;
    }
    return WriteKind(row.get(), QStringLiteral("1"), 0);
}

TRefMoveResult ElementToFolder(TReferenceCustom* book, int elementId, int level)
{
    if (!book)
        return {};
    // A level equal to the book's limit is still allowed: with 3 levels, level 3 passes and level
    // 4 is refused. The check comes first because it needs no reading.
    if (book->GroupLevels < level) {
        TRefMoveResult r = Refusal(QStringLiteral("Превышен максимально допустимый уровень вложенности!"));
        r.Caption = QStringLiteral("Контроль");
        return r;
    }
    std::unique_ptr<TReference> row = RowOf(book, elementId);
    if (!row)
        return Failure(QStringLiteral("Элемент не найден (возможно, удален)!"));
    return WriteKind(row.get(), QStringLiteral("0"), level);
}

QString CachedSetName(const QString& tableKey)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("СПРАВОЧНИК.НОМЕНКЛАТУРА"), QStringLiteral("NomDataSet")},
        {QStringLiteral("СПРАВОЧНИК.МАТЕРИАЛЫ"), QStringLiteral("MatDataSet")},
        {QStringLiteral("СПРАВОЧНИК.ОС"), QStringLiteral("OSDataSet")},
        {QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), QStringLiteral("KAGDataSet")},
    };
    // A book that is not listed gives an empty name, the hash's default value.
    return names.value(tableKey);
}

}  // namespace RefTreeMove
