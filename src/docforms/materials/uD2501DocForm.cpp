/*
 * Entry form for documents that receive, transfer or write off numbered forms kept as ranges. The
 * document kind sets three flags in the constructor, and these decide which panels and pages are
 * visible and how much of a chosen reference element is copied into the row. The edits are bound
 * to the document's header and row datasets, and the calculations work on the row's fields rather
 * than on the texts on screen. Choosing forms fills the row's series and price, a number range
 * gives the quantity, and quantity and price give the sum. Focus events on the choice fields
 * narrow their lists just before the user picks.
 */
#include "docforms/materials/uD2501DocForm.h"

#include "docforms/materials/uMatFormKit.h"

#include "docforms/cash/uCashFormKit.h"
#include "engine/documents/uDocument.h"
#include "windows/references/uRefChoiceFrame.h"

#include "core/data/uDnDataSet.h"
#include "core/references/uReferenceCustom.h"
#include "core/references/uRefValues.h"
#include "core/util/uMessageBox.h"

#include <QAction>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace CashFormKit;

namespace {

// A number of a form as a whole number; 0 for a text that is not one.
qint64 FormNumber(const QString& text)
{
    bool ok = false;
    // Converted in base ten, so leading zeros do no harm: "000101" gives 101.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

// Counts both ends of the range: "000101" to "000150" gives 150 - 101 + 1 = 50, and equal numbers
// give 1. An empty last number means a single form, whatever the first one is. A last number below
// the first gives no value, which RangeChanged reports to the user.
std::optional<double> TD2501DocForm::RangeQuantity(const QString& first, const QString& last)
{
    if (last.trimmed().isEmpty())
        return 1.0;
    const qint64 from = FormNumber(first), to = FormNumber(last);
    if (to < from)
        return std::nullopt;
    return double(to - from + 1);
}

// The order matters: the kind flags come first because the Build methods read them to set
// visibility, and Commands comes after the widgets exist. Until Commands is set,
// ApplicationEvents1Idle stops after the base part and eventFilter adds nothing of its own, so
// events arriving during construction do not reach half-built pages.
TD2501DocForm::TD2501DocForm(const TDocFormParams& params, QWidget* parent) : TCustomDocumentForm(params, parent)
{
    // Without a document the kind is empty and all three flags stay false, so the form takes
    // neither the transfer nor the write-off layout.
    const QString kind = Document ? Document->Kind : QString();
    IsReceipt = kind == QStringLiteral("ПОСТУПЛЕНИЕ_БСО");
    IsTransfer = kind == QStringLiteral("ПЕРЕМЕЩЕНИЕ_БСО");
    IsWriteOff = kind == QStringLiteral("СПИСАНИЕ_БСО");
    BuildHeader();
    BuildRowPage();
    BuildCommission();
    Commands = std::make_unique<TDocFormCommands>(this, DocumentCommands(this));
    Commands->BindBottomButtons(this);
    ctPageControl->setCurrentIndex(0);
    ShowValues();
    ApplicationEvents1Idle();
}

TD2501DocForm::~TD2501DocForm()
{
    // Done in the destructor body, while Commands and the frame pointers that eventFilter reads on
    // a focus change still exist.
    ReleaseFocus(this);
}

// Common guard of the methods that write to the current row: there must be a record to write to,
// and neither the rows nor the header may be read-only.
bool TD2501DocForm::RowsWritable() const
{
    return Document && Document->Rows && Document->Rows->RecordCount() > 0 && !Document->Rows->ctClientDataSet1->ReadOnly() &&
           !HeaderReadOnly();
}

void TD2501DocForm::BuildHeader()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    for (QWidget* w : {ctPanelDocNalog, ctPanelCur})
        if (w)
            w->hide();
    auto* form = qobject_cast<QFormLayout*>(ctPanelHeader->layout());
    QFormLayout* vid = AddFormPanel(ctPanelHeader, form, "ctPanelVidBSO", &ctPanelVidBSO);
    ctefChoiceFrameVidBSO = AddRefFrame(ctPanelVidBSO, vid, "ctefChoiceFrameVidBSO", QStringLiteral("Вид бланков:"), header,
                                        QStringLiteral("IDVIDBSO_"));
    QFormLayout* sclad = AddFormPanel(ctPanelHeader, form, "ctPanelSclad", &ctPanelSclad);
    ctRefChoiceFrameSclad = AddRefFrame(ctPanelSclad, sclad, "ctRefChoiceFrameSclad", QStringLiteral("Склад:"), header,
                                        QStringLiteral("IDSCLAD_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"));
    ctRefChoiceFrameMOL = AddRefFrame(ctPanelSclad, sclad, "ctRefChoiceFrameMOL", QStringLiteral("МОЛ:"), header,
                                      QStringLiteral("IDMOL_"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"));
    QFormLayout* na = AddFormPanel(ctPanelHeader, form, "ctPanelNaSclad", &ctPanelNaSclad);
    ctRefChoiceFrameNaSclad = AddRefFrame(ctPanelNaSclad, na, "ctRefChoiceFrameNaSclad", QStringLiteral("На склад:"), header,
                                          QStringLiteral("IDNASCLAD_"), QStringLiteral("СПРАВОЧНИК.СКЛАДЫ"));
    ctRefChoiceFrameNaMOL = AddRefFrame(ctPanelNaSclad, na, "ctRefChoiceFrameNaMOL", QStringLiteral("МОЛ:"), header,
                                        QStringLiteral("IDNAMOL_"), QStringLiteral("СПРАВОЧНИК.МОЛ_НА_СКЛАДАХ"));
    // A transfer names the kind of forms per row and has a receiving side.
    ctPanelVidBSO->setVisible(!IsTransfer);
    ctPanelNaSclad->setVisible(IsTransfer);
    // The last argument tells header from row: false here for header fields, true where the row
    // page passes its own fields.
    ctefChoiceFrameVidBSO->OnChoose = [this](TRefChoiceFrame*) { SyncAnalyticsWithField(QStringLiteral("_IDVIDBSO_"), false); };
    ctRefChoiceFrameMOL->OnChoose = [this](TRefChoiceFrame*) { SyncAnalyticsWithField(QStringLiteral("_IDMOL_"), false); };
    // The receiving person is stored in _IDNAMOL_, but the analytic is looked up under _IDMOL_,
    // the same key as for the issuing person. The id is therefore read from the header and passed
    // explicitly.
    ctRefChoiceFrameNaMOL->OnChoose = [this](TRefChoiceFrame*) {
        SyncAnalyticsWithField(QStringLiteral("_IDMOL_"), false, QString(), true, false, false,
                               RefIdOf(Document->HeaderValue(QStringLiteral("_IDNAMOL_"))));
    };
}

void TD2501DocForm::BuildRowPage()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    QFormLayout* row = AddRowPanel(this);
    QWidget* panel = row->parentWidget();
    // Creates an edit and ties it to a row field. Keys carry a leading underscore that the column
    // names lack, so "_NPP_" is checked as "NPP_". If the rows have no such column, or there are
    // no rows at all, the edit is left unbound and disabled.
    auto bound = [this, rows](QWidget* parent, QFormLayout* l, const char* name, const QString& caption, const char* key) {
        QLineEdit* e = AddEdit(parent, l, name, caption);
        const QString k = QString::fromLatin1(key);
        if (rows && HasColumn(rows, k.mid(1)))
            BindEdit(e, rows, k);
        else
            e->setEnabled(false);
        return e;
    };
    ctDBEditNpp = bound(panel, row, "ctDBEditNpp", QStringLiteral("№"), "_NPP_");
    QFormLayout* vid = AddFormPanel(panel, row, "ctPanelEltVidBSO", &ctPanelEltVidBSO);
    ctRefChoiceFrameEltVidBSO = AddRefFrame(ctPanelEltVidBSO, vid, "ctRefChoiceFrameEltVidBSO", QStringLiteral("Вид бланков:"),
                                            rows, QStringLiteral("IDVIDBSO_"));
    ctPanelEltVidBSO->setVisible(IsTransfer);
    ctRefChoiceFrameEltVidBSO->OnChoose = [this](TRefChoiceFrame*) { SyncAnalyticsWithField(QStringLiteral("_IDVIDBSO_"), true); };
    ctRefChoiceFrameBSO = AddRefFrame(panel, row, "ctRefChoiceFrameBSO", QStringLiteral("Бланки БСО:"), rows, QStringLiteral("IDBSO_"),
                                      QStringLiteral("СПРАВОЧНИК.БСО"));
    // The same handler also runs from eventFilter when the field loses focus, so it has to give
    // the same result when repeated for one choice.
    ctRefChoiceFrameBSO->OnChoose = [this](TRefChoiceFrame*) { ctRefChoiceFrameBSOExit(); };
    if (ctRefChoiceFrameBSO->ctDBEdit)
        ctRefChoiceFrameBSO->ctDBEdit->installEventFilter(this);
    ctDBEditSerie = bound(panel, row, "ctDBEditSerie", QStringLiteral("Серия:"), "_CODE_");
    ctDBEditBNum = bound(panel, row, "ctDBEditBNum", QStringLiteral("Начальный номер:"), "_BNUM_");
    ctDBEditENum = bound(panel, row, "ctDBEditENum", QStringLiteral("Конечный номер:"), "_ENUM_");
    ctDBEditCol = bound(panel, row, "ctDBEditCol", QStringLiteral("Количество:"), "_COL_");
    ctDBEditSumSeb = bound(panel, row, "ctDBEditSumSeb", QStringLiteral("Цена:"), "_SUMSEB_");
    ctDBEditSum = bound(panel, row, "ctDBEditSum", QStringLiteral("Сумма:"), "_SUM_");
    // Both handlers read the row's fields, so they must run after the typed text has reached the
    // row. An edit still flagged as modified is skipped. These connections are made after bound()
    // has tied the edits, and Qt calls slots in connection order.
    for (QLineEdit* e : {ctDBEditBNum, ctDBEditENum})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!e->isModified())
                RangeChanged();
        });
    for (QLineEdit* e : {ctDBEditCol, ctDBEditSumSeb})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!e->isModified())
                RecalcSum();
        });

    // Wraps one bound edit in a titled box; the edit gets no caption because the box title serves
    // as one. Boxes start hidden and are shown further down by document kind.
    auto group = [panel, row, &bound](QGroupBox** box, const char* name, const QString& caption, const char* editName, const char* key) {
        *box = new QGroupBox(caption, panel);
        (*box)->setObjectName(QString::fromLatin1(name));
        auto* l = new QFormLayout(*box);
        row->addRow(*box);
        bound(*box, l, editName, QString(), key);
        (*box)->setVisible(false);
    };
    group(&ctGroupBoxComment, "ctGroupBoxComment", QStringLiteral(" Причина списания "), "ctDBEditComment", "_COMMENT_");
    group(&ctGroupBoxKomu, "ctGroupBoxKomu", QStringLiteral(" Кому отпущено "), "ctDBEditKomu", "_KOMU_");
    QFormLayout* kill = AddFormPanel(panel, row, "ctPanelDateKill", &ctPanelDateKill);
    bound(ctPanelDateKill, kill, "ctDBEditDateKill", QStringLiteral("Дата уничтожения:"), "_DATEKILL_");
    // Reason, recipient and destruction date belong to a write-off; for other kinds the widgets
    // exist but stay hidden.
    for (QWidget* w : {static_cast<QWidget*>(ctGroupBoxComment), static_cast<QWidget*>(ctGroupBoxKomu), ctPanelDateKill})
        w->setVisible(IsWriteOff);
}

