/*
 * Runs the window of a debts document: typed amounts recalculate the row, balances are carried
 * over, and the rows can be filled from the books. OrgType, held by the base form, steers the fill
 * command: 0 and 1 fill from the books, 2 only transfers balances, and other values do nothing.
 * Each change of the rows is followed by setting Modified and calling ShowValues, which brings the
 * fields in line with the data. The idle pass shows the January and counterparty boxes according
 * to the document's date and the current row. A counterparty that came with a loaded row can be
 * added to the reference and linked to that row.
 */
#include "docforms/interchange/uD2205DocForm.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "engine/interchange/uDebtsFill.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDataLayerCommon.h"
#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uReferenceServices.h"
#include "core/util/uMessageBox.h"
#include "shell/console/uAppConsole.h"
#include "shell/console/uWindowServices.h"
#include "shell/mainwindow/uMDIFormFactory.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>

using namespace CashFormKit;

namespace {

// One name serves the row's counterparty frame and both tests of the write right, so they cannot
// drift apart.
const QString kParties = QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ");

void Colour(QLabel* label, Qt::GlobalColor colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

}  // namespace

TD2205DocForm::TD2205DocForm(const TDocFormParams& params, QWidget* parent) : TInterchangeDocForm(params, parent)
{
    FormCode = QStringLiteral("2205");
    PrintRunsReport = true;
    UploadFailureSuffix = QStringLiteral("!");
    AddInstitutionPanel();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    ctRefChoiceFrameKAGRow = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameKAGRow", QStringLiteral("Контрагент:"), rows,
                                         QStringLiteral("IDKAG_"), kParties);
    ctRefChoiceFrameKOSGU = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameKOSGU", QStringLiteral("КОСГУ:"), rows,
                                        QStringLiteral("IDKOSGU_"), QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    ctRefChoiceFrameDKOSGU = AddRefFrame(ctTabSheetGridElement, row, "ctRefChoiceFrameDKOSGU", QStringLiteral("Доп. КОСГУ:"), rows,
                                         QStringLiteral("IDDKOSGU_"), QStringLiteral("СПРАВОЧНИК.ДЕТАЛИЗАЦИЯ_КОСГУ"));
    // AddRowBox returns the box together with its layout. The box is also kept in a member, since
    // the idle pass hides and shows the January and counterparty boxes later.
    auto [month, monthLayout] = AddRowBox(row, "ctGroupBoxMonth", QStringLiteral("Текущий месяц"));
    ctGroupBoxMonth = month;
    ctDBEditPre = AddEdit(month, monthLayout, "ctDBEditPre", QStringLiteral("Предъявлено:"));
    ctDBEditOpl = AddEdit(month, monthLayout, "ctDBEditOpl", QStringLiteral("Оплачено:"));
    ctDBEditSpis = AddEdit(month, monthLayout, "ctDBEditSpis", QStringLiteral("Списано:"));
    ctDBEditSaldo = AddEdit(month, monthLayout, "ctDBEditSaldo", QStringLiteral("Сальдо:"));
    ctDBEditSum = AddEdit(month, monthLayout, "ctDBEditSum", QStringLiteral("Итого:"));
    auto [january, janLayout] = AddRowBox(row, "ctGroupBoxJanuary", QStringLiteral("На 1 января текущего года"));
    ctGroupBoxJanuary = january;
    ctDBEditJanPst = AddEdit(january, janLayout, "ctDBEditJanPst", QStringLiteral("Не оплачено прошлых лет:"));
    ctDBEditJanDec = AddEdit(january, janLayout, "ctDBEditJanDec", QStringLiteral("Не оплачено декабрь:"));
    ctDBEditJan1 = AddEdit(january, janLayout, "ctDBEditJan1", QStringLiteral("Дебиторская задолж.:"));
    auto [kag, kagLayout] = AddRowBox(row, "ctGroupBoxKag", QStringLiteral("Контрагент"));
    ctGroupBoxKag = kag;
    ctDBEditCodeKag = AddEdit(kag, kagLayout, "ctDBEditCodeKag", QStringLiteral("ИНН:"));
    ctDBEditDescrKag = AddEdit(kag, kagLayout, "ctDBEditDescrKag", QStringLiteral("Наименование:"));
    // These two fields show what the row carries about its counterparty; they are bound like the
    // others, but the user cannot type into them.
    ctDBEditCodeKag->setReadOnly(true);
    ctDBEditDescrKag->setReadOnly(true);
    ctBitBtnAddKag = new QPushButton(QStringLiteral("Добавить в справочник"), kag);
    ctBitBtnAddKag->setObjectName(QStringLiteral("ctBitBtnAddKag"));
    kagLayout->addRow(ctBitBtnAddKag);
    ctLabelHint = new QLabel(OrgType == 1 ? QStringLiteral("Подсказка: Для переноса сальдо с прошлых месяцов по контрагентам нажмите кнопку \"Заполнить\"")
                                          : QStringLiteral("Подсказка: Для автоматического заполнения документа на основе бухгалтерских итогов нажмите кнопку \"Заполнить\""),
                             ctTabSheetGridElement);
    ctLabelHint->setObjectName(QStringLiteral("ctLabelHint"));
    ctLabelHint->setWordWrap(true);
    Colour(ctLabelHint, Qt::gray);
    row->addRow(ctLabelHint);
    ctLabelGetAccList = new QLabel(QStringLiteral("<a href=\"dk\">Список обрабатываемых корреспонденций...</a>"), this);
    ctLabelGetAccList->setObjectName(QStringLiteral("ctLabelGetAccList"));
    ctLabelGetAccList->setStyleSheet(QStringLiteral("color: navy"));
    connect(ctLabelGetAccList, &QLabel::linkActivated, this, [this] { ctLabelGetAccListClick(); });
    if (ctPanelHeader && ctPanelHeader->layout())
        ctPanelHeader->layout()->addWidget(ctLabelGetAccList);
    ctLabelGetAccList->setVisible(OrgType == 1);

