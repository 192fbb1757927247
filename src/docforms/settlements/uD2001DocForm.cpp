/*
 * Edits the lines of the purchase and sales books of VAT and fills a line from its basis document.
 * Typed values go through the bound edits into the current row of Document->Rows; the handlers
 * read them back from the row, work out VAT and totals, and store them through WriteRow. Choosing
 * a basis arrives as an event, after which ReadBasis loads a few of its columns and DocOsnChosen
 * writes amounts, dates and accounts into the line. The row's check boxes are not bound and follow
 * it through ShowFlags.
 */
#include "docforms/settlements/uD2001DocForm.h"

#include "docforms/settlements/uSettleFormKit.h"
#include "engine/documents/uVatBookLine.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/journals/uDocChoiceFrame.h"
#include "windows/references/uAnalitFrame.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReference.h"
#include "core/references/uReferenceCustom.h"
#include "shell/dialogs/uDnButton.h"
#include "core/references/uRefValues.h"
#include "core/util/uAmounts.h"
#include "core/util/uImages.h"
#include "core/util/uMessageBox.h"
#include "core/util/uOwnerDraw.h"
#include "shell/console/uAppConsole.h"
#include "shell/mdi/uDnDBGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

using namespace CashFormKit;

namespace {

// What a line takes from its basis document, read with the columns it needs only: a line is
// filled many times over in a book, and a whole document (every column, every lookup) costs far
// more to open than these few values.
struct TBasisDocument
{
    // Also the last part of the names of the sets that hold the header and the rows.
    QString Kind;
    int Party = 0;
    bool CountsVat = false;
    // Taken from the journal's _CURS_; the VAT rates are in Rows, one for each row.
    double Rate = 0;
    QHash<QString, cds::Value> Header;   // by column name without the leading "_"
    QList<VatBookLine::TBasisRow> Rows;
};

// Opens the set with the columns of the list its table has (and its id); false when it does not open.
bool OpenColumns(TDnDataSet& set, const QStringList& columns)
{
    if (!set.IsReady)
        return false;
    // Columns the table lacks are dropped in silence, so tables of different kinds can be read
    // with one list: asking for IDKAG_ and CURS_ where CURS_ is missing opens ID_,IDKAG_. Code
    // that reads a column which may be missing has to test for it first.
    QStringList present{QStringLiteral("ID_")};
    for (const QString& c : columns)
        if (set.Columns.FindByName(c))
            present << c;
    // Has to be set before Open, or the set would not be limited to these columns.
    set.FieldList = present.join(QLatin1Char(','));
    return set.Open();
}

// The basis document by its id; false when the journal holds no such document (a stale or typed
// id) or its kind is unknown.
bool ReadBasis(int id, TBasisDocument& basis)
{
    TDnDataSet journal(nullptr, QStringLiteral("ЖУРНАЛ.ДОКУМЕНТЫ"));
    journal.AddFieldCondition(QStringLiteral("_ID_"), cds::Value(id));
    if (!OpenColumns(journal, {QStringLiteral("IDCODE_"), QStringLiteral("IDKAG_"), QStringLiteral("ISNDS_"), QStringLiteral("CURS_")})
        || journal.RecordCount() == 0)
        return false;
    // The journal holds the kind as an id; the lookup turns it into the text that the names of the
    // header and row sets need.
    TDnDataSet* kinds = DocumentKinds();
    if (!kinds || !kinds->LocateRecord(QStringLiteral("_ID_"), journal.GetFieldValue(QStringLiteral("_IDCODE_")), false,
                                       cds::LocateDefault))
        return false;
    basis.Kind = kinds->GetFieldValue(QStringLiteral("_KIND_")).toString().trimmed();
    basis.Party = RefIdOf(journal.GetFieldValue(QStringLiteral("_IDKAG_")));
    basis.CountsVat = Flag(journal.GetFieldValue(QStringLiteral("_ISNDS_")));
    basis.Rate = journal.GetFieldValue(QStringLiteral("_CURS_")).toDouble();

    TDnDataSet header(nullptr, QStringLiteral("ДОКУМЕНТ.") + basis.Kind, id);
    QStringList columns = {QStringLiteral("IDKAG_"), QStringLiteral("SFPNUM_"), QStringLiteral("SFPDATE_"),
                           QStringLiteral("OPRDATE_"), QStringLiteral("OPLDATE_")};
    // Four sides with an account and five analytics each make 24 names, which with the five above
    // gives 29 candidates; OpenColumns keeps those the kind has.
    for (const char* side : {"BS", "KS", "XS", "DS"}) {
        columns << QStringLiteral("IDACC%1_").arg(QLatin1String(side));
        for (int n = 1; n <= 5; ++n)
            columns << QStringLiteral("IDANL%1%2_").arg(n).arg(QLatin1String(side));
    }
    // A header that doesn't open or is empty is no failure: Header stays empty and Party keeps the
    // journal's value.
    if (OpenColumns(header, columns) && header.RecordCount() > 0) {
        // Only columns that exist are stored, so contains() tells a missing column from an empty
        // value, and DocOsnChosen can leave the line's own value alone.
        for (const QString& c : columns)
            if (header.Columns.FindByName(c))
                basis.Header.insert(c, header.GetFieldValue(QLatin1Char('_') + c));
        // The header names the counterparty where it has one; else the journal does.
        if (basis.Header.contains(QStringLiteral("IDKAG_")))
            basis.Party = RefIdOf(basis.Header.value(QStringLiteral("IDKAG_")));
    }

    // An invoice keeps its rows' amount without VAT in SUM_, another document in SUMFREE_.
    TDnDataSet rows(nullptr, QStringLiteral("ДОК.ТАБЛИЦА.") + basis.Kind, id);
    const QString amount = basis.Kind.startsWith(QStringLiteral("СФ_")) ? QStringLiteral("SUM_") : QStringLiteral("SUMFREE_");
    if (rows.IsReady && OpenColumns(rows, {QStringLiteral("STNDS_"), amount, QStringLiteral("NDS_")})) {
        cds::ClientDataSet* c = rows.ctClientDataSet1;
        // The values are positional: VAT rate, amount without VAT, VAT.
        for (c->First(); !c->Eof(); c->Next())
            basis.Rows.append({rows.GetFieldValue(QStringLiteral("_STNDS_")).toDouble(),
                               rows.GetFieldValue(QLatin1Char('_') + amount).toDouble(),
                               rows.GetFieldValue(QStringLiteral("_NDS_")).toDouble()});
    }
    // True only means that the document and its kind were found; header and rows may still be
    // missing, so the caller checks Rows itself.
    return true;
}

double Amount(TDnDataSet* set, const char* key)
{
    return set->GetFieldValue(QString::fromLatin1(key)).toDouble();
}

}  // namespace