// The page is built for every document kind and its tab is then hidden unless this is a write-off,
// so code using its widgets needs no check of the kind.
void TD2501DocForm::BuildCommission()
{
    TDnDataSet* header = Document ? Document->Header : nullptr;
    ctTabSheetComission = new QWidget(ctPageControl);
    ctTabSheetComission->setObjectName(QStringLiteral("ctTabSheetComission"));
    auto* outer = new QVBoxLayout(ctTabSheetComission);
    auto* com = new QGroupBox(QStringLiteral(" Комиссия "), ctTabSheetComission);
    com->setObjectName(QStringLiteral("ctGroupBoxComission"));
    outer->addWidget(com);
    auto* c = new QFormLayout(com);
    QLineEdit* num = AddEdit(com, c, "ctDBEditComPrNum", QStringLiteral("№ приказа:"));
    QLineEdit* date = AddEdit(com, c, "ctDBEditComPrDate", QStringLiteral("дата"));
    if (header) {
        BindEdit(num, header, QStringLiteral("_COMPRNUM_"));
        BindEdit(date, header, QStringLiteral("_COMPRDATE_"));
    }
    const QString people = QStringLiteral("СПРАВОЧНИК.СОТРУДНИКИ");
    // Number 0 is the chairman and 1 to 3 are the members, stored in IDLK0_ to IDLK3_. The object
    // name prefix set here is what eventFilter recognises these frames by, so the two must change
    // together.
    for (int n = 0; n <= 3; ++n) {
        const QByteArray name = QStringLiteral("ctRefChoiceFrameComItem%1").arg(n).toLatin1();
        TRefChoiceFrame* f = AddRefFrame(com, c, name.constData(), n == 0 ? QStringLiteral("Председатель:") : QStringLiteral("Чл.комиссии:"),
                                         header, QStringLiteral("IDLK%1_").arg(n), people);
        if (f->ctDBEdit)
            f->ctDBEdit->installEventFilter(this);
    }
    auto* period = new QGroupBox(QStringLiteral(" Подлежат списанию за перид: "), ctTabSheetComission);
    period->setObjectName(QStringLiteral("ctGroupBoxPeriod"));
    outer->addWidget(period);
    outer->addStretch();
    auto* p = new QFormLayout(period);
    QLineEdit* from = AddEdit(period, p, "ctDBEditBDatePer", QStringLiteral("с"));
    QLineEdit* to = AddEdit(period, p, "ctDBEditEDatePer", QStringLiteral("по"));
    if (header) {
        BindEdit(from, header, QStringLiteral("_BDATEPER_"));
        BindEdit(to, header, QStringLiteral("_EDATEPER_"));
    }
    ctPageControl->addTab(ctTabSheetComission, QStringLiteral("Комиссия"));
    // The tab has to be added first, since its visibility is set through its index.
    ctPageControl->setTabVisible(ctPageControl->indexOf(ctTabSheetComission), IsWriteOff);
}

