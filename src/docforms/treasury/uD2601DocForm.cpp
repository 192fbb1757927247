/*
 * Edits a clarification of payments, whose rows are of two sorts told apart by _NPPOLD_: a source
 * row carries a fixed mark, and a clarifying row carries the number of the source row it was
 * copied from. Source rows are either added by hand or taken from a basis document. Choosing a
 * basis arrives as an event and leads to DocOsnChosen, which compares the account and
 * counterparty, fills the journal record and header, and replaces the rows. The idle pass keeps
 * the two ways apart by enabling or disabling controls according to the basis id in the journal
 * record.
 */
#include "docforms/treasury/uD2601DocForm.h"

#include "docforms/treasury/uTreasuryFormKit.h"
#include "docforms/treasury/uTreasuryRules.h"

#include "docforms/cash/uCashFormKit.h"
#include "docforms/settlements/uSettleFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uRefValues.h"
#include "core/references/uReference.h"
#include "core/util/uMessageBox.h"
#include "core/util/uTextUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace CashFormKit;
using namespace TreasuryFormKit;

namespace {

// These two names are compared with the kind of the opened basis to decide which header and row
// fields are taken from it.
const QString kPaymentOrder = QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");
const QString kOfficeRequest = QStringLiteral("ЗАЯВКА_В_ОФК");

// Builds the refusal message from a heading and a second line, parted by a carriage return, that
// names the field that differs.
QString MismatchText(const QString& what)
{
    return PadCenter(QStringLiteral("Импорт из документа невозможен!"), 40, QStringLiteral(" ")) + QLatin1Char('\r') +
           QStringLiteral("Несовпадение реквизита '%1!'").arg(what);
}

// The budget code and КОСГУ of a new row from a basis record: its first two debit analytics, each
// replaced by the additional side's when that side has an account and the analytic is filled.
void TakeBudgetCodes(TDnDataSet* row, const std::function<cds::Value(const QString&)>& basis)
{
    // The reader passed in may look into the basis header or into its current row, so one routine
    // serves both ways of filling. With main analytics 5 and 7 and additional ones 9 and 0, the
    // result is 9 and 7 if the additional account is set, and 5 and 7 if it is not.
    int kbk = RefIdOf(basis(QStringLiteral("_IDANL1BS_")));
    int kosgu = RefIdOf(basis(QStringLiteral("_IDANL2BS_")));
    if (RefIdOf(basis(QStringLiteral("_IDACCDS_"))) != 0) {
        if (const int v = RefIdOf(basis(QStringLiteral("_IDANL1DS_"))))
            kbk = v;
        if (const int v = RefIdOf(basis(QStringLiteral("_IDANL2DS_"))))
            kosgu = v;
    }
    // The caller must have the row in insert or edit state already and posts it afterwards.
    row->SetFieldValue(QStringLiteral("_IDKBK_"), cds::Value(kbk));
    row->SetFieldValue(QStringLiteral("_IDKOSGU_"), cds::Value(kosgu));
}

}  // namespace

TD2601DocForm::TD2601DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    for (QWidget* w : {ctPanelDocNalog, ctPanelCur})
        if (w)
            w->hide();
    BuildHeader();
    BuildRowPage();
    // Adding a row and adding a clarifying row run this form's own handlers, while the other
    // entries are standard commands. The idle pass looks up some of these actions by name, so a
    // renamed entry has to be renamed there too.
    QList<TDocFormCommand> table = {
        StandardCommand(this, "cmdWrite", 1, 0),
        StandardCommand(this, "cmdMakeActions", 1, 40),
        StandardCommand(this, "cmdExit", 1, 0),
        TDocFormCommand{"cmdAddElement", QStringLiteral("Новая исходная строка"), QStringLiteral("Ins"), QStringLiteral("ELTINSERT"), 2, 10,
                        [this] { cmdAddElementExecute(); }, nullptr},
        StandardCommand(this, "cmdEdit", 2, 11),
        StandardCommand(this, "cmdCopy", 2, 12),
        TDocFormCommand{"cmdAddKorElement", QStringLiteral("Добавить уточняющую строку"), QStringLiteral("Shift+F9"),
                        QStringLiteral("Z_RPT_TURV"), 2, 13, [this] { cmdAddKorElementExecute(); }, nullptr},
        StandardCommand(this, "cmdDelete", 2, 14),
        StandardCommand(this, "cmdRefresh", 3, 20),
        StandardCommand(this, "cmdColumnsSetup", 3, 0),
        StandardCommand(this, "cmdPrintDocument", 4, 30),
        StandardCommand(this, "cmdAbout", 4, 50)};
    Commands = std::make_unique<TDocFormCommands>(this, table);
    Commands->BindBottomButtons(this);
    // This needs the account frame, so it has to come after BuildHeader, which creates it.
    TakeDefaultSettlementAccount(Document ? Document->Header : nullptr, QStringLiteral("_IDLS_"),
                                 Document ? RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))) : 0, ctRefChoiceFrameLS);
    // The check box and the type list are filled here by hand. The idle pass that follows reads
    // the check box to decide on the basis panel, so the order of the two calls matters.
    ShowOwnValues();
    ApplicationEvents1Idle();
}