TD2001DocForm::TD2001DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    const QString kind = Document ? Document->Kind : QString();
    // Needed before BuildRowPage, which hides the purchase or the sales panel by it.
    Purchase = VatBookLine::IsPurchaseKind(kind);
    if (TAppConsole* console = AppConsole()) {
        ctDBComboBoxIFin->clear();
        console->FillFinancingSources(ctDBComboBoxIFin, true);
    }
    // The header: no accounts, sector, source of finance or currency; of the tax panel only the VAT
    // and its check box.
    for (QWidget* w : {ctPanelAccount, ctPanelUA, ctPanelIFin, ctPanelCur, static_cast<QWidget*>(ctDBEditDocNDSSt),
                       static_cast<QWidget*>(ctDBCheckBoxDocNDSVtc)})
        if (w)
            w->hide();
    BuildRowPage();

    FEntriesImage = ImageIndexByName(QStringLiteral("ENTRIES"));
    FEntriesByHandImage = ImageIndexByName(QStringLiteral("ENTRIESBYHAND"));
    // Called for a row being painted, so the flag is read by record id, without moving the set's
    // cursor; a moved cursor would change the current line and refresh the check boxes. Without a
    // record, or without an ISAVANS_ column, nothing is painted here.
    ctDBGrid->MarkerPainter = [this](QPainter* painter, const QRect& rect, int row) {
        cds::ClientDataSet* set = ctDBGrid->DataSet();
        cds::Field* flag = set && set->Active() ? set->FindField(u"ISAVANS_") : nullptr;
        const qint64 id = set ? set->RecordIdAt(row) : -1;
        if (!flag || id < 0)
            return;
        // Clears the cell first, so a missing picture leaves a plain background.
        painter->fillRect(rect, UserWindowColor());
        const QPixmap pixmap =
            LoadGraphicsImage(VatBookLine::RowIconName(flag->ValueOfRecord(id).toString().trimmed() == QStringLiteral("1")), true);
        if (!pixmap.isNull())
            painter->drawPixmap(rect.left() + 2, rect.top(), pixmap.scaled(16, 16, Qt::KeepAspectRatio));
        painter->setBrush(Qt::NoBrush);
    };

    Commands = std::make_unique<TDocFormCommands>(this, SettleFormKit::DocumentCommands(this, false, false));
    Commands->BindBottomButtons(this);
    SetSideMarks();
    ShowFlags();
    ApplicationEvents1Idle();
}

TD2001DocForm::~TD2001DocForm()
{
    ReleaseFocus(this);
    // The rows go with the document after this part of the form.
    disconnect(FRowMoved);
    // The painter captures this, while the grid, being a widget, can outlive this body; a repaint
    // in between would run code on a form that is already being destroyed.
    ctDBGrid->MarkerPainter = nullptr;
    for (TDocChoiceFrame* f : {ctDocChoiceFrameDocOsn, DocChoiceFrame1})
        if (f)
            f->Done();
}