// Turns the row's number range into its quantity and passes on to RecalcSum. With numbers 101 to
// 150 and a price of 2.5, the quantity becomes 50 and the sum 125.
void TD2501DocForm::RangeChanged()
{
    if (!RowsWritable())
        return;
    TDnDataSet* rows = Document->Rows;
    const std::optional<double> quantity = RangeQuantity(Text(rows->GetFieldValue(QStringLiteral("_BNUM_"))),
                                                         Text(rows->GetFieldValue(QStringLiteral("_ENUM_"))));
    if (!quantity) {
        // The quantity the row had stays.
        ShowMessageBox(QStringLiteral("Конечный номер бланка меньше начального!"), QStringLiteral("Контроль документа"),
                       MB_ICONERROR);
        // Leaving here also skips RecalcSum, so the sum keeps matching the quantity that stayed.
        return;
    }
    WriteValue(rows, QStringLiteral("_COL_"), cds::Value(*quantity));
    Modified = true;
    // Must follow the write of _COL_, because the sum is computed from the field in the row.
    RecalcSum();
}

// Multiplies the row's quantity by its price with no rounding here. The result goes into the
// dataset, so ShowValues is needed to bring it to the screen.
void TD2501DocForm::RecalcSum()
{
    if (!RowsWritable())
        return;
    TDnDataSet* rows = Document->Rows;
    WriteValue(rows, QStringLiteral("_SUM_"),
               cds::Value(rows->GetFieldValue(QStringLiteral("_COL_")).toDouble() *
                          rows->GetFieldValue(QStringLiteral("_SUMSEB_")).toDouble()));
    Modified = true;
    ShowValues();
}