    if (rows) {
        // Each field is paired with its key in the rows, where the names have a leading
        // underscore.
        const std::pair<QLineEdit*, const char*> bound[] = {
            {ctDBEditPre, "_SUMMESPRE_"}, {ctDBEditOpl, "_SUMMESOPL_"}, {ctDBEditSpis, "_SUMSPIS_"}, {ctDBEditSaldo, "_SALDOB_"},
            {ctDBEditSum, "_SUM_"},       {ctDBEditJanPst, "_SUMJANPST_"}, {ctDBEditJanDec, "_SUMJANDEC_"}, {ctDBEditJan1, "_SUMJAN1_"},
            {ctDBEditCodeKag, "_CODEKAG_"}, {ctDBEditDescrKag, "_DESCRKAG_"}};
        for (const auto& [edit, key] : bound)
            BindEdit(edit, rows, QString::fromLatin1(key));
        // The row formulas, after the base has written the typed value.
        for (QLineEdit* edit : {ctDBEditJanPst, ctDBEditJanDec, ctDBEditJan1, ctDBEditPre, ctDBEditOpl, ctDBEditSpis, ctDBEditSaldo})
            connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
                // Qt calls slots in the order they were connected, so the binding loop above must
                // stay ahead of this one; otherwise the formulas would work with the value from
                // before the typing. The rows are fetched anew at each call instead of being
                // captured.
                TDnDataSet* r = Document ? Document->Rows : nullptr;
                if (!r || r->RecordCount() == 0 || r->ctClientDataSet1->ReadOnly())
                    return;
                r->Edit();
                // A change in one of the three January fields recalculates the opening balance
                // first and then the closing one. Any other field in the list, such as
                // ctDBEditOpl, needs the closing step alone. ctDBEditSum is bound but starts no
                // recalculation.
                if (edit == ctDBEditJanPst || edit == ctDBEditJanDec || edit == ctDBEditJan1)
                    Interchange::RecalcDebtsOpening(r);
                Interchange::RecalcDebtsClosing(r);
                r->Post();
                Modified = true;
                ShowValues();
            });
    }
    TOwnCommand clear = ClearTableCommand();
    // Clearing stays registered as a command but gets no button on this form.
    clear.Button = false;
    SetUpFrame({{"cmdFill", QStringLiteral("Заполнить"), QStringLiteral("Заполнить на основании бухгалтерских итогов"),
                 [this] { cmdFillExecute(); }},
                clear, ReportCommand(), LoadCommand(QStringLiteral("Загрузить данные отчета из файла")),
                UploadCommand(QStringLiteral("Выгрузить данные отчета в файл")),
                {"cmdAddKag", QStringLiteral("Добавить в справочник"), QString(), [this] { cmdAddKagExecute(); }, false}});
    cmdFill = Commands->Action(QStringLiteral("cmdFill"));
    cmdAddKag = Commands->Action(QStringLiteral("cmdAddKag"));
    // The button calls the method directly and not through the action, so disabling the action
    // does not disable the button; the idle pass sets both.
    connect(ctBitBtnAddKag, &QPushButton::clicked, this, [this] { cmdAddKagExecute(); });
    ApplicationEvents1Idle();
}