// Creates the widgets of both purchases and sales, then hides what the kind doesn't use, so the
// bindings can go over all edits without checks for null. Nothing is bound or connected when the
// document has no row set. The order of connections matters: an edit's value has to reach the row
// before a handler calculates from it.
void TD2001DocForm::BuildRowPage()
{
    const QString kind = Document ? Document->Kind : QString();
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* sum = AddRowPanel(this);
    QWidget* sumPanel = sum->parentWidget();
    ctDBEditNpp = AddEdit(sumPanel, sum, "ctDBEditNpp", QStringLiteral("№ п/п"));
    ctDBEditItemDate = AddEdit(sumPanel, sum, "ctDBEditItemDate", QStringLiteral("Дата :"));
    ctDBEditSum = AddEdit(sumPanel, sum, "ctDBEditSum", QStringLiteral("Сумма:"));
    ctDBEditNDS = AddEdit(sumPanel, sum, "ctDBEditNDS", QStringLiteral("НДС:"));

    QFormLayout* kag = AddFormPanel(sumPanel, sum, "ctPanelKAG", &ctPanelKAG);
    ctRefChoiceFrameKAG = AddRefFrame(ctPanelKAG, kag, "ctRefChoiceFrameKAG", QStringLiteral("Контрагент:"), rows,
                                      QStringLiteral("IDKAG_"), QStringLiteral("СПРАВОЧНИК.КОНТРАГЕНТЫ"));
    QFormLayout* dog = AddFormPanel(sumPanel, sum, "ctPanelDOG", &ctPanelDOG);
    ctRefChoiceFrameDOG = AddRefFrame(ctPanelDOG, dog, "ctRefChoiceFrameDOG", QStringLiteral("Договор:"), rows,
                                      QStringLiteral("IDDOG_"), QStringLiteral("СПРАВОЧНИК.ДОГОВОРЫ"));
    // The contract is typed or found, not chosen from the book's window.
    if (ctRefChoiceFrameDOG->ctSpeedButton)
        ctRefChoiceFrameDOG->ctSpeedButton->setEnabled(false);
    QFormLayout* osn = AddFormPanel(sumPanel, sum, "ctPanelDocOsn", &ctPanelDocOsn);
    ctDocChoiceFrameDocOsn = new TDocChoiceFrame(ctPanelDocOsn);
    ctDocChoiceFrameDocOsn->setObjectName(QStringLiteral("ctDocChoiceFrameDocOsn"));
    osn->addRow(QStringLiteral("Док.основание:"), ctDocChoiceFrameDocOsn);
    QFormLayout* sf = AddFormPanel(sumPanel, sum, "ctPanelSF", &ctPanelSF);
    ctDBEditSFNum = AddEdit(ctPanelSF, sf, "ctDBEditSFNum", QStringLiteral("№ СФ:"));
    ctDBEditSFDate = AddEdit(ctPanelSF, sf, "ctDBEditSFDate", QStringLiteral("от"));
    QFormLayout* avsf = AddFormPanel(sumPanel, sum, "ctPanelAvSF", &ctPanelAvSF);
    DocChoiceFrame1 = new TDocChoiceFrame(ctPanelAvSF);
    DocChoiceFrame1->setObjectName(QStringLiteral("DocChoiceFrame1"));
    avsf->addRow(QStringLiteral("Ав.СФ:"), DocChoiceFrame1);

    // The amounts by rate: "Без НДС:" and "НДС:" under "18 %", "10 %" and the other rate, then "0 %".
    ctGroupBoxSum = new QGroupBox(QStringLiteral(" Суммы "), sumPanel);
    ctGroupBoxSum->setObjectName(QStringLiteral("ctGroupBoxSum"));
    auto* grid = new QGridLayout(ctGroupBoxSum);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(ctGroupBoxSum);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    ctDBEditSumFree18 = edit("ctDBEditSumFree18");
    ctDBEditSumNDS18 = edit("ctDBEditSumNDS18");
    ctDBEditSumFree10 = edit("ctDBEditSumFree10");
    ctDBEditSumNDS10 = edit("ctDBEditSumNDS10");
    ctDBEditStNDSDop = edit("ctDBEditStNDSDop");
    ctDBEditSumFreeDop = edit("ctDBEditSumFreeDop");
    ctDBEditSumNDSDop = edit("ctDBEditSumNDSDop");
    ctDBEditSumFree0 = edit("ctDBEditSumFree0");
    ctDBEditSumFree = edit("ctDBEditSumFree");
    auto* other = new QWidget(ctGroupBoxSum);
    auto* otherLayout = new QHBoxLayout(other);
    otherLayout->setContentsMargins(0, 0, 0, 0);
    otherLayout->addWidget(ctDBEditStNDSDop);
    otherLayout->addWidget(new QLabel(QStringLiteral("%"), other));
    grid->addWidget(new QLabel(QStringLiteral("18 %"), ctGroupBoxSum), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("10 %"), ctGroupBoxSum), 0, 2);
    grid->addWidget(other, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("0 %"), ctGroupBoxSum), 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Без НДС:"), ctGroupBoxSum), 1, 0);
    grid->addWidget(ctDBEditSumFree18, 1, 1);
    grid->addWidget(ctDBEditSumFree10, 1, 2);
    grid->addWidget(ctDBEditSumFreeDop, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("0%:"), ctGroupBoxSum), 1, 4);
    grid->addWidget(ctDBEditSumFree0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("НДС:"), ctGroupBoxSum), 2, 0);
    grid->addWidget(ctDBEditSumNDS18, 2, 1);
    grid->addWidget(ctDBEditSumNDS10, 2, 2);
    grid->addWidget(ctDBEditSumNDSDop, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("Осв.:"), ctGroupBoxSum), 2, 4);
    grid->addWidget(ctDBEditSumFree, 2, 5);
    sum->addRow(ctGroupBoxSum);
    // Tab goes down a column, from the amount without VAT to its VAT, and not along the rows in
    // which the grid was filled.
    QWidget* order[] = {ctDBEditSumFree18, ctDBEditSumNDS18, ctDBEditSumFree10, ctDBEditSumNDS10, ctDBEditStNDSDop,
                        ctDBEditSumFreeDop, ctDBEditSumNDSDop, ctDBEditSumFree0, ctDBEditSumFree};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto check = [](QWidget* parent, QFormLayout* layout, const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, parent);
        box->setObjectName(QString::fromLatin1(name));
        layout->addRow(box);
        return box;
    };
    QFormLayout* prihod = AddFormPanel(sumPanel, sum, "ctPanelPrihod", &ctPanelPrihod);
    QFormLayout* sfPost = AddFormPanel(ctPanelPrihod, prihod, "ctPanelSFPost", &ctPanelSFPost);
    QLineEdit* sfpNum = AddEdit(ctPanelSFPost, sfPost, "ctDBEditSFPNum", QStringLiteral("№ СФ пост.:"));
    QLineEdit* sfpDate = AddEdit(ctPanelSFPost, sfPost, "ctDBEditSFPDate", QStringLiteral("от"));
    ctDBCheckBoxIsMakeEntPrihod = check(ctPanelPrihod, prihod, "ctDBCheckBoxIsMakeEntPrihod", QStringLiteral("Не формировать проводки"));
    ctDBCheckBoxIsStorno = check(ctPanelPrihod, prihod, "ctDBCheckBoxIsStorno", QStringLiteral("Сторнировочная запись"));
    QLineEdit* oprDate = AddEdit(ctPanelPrihod, prihod, "ctDBEditOprDate", QStringLiteral("Оприходов.:"));
    QLineEdit* oplDateP = AddEdit(ctPanelPrihod, prihod, "ctDBEditOplDatePrihod", QStringLiteral("Оплачено:"));
    QLineEdit* ndsCodeP = AddEdit(ctPanelPrihod, prihod, "ctDBEditNDSCodePrihod", QStringLiteral("Код вида операции:"));
    QLineEdit* gtd = AddEdit(ctPanelPrihod, prihod, "ctDBEditGTD", QStringLiteral("ГТД:"));
    QLineEdit* country = AddEdit(ctPanelPrihod, prihod, "ctDBEditCountry", QStringLiteral("Страна происх.:"));

    QFormLayout* rashod = AddFormPanel(sumPanel, sum, "ctPanelRashod", &ctPanelRashod);
    QLineEdit* oplDateR = AddEdit(ctPanelRashod, rashod, "ctDBEditOplDateRashod", QStringLiteral("Оплачено:"));
    QLineEdit* ndsCodeR = AddEdit(ctPanelRashod, rashod, "ctDBEditNDSCodeRashod", QStringLiteral("Код вида операции:"));
    QLineEdit* pdNum = AddEdit(ctPanelRashod, rashod, "ctDBEditPDNum", QStringLiteral("№ пл.док.:"));
    QLineEdit* pdDate = AddEdit(ctPanelRashod, rashod, "ctDBEditPDDate", QStringLiteral("от"));
    ctDBCheckBoxIsMakeEntRashod = check(ctPanelRashod, rashod, "ctDBCheckBoxIsMakeEntRashod", QStringLiteral("Не формировать проводки"));
    ctDBCheckBoxIsAvans = check(ctPanelRashod, rashod, "ctDBCheckBoxIsAvans", QStringLiteral("Авансовая запись"));

    QFormLayout* dop = AddFormPanel(sumPanel, sum, "ctPanelDopList", &ctPanelDopList);
    QLineEdit* dlDate = AddEdit(ctPanelDopList, dop, "ctDBEditDLDate", QStringLiteral("Дата дополнит.листа:"));

    // The kind's panels and captions.
    if (Purchase) {
        ctPanelRashod->hide();
        // The storno box and the advance box write the same column, _ISAVANS_, so what the flag
        // means to the user comes from the caption for the kind.
        if (kind == QStringLiteral("КНИГА_ПОКУПОК"))
            ctDBCheckBoxIsStorno->setText(VatBookLine::AdvanceFlagCaption(kind));
    } else {
        ctPanelPrihod->hide();
        ctDBCheckBoxIsAvans->setText(VatBookLine::AdvanceFlagCaption(kind));
    }
    ctPanelAvSF->setVisible(VatBookLine::IsStornoKind(kind));
    ctPanelDopList->setVisible(VatBookLine::IsAdditionalSheetKind(kind));

    if (!rows)
        return;
    // _OPLDATE_ and _NDSCODE_ stand here twice, once for the purchase panel and once for the sales
    // panel. One of the two panels is hidden, so the user can edit each value in one place only.
    const std::pair<QLineEdit*, const char*> bound[] = {
        {ctDBEditNpp, "_NPP_"},           {ctDBEditItemDate, "_ITEMDATE_"},   {ctDBEditSum, "_SUM_"},
        {ctDBEditNDS, "_NDS_"},           {ctDBEditSFNum, "_SFNUM_"},         {ctDBEditSFDate, "_SFDATE_"},
        {ctDBEditSumFree18, "_SUMFREE18_"}, {ctDBEditSumNDS18, "_SUMNDS18_"}, {ctDBEditSumFree10, "_SUMFREE10_"},
        {ctDBEditSumNDS10, "_SUMNDS10_"}, {ctDBEditSumFreeDop, "_SUMFREED_"}, {ctDBEditSumNDSDop, "_SUMNDSD_"},
        {ctDBEditSumFree0, "_SUMFREE0_"}, {ctDBEditSumFree, "_SUMFREE_"},     {sfpNum, "_SFPNUM_"},
        {sfpDate, "_SFPDATE_"},           {oprDate, "_OPRDATE_"},             {oplDateP, "_OPLDATE_"},
        {ndsCodeP, "_NDSCODE_"},          {gtd, "_GTD_"},                     {country, "_COUNTRY_"},
        {oplDateR, "_OPLDATE_"},          {ndsCodeR, "_NDSCODE_"},            {pdNum, "_PDNUM_"},
        {pdDate, "_PDDATE_"},             {dlDate, "_DLDATE_"}};
    // A rate outside 0-100 % is refused before the edit is written.
    connect(ctDBEditStNDSDop, &QLineEdit::editingFinished, this, [this] {
        if (!ctDBEditStNDSDop->isModified())
            return;
        // A comma is accepted as the decimal sign, so "16,67" is checked as 16.67. An empty edit
        // counts as 0, and text that isn't a number leaves ok false and is refused like a rate out
        // of range.
        QString t = ctDBEditStNDSDop->text().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = t.isEmpty();
        const double rate = t.isEmpty() ? 0 : t.toDouble(&ok);
        if (ok && VatBookLine::RateAllowed(rate))
            return;
        ShowMessageBox(QStringLiteral("Ставка НДС должна быть от 0 до 100 %!"), QStringLiteral("Контроль документа"),
                       MB_ICONERROR);
        // With the modified mark gone the rejected text no longer counts as input, and ShowValues
        // puts the stored rate back.
        ctDBEditStNDSDop->setModified(false);
        ShowValues();
    });
    // Bound after the check is connected: Qt runs the slots of a signal in the order of
    // connection, so a bad rate is reset before the binding sees it.
    BindEdit(ctDBEditStNDSDop, rows, QStringLiteral("_STNDSDOP_"));
    for (auto [e, key] : bound)
        BindEdit(e, rows, QString::fromLatin1(key));
    // These handlers read the amount from the row, not from the edit, so they are connected after
    // BindEdit for the same reason.
    connect(ctDBEditSumFree18, &QLineEdit::editingFinished, this, [this] { ctDBEditSumFree18Exit(); });
    connect(ctDBEditSumFree10, &QLineEdit::editingFinished, this, [this] { ctDBEditSumFree10Exit(); });
    connect(ctDBEditSumFreeDop, &QLineEdit::editingFinished, this, [this] { ctDBEditSumFreeDopExit(); });
    for (QLineEdit* e : {ctDBEditSumNDS18, ctDBEditSumNDS10, ctDBEditSumNDSDop, ctDBEditSumFree0, ctDBEditSumFree})
        connect(e, &QLineEdit::editingFinished, this, [this] { ctDBEditSumNDSExit(); });
    connect(ctDBEditStNDSDop, &QLineEdit::editingFinished, this, [this] { ctDBEditDocSumExit(); });

    // The four flags write "1"/"0" into the row.
    const std::pair<QCheckBox*, const char*> flags[] = {{ctDBCheckBoxIsMakeEntPrihod, "_ISMAKEENT_"},
                                                        {ctDBCheckBoxIsStorno, "_ISAVANS_"},
                                                        {ctDBCheckBoxIsMakeEntRashod, "_ISMAKEENT_"},
                                                        {ctDBCheckBoxIsAvans, "_ISAVANS_"}};
    for (auto [box, key] : flags) {
        const QString k = QString::fromLatin1(key);
        // clicked is not emitted by setChecked, so ShowFlags can refresh the boxes without writing
        // to the row.
        connect(box, &QCheckBox::clicked, this, [this, box, k](bool on) {
            TDnDataSet* r = Document->Rows;
            if (r->RecordCount() == 0 || r->ctClientDataSet1->ReadOnly()) {
                // The click has already switched the box, so ShowFlags sets it back to the row's
                // value.
                ShowFlags();
                return;
            }
            WriteValue(r, k, cds::Value(on ? QStringLiteral("1") : QStringLiteral("0")));
            Modified = true;
            // The marker icon depends on _ISAVANS_, so the grid is redrawn at once.
            ctDBGrid->viewport()->update();
            Q_UNUSED(box);
        });
    }
    // The check boxes have no binding of their own, so they are refreshed on each move to another
    // row.
    FRowMoved = connect(rows->ctClientDataSet1, &cds::ClientDataSet::CursorMoved, this, [this] { ShowFlags(); });

    // A choice from the book and leaving the edit, which eventFilter sees, lead to the same
    // handlers, so these must bear being run twice for one value.
    ctRefChoiceFrameKAG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameKAGExit(); };
    ctRefChoiceFrameDOG->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameDOGExit(); };
    for (QWidget* w : {static_cast<QWidget*>(ctRefChoiceFrameKAG->ctDBEdit), static_cast<QWidget*>(ctRefChoiceFrameDOG->ctDBEdit)})
        w->installEventFilter(this);

    const QList<QPair<TDocChoiceFrame*, QString>> frames = {{ctDocChoiceFrameDocOsn, QStringLiteral("IDDOCOSN_")},
                                                            {DocChoiceFrame1, QStringLiteral("IDAVSFOSN_")}};
    for (const auto& [frame, field] : frames) {
        frame->DataSource = rows;
        frame->DataField = field;
        frame->OwnerJournalRecord = Document->JournalRecord;
        frame->Init(QString(), objectName(), false);
        frame->ctDBEdit->installEventFilter(this);
        frame->InvoiceMode = true;
    }
    ctDocChoiceFrameDocOsn->DocKinds = VatBookLine::BasisKinds(kind);
    // The advance invoice is shown but can't be entered here, so both its edit and its button are
    // off.
    DocChoiceFrame1->ctDBEdit->setEnabled(false);
    DocChoiceFrame1->ctSpeedButton->setEnabled(false);
}