void TD2501DocForm::ctRefChoiceFrameBSOExit()
{
    if (!RowsWritable())
        return;
    TDnDataSet* rows = Document->Rows;
    const int forms = RefIdOf(rows->GetFieldValue(QStringLiteral("_IDBSO_")));
    // With no forms chosen, the series, price and numbers already in the row are kept; only the
    // analytics are brought in line below.
    if (forms != 0) {
        auto element = BookElement(QStringLiteral("СПРАВОЧНИК.БСО"), forms);
        if (element) {
            rows->Edit();
            rows->SetFieldValue(QStringLiteral("_CODE_"), element->GetFieldValue(QStringLiteral("_SERIE_")));
            rows->SetFieldValue(QStringLiteral("_SUMSEB_"), element->GetFieldValue(QStringLiteral("_SUMSEB_")));
            // A receipt takes over the whole range of the reference element. Other kinds keep the
            // numbers entered in the row, so they may cover part of that range.
            if (IsReceipt) {
                rows->SetFieldValue(QStringLiteral("_BNUM_"), element->GetFieldValue(QStringLiteral("_BNUM_")));
                rows->SetFieldValue(QStringLiteral("_ENUM_"), element->GetFieldValue(QStringLiteral("_ENUM_")));
            }
            rows->Post();
            Modified = true;
            // A new range changes the quantity, and RangeChanged goes on to the sum itself.
            // Otherwise only the price has changed and the sum alone is recalculated.
            if (IsReceipt)
                RangeChanged();
            else
                RecalcSum();
        }
    }
    // Placed outside the condition so that a cleared choice reaches the row's analytics too.
    SyncAnalyticsWithField(QStringLiteral("_IDBSO_"), true);
    ShowValues();
}

