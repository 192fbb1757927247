/*
 * Builds and runs the form for two kinds of loaded documents, personal account statements and
 * payment documents. The constructor sets the loading options, lays out the header and a row page
 * whose right-hand panel depends on the kind, and binds the editors to the document's header and
 * rows. Filling goes through the inherited load command and adds to the rows; the document sum is
 * then taken from them. The institution in the header also feeds the journal record on writing and
 * the report parameters. A document of neither kind has its form closed once the event loop runs.
 */
#include "docforms/interchange/uD2201DocForm.h"

#include "docforms/base/uDocFormCommands.h"
#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"

#include <QAction>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QTabWidget>

using namespace CashFormKit;

// The reference is to a local static, created at the first call and alive until the program ends,
// so callers may hold on to it. The constructor compares the document's kind with this exact text.
const QString& TD2201DocForm::StatementKind()
{
    static const QString kind = QStringLiteral("ДИ_ЛИЦЕВОЙ_СЧЕТ_СПРАВКА");
    return kind;
}

const QString& TD2201DocForm::PaymentsKind()
{
    static const QString kind = QStringLiteral("ДИ_ПЛАТЕЖНЫЕ_ДОКУМЕНТЫ");
    return kind;
}

TD2201DocForm::TD2201DocForm(const TDocFormParams& params, QWidget* parent) : TInterchangeDocForm(params, parent)
{
    const QString kind = Document ? Document->Kind : QString();
    const bool statement = kind == StatementKind();
    // Without a document the kind matches neither constant, so WrongKind becomes true in that case
    // too.
    WrongKind = !statement && kind != PaymentsKind();
    // "Заполнить" adds to the rows; a failure is told without the reader's reason.
    ClearBeforeLoad = false;
    ShowLoadReason = false;
    LoadNeedsHeadOrganisation = false;
    OpenFilter = statement ? QStringLiteral("Отчеты по лицевым счетам (1C) (*.xls);;Отчеты по лицевым счетам (ДЕБЕТОН) (*.vts)")
                           : QStringLiteral("Платежные поручения (ФК 2006.01) (*.PP?)");
    ReportTitle = statement ? QStringLiteral("Отчет ДИ Лицевые счета") : QStringLiteral("Отчет ДИ Платежные документы");
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;

    // The header: the institution and the period of the loaded documents, both on the header.
    auto* headerForm = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    QFormLayout* kagLayout = AddFormPanel(ctPanelHeader, headerForm, "ctPanelKAG", &ctPanelKAG);
    ctRefChoiceFrameKAGHeader = AddRefFrame(ctPanelKAG, kagLayout, "ctRefChoiceFrameKAG", QStringLiteral("Подв. учреждение:"), header,
                                            QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    // Both members point at one and the same frame; code that replaces it has to set both.
    ctRefChoiceFrameKAG = ctRefChoiceFrameKAGHeader;
    ctPanelPeriod = new QWidget(ctPanelHeader);
    ctPanelPeriod->setObjectName(QStringLiteral("ctPanelPeriod"));
    auto* period = new QHBoxLayout(ctPanelPeriod);
    period->setContentsMargins(0, 0, 0, 0);
    ctDBEditBDate = new QLineEdit(ctPanelPeriod);
    ctDBEditBDate->setObjectName(QStringLiteral("ctDBEditBDate"));
    ctDBEditEDate = new QLineEdit(ctPanelPeriod);
    ctDBEditEDate->setObjectName(QStringLiteral("ctDBEditEDate"));
    period->addWidget(ctDBEditBDate);
    period->addWidget(new QLabel(QStringLiteral("по"), ctPanelPeriod));
    period->addWidget(ctDBEditEDate);
    if (headerForm)
        headerForm->addRow(QStringLiteral("Период загружаемых документов с"), ctPanelPeriod);
    if (header) {
        // An empty period: the current month.
        const QDate today = QDate::currentDate();
        // A date before 1900 counts as empty, just like an invalid one. Opened on 10 February
        // 2024, an empty period becomes 1 to 29 February 2024. Each end is tested separately, so a
        // date already entered is kept.
        if (!header->GetFieldValue(QStringLiteral("_BDATE_")).toDate().isValid()
            || header->GetFieldValue(QStringLiteral("_BDATE_")).toDate().year() < 1900)
            WriteValue(header, QStringLiteral("_BDATE_"), cds::Value(QDate(today.year(), today.month(), 1)));
        if (!header->GetFieldValue(QStringLiteral("_EDATE_")).toDate().isValid()
            || header->GetFieldValue(QStringLiteral("_EDATE_")).toDate().year() < 1900)
            WriteValue(header, QStringLiteral("_EDATE_"), cds::Value(QDate(today.year(), today.month(), today.daysInMonth())));
        BindEdit(ctDBEditBDate, header, QStringLiteral("_BDATE_"));
        BindEdit(ctDBEditEDate, header, QStringLiteral("_EDATE_"));
    }

    // The row page: the classification, and right of it the panel of the kind.
    QFormLayout* row = AddRowPanel(this);
    auto* panels = new QWidget(ctTabSheetGridElement);
    panels->setObjectName(QStringLiteral("ctPanelRow"));
    auto* side = new QHBoxLayout(panels);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(3);
    row->addRow(panels);
    ctPanelElementCommon = new QWidget(panels);
    ctPanelElementCommon->setObjectName(QStringLiteral("ctPanelElementCommon"));
    auto* common = new QFormLayout(ctPanelElementCommon);
    // The columns are listed without the leading underscore, the form AddRefFrame is given.
    // BindEdit gets its field names with the underscore, which is why it is put in front further
    // down.
    const struct { const char* Name; const char* Caption; const char* Column; const char* Book; } codes[] = {
        {"ctRefChoiceFramePPP", "ППП:", "IDPPP_", "СПРАВОЧНИК.ППП"},
        {"ctRefChoiceFrameFKR", "ФКР:", "IDFKR_", "СПРАВОЧНИК.ПОДРАЗДЕЛЫ"},
        {"ctRefChoiceFrameKCSR", "КЦСР:", "IDKCSR_", "СПРАВОЧНИК.ЦЕЛЕВЫЕ_СТАТЬИ"},
        {"ctRefChoiceFrameKVR", "КВР:", "IDKVR_", "СПРАВОЧНИК.ВИДЫ_РАСХОДОВ"},
        {"ctRefChoiceFrameEKR", "ЭКР:", "IDEKR_", "СПРАВОЧНИК.КОСГУ"}};
    for (const auto& c : codes)
        AddRefFrame(ctPanelElementCommon, common, c.Name, QString::fromUtf8(c.Caption), rows, QString::fromLatin1(c.Column),
                    QString::fromUtf8(c.Book));
    side->addWidget(ctPanelElementCommon, 0, Qt::AlignTop);
    ctPanelLS = new QWidget(panels);
    ctPanelLS->setObjectName(QStringLiteral("ctPanelLS"));
    ctPanelPD = new QWidget(panels);
    ctPanelPD->setObjectName(QStringLiteral("ctPanelPD"));
    auto* ls = new QFormLayout(ctPanelLS);
    auto* pd = new QFormLayout(ctPanelPD);
    side->addWidget(ctPanelLS, 0, Qt::AlignTop);
    side->addWidget(ctPanelPD, 0, Qt::AlignTop);
    side->addStretch(1);
    // Both panels are created for either kind, so their pointers can be used without a test. Only
    // the panel of the kind is filled; the other stays empty and is hidden below.
    QWidget* kindPanel = statement ? ctPanelLS : ctPanelPD;
    QFormLayout* kindLayout = statement ? ls : pd;
    // For payment documents only the date stands here, because the recipient has to come between
    // it and the number and sum, which are added after this loop.
    const QList<std::pair<const char*, const char*>> sums =
        statement ? QList<std::pair<const char*, const char*>>{{"SUM_", "План. уточнен:"}, {"SUMFIN_", "Финасирование:"},
                                                               {"SUMKR_", "Кассовый расх.:"}, {"SUMKRVOST_", "Касс. расх.(вост):"}}
                  : QList<std::pair<const char*, const char*>>{{"PDATE_", "Дата ПД:"}};
    for (const auto& [column, caption] : sums) {
        const QString key = QString::fromLatin1(column);
        // chopped(1) drops the trailing underscore for the widget's name: "SUMKR_" gives the
        // editor ctDBEditSUMKR, bound to the field _SUMKR_.
        QLineEdit* e = AddEdit(kindPanel, kindLayout, ("ctDBEdit" + key.chopped(1).toLatin1()).constData(), QString::fromUtf8(caption));
        if (rows)
            BindEdit(e, rows, QLatin1Char('_') + key);
    }
    if (!statement) {
        ctRefChoiceFramePoluch = AddRefFrame(ctPanelPD, pd, "ctRefChoiceFramePoluch", QStringLiteral("Получатель"), rows,
                                             QStringLiteral("IDPOLUCH_"), QStringLiteral("СПРАВОЧНИК.ПУ_ПОЛУЧАТЕЛИ"));
        for (const auto& [column, caption] : {std::pair{"PNUM_", "Номер ПД:"}, std::pair{"SUM_", "Сумма:"}}) {
            const QString key = QString::fromLatin1(column);
            QLineEdit* e = AddEdit(ctPanelPD, pd, ("ctDBEdit" + key.chopped(1).toLatin1()).constData(), QString::fromUtf8(caption));
            if (rows)
                BindEdit(e, rows, QLatin1Char('_') + key);
        }
    }
    // The personal account with the button of "Копировать ЛС" right of it.
    auto* lsRow = new QWidget(kindPanel);
    lsRow->setObjectName(QStringLiteral("ctPanelLSEdit"));
    auto* lsLayout = new QHBoxLayout(lsRow);
    lsLayout->setContentsMargins(0, 0, 0, 0);
    lsLayout->setSpacing(4);
    ctDBEditLS = new QLineEdit(lsRow);
    ctDBEditLS->setObjectName(QStringLiteral("ctDBEditLS"));
    // The limit of 11 characters holds for statements only; payment documents take an account of
    // another length.
    if (statement)
        ctDBEditLS->setMaxLength(11);
    ctBitBtnCopyLS = new QPushButton(lsRow);
    ctBitBtnCopyLS->setObjectName(QStringLiteral("ctBitBtnCopyLS"));
    ctBitBtnCopyLS->setToolTip(QStringLiteral("Скопировать этот ЛС во все записи"));
    ctBitBtnCopyLS->setText(QStringLiteral("..."));
    lsLayout->addWidget(ctDBEditLS, 1);
    lsLayout->addWidget(ctBitBtnCopyLS);
    kindLayout->addRow(QStringLiteral("Лицевой счет:"), lsRow);
    if (rows)
        BindEdit(ctDBEditLS, rows, QStringLiteral("_LS_"));
    ctPanelLS->setVisible(statement);
    // With a wrong kind both panels are hidden, since statement is false as well.
    ctPanelPD->setVisible(!statement && !WrongKind);

    SetUpFrame({{"cmdFill", QStringLiteral("Заполнить"), QStringLiteral("Заполнить"), [this] { cmdFillExecute(); }},
                ClearTableCommand(QStringLiteral("Очистить табличную часть")), ReportCommand(),
                {"cmdCopyLS", QStringLiteral("Копировать ЛС"), QStringLiteral("Скопировать этот ЛС во все записи"),
                 [this] { cmdCopyLSExecute(); }, false}});
    // The button of the base's "Провести" is hidden; the command stays in the menu.
    if (ctBitBtnPost)
        ctBitBtnPost->hide();
    // The actions are looked up by the names given to SetUpFrame, so these lines must follow it,
    // and a renamed command has to be changed in both places.
    cmdFill = Commands->Action(QStringLiteral("cmdFill"));
    cmdCopyLS = Commands->Action(QStringLiteral("cmdCopyLS"));
    connect(ctBitBtnCopyLS, &QPushButton::clicked, this, [this] { cmdCopyLSExecute(); });
    ApplicationEvents1Idle();
    if (WrongKind) {
        // Neither of the two kinds: the form does not stay.
        CanClose = true;
        // The call is queued because the constructor is still running: the form closes only when
        // control is back in the event loop and the object is complete. CanClose is raised
        // beforehand so that it already holds when the close comes.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    }
}

TD2201DocForm::~TD2201DocForm()
{
    // This runs before the base destructors, while the members of this class still exist.
    ReleaseFocus(this);
}

bool TD2201DocForm::cmdWriteExecute()
{
    // The journal record names the institution of the header.
    if (Document && Document->Header && Document->JournalRecord) {
        const int institution = RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_")));
        // The journal record is written only when the institution differs, and before the base
        // write, so that the change is saved by the same write.
        if (RefIdOf(Document->JournalValue(QStringLiteral("_IDKAG_"))) != institution)
            WriteValue(Document->JournalRecord, QStringLiteral("_IDKAG_"), cds::Value(institution));
    }
    return TInterchangeDocForm::cmdWriteExecute();
}

void TD2201DocForm::cmdFillExecute()
{
    // A form of the wrong kind still exists until its queued close is handled, so the command has
    // to refuse by itself.
    if (WrongKind)
        return;
    cmdLoadExecute();
}

void TD2201DocForm::AfterLoad()
{
    // The load adds to the rows, so the sum is taken anew from all of them, including those that
    // were there before.
    Document->RecalcDocSumFromRows(false);
}

// Puts the account of the current row into all rows, overwriting accounts already entered there,
// which is why the user is asked first. An empty account is never copied.
void TD2201DocForm::cmdCopyLSExecute()
{
    if (!Document || !Document->Rows || !ctDBEditLS)
        return;
    // The text is taken before the loop. The editor is bound to the rows, so it may show another
    // row's account once the cursor moves.
    const QString account = ctDBEditLS->text().trimmed();
    if (account.isEmpty())
        return;
    if (ShowMessageBox(QStringLiteral("Скопировать этот лицевой счет во все записи ?"), QStringLiteral("Копирование"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ctPageControl->setCurrentIndex(GridPageIndex);
    TDnDataSet* rows = Document->Rows;
    if (rows->ctClientDataSet1->ReadOnly())
        return;
    // The controls are switched off so that they do not follow each step through the rows; they
    // must be switched on again after the loop.
    rows->SetControlsEnabled(false);
    rows->First();
    // There is no Next here: Fetch both moves through the rows and ends the loop.
    while (rows->Fetch()) {
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("_LS_"), cds::Value(account));
        rows->Post();
    }
    rows->SetControlsEnabled(true);
    Modified = true;
    ShowValues();
}

void TD2201DocForm::FillReportParams(TDnDataSet* params)
{
    // The report gets the institution as an id under the name _IDPODVUCH_, although the header
    // keeps it in _IDKAG_. The period goes over just as it stands in the header.
    params->SetFieldValue(QStringLiteral("_IDPODVUCH_"), cds::Value(RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_")))));
    params->SetFieldValue(QStringLiteral("_BDATE_"), Document->HeaderValue(QStringLiteral("_BDATE_")));
    params->SetFieldValue(QStringLiteral("_EDATE_"), Document->HeaderValue(QStringLiteral("_EDATE_")));
}