bool TD2001DocForm::cmdWriteExecute()
{
    return TCustomDocumentForm::cmdWriteExecute();
}

bool TD2001DocForm::SyncJournalRecord()
{
    return UpdateJournalCounterparty();
}

void TD2001DocForm::SetSideMarks()
{
    const QString kind = Document ? Document->Kind : QString();
    // The kit's function is called with its namespace, because the method of the same name hides
    // it here. A kind outside the five listed leaves the marks as they are.
    if (kind == QStringLiteral("КНИГА_ПРОДАЖ") || kind == QStringLiteral("КНИГА_ПРОДАЖ_ДОП_ЛИСТ") ||
        kind == QStringLiteral("КНИГА_ПОКУПОК_СТОРНО"))
        CashFormKit::SetSideMarks(this, false, true);
    else if (kind == QStringLiteral("КНИГА_ПОКУПОК") || kind == QStringLiteral("КНИГА_ПОКУПОК_ДОП_ЛИСТ"))
        CashFormKit::SetSideMarks(this, true, true);
}

void TD2001DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    // Repeated after the base idle pass in case a panel has been shown again. isHidden() tells
    // whether the widget itself was hidden, whereas isVisible() would also be false under a hidden
    // parent.
    for (QWidget* w : {ctPanelAccount, ctPanelUA, ctPanelIFin, ctPanelCur, static_cast<QWidget*>(ctDBEditDocNDSSt),
                       static_cast<QWidget*>(ctDBCheckBoxDocNDSVtc)})
        if (w && !w->isHidden())
            w->hide();
    if (Commands)
        FollowIdle(this, Commands.get(), nullptr);
}

