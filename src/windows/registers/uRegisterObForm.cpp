/*
 * Shows the movements of a register in a read-only grid, with an icon for each row and commands to
 * filter, sort, refresh and open the source document. The constructor builds the actions, hangs
 * them on the menu, the popup and the buttons, and then calls OpenRows, which restricts and orders
 * the aggregate's rows and binds them to the grid. The icon painter and the saved layout are set
 * up only once rows are there. The window owns the aggregate it was given and deletes it when it
 * goes.
 */
#include "windows/registers/uRegisterObForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uImages.h"
#include "platform/cds/uClientDataSet.h"
#include "platform/cds/uCdsTableModel.h"
#include "windows/registers/uRegisterOSObForm.h"
#include "engine/registers/uRegisterOb.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/dialogs/uDnButton.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mdi/uDnDBGrid.h"
#include "shell/protocol/uJournalProtocol.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

TRegisterObForm::TRegisterObForm(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                                 const QString& saveFormName, QWidget* parent)
    : TCustomMDIGridForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Ob = qobject_cast<TRegisterOb*>(ownerAggregate);
    // The class of the aggregate, not a parameter, decides whether this is a fixed-asset list; the
    // flag puts the delete command in the menu and selects the icon rules.
    FAssets = qobject_cast<TRegisterOSOb*>(ownerAggregate) != nullptr;
    ctActionManager = new QObject(this);
    ctActionManager->setObjectName(QStringLiteral("ctActionManager"));
    auto make = [this](const char* name, const QString& text, const QKeySequence& key) {
        auto* a = new QAction(text, ctActionManager);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        // With this context a key works only while the focus is inside this window, so two open
        // lists do not compete for F5 or F12. It also needs addAction, since a shortcut belongs to
        // the widgets its action was added to.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    cmdDocument = make("cmdDocument", QStringLiteral("Документ"), QKeySequence(Qt::Key_F6));
    cmdDelete = make("cmdDelete", QStringLiteral("Удалить"), QKeySequence(Qt::Key_Delete));
    cmdPrint = make("cmdPrint", QStringLiteral("Печать"), QKeySequence(Qt::Key_F5));
    cmdFilter = make("cmdFilter", QStringLiteral("Установить фильтр"), QKeySequence());
    cmdSorting = make("cmdSorting", QStringLiteral("Сортировать"), QKeySequence());
    cmdColumnsSetup = make("cmdColumnsSetup", QStringLiteral("Настроить колонки"), QKeySequence());
    cmdAbout = make("cmdAbout", QStringLiteral("Описание"), QKeySequence());
    cmdRefresh = make("cmdRefresh", QStringLiteral("Обновить"), QKeySequence(Qt::Key_F12));
    cmdExit = make("cmdExit", QStringLiteral("Закрыть"), QKeySequence());
    // Nothing in this class enables the command again; TRegisterOSObForm does so in its idle step.
    cmdDelete->setEnabled(false);
    FMenu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
    FMenu->addAction(cmdDocument);
    if (FAssets)
        FMenu->addAction(cmdDelete);
    FMenu->addSeparator();
    FMenu->addActions({cmdPrint, cmdFilter, cmdSorting, cmdColumnsSetup, cmdAbout});
    FMenu->addSeparator();
    FMenu->addActions({cmdRefresh, cmdExit});
    ctPopupMenu = CreateGridPopupMenu();
    // The popup takes the same action objects as the menu, so an action disabled in one place is
    // disabled in both.
    TWindowServices::FillPopupMenu(ctPopupMenu, FMenu->actions());
    ctActionToolBar->hide();

    ctBitBtnDocument = new TDnButton(ctPanelBottom);
    ctBitBtnDocument->setObjectName(QStringLiteral("ctBitBtnDocument"));
    ctBitBtnDocument->setText(QStringLiteral("Документ"));
    if (auto* row = qobject_cast<QHBoxLayout*>(ctPanelBottom->layout()))
        row->insertWidget(0, ctBitBtnDocument);
    ctBitBtnOK->hide();
    connect(ctBitBtnDocument, &QPushButton::clicked, cmdDocument, &QAction::trigger);
    connect(ctBitBtnCancel, &QPushButton::clicked, cmdExit, &QAction::trigger);
    connect(cmdDocument, &QAction::triggered, this, &TRegisterObForm::cmdDocumentExecute);
    connect(cmdFilter, &QAction::triggered, this, &TCustomMDIGridForm::ShowFilterForm);
    connect(cmdSorting, &QAction::triggered, this, [this] { SortByColumn(ctDBGrid->SelectedIndex()); });
    connect(cmdColumnsSetup, &QAction::triggered, this, &TCustomMDIGridForm::SetupGridColumns);
    connect(cmdRefresh, &QAction::triggered, this, [this] {
        if (GridDataSet) {
            GridDataSet->Refresh();
            ctDBGrid->SyncFromDataSet();
        }
    });
    connect(cmdExit, &QAction::triggered, this, &TCustomMDIGridForm::cmdCustomGridExitExecute);
    SetGridReadOnlyDesign(true);
    // Without rows the window stays usable but has no data set, which is why the commands test
    // GridDataSet or Ob before they work.
    if (!OpenRows())
        return;
    // Painting asks for rows other than the current one, so values are read through the model by
    // row number and the data set's cursor stays where it is. A missing column gives an empty
    // text, which counts as document 0 or as a flag not set.
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        cds::TableModel* model = ctDBGrid->Model();
        if (!model || !GridDataSet)
            return;
        cds::ClientDataSet* rows = GridDataSet->ctClientDataSet1;
        auto value = [&](const QString& name) {
            const int column = model->ColumnOfField(rows->FindField(name));
            return column < 0 ? QString() : model->data(model->index(row, column), Qt::EditRole).toString().trimmed();
        };
        const QString icon = MovementIconName(FAssets, value(QStringLiteral("IDDOC_")).toInt(), value(QStringLiteral("ISVNPER_")),
                                              value(QStringLiteral("ISCORR_")), value(QStringLiteral("ISCREDIT_")));
        if (TAppConsole* console = AppConsole())
            console->AppIcons.Icon(ImageIndexByName(icon)).paint(painter, rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop);
    };
    if (!LoadFormSettings())
        FitToMainPanel();
    ctDBGrid->SyncFromDataSet();
}