TD2601DocForm::~TD2601DocForm()
{
    ReleaseFocus(this);
    // The child widgets are still alive while the destructor body runs, so the basis frame can be
    // finished here.
    if (ctDocChoiceFrameDocOsn)
        ctDocChoiceFrameDocOsn->Done();
}

void TD2601DocForm::BuildHeader()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    // The basis field gets a panel of its own so that the idle pass can enable or disable it as a
    // whole.
    QFormLayout* osn = AddFormPanel(ctPanelHeader, form, "ctPanelDocOsn", &ctPanelDocOsn);
    ctDocChoiceFrameDocOsn = new TDocChoiceFrame(ctPanelDocOsn);
    ctDocChoiceFrameDocOsn->setObjectName(QStringLiteral("ctDocChoiceFrameDocOsn"));
    osn->addRow(QStringLiteral("Док.основание:"), ctDocChoiceFrameDocOsn);
    ctRefChoiceFrameLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameLS", QStringLiteral("Лицевой счет:"), header,
                                     QStringLiteral("IDLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА_ЮЛ"));
    RefChoiceFrameKAGNew = AddRefFrame(ctPanelHeader, form, "RefChoiceFrameKAGNew", QStringLiteral("Контрагент:"), header,
                                       QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    QLineEdit* numZf = AddEdit(ctPanelHeader, form, "ctDBEditNumZF", QStringLiteral("Запрос ФК №: "));
    QLineEdit* dateZf = AddEdit(ctPanelHeader, form, "ctDBEditDateZF", QStringLiteral("дата"));
    ctDBCheckBoxIsDebet = new QCheckBox(QStringLiteral("Поступление средств"), ctPanelHeader);
    ctDBCheckBoxIsDebet->setObjectName(QStringLiteral("ctDBCheckBoxIsDebet"));
    if (form)
        form->addRow(ctDBCheckBoxIsDebet);
    ctRefChoiceFrameKAGLS = AddRefFrame(ctPanelHeader, form, "ctRefChoiceFrameKAGLS", QStringLiteral("Р/С КАГ:"), header,
                                        QStringLiteral("IDKAGLS_"), QStringLiteral("СПРАВОЧНИК.РАСЧЕТНЫЕ_СЧЕТА"));
    ctGroupBoxKDoc = new QGroupBox(QStringLiteral(" Реквизиты корректируемого документа "), ctPanelHeader);
    ctGroupBoxKDoc->setObjectName(QStringLiteral("ctGroupBoxKDoc"));
    auto* kdoc = new QFormLayout(ctGroupBoxKDoc);
    // DocOsnChosen writes two of these texts into _TYPEKDOC_ word for word, so a change of wording
    // has to be made in both places.
    ctDBComboBoxTypeKDoc = AddTextCombo(ctGroupBoxKDoc, kdoc, "ctDBComboBoxTypeKDoc", QStringLiteral("Тип: "),
                                        {QStringLiteral("Платежное поручение"), QStringLiteral("Заявка на кассовый расход"),
                                         QStringLiteral("Заявка на получение наличных денег")});
    QLineEdit* numK = AddEdit(ctGroupBoxKDoc, kdoc, "ctDBEditNumKDoc", QStringLiteral("№ документа: "));
    QLineEdit* dateK = AddEdit(ctGroupBoxKDoc, kdoc, "ctDBEditDateKDoc", QStringLiteral("дата"));
    if (form)
        form->addRow(ctGroupBoxKDoc);

    ctTabSheetKorrect = new QWidget(ctPageControl);
    ctTabSheetKorrect->setObjectName(QStringLiteral("ctTabSheetKorrect"));
    // Inserting a tab at position 1 moves the pages behind it, so both page indexes are looked up
    // again straight afterwards.
    ctPageControl->insertTab(1, ctTabSheetKorrect, QStringLiteral("Уточняемые реквизиты"));
    GridPageIndex = ctPageControl->indexOf(ctTabSheetGrid);
    RowPageIndex = ctPageControl->indexOf(ctTabSheetGridElement);
    auto* korrect = new QFormLayout(ctTabSheetKorrect);
    // Pairs of an edit and its header column are gathered here while the controls are built, and
    // bound together further down once the header is known to exist.
    QList<std::pair<QLineEdit*, QString>> bound;
    // The suffix makes both the object name and the column: "INN" with "KAG" gives ctDBEditINNKAG
    // and _INNKAG_, and with "UL" it gives ctDBEditINNUL and _INNUL_.
    for (auto [title, suffix] : {std::pair{" Изменяемые реквизиты контрагента ", "KAG"}, std::pair{" Изменяемые реквизиты юр. лица ", "UL"}}) {
        auto* group = new QGroupBox(QString::fromUtf8(title), ctTabSheetKorrect);
        auto* g = new QFormLayout(group);
        const QString s = QString::fromLatin1(suffix);
        for (auto [caption, column] : {std::pair{"ИНН:", "INN"}, std::pair{"КПП:", "KPP"}, std::pair{"Л/С:", "LS"}})
            bound.append({AddEdit(group, g, QStringLiteral("ctDBEdit%1%2").arg(QLatin1String(column), s).toLatin1().constData(),
                                  QString::fromUtf8(caption)),
                          QStringLiteral("_%1%2_").arg(QLatin1String(column), s)});
        // The name columns do not follow the pattern above, since the one for "UL" is _NAMKUL_, so
        // they are chosen explicitly. The character pointer passed to AddEdit is valid until the
        // end of this statement, because it points into a temporary.
        bound.append({AddEdit(group, g, QStringLiteral("ctDBMemoNam%1").arg(s).toLatin1().constData(), QStringLiteral(" Наименование ")),
                      s == QStringLiteral("KAG") ? QStringLiteral("_NAMKAG_") : QStringLiteral("_NAMKUL_")});
        korrect->addRow(group);
    }
    // Without a header or a journal record the controls stay unbound and no event filter is
    // installed.
    if (!header || !journal)
        return;
    bound << std::pair{numZf, QStringLiteral("_NUMZF_")} << std::pair{dateZf, QStringLiteral("_DATEZF_")}
          << std::pair{numK, QStringLiteral("_NUMKDOC_")} << std::pair{dateK, QStringLiteral("_DATEKDOC_")};
    for (const auto& [edit, key] : bound) {
        // HasColumn is given the name without its leading underscore, so "_NUMZF_" is looked up as
        // "NUMZF_". An edit whose column is absent is disabled, so nothing can be typed that has
        // nowhere to go.
        if (HasColumn(header, key.mid(1)))
            BindEdit(edit, header, key);
        else
            edit->setEnabled(false);
    }
    for (QLineEdit* e : {numZf, dateZf, numK, dateK})
        connect(e, &QLineEdit::editingFinished, this, [this] { setWindowTitle(DocumentCaption(Document)); });
    BindTextCombo(ctDBComboBoxTypeKDoc, header, QStringLiteral("_TYPEKDOC_"), &Modified);
    // Qt emits clicked for a user's action and not for setChecked, so showing the stored value
    // does not come back here as a change. On a read-only header the click has already flipped the
    // box, and ShowOwnValues puts the stored state back.
    connect(ctDBCheckBoxIsDebet, &QCheckBox::clicked, this, [this](bool on) {
        if (HeaderReadOnly()) {
            ShowOwnValues();
            return;
        }
        WriteValue(Document->Header, QStringLiteral("_ISDEBET_"), cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
        Modified = true;
    });
    // The basis id lives in the journal record and not in the header, which is why the idle pass
    // reads it through JournalValue.
    ctDocChoiceFrameDocOsn->DataSource = journal;
    ctDocChoiceFrameDocOsn->DataField = QStringLiteral("IDDOCOSN_");
    ctDocChoiceFrameDocOsn->OwnerJournalRecord = journal;
    ctDocChoiceFrameDocOsn->Init(QString(), objectName(), false);
    // These are the same two kinds that DocOsnChosen tells apart when it fills the header and
    // rows.
    ctDocChoiceFrameDocOsn->DocKinds = {QStringLiteral("ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ=0"), QStringLiteral("ЗАЯВКА_В_ОФК=1")};
    // The three fields are watched for focus, so that eventFilter can narrow each choice just
    // before it is made.
    for (QWidget* w : {static_cast<QWidget*>(ctDocChoiceFrameDocOsn->ctDBEdit), static_cast<QWidget*>(ctRefChoiceFrameLS->ctDBEdit),
                       static_cast<QWidget*>(ctRefChoiceFrameKAGLS->ctDBEdit)})
        if (w)
            w->installEventFilter(this);
}

void TD2601DocForm::BuildRowPage()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    QWidget* panel = row->parentWidget();
    QLineEdit* npp = AddEdit(panel, row, "ctDBEditNpp", QStringLiteral("№ п/п"));
    QLineEdit* sum = AddEdit(panel, row, "ctDBEditSum", QStringLiteral("Сумма"));
    ctDBEditNppOld = AddEdit(panel, row, "ctDBEditNppOld", QStringLiteral("№ Кор. строки"));
    QLineEdit* note = AddEdit(panel, row, "ctDBMemoNote", QStringLiteral(" Примечание "));
    QLineEdit* purpose = AddEdit(panel, row, "ctDBMemoPurpose", QStringLiteral(" Назначение платежа "));
    QLineEdit* addKlass = AddEdit(panel, row, "ctDBEditAddKlass", QStringLiteral("Код цели субсидии / субвенции:"));
    ctRefChoiceFrameKBK = AddRefFrame(panel, row, "ctRefChoiceFrameKBK", QStringLiteral("КБК:"), rows, QStringLiteral("IDKBK_"),
                                      QStringLiteral("СПРАВОЧНИК.КБК"));
    ctRefChoiceFrameKOSGU = AddRefFrame(panel, row, "ctRefChoiceFrameKOSGU", QStringLiteral("КОСГУ:"), rows, QStringLiteral("IDKOSGU_"),
                                        QStringLiteral("СПРАВОЧНИК.КОСГУ"));
    QLineEdit* okato = AddEdit(panel, row, "ctDBEditOKATO", QStringLiteral("ОКАТО:"));
    // Without a row data set the page keeps its controls, but they are neither guarded nor bound.
    if (!rows)
        return;
    const std::pair<QLineEdit*, const char*> bound[] = {{npp, "_NPP_"},         {sum, "_SUM_"},           {ctDBEditNppOld, "_NPPOLD_"},
                                                        {note, "_NOTE_"},       {purpose, "_PURPOSE_"},   {addKlass, "_ADDKLASS_"},
                                                        {okato, "_OKATO_"}};
    for (auto [e, key] : bound) {
        GuardColumnRange(this, e, rows, QString::fromLatin1(key));
        BindEdit(e, rows, QString::fromLatin1(key));
    }
}