// Sets the four boxes from two columns of the current row: each column has one box on the purchase
// panel and one on the sales panel. With no rows the boxes are cleared, and on a read-only set
// they are disabled.
void TD2001DocForm::ShowFlags()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    const bool any = rows && rows->RecordCount() > 0;
    const bool makeEnt = any && Flag(rows->GetFieldValue(QStringLiteral("_ISMAKEENT_")));
    const bool avans = any && Flag(rows->GetFieldValue(QStringLiteral("_ISAVANS_")));
    const bool writable = rows && !rows->ctClientDataSet1->ReadOnly();
    for (auto [box, on] : {std::pair{ctDBCheckBoxIsMakeEntPrihod, makeEnt}, std::pair{ctDBCheckBoxIsStorno, avans},
                           std::pair{ctDBCheckBoxIsMakeEntRashod, makeEnt}, std::pair{ctDBCheckBoxIsAvans, avans}}) {
        if (!box)
            continue;
        box->setChecked(on);
        box->setEnabled(writable);
    }
}

// Stores calculated numbers in the current row, and only if at least one differs, so leaving an
// edit without a change doesn't mark the document as modified through this path. Values are
// compared as numbers, so the method is for numeric columns only. If one value differs, the whole
// list is written in a single edit.
void TD2001DocForm::WriteRow(const QList<QPair<QString, cds::Value>>& values)
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    bool differs = false;
    for (const auto& [key, value] : values)
        differs = differs || rows->GetFieldValue(key).toDouble() != value.toDouble();
    if (!differs)
        return;
    rows->Edit();
    for (const auto& [key, value] : values)
        rows->SetFieldValue(key, value);
    rows->Post();
    Modified = true;
    ShowValues();
}

