/*
 * Adds two commands to the shared element form: copying entry templates from another operation and
 * opening the settings the operation owns. The constructor lets the account choices take groups
 * and creates the actions with their buttons; the idle pass then enables or hides them from the
 * current record. The idle pass uses both actions without a null check, so they must be created
 * before it first runs. The copy works through two data sets of its own and writes its rows at
 * once, so it needs an operation that already has an id.
 */
#include "windows/elementforms/uR0009RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uMessageBox.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString kEntries = QStringLiteral("СПРАВОЧНИК.ПРОВОДКИ");
const QString kSettings = QStringLiteral("СПРАВОЧНИК.НАСТРОЙКА_ОПЕРАЦИЙ");

}  // namespace

TR0009RefForm::TR0009RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // Restrictions and default accounts may name a synthetic account with its sub-accounts.
    for (const char* name : {"ctRefChoiceFrameFltrAccount", "ctRefChoiceFrameCorFltrAccount", "ctRefChoiceFrameDopFltrAccount",
                             "ctRefChoiceFrameXFltrAccount", "ctRefChoiceFrameNUFltrAccount"})
        if (auto* frame = Control<TRefChoiceFrame>(name)) {
            // The frame and its reference each hold their own flag, and the reference may be null,
            // so the two are set separately.
            frame->IncludeGroup = true;
            if (frame->Reference)
                frame->Reference->IncludeGroups(true);
        }
    // Here the account choice sits one level down, inside the analytics frame, and needs its own
    // null check.
    for (const char* name : {"ctAnalitFrameBS", "ctAnalitFrameKS", "ctAnalitFrameDS", "ctAnalitFrameXS", "ctAnalitFrameNS"})
        if (auto* frame = Control<TAnalitFrame>(name); frame && frame->ctAccountFrame) {
            frame->ctAccountFrame->IncludeGroup = true;
            if (frame->ctAccountFrame->Reference)
                frame->ctAccountFrame->Reference->IncludeGroups(true);
        }
    // The budget mark is set by the write alone.
    if (auto* box = Control<QCheckBox>("ctDBCheckBoxIsBudjet"))
        box->setEnabled(false);

    AddAccountListButtons([this](int tag) { cmdSelectAccountsExecute(tag); });

    cmdFillEntries = new QAction(QStringLiteral("Проводки из операции"), this);
    cmdFillEntries->setObjectName(QStringLiteral("cmdFillEntries"));
    connect(cmdFillEntries, &QAction::triggered, this, [this] { cmdFillEntriesExecute(); });
    cmdOpenRefVar = new QAction(QStringLiteral("Настройка"), this);
    cmdOpenRefVar->setObjectName(QStringLiteral("cmdOpenRefVar"));
    connect(cmdOpenRefVar, &QAction::triggered, this, [this] { cmdOpenRefVarExecute(); });
    // When the OK button is missing or its panel has no box layout, no buttons are made and both
    // pointers stay null. The actions exist either way, so later code tests only the buttons.
    if (ctBitBtnOK)
        if (auto* panel = qobject_cast<QBoxLayout*>(ctBitBtnOK->parentWidget()->layout())) {
            ctBitBtnFillEntries = new QPushButton(cmdFillEntries->text(), ctBitBtnOK->parentWidget());
            ctBitBtnFillEntries->setObjectName(QStringLiteral("ctBitBtnFillEntries"));
            connect(ctBitBtnFillEntries, &QPushButton::clicked, cmdFillEntries, &QAction::trigger);
            panel->insertWidget(0, ctBitBtnFillEntries);
            ctDnButtonOpenRefVar = new QPushButton(cmdOpenRefVar->text(), ctBitBtnOK->parentWidget());
            ctDnButtonOpenRefVar->setObjectName(QStringLiteral("ctDnButtonOpenRefVar"));
            ctDnButtonOpenRefVar->hide();
            connect(ctDnButtonOpenRefVar, &QPushButton::clicked, cmdOpenRefVar, &QAction::trigger);
            panel->insertWidget(1, ctDnButtonOpenRefVar);
        }
    ctPageControl->setCurrentIndex(0);
    ApplicationEvents1Idle();
}

bool TR0009RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0009RefForm");
}