void TD2601DocForm::ShowOwnValues()
{
    // With no header record there is nothing to read, and both controls keep their present state.
    if (!Document || !Document->Header || Document->Header->RecordCount() == 0)
        return;
    ctDBCheckBoxIsDebet->setChecked(Flag(Document->HeaderValue(QStringLiteral("_ISDEBET_"))));
    ShowTextCombo(ctDBComboBoxTypeKDoc, Document->Header, QStringLiteral("_TYPEKDOC_"));
}

bool TD2601DocForm::CurrentRowIsSource() const
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // An empty row set counts as no source row, so callers need no separate test before asking.
    return rows && rows->RecordCount() > 0 && TreasuryRules::IsSourceRow(Text(rows->GetFieldValue(QStringLiteral("_NPPOLD_"))));
}

void TD2601DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands || !Document || !Document->JournalRecord)
        return;
    FollowIdle(this, Commands.get(), nullptr);
    // A basis and the receipt flag shut each other out: once a basis is chosen, the flag and the
    // corrected document's details are closed, as DocOsnChosen fills those details itself; while
    // the flag is set, the basis panel is closed.
    const bool noBasis = RefIdOf(Document->JournalValue(QStringLiteral("_IDDOCOSN_"))) == 0;
    ctDBCheckBoxIsDebet->setEnabled(noBasis);
    ctGroupBoxKDoc->setEnabled(noBasis);
    ctPanelDocOsn->setEnabled(!ctDBCheckBoxIsDebet->isChecked());
    if (QAction* add = Commands->Action(QStringLiteral("cmdAddElement")))
        add->setEnabled(cmdCustomAddElement && cmdCustomAddElement->isEnabled() && noBasis);
    QAction* copy = Commands->Action(QStringLiteral("cmdCopy"));
    // A clarifying row is made by copying, so its command is available exactly when the copy
    // command is.
    if (QAction* kor = Commands->Action(QStringLiteral("cmdAddKorElement")))
        kor->setEnabled(copy && copy->isEnabled());
}