// Replaces the VAT of this rate with the one calculated from the amount, including a VAT typed by
// hand before. _SUM_ and _NDS_ are not touched; ctDBEditSumNDSExit recalculates them when the VAT
// edit, next in tab order, is finished.
void TD2001DocForm::ctDBEditSumFree18Exit()
{
    TDnDataSet* rows = Document->Rows;
    if (rows->RecordCount() > 0)
        WriteRow({{QStringLiteral("_SUMNDS18_"), cds::Value(VatBookLine::VatAt(Amount(rows, "_SUMFREE18_"), 18))}});
}

void TD2001DocForm::ctDBEditSumFree10Exit()
{
    TDnDataSet* rows = Document->Rows;
    if (rows->RecordCount() > 0)
        WriteRow({{QStringLiteral("_SUMNDS10_"), cds::Value(VatBookLine::VatAt(Amount(rows, "_SUMFREE10_"), 10))}});
}

// The rate comes from the row too, so the VAT follows the rate stored at the time the amount is
// finished.
void TD2001DocForm::ctDBEditSumFreeDopExit()
{
    TDnDataSet* rows = Document->Rows;
    if (rows->RecordCount() > 0)
        WriteRow({{QStringLiteral("_SUMNDSD_"),
                   cds::Value(VatBookLine::VatAt(Amount(rows, "_SUMFREED_"), Amount(rows, "_STNDSDOP_")))}});
}