TD2205DocForm::~TD2205DocForm()
{
    ReleaseFocus(this);
}

void TD2205DocForm::ApplicationEvents1Idle()
{
    TInterchangeDocForm::ApplicationEvents1Idle();
    if (!OwnIdleDue(cmdFill))
        return;
    // The same range 0 to 2 is tested again in cmdFillExecute, so a change to the organisation
    // types must be made in both places.
    FollowOwnCommand(cmdFill, PostEnabled() && OrgType >= 0 && OrgType <= 2 && MayChange());
    const bool rowPage = ctPageControl && ctPageControl->currentIndex() == RowPageIndex;
    const QDate date = Document->JournalValue(QStringLiteral("_DOCDATE_")).toDate();
    // Only the month counts: a document dated 31 January shows the box, one dated 1 February hides
    // it, and so does an invalid date.
    ctGroupBoxJanuary->setVisible(rowPage && date.isValid() && date.month() == 1);
    TDnDataSet* rows = Document->Rows;
    // A row whose _ISHAND_ reads 0 is treated as loaded; only such a row shows the counterparty
    // box and allows the adding.
    const bool loaded = rows && rows->RecordCount() > 0 && Text(rows->GetFieldValue(QStringLiteral("_ISHAND_"))) == QLatin1String("0");
    ctGroupBoxKag->setVisible(rowPage && loaded);
    // Adding writes the new id back into the row, so it needs rows open for change as well as the
    // right to write to the reference.
    const bool mayAdd = loaded && !rows->ctClientDataSet1->ReadOnly() && ReferenceServices()->HasWriteRight(kParties);
    cmdAddKag->setEnabled(mayAdd);
    ctBitBtnAddKag->setEnabled(mayAdd);
}

void TD2205DocForm::cmdGetSaldoExecute()
{
    if (!Document || !Document->Rows)
        return;
    // Serves three callers' needs with one path: the fill for OrgType 2, the step after a load,
    // and a direct call.
    RunFill([this] { Interchange::TransferDebtsBalances(Document); });
    Modified = true;
    ShowValues();
}

void TD2205DocForm::AfterLoad()
{
    // The transfer follows a load whatever the organisation type; the OrgType test stands only in
    // cmdFillExecute.
    cmdGetSaldoExecute();
}

