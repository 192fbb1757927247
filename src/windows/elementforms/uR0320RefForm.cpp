/*
 * Drives two windows from one class, told apart by FormClass: TR0320RefForm for an allocation rule
 * and TR0321RefForm for an allocation base. The constructor lets the account frames of either
 * accept groups and then returns early for a base, so the extra label, edit and actions stay null
 * there. For a rule the ids in FLTRGVR_ are what is stored; the names in the edit are derived from
 * them by GroupNames, at the first show and after a new choice. FillBeforeWrite completes the
 * record with values the user need not type.
 */
#include "windows/elementforms/uR0320RefForm.h"

#include "core/data/uDataContext.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uAccount.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uWindowNames.h"
#include "windows/elementforms/uAccountRuleRefForm.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"
#include "engine/registers/uNUchet.h"
#include "shell/dialogs/uChoiceDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QList>
#include <QSet>
#include <QTimer>

namespace {

const QString kBasesBook = QStringLiteral("СПРАВОЧНИК.РАСПРЕДЕЛЕНИЕ_КЗ_БАЗА");


bool TaxAccountingOn()
{
    TNUchet* module = TNUchet::Current();
    // Callers rely on all three tests: once this returns true they use TNUchet::Current() and its
    // ExpenseKindGroups without checking either for null.
    return module && !module->IsDisabled() && module->ExpenseKindGroups;
}

// The ids of a stored list; what is not a number, and 0 (the value rows kept from the time the
// column was a mark), name no group.
QSet<int> IdsOf(const QString& list)
{
    // The list "3, x,0,3,12" gives the set 3 and 12: "x" fails the conversion, 0 is dropped and
    // the second 3 merges with the first. The order of the list is lost here.
    QSet<int> ids;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id > 0)
            ids.insert(id);
    }
    return ids;
}

}  // namespace