// Rebuilds the totals from the eight stored amounts, not from the previous total, so repeated runs
// don't add up. VatBookLine::Total works out Sum and Vat, and both are written in one edit so that
// they agree.
void TD2001DocForm::ctDBEditSumNDSExit()
{
    TDnDataSet* rows = Document->Rows;
    if (rows->RecordCount() == 0)
        return;
    VatBookLine::TAmounts line;
    line.Free18 = Amount(rows, "_SUMFREE18_");
    line.Free10 = Amount(rows, "_SUMFREE10_");
    line.FreeOther = Amount(rows, "_SUMFREED_");
    line.Free0 = Amount(rows, "_SUMFREE0_");
    line.Exempt = Amount(rows, "_SUMFREE_");
    line.Vat18 = Amount(rows, "_SUMNDS18_");
    line.Vat10 = Amount(rows, "_SUMNDS10_");
    line.VatOther = Amount(rows, "_SUMNDSD_");
    VatBookLine::Total(line);
    WriteRow({{QStringLiteral("_SUM_"), cds::Value(line.Sum)}, {QStringLiteral("_NDS_"), cds::Value(line.Vat)}});
}

// Runs after a choice and on loss of focus. The analytics are brought in line with the
// counterparty first, then a contract that belongs to another counterparty is cleared, so that the
// line doesn't keep a contract of the former one.
void TD2001DocForm::ctRefChoiceFrameKAGExit()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0)
        return;
    SyncAnalyticsWithField(QStringLiteral("_IDKAG_"), true);
    SettleFormKit::ClearContractOfAnotherParty(rows, QStringLiteral("_IDDOG_"), RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))),
                                               ctRefChoiceFrameDOG);
}

// Limits the choice on each entry into the edit, because the counterparty may have changed since
// the last one. With no row the counterparty id is 0; the legal entity comes from the document's
// journal record, not from the line.
void TD2001DocForm::ctRefChoiceFrameDOGEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    const int kag = rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))) : 0;
    SettleFormKit::RestrictContractChoice(ctRefChoiceFrameDOG, kag, RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
}

void TD2001DocForm::ctRefChoiceFrameDOGExit()
{
    SyncAnalyticsWithField(QStringLiteral("_IDDOG_"), true);
}

void TD2001DocForm::ctDocChoiceFrameDocOsnEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    const int kag = rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))) : 0;
    SettleFormKit::RestrictBasisChoice(ctDocChoiceFrameDocOsn, kag);
}