void TD2601DocForm::ctTabSheetGridElementEnter()
{
    TCustomDocumentForm::ctTabSheetGridElementEnter();
    // A source row holds what is being clarified, so its page is closed to typing; a clarifying
    // row opens it again. The test is made on entering the page, after the base class has done its
    // own work.
    ctTabSheetGridElement->setEnabled(!CurrentRowIsSource());
}

void TD2601DocForm::cmdAddElementExecute()
{
    cmdCustomAddElementExecute();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || RowsReadOnly())
        return;
    // The mark goes into the current row, so it has to be written after the inherited command that
    // adds the row.
    WriteValue(rows, QStringLiteral("_NPPOLD_"), cds::Value(TreasuryRules::SourceRowMark));
    ShowValues();
}

void TD2601DocForm::cmdAddKorElementExecute()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || RowsReadOnly())
        return;
    // A clarifying row cannot be clarified in turn, so each link made here leads straight to a
    // source row.
    if (!CurrentRowIsSource()) {
        ShowMessageBox(QStringLiteral("Формирование уточняющей строки возможно") + QLatin1Char('\r') +
                           QStringLiteral("только по исходным строкам!"),
                       QStringLiteral("Режим корректировки"), MB_ICONERROR);
        return;
    }
    // The number is read before copying, while the source row is still the current one.
    const QString source = Text(rows->GetFieldValue(QStringLiteral("_NPP_")));
    const int before = rows->RecordCount();
    cmdCustomCopyExecute();
    // An unchanged row count means that no copy was made. Going on would write the link into the
    // source row itself and take away its mark.
    if (rows->RecordCount() == before)
        return;
    // A copy of source row 3 gets "3" here, which both names its source and makes it a clarifying
    // row.
    WriteValue(rows, QStringLiteral("_NPPOLD_"), cds::Value(source));
    ShowValues();
}