void TD2205DocForm::cmdFillExecute()
{
    if (!Document || !Document->Rows || OrgType < 0 || OrgType > 2)
        return;
    // This branch comes before StartFillFromBooks because a balance transfer does not read the
    // books and needs none of that preparation.
    if (OrgType == 2) {
        cmdGetSaldoExecute();
        return;
    }
    if (!StartFillFromBooks())
        return;
    TAppConsole* console = AppConsole();
    Interchange::TDebtsFillResult result;
    // Set inside the callback, this tells a fill that took place from one that RunFill never
    // started. In the second case result holds only its initial values, so neither Modified nor a
    // message may follow from it.
    bool ran = false;
    RunFill([&] {
        ran = true;
        // The console may be absent, so the callback tests the pointer for each line and the fill
        // runs on without a monitor.
        result = Interchange::FillDebtsFromBooks(Document, this, [console](const QString& line) {
            if (console)
                console->AddMonitorMessage(line);
        });
    });
    if (!ran)
        return;
    if (result.ShowMonitor && console)
        console->ShowMonitor();
    // Set for a failed fill too, since rows may have been changed before the error arose.
    Modified = true;
    ShowValues();
    if (!result.Ok)
        ShowMessageBox(result.Error, QStringLiteral("Контроль"), MB_ICONERROR);
}

QString TD2205DocForm::ctLabelGetAccListClick()
{
    TAppConsole* console = AppConsole();
    // Without a console the text goes to the system's temporary folder. The folder is created if
    // needed, and an existing dk.txt is overwritten.
    const QString folder = console ? console->UserFolder() : QDir::tempPath();
    QDir().mkpath(folder);
    const QString fileName = QDir(folder).filePath(QStringLiteral("dk.txt"));
    QFile file(fileName);
    // The write is tried only if the file could be opened; failure of either shows the message and
    // returns an empty string.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(Interchange::DebtsCorrespondencesText().toUtf8()) < 0) {
        ShowMessageBox(QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ") + file.errorString(),
                       QStringLiteral("Ошибка"), MB_ICONERROR);
        return QString();
    }
    // Closing flushes the buffered text to disk, which must happen before an editor window reads
    // the file by name.
    file.close();
    // If no creator is registered for the editor, no window opens, but the file has been written
    // and its name is still returned.
    if (const TMDIFormCreator create = MDIFormFactory().CreatorOf(QStringLiteral("TTextEditorForm"))) {
        TMDIFormParams params;
        params.Tag = 4;
        params.FileName = fileName;
        params.SaveFormName = QStringLiteral("TextEditorForm");
        // The serial number gives each opened editor a window name of its own, so a second click
        // does not reuse the first name.
        params.WindowName = QStringLiteral("T%1").arg(WindowServices()->NextWindowSerial());
        params.Caption = QStringLiteral("dk.txt");
        create(params);
    }
    return fileName;
}

void TD2205DocForm::cmdAddKagExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return;
    // The enabled state dates from the last idle pass, and the method is public, so the right is
    // asked again before anything is added.
    if (!ReferenceServices()->HasWriteRight(kParties)) {
        ShowMessageBox(QStringLiteral("Нет прав на изменение справочника \"Контрагенты\""), QStringLiteral("Контроль"), MB_ICONERROR);
        return;
    }
    const QString inn = Text(rows->GetFieldValue(QStringLiteral("_CODEKAG_")));
    const QString name = Text(rows->GetFieldValue(QStringLiteral("_DESCRKAG_")));
    const int id = AddLoadedCounterparty(inn, name);
    // An id of 0 means there is no counterparty to link; the row and the Modified flag stay
    // untouched.
    if (id == 0)
        return;
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("_IDKAG_"), cds::Value(id));
    rows->Post();
    Modified = true;
    // The frame is moved to the new id explicitly, so the row page shows the same counterparty as
    // the row just posted.
    if (ctRefChoiceFrameKAGRow)
        ctRefChoiceFrameKAGRow->SyncToID(id);
    ShowValues();
}
