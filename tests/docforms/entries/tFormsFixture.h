#pragma once
// What the form tests share: the newest form of a class made the active window, a journal of
// "Журналы" opened and a document opened from it, typing into an
// edit by object name as the user leaves it, an element chosen by the text typed into a choice
// frame's find box, pressing a bottom button after the idle step,
// "Синхронизация" of one row, and closing every document form at the end of a test.

#include "docforms/base/uCustomDocumentForm.h"

#include "engine/documents/uDocument.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "shell/mainwindow/uObjectRunner.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tFormsFixture {

inline QString FormText(const cds::Value& v)
{
    return DataLayer::ValueText(v).trimmed();
}

// The form opened since the given windows were listed, made the active window (the commands
// follow their base commands only in the active form).
template <typename Form>
QPointer<Form> LastOf(const QWidgetList& before = {})
{
    Form* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<Form*>(w); f && !before.contains(w))
            found = f;
    if (found) {
        found->show();
        QApplication::setActiveWindow(found);
        found->activateWindow();
        QApplication::processEvents();
    }
    return found;
}

// The journal window of a "Журналы" command's number, opened as the menu opens it.
template <typename Journal>
QPointer<Journal> OpenJournal(int number)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    RunJournalByNumber(nullptr, number, 0);
    return LastOf<Journal>(before);
}

// The document of an id opened from a journal window: its record made current, "Редактировать".
template <typename Form, typename Journal>
QPointer<Form> EditFromJournal(Journal* journal, int id)
{
    if (!journal->Journal->MainDataSet->LocateRecord(QStringLiteral("_ID_"), cds::Value(id)))
        return nullptr;
    journal->ApplicationEvents1Idle();
    const QWidgetList before = QApplication::topLevelWidgets();
    journal->cmdEdit->trigger();
    return LastOf<Form>(before);
}

// Every top-level window of the class goes.
template <typename Window>
void CloseWindowsOf()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<Window*>(w))
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
}

inline void CloseForms()
{
    CloseWindowsOf<TCustomDocumentForm>();
}

inline bool Press(TCustomDocumentForm* form, const char* button)
{
    form->ApplicationEvents1Idle();
    auto* b = form->findChild<QPushButton*>(QString::fromLatin1(button));
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

inline void Type(QWidget* form, const char* name, const QString& text)
{
    auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_TRUE(edit) << name;
    edit->setText(text);
    edit->setModified(true);
    emit edit->editingFinished();
}

// The element found in the frame's book by the text typed into its find box, as the user picks
// the first line offered.
inline void Choose(TRefChoiceFrame* frame, const QString& text)
{
    ASSERT_TRUE(frame);
    frame->ShowFindBox();
    frame->ctComboBoxFind->lineEdit()->clear();
    frame->ctComboBoxFind->lineEdit()->insert(text);  // as typed: the find follows the user's edits
    ASSERT_GT(frame->ctComboBoxFind->count(), 0) << text.toStdString();
    emit frame->ctComboBoxFind->activated(0);
}

// One row of a "Синхронизация" check: the row's item (also its first analytic), debit account and
// second analytic before, and the account and second analytic wanted after.
struct TSyncRowCase
{
    int Item, Account, Second, WantAccount, WantSecond;
};
// The header's debit account with `headerSecond` as its second analytic (the first empty), the
// current row (a new one when there is none) as the case has it, then the form's "Синхронизация"
// with budget mode on for the command only when `budget`; the row's first analytic is its own.
inline void CheckRowSynchronisation(TCustomDocumentForm* form, int headerAccount, int headerSecond, const TSyncRowCase& c, bool budget,
                                    bool& budgetMode)
{
    TDnDataSet* header = form->Document->Header;
    header->Edit();
    header->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(headerAccount));
    header->SetFieldValue(QStringLiteral("_IDANL1BS_"), cds::Value(0));
    header->SetFieldValue(QStringLiteral("_IDANL2BS_"), cds::Value(headerSecond));
    header->Post();
    TDnDataSet* rows = form->Document->Rows;
    if (rows->RecordCount() == 0) {
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
    } else {
        rows->Edit();
    }
    rows->SetFieldValue(QStringLiteral("_IDNOM_"), cds::Value(c.Item));
    rows->SetFieldValue(QStringLiteral("_IDACCBS_"), cds::Value(c.Account));
    rows->SetFieldValue(QStringLiteral("_IDANL1BS_"), cds::Value(c.Item));
    rows->SetFieldValue(QStringLiteral("_IDANL2BS_"), cds::Value(c.Second));
    rows->Post();
    form->ApplicationEvents1Idle();
    auto* sync = form->findChild<QAction*>(QStringLiteral("cmdCheckAnalit"));
    ASSERT_TRUE(sync);
    ASSERT_TRUE(sync->isEnabled());
    // Budget mode for the command only: the test configuration holds the ordinary chart of
    // accounts, whose account frames the form opened with.
    budgetMode = budget;
    sync->trigger();
    budgetMode = false;
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDACCBS_"))), c.WantAccount);
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL1BS_"))), c.Item) << "the item's level is the row's own";
    EXPECT_EQ(RefIdOf(rows->GetFieldValue(QStringLiteral("_IDANL2BS_"))), c.WantSecond);
}

}  // namespace tFormsFixture