TR0320RefForm::TR0320RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // A missing reference or data set counts as read-only, which keeps the "..." button disabled.
    const bool readOnly = !FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly();
    const bool rule = FormClass == QLatin1String("TR0320RefForm");
    // The two windows hold different pairs of account frames, so the names are chosen first and
    // one loop serves both.
    const QList<const char*> frames = rule ? QList<const char*>{"ctAnalitFrameAccKZ", "ctAnalitFrameAccDT"}
                                           : QList<const char*>{"ctAnalitFrameBS", "ctAnalitFrameKS"};
    for (const char* name : frames)
        if (auto* frame = Control<TAnalitFrame>(name)) {
            frame->SetAllowGroups(true);
            if (frame->ctAccountFrame) {
                // As the frame's reference may not exist yet, the flag is kept on the frame and
                // passed on to the reference only where there is one.
                frame->ctAccountFrame->IncludeGroup = true;
                if (frame->ctAccountFrame->Reference)
                    frame->ctAccountFrame->Reference->IncludeGroups(true);
            }
        }
    if (!rule) {
        FitToContents();
        return;
    }

    // The label of the third account, above its frame.
    if (auto* dte = Control<TAnalitFrame>("ctAnalitFrameAccDTE"))
        if (auto* form = qobject_cast<QFormLayout*>(dte->parentWidget()->layout())) {
            int row = -1;
            QFormLayout::ItemRole role;
            // The row is -1 when the frame is not in this layout, and then nothing is inserted.
            // Otherwise inserting at the frame's own row pushes the frame down by one, so the
            // label lands above it across both columns.
            form->getWidgetPosition(dte, &row, &role);
            ctLabelAccDTE = new QLabel(QStringLiteral("Счет распределения ЕНВД:"), dte->parentWidget());
            ctLabelAccDTE->setObjectName(QStringLiteral("ctLabelAccDTE"));
            ctLabelAccDTE->setMinimumHeight(ctLabelAccDTE->sizeHint().height());
            if (row >= 0)
                form->insertRow(row, ctLabelAccDTE);
        }
    for (const char* name : {"ctDBCheckBoxBrLimit", "ctDBCheckBoxBrSzLnk"})
        if (auto* box = Control<QCheckBox>(name))
            connect(box, &QCheckBox::clicked, this, [this] { ctDBCheckBoxBrLimitClick(); });
    // No click has happened yet, so the caption is set once by hand from the state the box has
    // now.
    ctDBCheckBoxBrLimitClick();

    // The groups of expense kinds: a read-only edit of their names and the "..." choice, in the
    // group of the "Исключить" box.
    cmdShowGVR = new QAction(QStringLiteral("Показать список ГВР"), this);
    cmdShowGVR->setObjectName(QStringLiteral("cmdShowGVR"));
    cmdRefreshGVR = new QAction(QStringLiteral("Обновить список ГВР"), this);
    cmdRefreshGVR->setObjectName(QStringLiteral("cmdRefreshGVR"));
    connect(cmdShowGVR, &QAction::triggered, this, [this] { cmdShowGVRExecute(); });
    connect(cmdRefreshGVR, &QAction::triggered, this, [this] { cmdRefreshGVRExecute(); });
    addAction(cmdRefreshGVR);
    if (auto* exclude = Control<QCheckBox>("ctDBCheckBoxGVR"))
        if (auto* form = qobject_cast<QFormLayout*>(exclude->parentWidget()->layout())) {
            ctEditGVR = new QLineEdit(exclude->parentWidget());
            ctEditGVR->setObjectName(QStringLiteral("ctEditGVR"));
            ctEditGVR->setReadOnly(true);
            auto* button = new QPushButton(QStringLiteral("..."), exclude->parentWidget());
            button->setObjectName(QStringLiteral("ctDnButtonGVR"));
            button->setFixedWidth(28);
            // Without tax accounting there are no groups to choose from.
            button->setEnabled(!readOnly && TaxAccountingOn());
            connect(button, &QPushButton::clicked, cmdShowGVR, &QAction::trigger);
            auto* line = new QHBoxLayout;
            line->addWidget(ctEditGVR, 1);
            line->addWidget(button);
            // Row 0 puts the edit and its button above the box; the nested layout keeps them
            // together in a single form row.
            form->insertRow(0, line);
        }

    // "База распределения" in the bottom panel, beside the write and close buttons.
    cmdBazaRaspred = new QAction(QStringLiteral("База распределения"), this);
    cmdBazaRaspred->setObjectName(QStringLiteral("cmdBazaRaspred"));
    connect(cmdBazaRaspred, &QAction::triggered, this, [this] { cmdBazaRaspredExecute(); });
    AddBottomButton(cmdBazaRaspred, QStringLiteral("ctBitBtnBR"));
    ctPageControl->setCurrentIndex(0);
    FitToContents();
}

bool TR0320RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0320RefForm") || formClass == QLatin1String("TR0321RefForm");
}

void TR0320RefForm::showEvent(QShowEvent* e)
{
    TDataElementRefForm::showEvent(e);
    // A window can be shown many times, but the names are needed once. The dynamic property is
    // unset at first, which reads as false, and from the second show on it stops the refresh.
    if (FormClass == QLatin1String("TR0320RefForm") && !property("GroupsShown").toBool()) {
        setProperty("GroupsShown", true);
        cmdRefreshGVRExecute();
        // The account frames take their full height once shown: the window follows.
        QTimer::singleShot(0, this, [this] { FitToContents(); });
    }
}

void TR0320RefForm::ctDBCheckBoxBrLimitClick()
{
    // Clicks on either of the two connected boxes lead here, yet only ctDBCheckBoxBrLimit decides
    // the text; where it is missing the caption for ЕНВД is used.
    auto* limit = Control<QCheckBox>("ctDBCheckBoxBrLimit");
    if (ctLabelAccDTE)
        ctLabelAccDTE->setText(limit && limit->isChecked() ? QStringLiteral("Счет расп. сверх лимита:")
                                                           : QStringLiteral("Счет распределения ЕНВД:"));
}

QString TR0320RefForm::GroupNames(TDnDataSet* groups, const QString& ids)
{
    const QSet<int> wanted = IdsOf(ids);
    QStringList names;
    if (!groups || wanted.isEmpty() || !groups->ctClientDataSet1->Active())
        return QString();
    // The walk moves the cursor of the data set passed in and leaves it at the end, which matters
    // to callers because the tax accounting module shares that set. For ids "7,2" and groups
    // stored as 2 "A", 7 "B" the result is "A", "B"; an id without a group adds nothing.
    cds::ClientDataSet* c = groups->ctClientDataSet1;
    for (c->First(); !c->Eof(); c->Next())
        if (wanted.contains(groups->GetFieldValue(QStringLiteral("_ID_")).toInt()))
            names << QLatin1Char('"') + groups->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed() + QLatin1Char('"');
    return names.join(QStringLiteral(", "));
}

