/*
 * Edits which codes are admissible for an account, as checks in a list that the record stores as
 * bracketed text. The constructor builds the list and its two buttons, then FillKOSGUList makes
 * the items and LoadKOSGUChecks sets their checks from the record. The list is locked until its
 * button is pressed; a second press saves through SaveKOSGUChecks, and the other button reloads
 * the stored checks. The code and name of the element are taken from the chosen account by
 * TakeAccountName, both at the choice and again before writing.
 */
#include "windows/elementforms/uR1014RefForm.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "core/util/uTextUtils.h"
#include "platform/cds/uClientDataSet.h"
#include "windows/references/uRefChoiceFrame.h"
#include "shell/console/uAppConsole.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

TR1014RefForm::TR1014RefForm(const QString& formClass, const QString& kind, QObject* book, const QString& caption, int imageIndex)
    : TDataElementRefForm(formClass, kind, book, caption, imageIndex)
{
    ctPageControl->setCurrentIndex(0);
    // The element is named by its account.
    ctDBEditCode->setEnabled(false);
    // Code and name are locked because TakeAccountName overwrites them from the chart of accounts.
    ctDBEditDescr->setEnabled(false);
    if (auto* list = Control<QLineEdit>("ctDBEditKOSGUList"))
        list->setEnabled(false);
    if (auto* account = Control<TRefChoiceFrame>("ctRefChoiceFrameAccount")) {
        // Groups can be chosen as well as single accounts, so the flag is set on the frame and
        // also on its reference when that already exists.
        account->IncludeGroup = true;
        if (account->Reference)
            account->Reference->IncludeGroups(true);
        account->OnChoose = [this](TRefChoiceFrame*) {
            MarkModified();
            ChangeRecord([this](TDnDataSet* set) { TakeAccountName(set); });
        };
    }

    // The list of admissible codes under its label, disabled until "Список".
    ctLabelKOSGUList = new QLabel(QStringLiteral("Список допустимых КОСГУ"), ctTabSheetCommonInfo);
    ctLabelKOSGUList->setObjectName(QStringLiteral("ctLabelKOSGUList"));
    ctCheckListBoxKOSGUList = new QListWidget(ctTabSheetCommonInfo);
    ctCheckListBoxKOSGUList->setObjectName(QStringLiteral("ctCheckListBoxKOSGUList"));
    ctCheckListBoxKOSGUList->setEnabled(false);
    // The rows are added to the first item of the page's layout, and just when that item is itself
    // a form layout.
    if (auto* form = qobject_cast<QFormLayout*>(ctTabSheetCommonInfo->layout()->itemAt(0)->layout())) {
        form->addRow(ctLabelKOSGUList);
        form->addRow(ctCheckListBoxKOSGUList);
    }
    if (ctBitBtnOK)
        if (auto* panel = qobject_cast<QBoxLayout*>(ctBitBtnOK->parentWidget()->layout())) {
            ctBitBtnKOSGUList = new QPushButton(QStringLiteral("Список"), ctBitBtnOK->parentWidget());
            ctBitBtnKOSGUList->setObjectName(QStringLiteral("ctBitBtnKOSGUList"));
            ctBitBtnKOSGUListExit = new QPushButton(QStringLiteral("Отменить"), ctBitBtnOK->parentWidget());
            ctBitBtnKOSGUListExit->setObjectName(QStringLiteral("ctBitBtnKOSGUListExit"));
            // Hidden until SetListEditing shows it, as there is nothing to cancel before editing
            // starts.
            ctBitBtnKOSGUListExit->hide();
            panel->insertWidget(0, ctBitBtnKOSGUList);
            panel->insertWidget(1, ctBitBtnKOSGUListExit);
            connect(ctBitBtnKOSGUList, &QPushButton::clicked, this, [this] { ctBitBtnKOSGUListClick(); });
            connect(ctBitBtnKOSGUListExit, &QPushButton::clicked, this, [this] { ctBitBtnKOSGUListExitClick(); });
            const bool readOnly = !FReference || !FReference->MainDataSet || FReference->MainDataSet->ctClientDataSet1->ReadOnly();
            ctBitBtnKOSGUList->setEnabled(!readOnly);
        }
    // The items must exist before the checks are loaded, because LoadKOSGUChecks walks the items
    // of the list.
    FillKOSGUList();
    LoadKOSGUChecks();

    // Without the КБК kinds by source only one group of kinds.
    TAppConsole* console = AppConsole();
    // With no console the groups stay as they are; they are hidden just when the console reports
    // that kinds by source are off.
    if (console && !console->KosguBySource) {
        for (const char* name : {"ctGroupBoxKBKPD", "ctGroupBoxKBKCS"})
            if (auto* box = findChild<QGroupBox*>(QString::fromLatin1(name)))
                box->hide();
        if (auto* box = findChild<QGroupBox*>(QStringLiteral("ctGroupBoxKBKBT")))
            box->setTitle(QStringLiteral(" Виды КБК "));
    }
    FIsModified = false;
}

