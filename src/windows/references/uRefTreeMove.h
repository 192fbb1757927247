#pragma once
// Moving a row of a reference book into another folder: a folder with the levels of its whole
// subtree, or an element. The checks refuse a move into the folder itself, into one of its own
// subfolders and past the book's deepest level; the new parent and the levels are written
// together in one transaction, so that a failure leaves the tree as it was.

#include <QString>

class TReferenceCustom;

struct TRefMoveResult
{
    enum TKind { Moved, Unchanged, Refused, Failed };
    TKind Kind = Unchanged;
    QString Text;      // the message of a refusal or a failure
    QString Caption;
    int TargetLevel = 0;   // the level of the target folder (0: the top)
};

namespace RefTreeMove {

// The folder with that id moves into the target folder (0: the top of the book). The book's group
// tree gives the target's level; the folders are read afresh from the book's table.
TRefMoveResult MoveFolder(TReferenceCustom* book, int folderId, int targetId);

// The element with that id moves into the target folder; its level stays 0.
TRefMoveResult MoveElement(TReferenceCustom* book, int elementId, int targetId);

// The folder with that id becomes an element (refused while any row lies in it), or the element
// becomes a folder of the level (refused past the book's deepest level); written with protocol.
TRefMoveResult FolderToElement(TReferenceCustom* book, int folderId);
TRefMoveResult ElementToFolder(TReferenceCustom* book, int elementId, int level);

// The name of the console's cached copy of a book that an element move must refresh; empty when
// none.
QString CachedSetName(const QString& tableKey);

}  // namespace RefTreeMove