void TD2601DocForm::DocOsnChosen()
{
    TDnDataSet* journal = Document ? Document->JournalRecord : nullptr;
    TDnDataSet* header = Document ? Document->Header : nullptr;
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    // All checks, here and below, come before the first copied value, so a refused basis leaves
    // the header and rows as they were.
    if (!journal || !header || !rows || HeaderReadOnly())
        return;
    const int basisId = BasisToFillFrom(this, ctDocChoiceFrameDocOsn);
    if (basisId == 0)
        return;
    // The basis is owned by this function and closed when it returns; the readers defined below
    // refer to it and must not outlive it.
    std::unique_ptr<TDocument> basis = OpenBasis(basisId);
    if (!basis)
        return;
    auto refuse = [&](const QString& what) { RefuseBasis(journal, ctDocChoiceFrameDocOsn, MismatchText(what)); };
    const int ls = RefIdOf(header->GetFieldValue(QStringLiteral("_IDLS_")));
    const int kag = RefIdOf(header->GetFieldValue(QStringLiteral("_IDKAG_")));
    // An account not yet filled in (0) matches any basis. With account 12 in the header, a basis
    // with account 15 is refused, while with 0 it is accepted and its account is copied below.
    if (ls != 0 && ls != RefIdOf(basis->HeaderValue(QStringLiteral("_IDLS_")))) {
        refuse(QStringLiteral("Лицевой счет"));
        return;
    }
    // The counterparty follows the same rule: 0 accepts any basis, another value must be equal.
    if (kag != 0 && kag != RefIdOf(basis->HeaderValue(QStringLiteral("_IDKAG_")))) {
        refuse(QStringLiteral("контрагент"));
        return;
    }
    CopyColumns(journal, basis->JournalRecord,
                {"_DOCSUM_", "_DOCCOL_", "_IDCUR_", "_CURS_", "_ISNDS_", "_DOCNDS_", "_ISVTCNDS_", "_STNDS_", "_DOCDESCR_", "_DOCSUMRUR_",
                 "_DOCNDSRUR_"});
    ctDocChoiceFrameDocOsn->ShowDocument(basisId);
    // The header stays in edit state until Post below, so the values taken from the basis are
    // stored together.
    header->Edit();
    header->SetFieldValue(QStringLiteral("_DOCDESCR_"), basis->HeaderValue(QStringLiteral("_DOCDESCR_")));
    header->SetFieldValue(QStringLiteral("_IDLS_"), basis->HeaderValue(QStringLiteral("_IDLS_")));
    // The basis is the document being corrected, so its own date and number become the corrected
    // document's details.
    header->SetFieldValue(QStringLiteral("_DATEKDOC_"), basis->JournalValue(QStringLiteral("_DOCDATE_")));
    header->SetFieldValue(QStringLiteral("_NUMKDOC_"), cds::Value(Text(basis->JournalValue(QStringLiteral("_DOCNUM_")))));
    // A payment order also brings its counterparty and that party's account. An office request
    // sets just the type, so the counterparty in the header stays as it was.
    if (basis->Kind == kPaymentOrder) {
        header->SetFieldValue(QStringLiteral("_TYPEKDOC_"), cds::Value(QStringLiteral("Заявка на кассовый расход")));
        header->SetFieldValue(QStringLiteral("_IDKAG_"), basis->HeaderValue(QStringLiteral("_IDKAG_")));
        header->SetFieldValue(QStringLiteral("_IDKAGLS_"), basis->HeaderValue(QStringLiteral("_IDKAGLS_")));
    } else if (basis->Kind == kOfficeRequest) {
        header->SetFieldValue(QStringLiteral("_TYPEKDOC_"), cds::Value(QStringLiteral("Заявка на получение наличных денег")));
    }
    RowPageActive = true;
    header->Post();

    // Rows entered or taken earlier are dropped, clarifying rows included, so choosing a basis
    // starts the table afresh.
    DeleteAllRows(rows);
    // New rows are tied to this document by its own journal id, not by that of the basis.
    const cds::Value connect = journal->GetFieldValue(QStringLiteral("_ID_"));
    auto basisHeader = [&](const QString& key) { return basis->HeaderValue(key); };
    // The purpose is put together from three header parts and used just for a basis without rows.
    const QString purpose = TreasuryRules::ClarificationPurpose(Text(basisHeader(QStringLiteral("_NAZNPL01_"))),
                                                                Text(basisHeader(QStringLiteral("_NAZNPL02_"))),
                                                                Text(basisHeader(QStringLiteral("_NAZNPL03_"))));
    // Rows taken from the basis are the source rows of the clarification.
    if (basis->Rows->RecordCount() == 0) {
        // A basis without rows becomes a single source row with number 1, carrying the whole
        // document sum, with the codes and notes read from the basis header.
        rows->Insert();
        rows->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
        rows->SetFieldValue(QStringLiteral("_NPP_"), cds::Value(1));
        rows->SetFieldValue(QStringLiteral("_SUM_"), basis->JournalValue(QStringLiteral("_DOCSUM_")));
        TakeBudgetCodes(rows, basisHeader);
        rows->SetFieldValue(QStringLiteral("_OKATO_"), basisHeader(QStringLiteral("_OKATO_")));
        rows->SetFieldValue(QStringLiteral("_ADDKLASS_"), basisHeader(QStringLiteral("_ADDKLASSP_")));
        rows->SetFieldValue(QStringLiteral("_NOTE_"), basisHeader(QStringLiteral("_NOTE_")));
        rows->SetFieldValue(QStringLiteral("_PURPOSE_"), cds::Value(purpose));
        rows->SetFieldValue(QStringLiteral("_NPPOLD_"), cds::Value(TreasuryRules::SourceRowMark));
        rows->Post();
    } else {
        TDnDataSet* from = basis->Rows;
        auto basisRow = [&](const QString& key) {
            // The kinds of basis differ in their row columns, so a column that is absent gives an
            // empty value instead of being read.
            return HasColumn(from, key.mid(1)) ? from->GetFieldValue(key) : cds::Value();
        };
        cds::ClientDataSet* c = from->ctClientDataSet1;
        for (c->First(); !c->Eof(); c->Next()) {
            // The record is copied first and then corrected: the assignments below replace the
            // link to the owning document and the fields that are found elsewhere in the basis.
            rows->CopyRecordFrom(from);
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_CONNECT_"), connect);
            TakeBudgetCodes(rows, basisRow);
            // For a payment order the first code comes from the basis header and the second from
            // its row under another column name; for an office request the row's description
            // becomes the purpose.
            if (basis->Kind == kPaymentOrder) {
                rows->SetFieldValue(QStringLiteral("_OKATO_"), basisHeader(QStringLiteral("_OKATO_")));
                rows->SetFieldValue(QStringLiteral("_ADDKLASS_"), basisRow(QStringLiteral("_ADDKLASSP_")));
            } else if (basis->Kind == kOfficeRequest) {
                rows->SetFieldValue(QStringLiteral("_PURPOSE_"), basisRow(QStringLiteral("_DESCR_")));
            }
            rows->SetFieldValue(QStringLiteral("_NPPOLD_"), cds::Value(TreasuryRules::SourceRowMark));
            rows->Post();
        }
    }
    Modified = true;
    // The check box and type list are refreshed separately from the other fields, as they are
    // filled by hand.
    ShowOwnValues();
    ShowValues();
}

