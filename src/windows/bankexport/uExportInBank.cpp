/*
 * Lets the user export payment documents to a bank file, with the choices kept in a settings
 * table. A settings row is found by legal entity, account, office and kind; the members FEntity,
 * FAccount, FOffice and FKind hold the key in force. A timer calls SyncSelection, which compares
 * that key with the controls, switches rows through PrepareSettingsRecord when it differs, and
 * then lets UpdateControls set visibility and enabling. RunExport first writes the controls to the
 * row and then builds the run parameters partly from the row, so that order must stay.
 */
#include "windows/bankexport/uExportInBank.h"

#include "core/data/uDnDataSet.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"
#include "reports/bankexport/uBankExportSource.h"
#include "shell/console/uAppConsole.h"
#include "shell/dialogs/uSelectPathDialog.h"
#include "shell/mainwindow/uMDIFormFactory.h"
#include "shell/mainwindow/uShellServices.h"
#include "shell/protocol/uJournalProtocol.h"
#include "windows/references/uRefChoiceFrame.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace BankExport;

namespace {

// Shared by FSettings and the repair set in the constructor, so that both work on the same table.
const QString SettingsKey = QStringLiteral("ЭКСПОРТ_БАНК");

// The layout takes the content over, so it ends up a child of the new box even when it was created
// under another parent. The stretch of 1 lets it fill the width.
QGroupBox* Group(QWidget* parent, const char* name, const QString& title, QWidget* content)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(content, 1);
    return group;
}

// Callers pass the column without its leading underscore, and it is added here: "EXPPATH_" reads
// "_EXPPATH_". The result is trimmed, so a field of blanks compares as empty.
QString Text(TDnDataSet* set, const char* column)
{
    return TrimText(set->GetFieldValue(QLatin1Char('_') + QString::fromLatin1(column)).toString());
}

}  // namespace

// The chosen text itself is stored in _POLUCH_ and searched for again by LoadControlsFromRow.
// Changing a spelling, even a double space, means rows saved with the old text no longer select
// their program.
QStringList TExportInBank::ReceivingPrograms()
{
    return {QStringLiteral("DiasoftCLIENT 4x4 for Windows Диасофт"),
            QStringLiteral("Клиент-Банк РФК"),
            QStringLiteral("LanVisit DOS 4.90 Ланит"),
            QStringLiteral("ДБО BS-Client v.3 BSS"),
            QStringLiteral("Система клиент-банк TIVAL"),
            QStringLiteral("Клиент банка InterBank v.5.1 R-Style Software Lab"),
            QStringLiteral("\"Электронный клиент\" АКБ Автобанк"),
            QStringLiteral("\"Клиент-ТЕЛЕБАНК\" АОЗТ Степ Ап"),
            QStringLiteral("ИНИСТ Банк-Клиент ЗАО ИНИСТ"),
            QStringLiteral("Клиент-банк МИБ"),
            QStringLiteral("Система Клиент-Банк \"BClient\""),
            QStringLiteral("Система электронных расчетов QuickPay ЗАО АО Кворум"),
            QStringLiteral("Комплекс обмена платежными документами Курьер. АОЗТ АстраСофт"),
            QStringLiteral("WinClient фирмы МПИ-Банк"),
            QStringLiteral("Система \"Клиент-Банк Плюс\" ОАО \"Уралвнешторгбанка\""),
            QStringLiteral("Система \"MailBank\" фирмы \"Системные технологии\" Минск"),
            QStringLiteral("On-Soft Клиент-Банк КБ \"ЛОКО-Банк\""),
            QStringLiteral("АРМ \"Клиент\" АС \"Клиент-Сбербанк\" Сбербанка России"),
            QStringLiteral("Система  \"iBank 2\" ООО \"БИФИТ\""),
            QStringLiteral("\"Yugo-Vostok Online\" ОАО БАНК \"ЮГО-ВОСТОК\""),
            QStringLiteral("Банк-клиент АКБ \"Лефко-Банк\""),
            QStringLiteral("Клиент-банк \"BARS\" фирмы \"Оникс Капитал\""),
            QStringLiteral("Система Банк-Клиент АКБ \"София\"")};
}