TRegisterObForm::~TRegisterObForm()
{
    // The settings are saved before the aggregate is deleted. As the window deletes itself on
    // close, whoever passed the aggregate in must not delete it as well.
    SaveFormSettings();
    if (Ob)
        delete Ob.data();
}

bool TRegisterObForm::OpenRows()
{
    if (!Ob || !Ob->MainDataSet || !Ob->MainDataSet->IsReady)
        return false;
    TDnDataSet* rows = Ob->MainDataSet;
    // A ConnectId of -1 means no restriction, and rows that are already open are then used as they
    // are. Any other value is added as a condition before opening: 25 gives "(CONNECT_=25)".
    if (Ob->ConnectId != -1) {
        rows->AddCondition(QStringLiteral("(CONNECT_=") + QString::number(Ob->ConnectId) + QLatin1Char(')'), true);
        if (!rows->Open())
            return false;
    } else if (!rows->ctClientDataSet1->Active() && !rows->Open()) {
        return false;
    }
    // Rows run by date and then time; the id settles the order of movements that share both.
    rows->ctClientDataSet1->SetIndexFieldNames(QStringLiteral("DOCDATE_;DOCTIME_;ID_"));
    rows->ctClientDataSet1->SetReadOnly(true);
    rows->First();
    SetGridDataSet(rows);
    return true;
}

// The tests run in order of precedence. For assets, document 0 gives SCPRIHOD whatever the flags
// say, while document 12 with isVnPer "0" gives TECHNICAL; isCorr and isCredit play no part.
// Otherwise isVnPer wins over isCorr, and isCredit counts only when both are unset.
QString TRegisterObForm::MovementIconName(bool assets, int idDoc, const QString& isVnPer, const QString& isCorr,
                                          const QString& isCredit)
{
    // Empty, blank and "0" all mean not set; any other text means set.
    auto set = [](const QString& flag) { return !flag.trimmed().isEmpty() && flag.trimmed() != QLatin1String("0"); };
    if (assets) {
        if (idDoc == 0)
            return QStringLiteral("SCPRIHOD");
        return set(isVnPer) ? QStringLiteral("SCVNPER") : QStringLiteral("TECHNICAL");
    }
    if (set(isVnPer))
        return QStringLiteral("SCVNPER");
    if (set(isCorr))
        return QStringLiteral("TECHNICAL");
    return isCredit.trimmed() == QLatin1String("1") ? QStringLiteral("SCRASHOD") : QStringLiteral("SCPRIHOD");
}

QString TRegisterObForm::SortKeyOfColumn(const QString& fieldName)
{
    if (fieldName.isEmpty())
        return {};
    // Code and description columns of one reference share a sort key: IDCODE_SCLAD_ and
    // IDDESCR_SCLAD_ both become _SCLAD_. A plain column only gains the underscore, so DOCDATE_
    // becomes _DOCDATE_.
    for (const QString prefix : {QStringLiteral("IDCODE_"), QStringLiteral("IDDESCR_")})
        if (fieldName.startsWith(prefix))
            return QLatin1Char('_') + fieldName.mid(prefix.size());
    return QLatin1Char('_') + fieldName;
}

void TRegisterObForm::SortByColumn(int index)
{
    cds::Field* field = ctDBGrid->FieldOfIndex(index);
    if (!field || !Ob)
        return;
    // The aggregate receives its key first; then the grid's title-click handler runs for the same
    // column.
    Ob->SetIndexFields(SortKeyOfColumn(field->FieldName()));
    ctDBGridTitleClick(index);
}

void TRegisterObForm::cmdDocumentExecute()
{
    if (!GridDataSet || !GridDataSet->ctClientDataSet1->Active() || GridDataSet->ctClientDataSet1->IsEmpty())
        return;
    // A row with id 0 has no document behind it, so the command does nothing there.
    const int id = RefIdOf(GridDataSet->GetFieldValue(QStringLiteral("_IDDOC_")));
    if (id != 0)
        OpenDocumentById(id, 2);
}

void TRegisterObForm::Install()
{
    // Must run before either window is requested by its registered name. The returned form deletes
    // itself on close, so callers should not keep the bare pointer beyond that.
    MDIFormFactory().Register(QStringLiteral("TRegisterObForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TRegisterObForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
    MDIFormFactory().Register(QStringLiteral("TRegisterOSObForm"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TRegisterOSObForm(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