bool TD2601DocForm::event(QEvent* e)
{
    // The event is used up here and does not reach the base class, whatever DocOsnChosen decides
    // about the basis.
    if (e->type() == TDocBasisChosenEvent::EventType) {
        DocOsnChosen();
        return true;
    }
    return TCustomDocumentForm::event(e);
}

bool TD2601DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // The limits are set on each focus because the ids they rest on may have changed since the
    // last visit. The basis and the counterparty's account are narrowed by the header's
    // counterparty, the form's own account by _IDURL_ of the journal record.
    if (Document && Document->Header && e->type() == QEvent::FocusIn) {
        if (watched == ctDocChoiceFrameDocOsn->ctDBEdit)
            SettleFormKit::RestrictBasisChoice(ctDocChoiceFrameDocOsn, RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))));
        else if (watched == ctRefChoiceFrameLS->ctDBEdit && ctRefChoiceFrameLS->Reference)
            ctRefChoiceFrameLS->Reference->SetOwnerFilter(RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
        else if (watched == ctRefChoiceFrameKAGLS->ctDBEdit && ctRefChoiceFrameKAGLS->Reference)
            ctRefChoiceFrameKAGLS->Reference->SetOwnerFilter(RefIdOf(Document->HeaderValue(QStringLiteral("_IDKAG_"))));
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}