TExportInBank::TExportInBank(QObject* ownerAggregate, const QString& caption, int imageIndex, const QString& windowName,
                             const QString& saveFormName, QWidget* parent)
    : TCustomMDIForm(ownerAggregate, caption, imageIndex, windowName, saveFormName, QString(), 0, parent)
{
    // Closing destroys the object, so Esc, the close button and the menu item, which all call
    // close(), also end the timer and the child controls.
    setAttribute(Qt::WA_DeleteOnClose);
    // The controls must exist before anything below, since filling the formats and loading the
    // settings row write straight into them.
    BuildControls();

    TAppConsole* console = AppConsole();
    FSettings = new TDnDataSet(this, SettingsKey, -1);
    if (FSettings->IsReady) {
        // Rows stored without a kind are payment orders.
        TDnDataSet repair(nullptr, SettingsKey, -1);
        // A separate data set carries this condition, so FSettings is not left filtered to rows
        // with an empty kind. The repair precedes PrepareSettingsRecord, whose search by kind can
        // then find the repaired rows.
        if (repair.IsReady && repair.AddFieldCondition(QStringLiteral("_DOCUMENT_"), cds::Value(QString()), QStringLiteral("="),
                                                       QStringLiteral("and"), true)) {
            repair.First();
            while (!repair.ctClientDataSet1->Eof()) {
                repair.Edit();
                repair.SetFieldValue(QStringLiteral("_DOCUMENT_"), cds::Value(KindPaymentOrder));
                repair.Post();
                repair.Next();
            }
            repair.ApplyUpdates();
        }
    }
    // Without a console there is no default entity; 0 then also skips the lookup of a default
    // account, and the window starts with nothing chosen.
    const int entity = console ? console->DefaultLegalEntity() : 0;
    TExportBooks books;
    FEntity = entity;
    FAccount = entity != 0 ? books.IntValue(QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"), entity, QStringLiteral("IDDEFLS_")) : 0;
    FOffice = 0;
    FKind = KindPaymentOrder;
    // The combo box has to show the same kind as FKind, otherwise the first SyncSelection would
    // take the difference for a choice by the user.
    ctComboBoxKind->setCurrentText(FKind);
    // The format list comes first: PrepareSettingsRecord stores the current format in a new row,
    // or looks the stored one up in this list.
    FillFormatList();
    PrepareSettingsRecord();
    // Each frame is tied to its own key column of the settings row, and Init follows only when all
    // three are tied.
    ctRefChoiceFrameURL->SetDataSource(FSettings, QStringLiteral("IDURL_"));
    ctRefChoiceFrameLS->SetDataSource(FSettings, QStringLiteral("IDLS_"));
    ctRefChoiceFrameKAZ->SetDataSource(FSettings, QStringLiteral("IDKAZ_"));
    for (TRefChoiceFrame* frame : {ctRefChoiceFrameURL, ctRefChoiceFrameLS, ctRefChoiceFrameKAZ})
        frame->Init();
    UpdateControls();

    // Selection changes are found by polling, not by signals from the frames. The timer is a child
    // of the window and stops existing with it.
    FIdle = new QTimer(this);
    FIdle->setInterval(150);
    connect(FIdle, &QTimer::timeout, this, [this] {
        // The second test covers a form embedded in another top-level window. While a separate
        // dialog is active neither test holds, so the row is not switched behind it.
        if (isActiveWindow() || QApplication::activeWindow() == window())
            SyncSelection();
    });
    FIdle->start();
    resize(560, 520);
}

// Done is called in the destructor body because the frames are still alive here; Qt deletes child
// widgets later, in the base destructors.
TExportInBank::~TExportInBank()
{
    for (TRefChoiceFrame* frame : {ctRefChoiceFrameURL, ctRefChoiceFrameLS, ctRefChoiceFrameKAZ})
        if (frame)
            frame->Done();
}

// Only creates, names and connects the controls. Their values come later from the settings row,
// except for the session digit, which is not stored there and starts at 1.
void TExportInBank::BuildControls()
{
    auto* layout = new QVBoxLayout(ctPanelMain);
    ctRefChoiceFrameURL = TRefChoiceFrame::Make(ctPanelMain, "ctRefChoiceFrameURL", QStringLiteral("Юр. лицо:"), QStringLiteral("СПРАВОЧНИК.ЮРЛИЦА"));
    layout->addWidget(ctRefChoiceFrameURL);

    auto* period = new QHBoxLayout;
    ctDateEditBegin = new QDateEdit(ctPanelMain);
    ctDateEditBegin->setObjectName(QStringLiteral("ctDateEditBegin"));
    ctDateEditEnd = new QDateEdit(ctPanelMain);
    ctDateEditEnd->setObjectName(QStringLiteral("ctDateEditEnd"));
    for (QDateEdit* edit : {ctDateEditBegin, ctDateEditEnd}) {
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setCalendarPopup(true);
    }
    period->addWidget(new QLabel(QStringLiteral("Период с"), ctPanelMain));
    period->addWidget(ctDateEditBegin);
    period->addWidget(new QLabel(QStringLiteral("по"), ctPanelMain));
    period->addWidget(ctDateEditEnd);
    period->addStretch(1);
    layout->addLayout(period);

    auto* path = new QWidget(ctPanelMain);
    auto* pathLayout = new QHBoxLayout(path);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    ctEditPath = new QLineEdit(path);
    ctEditPath->setObjectName(QStringLiteral("ctEditPath"));
    ctSpeedButtonPath = new QPushButton(QStringLiteral("..."), path);
    ctSpeedButtonPath->setObjectName(QStringLiteral("ctSpeedButtonPath"));
    ctSpeedButtonPath->setAutoDefault(false);
    pathLayout->addWidget(ctEditPath, 1);
    pathLayout->addWidget(ctSpeedButtonPath);
    ctGroupBoxPath = Group(ctPanelMain, "ctGroupBoxPath", QStringLiteral(" Каталог выгрузки "), path);
    layout->addWidget(ctGroupBoxPath);
    connect(ctSpeedButtonPath, &QPushButton::clicked, this, &TExportInBank::ChoosePath);

    ctPanelSession = new QWidget(ctPanelMain);
    ctPanelSession->setObjectName(QStringLiteral("ctPanelSession"));
    auto* session = new QHBoxLayout(ctPanelSession);
    session->setContentsMargins(0, 0, 0, 0);
    ctMaskEditSession = new QLineEdit(QStringLiteral("1"), ctPanelSession);
    ctMaskEditSession->setObjectName(QStringLiteral("ctMaskEditSession"));
    // In a Qt mask "0" permits a digit without requiring it, so the field holds one digit or stays
    // blank. RunExport turns a blank into 1.
    ctMaskEditSession->setInputMask(QStringLiteral("0;_"));
    ctMaskEditSession->setText(QStringLiteral("1"));
    ctMaskEditSession->setMaximumWidth(40);
    session->addWidget(new QLabel(QStringLiteral("№ сеанса выгрузки"), ctPanelSession));
    session->addWidget(ctMaskEditSession);
    session->addStretch(1);
    layout->addWidget(ctPanelSession);

    auto* formats = new QHBoxLayout;
    ctComboBoxFormat = new QComboBox(ctPanelMain);
    ctComboBoxFormat->setObjectName(QStringLiteral("ctComboBoxFormat"));
    ctComboBoxLang = new QComboBox(ctPanelMain);
    ctComboBoxLang->setObjectName(QStringLiteral("ctComboBoxLang"));
    // The order matters: LoadControlsFromRow selects index 1 for the DOS code page and index 0 for
    // anything else.
    ctComboBoxLang->addItems({CodePageWindows, CodePageDos});
    formats->addWidget(Group(ctPanelMain, "ctGroupBoxFormat", QStringLiteral(" Формат "), ctComboBoxFormat), 2);
    formats->addWidget(Group(ctPanelMain, "ctGroupBoxLang", QStringLiteral(" Кодировка "), ctComboBoxLang), 1);
    layout->addLayout(formats);

    ctPanelLS = new QWidget(ctPanelMain);
    ctPanelLS->setObjectName(QStringLiteral("ctPanelLS"));
    auto* ls = new QVBoxLayout(ctPanelLS);
    ls->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameLS = TRefChoiceFrame::Make(ctPanelLS, "ctRefChoiceFrameLS", QStringLiteral("Р\\счет"),
                                  QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    ls->addWidget(ctRefChoiceFrameLS);
    layout->addWidget(ctPanelLS);
    ctComboBoxKind = new QComboBox(ctPanelMain);
    ctComboBoxKind->setObjectName(QStringLiteral("ctComboBoxKind"));
    ctComboBoxKind->addItem(KindPaymentOrder);
    TAppConsole* console = AppConsole();
    // The further kinds exist in budget mode only. Their texts are part of the settings key, and
    // FillFormatList recognises the last two by the prefix "Сведения", so rewording them affects
    // both stored rows and the panels shown.
    if (console && console->BudgetMode())
        ctComboBoxKind->addItems({KindCashRequest, QStringLiteral("Заявка на кассовый расход"),
                                  QStringLiteral("Уведомление об уточнении платежа"), QStringLiteral("Заявка на возврат"),
                                  QStringLiteral("Запрос на аннулирование заявки"), QStringLiteral("Сведения о ГК (его изменении)"),
                                  QStringLiteral("Сведения об исполнении (о прекращении действия) ГК")});
    ctGroupBoxKind = Group(ctPanelMain, "ctGroupBoxKind", QStringLiteral(" Выгружаемые документы "), ctComboBoxKind);
    layout->addWidget(ctGroupBoxKind);
    ctPanelKAZ = new QWidget(ctPanelMain);
    ctPanelKAZ->setObjectName(QStringLiteral("ctPanelKAZ"));
    auto* kaz = new QVBoxLayout(ctPanelKAZ);
    kaz->setContentsMargins(0, 0, 0, 0);
    ctRefChoiceFrameKAZ = TRefChoiceFrame::Make(ctPanelKAZ, "ctRefChoiceFrameKAZ", QStringLiteral("ТОФК"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    kaz->addWidget(ctRefChoiceFrameKAZ);
    layout->addWidget(ctPanelKAZ);
    // The account list offers the chosen legal entity's accounts only.
    ctRefChoiceFrameLS->ctDBEdit->installEventFilter(this);
    ctRefChoiceFrameKAZ->ctDBEdit->installEventFilter(this);

    ctComboBoxProgram = new QComboBox(ctPanelMain);
    ctComboBoxProgram->setObjectName(QStringLiteral("ctComboBoxProgram"));
    ctComboBoxProgram->addItems(ReceivingPrograms());
    ctGroupBoxProgram = Group(ctPanelMain, "ctGroupBoxProgram", QStringLiteral(" Название программы - клиента "), ctComboBoxProgram);
    layout->addWidget(ctGroupBoxProgram);
    layout->addStretch(1);

    auto* bottom = new QHBoxLayout;
    ctBitBtn = new QPushButton(QStringLiteral("Выгрузить"), ctPanelMain);
    ctBitBtn->setObjectName(QStringLiteral("ctBitBtn"));
    ctBitBtn->setDefault(true);
    ctButtonClose = new QPushButton(QStringLiteral("Закрыть"), ctPanelMain);
    ctButtonClose->setObjectName(QStringLiteral("ctButtonClose"));
    bottom->addStretch(1);
    bottom->addWidget(ctBitBtn);
    bottom->addWidget(ctButtonClose);
    layout->addLayout(bottom);
    connect(ctBitBtn, &QPushButton::clicked, this, &TExportInBank::RunExport);
    connect(ctButtonClose, &QPushButton::clicked, this, &QWidget::close);

    if (ctActionMainMenuBar) {
        QMenu* menu = ctActionMainMenuBar->addMenu(QStringLiteral("Действия"));
        menu->setObjectName(QStringLiteral("ctMenuActions"));
        QAction* save = menu->addAction(QStringLiteral("Записать"));
        save->setObjectName(QStringLiteral("cmdSave"));
        save->setShortcut(QKeySequence(Qt::Key_F2));
        QAction* exit = menu->addAction(QStringLiteral("Закрыть"));
        exit->setObjectName(QStringLiteral("cmdExit"));
        connect(exit, &QAction::triggered, this, &QWidget::close);
    }
}

// The filter is set again each time one of the two edits gains focus, so it follows the entity
// chosen at that moment. Entity 7 passes 7; no entity passes -99 instead of 0. The event still
// goes on to the base class, so the edit receives its focus as usual.
bool TExportInBank::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn
        && (watched == ctRefChoiceFrameLS->ctDBEdit || watched == ctRefChoiceFrameKAZ->ctDBEdit)) {
        const int entity = ctRefChoiceFrameURL->FieldValue();
        ctRefChoiceFrameLS->SetIDFilter(entity != 0 ? entity : -99);
    }
    return TCustomMDIForm::eventFilter(watched, event);
}

// Keys arrive here only when the focused control has not consumed them. Enter on the export or
// close button is left to the base class, so that it does not merely move the focus on.
void TExportInBank::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() != ctBitBtn
        && focusWidget() != ctButtonClose) {
        focusNextChild();
        return;
    }
    TCustomMDIForm::keyPressEvent(event);
}