// Limits the list of forms to the kind they belong to. A transfer names that kind in each row,
// other documents name it once in the header; a transfer without rows gives 0.
void TD2501DocForm::ctRefChoiceFrameBSOEnter()
{
    TDnDataSet* rows = Document ? Document->Rows : nullptr;
    int kind = 0;
    if (IsTransfer)
        kind = rows && rows->RecordCount() > 0 ? RefIdOf(rows->GetFieldValue(QStringLiteral("_IDVIDBSO_"))) : 0;
    else
        kind = RefIdOf(Document->HeaderValue(QStringLiteral("_IDVIDBSO_")));
    RestrictChoiceToOwner(ctRefChoiceFrameBSO, kind);
}

void TD2501DocForm::ApplicationEvents1Idle()
{
    TCustomDocumentForm::ApplicationEvents1Idle();
    if (!Commands)
        return;
    MatFormKit::FollowIdle(this, Commands.get());
}

// Narrows a choice list when its field gains focus, so the limit reflects the owner's current
// value, and applies the chosen forms when their field loses it. Commission lists are limited by
// the journal's _IDURL_. The event is then handed to the base class in every case.
bool TD2501DocForm::eventFilter(QObject* watched, QEvent* e)
{
    if (Commands && e->type() == QEvent::FocusIn) {
        // The forms field is compared by pointer, while commission fields are found by the name of
        // their parent widget; the cast below relies on only choice frames bearing that prefix.
        if (ctRefChoiceFrameBSO && watched == ctRefChoiceFrameBSO->ctDBEdit)
            ctRefChoiceFrameBSOEnter();
        else if (auto* edit = qobject_cast<QWidget*>(watched);
                 edit && edit->parentWidget() && edit->parentWidget()->objectName().startsWith(QStringLiteral("ctRefChoiceFrameComItem")))
            RestrictChoiceToOwner(static_cast<TRefChoiceFrame*>(edit->parentWidget()),
                                  RefIdOf(Document->JournalValue(QStringLiteral("_IDURL_"))));
    } else if (Commands && e->type() == QEvent::FocusOut && ctRefChoiceFrameBSO && watched == ctRefChoiceFrameBSO->ctDBEdit) {
        ctRefChoiceFrameBSOExit();
    }
    return TCustomDocumentForm::eventFilter(watched, e);
}
