#pragma once
// TRegisterObForm: the movements of one card of the materials or goods register in date and time
// order, each marked by the icon of its kind, with the command that opens the document behind a
// movement for reading.

#include "shell/mdi/uCustomMDIGridForm.h"

#include <QPointer>

class QAction;
class QMenu;
class TRegisterOb;

class TRegisterObForm : public TCustomMDIGridForm
{
    Q_OBJECT
public:
    TRegisterObForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                    const QString& saveFormName, QWidget* parent = nullptr);
    ~TRegisterObForm() override;

    QPointer<TRegisterOb> Ob;
    QObject* ctActionManager = nullptr;
    QMenu* ctPopupMenu = nullptr;
    TDnButton* ctBitBtnDocument = nullptr;
    QAction *cmdDocument = nullptr, *cmdDelete = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr, *cmdSorting = nullptr,
            *cmdColumnsSetup = nullptr, *cmdAbout = nullptr, *cmdRefresh = nullptr, *cmdExit = nullptr;

    // The icon name of a movement: fixed assets tell state records (no document) from document
    // rows; materials and goods tell transfers, corrections, issues and receipts.
    static QString MovementIconName(bool assets, int idDoc, const QString& isVnPer, const QString& isCorr,
                                    const QString& isCredit);
    // The index key of a column (lookup columns sort by the id behind them); empty: none.
    static QString SortKeyOfColumn(const QString& fieldName);

    void cmdDocumentExecute();
    void SortByColumn(int index);

    // Registers the two turnover windows with the MDI form factory.
    static void Install();

protected:
    // The rows of the window's aggregate, read and ordered; false when they cannot be read.
    bool OpenRows();
    QMenu* FMenu = nullptr;
    bool FAssets = false;
};