// Rebuilds the formats for FKind and keeps the former choice if the new list also has it;
// otherwise the first entry stays selected. An empty list gives an empty format text, which makes
// UpdateControls disable the export button.
void TExportInBank::FillFormatList()
{
    TAppConsole* console = AppConsole();
    // Has to be read before clear(), which also empties the current text.
    const QString stored = ctComboBoxFormat->currentText();
    ctComboBoxFormat->clear();
    ctComboBoxFormat->addItems(FormatsOfKind(FKind, console && console->BudgetMode()));
    const int at = ctComboBoxFormat->findText(stored);
    if (at >= 0)
        ctComboBoxFormat->setCurrentIndex(at);
    // Kinds beginning with "Сведения" are exported for a Treasury office, the others for an
    // account, so exactly one of the two panels is meant to show.
    const bool contracts = FKind.startsWith(QStringLiteral("Сведения"));
    ctPanelLS->setVisible(!contracts);
    ctPanelKAZ->setVisible(contracts);
}

// Brings the row of the current key into the controls, creating it when the search finds none.
// Negative key parts, such as the initial -1 of the members, are searched and stored as 0, so
// "nothing chosen" has a single form in the table.
void TExportInBank::PrepareSettingsRecord()
{
    if (!FSettings || !FSettings->IsReady)
        return;
    // Holds SyncSelection off until the row, the controls and the frames agree again; a poll in
    // between could take a half-loaded state for a new choice. The early return above comes before
    // the flag is set, so it cannot stay raised there.
    FLoading = true;
    FSettings->AddCondition(QString(), true);
    FSettings->AddFieldCondition(QStringLiteral("_IDURL_"), cds::Value(qMax(FEntity, 0)));
    FSettings->AddFieldCondition(QStringLiteral("_IDLS_"), cds::Value(qMax(FAccount, 0)));
    FSettings->AddFieldCondition(QStringLiteral("_IDKAZ_"), cds::Value(qMax(FOffice, 0)));
    FSettings->AddFieldCondition(QStringLiteral("_DOCUMENT_"), cds::Value(FKind), QStringLiteral("="),
                                 QStringLiteral("and"), true);
    FSettings->Reopen();
    if (FSettings->RecordCount() == 0) {
        // The key columns get the same values as the conditions above, so the next search for this
        // key finds the row once it has been saved.
        FSettings->Insert();
        FSettings->SetFieldValue(QStringLiteral("_IDURL_"), cds::Value(qMax(FEntity, 0)));
        FSettings->SetFieldValue(QStringLiteral("_IDLS_"), cds::Value(qMax(FAccount, 0)));
        FSettings->SetFieldValue(QStringLiteral("_IDKAZ_"), cds::Value(qMax(FOffice, 0)));
        FSettings->SetFieldValue(QStringLiteral("_DOCUMENT_"), cds::Value(FKind));
        // A new row proposes a folder in the user's home.
        QString folder = QDir::homePath() + u'/';
        // The client-bank format keeps a full file name in the path column, the others a folder.
        // With the home path /home/user the proposal is /home/user/Client.txt or /home/user/.
        if (ctComboBoxFormat->currentText() == FormatClientBank)
            folder += QStringLiteral("Client.txt");
        FSettings->SetFieldValue(QStringLiteral("_EXPPATH_"), cds::Value(folder));
        FSettings->SetFieldValue(QStringLiteral("_FORMAT_"), cds::Value(ctComboBoxFormat->currentText()));
        FSettings->SetFieldValue(QStringLiteral("_LANGCODE_"), cds::Value(CodePageWindows));
    } else {
        FSettings->First();
        FSettings->Edit();
    }
    // Both dates are set to today for found rows as well as new ones, so the period of an earlier
    // export is not offered again.
    FSettings->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(QDate::currentDate()));
    FSettings->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(QDate::currentDate()));
    // The row is posted here without ApplyUpdates; that call follows in StoreControlsToRow when an
    // export starts.
    FSettings->Post();
    LoadControlsFromRow();
    // The frames are positioned last, on the ids now in the row. This is what clears the account
    // on screen after an office was chosen, and the reverse.
    for (TRefChoiceFrame* frame : {ctRefChoiceFrameURL, ctRefChoiceFrameLS, ctRefChoiceFrameKAZ})
        if (frame->DataSet())
            frame->SyncToID(frame->FieldValue());
    FLoading = false;
}