bool TR1014RefForm::Serves(const QString& formClass)
{
    return formClass == QLatin1String("TR1014RefForm");
}

QString TR1014RefForm::KosguListText(const QStringList& codes)
{
    QString text;
    // Three-character codes take five characters each, so 211 and 212 give [211][212], ten in all.
    // SaveKOSGUChecks measures this text against the columns.
    for (const QString& code : codes)
        text += QLatin1Char('[') + code + QLatin1Char(']');
    return text;
}

void TR1014RefForm::FillKOSGUList()
{
    ctCheckListBoxKOSGUList->clear();
    // Every code of the book, groups too, in the order of the codes.
    TDnDataSet set(nullptr, QStringLiteral("СПРАВОЧНИК.КОСГУ"), 0);
    // When the book is not ready or does not open, the list stays empty.
    if (!set.IsReady)
        return;
    set.SetOrderBy(QStringLiteral("_CODE_"));
    set.SetFetchAll(true);
    if (!set.Open())
        return;
    for (set.First(); !set.ctClientDataSet1->Eof(); set.Next()) {
        // The item text begins with the code, and both loading and saving take its first three
        // characters as the code. Changing this format means changing them too.
        auto* item = new QListWidgetItem(set.GetFieldValue(QStringLiteral("_CODE_")).toString().trimmed() + QLatin1Char(' ')
                                             + set.GetFieldValue(QStringLiteral("_DESCR_")).toString().trimmed(),
                                         ctCheckListBoxKOSGUList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TR1014RefForm::LoadKOSGUChecks()
{
    FSelection.clear();
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set)
        return;
    // The two columns are joined before reading. SaveKOSGUChecks divides the text in front of a
    // bracket, so the joined text has its codes whole.
    QString text = RecordValue(set, QStringLiteral("_KOSGULIST_")).toString().trimmed();
    if (HasColumn(set, QStringLiteral("KOSGULST2_")))
        text += RecordValue(set, QStringLiteral("_KOSGULST2_")).toString().trimmed();
    ExtractEnclosedStrings(text, QLatin1Char('['), QLatin1Char(']'), FSelection);
    for (int i = 0; i < ctCheckListBoxKOSGUList->count(); ++i) {
        QListWidgetItem* item = ctCheckListBoxKOSGUList->item(i);
        item->setCheckState(FSelection.contains(item->text().left(3)) ? Qt::Checked : Qt::Unchecked);
    }
}

// Works in three steps: collect the checked codes, find where their text can be divided between
// the columns, and write once it is known to fit. A failure leaves both the record and FSelection
// as they were.
bool TR1014RefForm::SaveKOSGUChecks()
{
    TDnDataSet* set = FReference ? FReference->MainDataSet : nullptr;
    if (!set || set->ctClientDataSet1->ReadOnly())
        return false;
    QStringList selection;
    for (int i = 0; i < ctCheckListBoxKOSGUList->count(); ++i)
        if (ctCheckListBoxKOSGUList->item(i)->checkState() == Qt::Checked)
            selection << ctCheckListBoxKOSGUList->item(i)->text().left(3);
    const QString text = KosguListText(selection);
    auto size = [set](const char* column) {
        const cds::Field* f = set->ctClientDataSet1->FindField(QString::fromLatin1(column));
        // An absent column counts as size 0, so the fitting test below needs no separate case for
        // it.
        return f ? f->Size() : 0;
    };
    const int first = size("KOSGULIST_");
    const int second = size("KOSGULST2_");
    // The list goes over both columns whole or not at all, and a code is never split.
    int cut = qMin(int(text.size()), first);
    // Steps back to the start of a code. If the first column holds 12 characters, [211][212][213]
    // has 15 and the cut starts at 12, inside the third code; it moves back to 10, leaving
    // [211][212] for the first column and five characters for the second.
    while (cut > 0 && cut < text.size() && text.at(cut) != QLatin1Char('['))
        --cut;
    if (first <= 0 || text.size() - cut > second) {
        ShowInvalidValue(QStringLiteral("[Список КОСГУ =") + text + QLatin1Char(']'));
        return false;
    }
    FSelection = selection;
    ChangeRecord([&](TDnDataSet* record) {
        record->Edit();
        record->SetFieldValue(QStringLiteral("_KOSGULIST_"), cds::Value(text.left(cut)), true);
        // The second column is written even when nothing is left for it, which clears the rest of
        // an earlier, longer list.
        if (second > 0)
            record->SetFieldValue(QStringLiteral("_KOSGULST2_"), cds::Value(text.mid(cut)), true);
        record->Post();
    });
    MarkModified();
    return true;
}

void TR1014RefForm::SetListEditing(bool editing)
{
    // The enabled state of the list doubles as the editing flag that ctBitBtnKOSGUListClick reads.
    ctCheckListBoxKOSGUList->setEnabled(editing);
    if (ctBitBtnKOSGUList)
        ctBitBtnKOSGUList->setText(editing ? QStringLiteral("Сохранить") : QStringLiteral("Список"));
    if (ctBitBtnKOSGUListExit)
        ctBitBtnKOSGUListExit->setVisible(editing);
    QFont font = ctLabelKOSGUList->font();
    font.setBold(editing);
    ctLabelKOSGUList->setFont(font);
}

void TR1014RefForm::ctBitBtnKOSGUListClick()
{
    if (!ctCheckListBoxKOSGUList->isEnabled()) {
        SetListEditing(true);
        return;
    }
    // A list that does not fit stays in editing for the user to correct.
    if (SaveKOSGUChecks())
        SetListEditing(false);
}

void TR1014RefForm::ctBitBtnKOSGUListExitClick()
{
    SetListEditing(false);
    // Reading the record again drops the checks changed since the last save.
    LoadKOSGUChecks();
}

void TR1014RefForm::TakeAccountName(TDnDataSet* set)
{
    TAppConsole* console = AppConsole();
    const int account = RecordValue(set, QStringLiteral("_IDACC_")).toInt();
    TDnDataSet chart(nullptr, QStringLiteral("СПРАВОЧНИК.ПЛАН_СЧЕТОВ"), 0);
    chart.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(qint64(account)));
    // An id of 0 ends the test before the chart is opened. With no account found the record keeps
    // its present code and name.
    if (account == 0 || !chart.Open() || chart.ctClientDataSet1->IsEmpty())
        return;
    Q_UNUSED(console);
    set->Edit();
    set->SetFieldValue(QStringLiteral("_CODE_"), chart.GetFieldValue(QStringLiteral("_CODE_")), true);
    set->SetFieldValue(QStringLiteral("_DESCR_"), chart.GetFieldValue(QStringLiteral("_DESCR_")), true);
    set->Post();
}

void TR1014RefForm::FillBeforeWrite(TDnDataSet* set)
{
    // The controls go into the record first, so that the account read from it is the one on the
    // screen. If that fails, nothing is taken from the chart.
    if (!StoreControls())
        return;
    TakeAccountName(set);
    // Shows the code and name just taken, since the edits still hold the former ones.
    LoadControls();
}
