/*
 * Adds two rules to the described form of one book: the account choices accept groups, and four
 * list edits each get a button that opens a checked choice of accounts. The constructor finds the
 * controls by object name, so a control absent from the description is skipped. A button passes
 * its tag to cmdSelectAccountsExecute, which turns the tag into a column, stores what was typed,
 * shows the chart of accounts and writes the new list back to the book's record. The column itself
 * is the only state shared between edit and dialog.
 */
#include "elementforms/uR0013RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "platform/cds/uClientDataSet.h"
#include "references/uAnalitFrame.h"
#include "references/uRefChoiceFrame.h"
#include "shell/dialogs/uChoiceDialogs.h"
#include "shell/dialogs/uDnButton.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

struct TAccountListEdit
{
    const char* Edit;
    const char* Button;
    // Runs from 1 to 4 and is the only link from a button to its column, through
    // AccountListColumn.
    int Tag;
};
const TAccountListEdit kListEdits[] = {{"ctDBEditDOAccount", "ctButtonAccount", 1},
                                       {"ctDBEditDOCorAccount", "ctButtonCorAccount", 2},
                                       {"ctDBEditDODopAccount", "ctButtonDopAccount", 3},
                                       {"ctDBEditDONUAccount", "ctButtonNUAccount", 4}};

}  // namespace

TR0013RefForm::TR0013RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    // A synthetic account with its sub-accounts may be chosen as well as a leaf account.
    for (const char* name : {"ctRefChoiceFrameFltrAccount", "ctRefChoiceFrameCorFltrAccount", "ctRefChoiceFrameDopFltrAccount",
                             "ctRefChoiceFrameNUFltrAccount"})
        if (auto* frame = Control<TRefChoiceFrame>(name)) {
            // The flag is set on the frame and also on its Reference where one already exists.
            frame->IncludeGroup = true;
            if (frame->Reference)
                frame->Reference->IncludeGroups(true);
            if (frame->ctSpeedButtonRefElement)
                frame->ctSpeedButtonRefElement->hide();
        }
    for (const char* name : {"ctAnalitFrameBS", "ctAnalitFrameKS", "ctAnalitFrameDS", "ctAnalitFrameNS"})
        if (auto* frame = Control<TAnalitFrame>(name); frame && frame->ctAccountFrame) {
            frame->ctAccountFrame->IncludeGroup = true;
            if (frame->ctAccountFrame->Reference)
                frame->ctAccountFrame->Reference->IncludeGroups(true);
        }

    // The lists of admissible accounts: a "..." button beside each edit.
    cmdSelectAccounts = new QAction(QStringLiteral("Выбрать счета"), this);
    cmdSelectAccounts->setObjectName(QStringLiteral("cmdSelectAccounts"));
    // Without a book or its data set the form counts as read-only: the buttons are made but stay
    // disabled.
    const bool readOnly = !FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly();
    for (const TAccountListEdit& e : kListEdits) {
        auto* edit = Control<QLineEdit>(e.Edit);
        if (!edit)
            continue;
        QPushButton* button = AddButtonBeside(edit, QString::fromLatin1(e.Button));
        button->setProperty("Tag", e.Tag);
        button->setEnabled(!readOnly);
        const int tag = e.Tag;
        connect(button, &QPushButton::clicked, this, [this, tag] { cmdSelectAccountsExecute(tag); });
    }
    ctPageControl->setCurrentIndex(0);
}

bool TR0013RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR0013RefForm");
}

// Tag 1 gives _ACCDOBS_, 2 _ACCDOKS_, 3 _ACCDODS_ and 4 _ACCDONS_. Any other tag gives an empty
// name, on which cmdSelectAccountsExecute returns.
QString TR0013RefForm::AccountListColumn(int tag)
{
    static const char* const sides[] = {"BS_", "KS_", "DS_", "NS_"};
    return tag >= 1 && tag <= 4 ? QStringLiteral("_ACCDO") + QLatin1String(sides[tag - 1]) : QString();
}

// Trims the codes, drops blank ones and ends each kept one with a semicolon: " 41", "" and "60"
// give "41;60;".
QString TR0013RefForm::AccountList(const QStringList& codes)
{
    QString list;
    for (const QString& c : codes)
        if (!c.trimmed().isEmpty())
            list += c.trimmed() + QLatin1Char(';');
    return list;
}

void TR0013RefForm::cmdSelectAccountsExecute(int tag)
{
    const QString column = AccountListColumn(tag);
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (column.isEmpty() || !set || set->ctClientDataSet1->ReadOnly())
        return;
    // The typing in the edit counts as the current list.
    StoreControls();
    // The chart in the order of its codes, with every account's name for the eye.
    QStringList codes, shown;
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), 0);
    chart.SetOrderBy(QStringLiteral("_CODE_"));
    chart.SetFetchAll(true);
    if (chart.Open())
        for (chart.First(); !chart.ctClientDataSet1->Eof(); chart.Next()) {
            const QString code = chart.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed();
            codes << code;
            shown << code + QLatin1Char(' ') + chart.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed();
        }
    // Read after StoreControls, so it already holds the text typed in the edit.
    const QString stored = set->GetFieldValue(column).toString().trimmed();
    const QStringList selection = stored.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString chosen = ChooseCheckedValues(codes, selection, QStringLiteral("Выбор счетов"), QStringLiteral("Выбрать"),
                                               QStringLiteral(";"), &shown, true);
    // An unchanged list leaves the record unedited and the form unmarked.
    if (chosen == stored)
        return;
    set->Edit();
    set->SetFieldValue(column, cds::Value(chosen), true);
    set->Post();
    MarkModified();
    LoadControls();
}