// Fills the line from the basis whose id is already in _IDDOCOSN_. All checks come before
// rows->Edit(), so no early return leaves the row in edit mode. Declining the question keeps the
// link to the basis and leaves the rest of the line alone; a different counterparty removes the
// link.
void TD2001DocForm::DocOsnChosen()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    if (!rows || rows->RecordCount() == 0 || rows->ctClientDataSet1->ReadOnly())
        return;
    const int basisId = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDDOCOSN_")));
    if (basisId == 0)
        return;
    if (ShowMessageBox(QStringLiteral("Ввести информацию по документу?"), windowTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        ctDocChoiceFrameDocOsn->ShowDocument(basisId);
        return;
    }
    TBasisDocument basis;
    // A basis that does not open or has no rows changes nothing of the line.
    if (!ReadBasis(basisId, basis) || basis.Rows.isEmpty())
        return;
    auto basisValue = [&](const QString& column) { return basis.Header.value(column); };
    // The basis has to match the counterparty of this line, not of the whole document: a line for
    // 12 and a basis of 15 is refused, and _IDDOCOSN_ goes back to 0.
    if (RefIdOf(rows->GetFieldValue(QStringLiteral("_IDKAG_"))) != basis.Party) {
        ShowMessageBox(CounterpartyMismatchText(), QStringLiteral("Режим ввода на основании"), MB_ICONERROR);
        WriteValue(rows, QStringLiteral("_IDDOCOSN_"), cds::Value(0));
        ctDocChoiceFrameDocOsn->ShowDocument(0);
        return;
    }
    const bool invoice = basis.Kind.startsWith(QStringLiteral("СФ_"));
    const VatBookLine::TAmounts a = VatBookLine::FromBasis(basis.Rows, basis.CountsVat, basis.Rate);
    rows->Edit();
    for (const char* key : {"SFPNUM_", "SFPDATE_", "OPRDATE_", "OPLDATE_"}) {
        const QString column = QString::fromLatin1(key);
        // A column is copied only if both the basis and the line have it; otherwise the line keeps
        // what was there.
        if (basis.Header.contains(column) && HasColumn(rows, column))
            rows->SetFieldValue(QLatin1Char('_') + column, basisValue(column));
    }
    const std::pair<const char*, double> columns[] = {
        {"_SUMFREE18_", a.Free18}, {"_SUMFREE10_", a.Free10}, {"_SUMFREED_", a.FreeOther}, {"_SUMFREE0_", a.Free0},
        {"_SUMFREE_", a.Exempt},   {"_SUMNDS18_", a.Vat18},   {"_SUMNDS10_", a.Vat10},     {"_SUMNDSD_", a.VatOther},
        {"_STNDSDOP_", a.OtherRate}};
    // Zeros are written as well, so amounts of an earlier basis don't remain under rates the new
    // one lacks.
    for (auto [key, value] : columns)
        rows->SetFieldValue(QString::fromLatin1(key), cds::Value(value));
    rows->SetFieldValue(QStringLiteral("_SUM_"), cds::Value(a.Sum));
    rows->SetFieldValue(QStringLiteral("_NDS_"), cds::Value(a.Vat));

    // The accounts of the line from the basis: an invoice gives its own sides; another document the
    // account of its invoice page (debit) and its additional or debit side (credit).
    auto copySide = [&](const QString& from, const QString& to) {
        // Copies an account with its five analytics, six fields in all, so a side is not mixed
        // from two accounts. From XS to BS, for example, IDACCXS_ goes to _IDACCBS_ and IDANL1XS_
        // to _IDANL1BS_.
        rows->SetFieldValue(QStringLiteral("_IDACC%1_").arg(to), basisValue(QStringLiteral("IDACC%1_").arg(from)));
        for (int n = 1; n <= 5; ++n)
            rows->SetFieldValue(QStringLiteral("_IDANL%1%2_").arg(n).arg(to), basisValue(QStringLiteral("IDANL%1%2_").arg(n).arg(from)));
    };
    auto account = [&](const QString& side) { return RefIdOf(basisValue(QStringLiteral("IDACC%1_").arg(side))); };
    // A side whose analytics frame is hidden keeps its stored values.
    const bool debitShown = !ctAnalitFrameEltBS->isHidden(), creditShown = !ctAnalitFrameEltKS->isHidden();
    if (invoice) {
        if (debitShown)
            copySide(QStringLiteral("BS"), QStringLiteral("BS"));
        if (creditShown)
            copySide(QStringLiteral("KS"), QStringLiteral("KS"));
    } else {
        // Unlike an invoice, whose side is copied even with an empty account, another document
        // fills a side only from a non-zero account.
        if (debitShown && account(QStringLiteral("XS")) != 0)
            copySide(QStringLiteral("XS"), QStringLiteral("BS"));
        if (creditShown) {
            // The additional side comes first: with DS = 8 and BS = 5 the credit becomes 8, with
            // DS = 0 it becomes 5, and with both 0 the line keeps its credit.
            if (account(QStringLiteral("DS")) != 0)
                copySide(QStringLiteral("DS"), QStringLiteral("KS"));
            else if (account(QStringLiteral("BS")) != 0)
                copySide(QStringLiteral("BS"), QStringLiteral("KS"));
        }
    }
    rows->Post();
    ctDocChoiceFrameDocOsn->ShowDocument(basisId);
    RowPageActive = true;
    Modified = true;
    ShowValues();
}

bool TD2001DocForm::event(QEvent* e)
{
    // Of the basis events only the one with LParam 0 fills the line; the others are taken as
    // handled and do not reach the base class.
    if (e->type() == TDocBasisChosenEvent::EventType) {
        if (static_cast<TDocBasisChosenEvent*>(e)->LParam == 0)
            DocOsnChosen();
        return true;
    }
    return TCustomDocumentForm::event(e);
}

bool TD2001DocForm::eventFilter(QObject* watched, QEvent* e)
{
    // Focus entering the contract or basis edit narrows its choice just before it is used; focus
    // leaving the counterparty or contract edit brings the analytics in line with the row. The
    // event then goes on to the base class filter, whose answer decides whether the edit receives
    // it.
    if (e->type() == QEvent::FocusIn) {
        if (watched == ctRefChoiceFrameDOG->ctDBEdit)
            ctRefChoiceFrameDOGEnter();
        else if ((ctDocChoiceFrameDocOsn && watched == ctDocChoiceFrameDocOsn->ctDBEdit) ||
                 (DocChoiceFrame1 && watched == DocChoiceFrame1->ctDBEdit))
            ctDocChoiceFrameDocOsnEnter();
    } else if (e->type() == QEvent::FocusOut) {
        if (watched == ctRefChoiceFrameKAG->ctDBEdit)
            ctRefChoiceFrameKAGExit();
        else if (watched == ctRefChoiceFrameDOG->ctDBEdit)
            ctRefChoiceFrameDOGExit();
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}