// Stored texts missing from their lists leave the combo boxes as they are. So a format not offered
// for this kind, or a new row without a receiving program, keeps the selection already shown.
void TExportInBank::LoadControlsFromRow()
{
    ctDateEditBegin->setDate(FSettings->GetFieldValue(QStringLiteral("_BDATE_")).toDate());
    ctDateEditEnd->setDate(FSettings->GetFieldValue(QStringLiteral("_EDATE_")).toDate());
    ctEditPath->setText(Text(FSettings, "EXPPATH_"));
    const int format = ctComboBoxFormat->findText(Text(FSettings, "FORMAT_"));
    if (format >= 0)
        ctComboBoxFormat->setCurrentIndex(format);
    ctComboBoxLang->setCurrentIndex(Text(FSettings, "LANGCODE_") == CodePageDos ? 1 : 0);
    const int program = ctComboBoxProgram->findText(FSettings->GetFieldValue(QStringLiteral("_POLUCH_")).toString());
    if (program >= 0)
        ctComboBoxProgram->setCurrentIndex(program);
}

// Writes the controls to the current row and sends it to the table. The date, format and similar
// columns are filled from the controls only here, so choices made on screen last beyond the window
// only if an export was started.
void TExportInBank::StoreControlsToRow()
{
    QString folder = TrimText(ctEditPath->text());
    // A folder gets its closing slash: /tmp/out becomes /tmp/out/. The client-bank path is left
    // alone because it may name a file, and an empty path stays empty instead of becoming the root
    // folder.
    if (ctComboBoxFormat->currentText() != FormatClientBank && !folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    ctEditPath->setText(folder);
    FSettings->Edit();
    FSettings->SetFieldValue(QStringLiteral("_BDATE_"), cds::Value(ctDateEditBegin->date()));
    FSettings->SetFieldValue(QStringLiteral("_EDATE_"), cds::Value(ctDateEditEnd->date()));
    FSettings->SetFieldValue(QStringLiteral("_EXPPATH_"), cds::Value(folder));
    FSettings->SetFieldValue(QStringLiteral("_FORMAT_"), cds::Value(ctComboBoxFormat->currentText()));
    FSettings->SetFieldValue(QStringLiteral("_LANGCODE_"), cds::Value(ctComboBoxLang->currentText()));
    FSettings->SetFieldValue(QStringLiteral("_POLUCH_"), cds::Value(ctComboBoxProgram->currentText()));
    FSettings->Post();
    FSettings->ApplyUpdates();
}

// An account belongs to the Treasury when its IDKAZN_ in the accounts book is not 0. Id 0 means no
// account and is answered without a lookup.
bool TExportInBank::IsTreasuryAccount(int accountId)
{
    TExportBooks books;
    return accountId != 0
           && books.IntValue(QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"), accountId, QStringLiteral("IDKAZN_")) != 0;
}

void TExportInBank::SyncSelection()
{
    // An open list of kinds also holds the step off, because a refresh could hide the box or
    // reload the row while the user is still choosing.
    if (FLoading || !FSettings || !FSettings->IsReady || ctComboBoxKind->view()->isVisible())
        return;
    const int entity = ctRefChoiceFrameURL->FieldValue();
    const int account = ctRefChoiceFrameLS->FieldValue();
    const int office = ctRefChoiceFrameKAZ->FieldValue();
    const QString kind = ctComboBoxKind->currentText();
    if (entity != FEntity || account != FAccount || office != FOffice || kind != FKind) {
        // The formats depend on the kind, so they are refilled before PrepareSettingsRecord looks
        // for the stored format among them.
        if (kind != FKind) {
            FKind = kind;
            FillFormatList();
        }
        FEntity = entity;
        // Account and office exclude each other, and the one just changed wins. With account 12
        // stored, picking office 5 leaves the account frame at 12, so the office is taken and the
        // account becomes 0. If both differ, the account wins. A change of entity or kind alone
        // keeps both.
        if (office != FOffice && account == FAccount) {
            FOffice = office;
            FAccount = 0;
        } else if (account != FAccount) {
            FAccount = account;
            FOffice = 0;
        }
        PrepareSettingsRecord();
    }
    // Runs even when the key is unchanged, since the path and the format are not part of it and
    // also decide what is enabled and shown.
    UpdateControls();
}

void TExportInBank::UpdateControls()
{
    // isVisibleTo ignores whether the window itself is shown yet. Plain isVisible would report
    // false during the constructor and bring up the wrong panel.
    ctPanelKAZ->setVisible(!ctPanelLS->isVisibleTo(this));
    const QString format = ctComboBoxFormat->currentText();
    // An export needs an entity, an account or an office, a format and a path that is not blank.
    // Ids must be positive, so both 0 and the initial -1 count as not chosen.
    ctBitBtn->setEnabled(FEntity > 0 && (FAccount > 0 || FOffice > 0) && !format.isEmpty()
                         && !TrimText(ctEditPath->text()).isEmpty());
    // The session digit matters to formats whose name contains "УФК". The choice of kind is
    // offered for a Treasury account or a chosen office, and the receiving program for the
    // client-bank format.
    ctPanelSession->setVisible(format.contains(QStringLiteral("УФК")));
    ctGroupBoxKind->setVisible(IsTreasuryAccount(FAccount) || FOffice > 0);
    ctGroupBoxProgram->setVisible(format == FormatClientBank);
}

void TExportInBank::ChoosePath()
{
    QString path = TrimText(ctEditPath->text());
    // Any result but 1 leaves both the edit and the row untouched.
    if (SelectPathDialog(path, QStringLiteral("Каталог выгрузки"), true, 0) != 1)
        return;
    if (!path.endsWith(u'/'))
        path += u'/';
    if (path != ctEditPath->text()) {
        ctEditPath->setText(path);
        // The row is changed along with the edit, so the two agree at once; ApplyUpdates follows
        // only with the export.
        FSettings->Edit();
        FSettings->SetFieldValue(QStringLiteral("_EXPPATH_"), cds::Value(path));
        FSettings->Post();
    }
}

// Saves the choices, runs the export synchronously and reports the result three ways: warnings to
// the monitor, an outcome line to the journal, and a message to the user.
void TExportInBank::RunExport()
{
    TShellServices* shell = ShellServices();
    // A missing shell, or a session protocol of another type, gives nullptr here; the export then
    // runs without a journal entry.
    auto* protocol = shell ? dynamic_cast<TJournalProtocol*>(shell->SessionProtocol()) : nullptr;
    const QString objectType = QStringLiteral("Выгрузка в банк");
    const int protocolRow = protocol ? protocol->LogEvent(QStringLiteral("Запуск"), objectType, 14, -1, QString()) : -1;
    // Must come before the parameters are filled: folder, kind, program and dates are read back
    // from the row, with the folder already carrying its closing slash.
    StoreControlsToRow();

    TRunSettings s;
    s.LegalEntityId = FEntity;
    s.AccountId = FAccount;
    s.OfficeId = FOffice;
    s.Kind = Text(FSettings, "DOCUMENT_");
    s.Format = ctComboBoxFormat->currentText();
    s.CodePage = ctComboBoxLang->currentText();
    s.Folder = Text(FSettings, "EXPPATH_");
    s.ReceivingProgram = FSettings->GetFieldValue(QStringLiteral("_POLUCH_")).toString();
    s.BeginDate = FSettings->GetFieldValue(QStringLiteral("_BDATE_")).toDate();
    s.EndDate = FSettings->GetFieldValue(QStringLiteral("_EDATE_")).toDate();
    bool digitOk = false;
    // A blank field fails the conversion and falls back to 1; "7" gives 7.
    s.SequenceDigit = ctMaskEditSession->text().toInt(&digitOk);
    if (!digitOk)
        s.SequenceDigit = 1;
    TAppConsole* console = AppConsole();
    s.BudgetMode = console && console->BudgetMode();

    TBankExportRun run;
    // Only an explicit "No" refuses the replacement; every other answer of the box lets it go
    // ahead.
    run.ConfirmReplace = [](const QString&) {
        return ShowMessageBox(QStringLiteral("Заменить существующий файл?"), QStringLiteral("Запись файла"),
                              MB_YESNO | MB_ICONQUESTION) != IDNO;
    };
    run.Progress = [console](int percent) {
        if (console)
            console->ShowStatusText(QStringLiteral("Выполнено - %1%").arg(percent));
        // Lets the status text repaint during the long run. Timer steps and user input are handled
        // here too, so the run works from s, which was filled beforehand, and not from the
        // controls.
        QCoreApplication::processEvents();
    };
    const TRunResult result = run.Execute(s);
    if (console)
        console->ShowStatusText(QString());
    for (const QString& warning : result.Warnings)
        if (console)
            console->AddMonitorMessage(warning);
    if (console && !result.Warnings.isEmpty())
        console->ShowMonitor();

    QString outcome;
    // This text is for the journal only; the wording shown to the user is chosen separately below.
    switch (result.Outcome) {
    case TRunResult::Done:
        outcome = QStringLiteral("Выгружено документов: %1, файл %2").arg(result.Written).arg(result.FileName);
        break;
    case TRunResult::NoDocuments: outcome = QStringLiteral("Документы для выгрузки отсутствуют"); break;
    case TRunResult::Refused: outcome = QStringLiteral("Файл не заменен"); break;
    case TRunResult::Failed: outcome = QStringLiteral("Ошибка: ") + result.Error; break;
    }
    // The journal row is closed before the message boxes, so its end does not wait for the user to
    // answer them. Without a protocol the row is -1 and nothing is closed.
    if (protocol && protocolRow > 0)
        protocol->EndRow(protocolRow, outcome, false);

    switch (result.Outcome) {
    case TRunResult::Done:
        ShowMessageBox(QStringLiteral("Выгрузка завершена!\nОбработано %1 документов").arg(result.Written),
                       QStringLiteral("Экспорт данных"), MB_ICONINFORMATION);
        break;
    case TRunResult::NoDocuments:
        ShowMessageBox(QStringLiteral("Документы для выгрузки отсутствуют"), QStringLiteral("Операция прервана"),
                       MB_ICONERROR);
        break;
    // No message here: the user has just declined the replacement, and the journal already records
    // it.
    case TRunResult::Refused: break;
    case TRunResult::Failed:
        ShowMessageBox(result.Error, QStringLiteral("Операция прервана"), MB_ICONERROR);
        break;
    }
}

// Makes the form available to the factory under its class name. The form deletes itself on
// closing, so a caller must not keep the returned pointer beyond that.
void TExportInBank::Register()
{
    MDIFormFactory().Register(QStringLiteral("TExportInBank"), [](const TMDIFormParams& p) -> QWidget* {
        auto* form = new TExportInBank(p.Owner, p.Caption, p.ImageIndex, p.WindowName, p.SaveFormName);
        form->ShowInMainWindow();
        return form;
    });
}