// The state is worked out anew from the record on each pass, so a newly stored type or source
// operation takes effect at the next one. Without a data set the actions keep their last state.
// HasColumn takes the bare column name, RecordValue the same name with a leading underscore.
void TR0009RefForm::ApplicationEvents1Idle()
{
    TDataElementRefForm::ApplicationEvents1Idle();
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    const bool readOnly = set->ctClientDataSet1->ReadOnly();
    // The copies need a written operation to own them.
    const bool canFill = !readOnly && HasColumn(set, QStringLiteral("IDFROMOP_")) && RecordValue(set, QStringLiteral("_IDFROMOP_")).toInt() != 0
                         && RecordValue(set, QStringLiteral("_ID_")).toInt() != 0;
    cmdFillEntries->setEnabled(canFill);
    if (ctBitBtnFillEntries)
        ctBitBtnFillEntries->setEnabled(canFill);
    // A missing column gives an empty type, which matches neither name, so the settings command is
    // simply hidden.
    const QString type = HasColumn(set, QStringLiteral("TYPEOPER_")) ? RecordValue(set, QStringLiteral("_TYPEOPER_")).toString().trimmed() : QString();
    const bool settings = type == QStringLiteral("САЛЬДО_ВД") || type == QStringLiteral("СТОРНО_ВД");
    cmdOpenRefVar->setVisible(settings);
    if (ctDnButtonOpenRefVar)
        ctDnButtonOpenRefVar->setVisible(settings);
}

// Leaves the record alone in the ЛОРТ application, outside budget mode or when the column is
// missing. Otherwise the mark becomes 1 whatever it held before.
void TR0009RefForm::FillBeforeWrite(TDnDataSet* set)
{
    TAppConsole* console = AppConsole();
    TDnDataContext* ctx = DnDataContext();
    const bool lort = console && console->ApplicationKind == QStringLiteral("ЛОРТ");
    if (lort || !ctx || !ctx->BudgetMode() || !HasColumn(set, QStringLiteral("ISBUDJET_")))
        return;
    // Typed values must reach the record first, because LoadControls below refills the controls
    // from it.
    if (!StoreControls())
        return;
    set->Edit();
    set->SetFieldValue(QStringLiteral("_ISBUDJET_"), cds::Value(QStringLiteral("1")), true);
    set->Post();
    LoadControls();
}

// Storing the controls first makes a source operation just chosen on the screen count before the
// form itself is written.
int TR0009RefForm::cmdFillEntriesExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || set->ctClientDataSet1->ReadOnly() || !StoreControls())
        return 0;
    const int from = HasColumn(set, QStringLiteral("IDFROMOP_")) ? RecordValue(set, QStringLiteral("_IDFROMOP_")).toInt() : 0;
    const int id = RecordValue(set, QStringLiteral("_ID_")).toInt();
    if (from == 0 || id == 0)
        return 0;
    if (ShowMessageBox(QStringLiteral("Добавить в текущую операцию проводки из шаблона?"), QStringLiteral("Операция"),
                       MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return 0;
    TDnDataSet source(nullptr, kEntries, 0);
    TDnDataSet target(nullptr, kEntries, 0);
    if (!source.IsReady || !target.IsReady)
        return 0;
    source.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(from)));
    source.SetOrderBy(QStringLiteral("_ID_"));
    source.SetFetchAll(true);
    // The target is opened on this operation's existing entries and nothing is removed from it, so
    // running the command twice adds the templates twice.
    target.AddFieldCondition(QStringLiteral("_OWNER_"), cds::Value(qint64(id)));
    if (!source.Open() || !target.Open())
        return 0;
    int copied = 0;
    for (source.First(); !source.ctClientDataSet1->Eof(); source.Next()) {
        target.CopyRecordFrom(&source);
        target.Edit();
        // The owner is set after the copy, so the row belongs to this operation whatever owner the
        // source row carried.
        target.SetFieldValue(QStringLiteral("_OWNER_"), cds::Value(qint64(id)), true);
        target.Post();
        // Each row is applied before the next is read. The first failure ends the loop and the
        // count covers the rows before it: when the third of five fails, 2 is returned.
        if (!target.ApplyUpdates())
            break;
        ++copied;
    }
    return copied;
}

void TR0009RefForm::cmdOpenRefVarExecute()
{
    OpenOwnedBook(kSettings);
}

void TR0009RefForm::cmdSelectAccountsExecute(int tag)
{
    // The order must follow the button tags: tag 4 takes sides[3] and gives "_ACCDONS_", tag 5
    // gives "_ACCDOXS_". Other tags open no dialog.
    static const char* const sides[] = {"BS_", "KS_", "DS_", "NS_", "XS_"};
    if (tag >= 1 && tag <= 5)
        ChooseAccountList(QStringLiteral("_ACCDO") + QLatin1String(sides[tag - 1]));
}
