/*
 * Moves shared header values between a document's data sets and the widgets that show them: the
 * purpose text, the counterparty's settlement account and radio choices. The purpose uses "\n" in
 * the memo and "\r\n" in storage, so LoadPurpose converts one way while StorePurpose and LimitMemo
 * measure and write through StoredForm. Writers leave a read-only set alone, and their bool
 * results let the caller mark its form as modified. AddRadioGroup creates the buttons that
 * BindRadioGroup then connects and ShowRadioGroup fills from the set.
 */
#include "docforms/bank/uBankFormKit.h"

#include "docforms/bank/uPaymentPurpose.h"
#include "docforms/cash/uCashFormKit.h"
#include "docforms/base/uCustomDocumentForm.h"
#include "docforms/base/uDocFormCommands.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uTextUtils.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QLineEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

using namespace CashFormKit;

namespace BankFormKit {

namespace {

// Reducing everything to "\n" first makes mixed input come out even: "a\r\nb\nc" becomes
// "a\r\nb\r\nc", where a direct replacement would turn the first break into "\r\r\n".
QString StoredForm(const QString& memoText)
{
    QString t = memoText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString Part(TDnDataSet* header, int n)
{
    return DataLayer::ValueText(header->GetFieldValue(QStringLiteral("_NAZNPL0%1_").arg(n)));
}

}  // namespace

QString LoadPurpose(TDnDataSet* header)
{
    if (!header || !HasColumn(header, QStringLiteral("NAZNPL01_")))
        return QString();
    QString text = PaymentPurpose::LoadText(Part(header, 1), Part(header, 2), Part(header, 3));
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

bool StorePurpose(TDnDataSet* header, const QString& memoText)
{
    if (!header || header->ctClientDataSet1->ReadOnly() || !HasColumn(header, QStringLiteral("NAZNPL01_")))
        return false;
    const QString stored = StoredForm(memoText);
    const QStringList parts = PaymentPurpose::StoredParts(stored);
    bool same = true;
    // Trailing spaces are ignored on both sides, so padding in the stored parts does not count as
    // a change and leaving an untouched memo writes nothing. StoredParts has to give at least
    // three parts here.
    for (int n = 1; n <= 3; ++n)
        same = same && TrimRightText(Part(header, n)) == TrimRightText(parts.at(n - 1));
    if (same)
        return false;
    header->Edit();
    for (int n = 1; n <= 3; ++n)
        header->SetFieldValue(QStringLiteral("_NAZNPL0%1_").arg(n), cds::Value(parts.at(n - 1)));
    header->Post();
    return true;
}

QPair<bool, bool> LimitMemo(QPlainTextEdit* memo)
{
    QString text = memo->toPlainText();
    bool lines = PaymentPurpose::CutExtraLines(text);
    // The stored form counts a line break as two characters.
    bool cut = false;
    // With a limit of 750, a text of 748 characters that includes three breaks counts as 751 and
    // loses its last character; if that character is a break, the count drops by two.
    while (StoredForm(text).size() > PaymentPurpose::MaxLength) {
        text.chop(1);
        cut = true;
    }
    if (lines || cut) {
        // setPlainText would emit textChanged and re-enter the handler that called this method.
        const QSignalBlocker block(memo);
        memo->setPlainText(text);
        memo->moveCursor(QTextCursor::End);
    }
    return {cut, lines};
}

bool KeepPartyAccount(TDnDataSet* header, const QString& partyKey, const QString& accountKey, TRefChoiceFrame* accountFrame)
{
    if (!header || header->ctClientDataSet1->ReadOnly())
        return false;
    const int party = RefIdOf(header->GetFieldValue(partyKey));
    const int account = RefIdOf(header->GetFieldValue(accountKey));
    // The account survives when its owner in the accounts book is the current party. Otherwise the
    // party's default account replaces it, and a default of 0 clears the field; an equal value is
    // not rewritten, so the result stays false.
    if (account != 0 && party != 0 &&
        RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"), account, QStringLiteral("_OWNER_"))) == party)
        return false;
    const int fallback = RefIdOf(BookValue(QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"), party, QStringLiteral("_IDDEFLS_")));
    if (fallback == account)
        return false;
    header->Edit();
    header->SetFieldValue(accountKey, cds::Value(fallback));
    header->Post();
    if (accountFrame)
        accountFrame->SyncToID(fallback);
    return true;
}

bool FollowPartyFrames(TCustomDocumentForm* form, QEvent* e, QObject* watched, TRefChoiceFrame* party,
                       TRefChoiceFrame* partyAccount, TRefChoiceFrame* ownAccount)
{
    TDnDataSet* header = form->Document ? form->Document->Header : nullptr;
    if (!header)
        return false;
    if (e->type() == QEvent::FocusIn) {
        if (watched == partyAccount->ctDBEdit)
            RestrictChoiceToOwner(partyAccount, RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_"))));
        if (watched == ownAccount->ctDBEdit)
            RestrictChoiceToOwner(ownAccount, RefIdOf(form->Document->JournalValue(QStringLiteral("_IDURL_"))));
    }
    if (e->type() == QEvent::FocusOut && watched == party->ctDBEdit)
        return KeepPartyAccount(header, QStringLiteral("_IDKAG_"), QStringLiteral("_IDKAGLS_"), partyAccount);
    return false;
}

QGroupBox* AddRadioGroup(QWidget* parent, const char* name, const QString& caption, int columns,
                         const QList<QPair<QString, QString>>& items, QButtonGroup** buttons)
{
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(box);
    *buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items.at(i).first, box);
        r->setObjectName(QString::fromLatin1(name) + QString::number(i));
        (*buttons)->addButton(r, i);
        // Items fill the grid row by row: with 3 columns, item 4 lands in row 1, column 1.
        grid->addWidget(r, i / columns, i % columns);
    }
    return box;
}

void BindRadioGroup(QButtonGroup* buttons, const QList<QPair<QString, QString>>& items, TDnDataSet* set,
                    const QString& key, bool* modified)
{
    if (!set)
        return;
    // idClicked reports user clicks and not setChecked, so showing a value does not write it back.
    // The items are copied into the handler, but the set and the modified flag are held as plain
    // pointers and must outlive the group.
    QObject::connect(buttons, &QButtonGroup::idClicked, buttons, [items, set, key, modified](int id) {
        if (id < 0 || id >= items.size() || set->ctClientDataSet1->ReadOnly())
            return;
        WriteValue(set, key, cds::Value(items.at(id).second));
        if (modified)
            *modified = true;
    });
    ShowRadioGroup(buttons, items, set, key);
}

void ShowRadioGroup(QButtonGroup* buttons, const QList<QPair<QString, QString>>& items, TDnDataSet* set, const QString& key)
{
    const QString stored = set && set->RecordCount() > 0 ? Text(set->GetFieldValue(key)) : QString();
    // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted while a
    // value that matches no item clears them all.
    buttons->setExclusive(false);
    for (int i = 0; i < items.size(); ++i)
        buttons->button(i)->setChecked(items.at(i).second == stored);
    buttons->setExclusive(true);
}

}  // namespace BankFormKit