void TR0320RefForm::cmdRefreshGVRExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!ctEditGVR || !HasColumn(set, QStringLiteral("FLTRGVR_")) || !TaxAccountingOn())
        return;
    const QString ids = set->GetFieldValue(QStringLiteral("_FLTRGVR_")).toString().trimmed();
    // An empty list leaves the edit as it is. When the user unchecks every group,
    // cmdShowGVRExecute clears the edit itself, since GroupNames returns an empty text.
    if (ids.isEmpty())
        return;
    ctEditGVR->setText(GroupNames(TNUchet::Current()->ExpenseKindGroups, ids));
}

void TR0320RefForm::cmdShowGVRExecute()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!ctEditGVR || !HasColumn(set, QStringLiteral("FLTRGVR_")) || set->ctClientDataSet1->ReadOnly() || !TaxAccountingOn())
        return;
    // Typed values go into the record before the dialog opens, because the record is edited and
    // posted below; a value that cannot be stored ends the command here.
    if (!StoreControls())
        return;
    const QString stored = set->GetFieldValue(QStringLiteral("_FLTRGVR_")).toString().trimmed();
    TDnDataSet* groups = TNUchet::Current()->ExpenseKindGroups;
    // The names are made here from the chosen ids, as the edit shows them when the form opens.
    QString names;
    const QString chosen = ChooseReferenceRecords(groups, stored, QStringLiteral("СПРАВОЧНИК.НУ_ГРУППЫ_ВИДОВ_РАСХОДОВ"),
                                                  QStringLiteral("Вид расхода"), QStringLiteral("Выбрать"), names);
    // An unchanged list ends here without a post or a modified mark. The comparison is of text, so
    // the same ids in another order count as a change.
    if (chosen == stored)
        return;
    set->Edit();
    set->SetFieldValue(QStringLiteral("_FLTRGVR_"), cds::Value(chosen), true);
    set->Post();
    ctEditGVR->setText(GroupNames(groups, chosen));
    MarkModified();
}

void TR0320RefForm::cmdBazaRaspredExecute()
{
    OpenOwnedBook(kBasesBook);
}

void TR0320RefForm::FillBeforeWrite(TDnDataSet* set)
{
    // What was typed is in the record first; what is filled here is shown back.
    if (!StoreControls())
        return;  // reported; the common write stops at the same value
    TDnDataContext* ctx = DnDataContext();
    set->Edit();
    // In budget mode the record is stamped "1" where the book has this column; outside it the
    // stored value is not touched.
    if (ctx && ctx->BudgetMode() && HasColumn(set, QStringLiteral("ISBUDJET_")))
        set->SetFieldValue(QStringLiteral("_ISBUDJET_"), cds::Value(QStringLiteral("1")), true);
    if (FormClass == QLatin1String("TR0321RefForm") && set->GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed().isEmpty()) {
        // An unnamed base is named by its account (else by its correspondent account).
        int account = HasColumn(set, QStringLiteral("IDACCBS_")) ? set->GetFieldValue(QStringLiteral("_IDACCBS_")).toInt() : 0;
        // The correspondent account is asked only when the first one is 0 or has no column: with
        // IDACCBS_ = 0 and IDACCKS_ = 15 the base is named by the code of account 15.
        if (account == 0 && HasColumn(set, QStringLiteral("IDACCKS_")))
            account = set->GetFieldValue(QStringLiteral("_IDACCKS_")).toInt();
        const QString code = TAccountRuleRefForm::AccountCode(account).trimmed();
        // Where no code is found the name stays empty and is not overwritten with blanks.
        if (!code.isEmpty())
            set->SetFieldValue(QStringLiteral("_DESCR_"), cds::Value(code), true);
    }
    set->Post();
    LoadControls();
}
