/*
 * Modal dialogs that edit a workbook: paste special, inserting and deleting cells, row height,
 * column width, cell format and default font. Each dialog fills its controls from the book in its
 * constructor and changes the book only in Apply, which the OK button of the common base runs just
 * before it accepts. The free functions at the end build a dialog on the stack, run it and return
 * whether it was accepted. The cell format dialog also tracks which attributes the user touched,
 * so that a selection keeps the attributes nobody changed.
 */
#include "platform/sheetview/uSheetUi.h"
#include "platform/sheetview/uSheetDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Radio buttons of a group, ids as given.
QButtonGroup* sheetDlgRadios(QWidget* owner, QVBoxLayout* lay, const std::vector<std::pair<int, QString>>& items,
                             int checked)
{
    // The ids matter beyond this helper: the dialogs read the choice back with checkedId() and
    // compare it with the same numbers. If no item has the id passed as checked, no button starts
    // selected and checkedId() gives -1. The group and the buttons belong to owner, which deletes
    // them.
    auto* g = new QButtonGroup(owner);
    for (const auto& [id, text] : items) {
        auto* b = new QRadioButton(text, owner);
        b->setObjectName(QStringLiteral("ctRadio%1").arg(id));
        g->addButton(b, id);
        lay->addWidget(b);
        if (id == checked)
            b->setChecked(true);
    }
    return g;
}

} // namespace

// Creates the two buttons but does not place them, because the derived constructor has yet to make
// the layout. That constructor finishes by calling AddButtons.
TSheetDialog::TSheetDialog(TF1Book61& book, const QString& caption, QWidget* parent)
    : QDialog(parent), FBook(book)
{
    setWindowTitle(caption);
    ctButtonOk = uSheetUi::MakeNamed<QPushButton>(this, "ctButtonOk");
    ctButtonOk->setText(QStringLiteral("ОК"));
    ctButtonOk->setDefault(true);
    ctButtonCancel = uSheetUi::MakeNamed<QPushButton>(this, "ctButtonCancel");
    ctButtonCancel->setText(QStringLiteral("Отмена"));
    // Apply is virtual and runs on the click, long after construction, so the derived version is
    // the one called. It comes before accept() so that the book is already changed when exec()
    // returns to the caller. Apply has no result, so the dialog closes as accepted even when Apply
    // found nothing to do.
    connect(ctButtonOk, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(ctButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Call it last in a derived constructor. The cast needs the dialog's own layout to exist already
// and to be a QVBoxLayout, and the row goes below whatever was added before it.
void TSheetDialog::AddButtons()
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ctButtonOk);
    row->addWidget(ctButtonCancel);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// --- paste special ------------------------------------------------------------------

TPasteSpecialDlg::TPasteSpecialDlg(TF1Book61& book, QWidget* parent)
    : TSheetDialog(book, QStringLiteral("Специальная вставка"), parent)
{
    auto* lay = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Вставить"), this);
    auto* bl = new QVBoxLayout(box);
    ctGroupPaste = sheetDlgRadios(box, bl, {{0, QStringLiteral("всё")}, {1, QStringLiteral("значения")}}, 0);
    lay->addWidget(box);
    AddButtons();
    // This is only the state at opening; Apply asks the book again before pasting.
    ctButtonOk->setEnabled(book.CanEditPaste());
}

// The choice comes from the radio ids given in the constructor: 1 pastes values only, and anything
// else takes the full paste.
void TPasteSpecialDlg::Apply()
{
    if (!FBook.CanEditPaste())
        return;
    if (ctGroupPaste->checkedId() == 1)
        FBook.EditPasteValues();
    else
        FBook.EditPaste();
}

// --- insert and delete --------------------------------------------------------------

TInsertDeleteDlg::TInsertDeleteDlg(TF1Book61& book, bool insert, QWidget* parent)
    : TSheetDialog(book, insert ? QStringLiteral("Добавление ячеек") : QStringLiteral("Удаление ячеек"), parent),
      FInsert(insert)
{
    auto* lay = new QVBoxLayout(this);
    auto* box = new QGroupBox(insert ? QStringLiteral("Добавить") : QStringLiteral("Удалить"), this);
    auto* bl = new QVBoxLayout(box);
    const TF1Range sel = book.SelectionBlock();
    // The preset follows the shape of the selection. Whole rows are tested first, so a range that
    // passes both tests starts on the row choice; an ordinary block starts on the vertical shift.
    const int preset = sel.IsWholeRows() ? F1::ShiftRows : sel.IsWholeCols() ? F1::ShiftCols
                                                                              : (insert ? F1::ShiftVertical : F1::ShiftVertical);
    // The ids are the F1 shift constants themselves, so Apply can hand checkedId() straight to the
    // book. An added choice needs an id that InsertRange and DeleteRange understand.
    ctGroupShift = sheetDlgRadios(
        box, bl,
        {{F1::ShiftHorizontal, insert ? QStringLiteral("ячейки, со сдвигом вправо") : QStringLiteral("ячейки, со сдвигом влево")},
         {F1::ShiftVertical, insert ? QStringLiteral("ячейки, со сдвигом вниз") : QStringLiteral("ячейки, со сдвигом вверх")},
         {F1::ShiftRows, QStringLiteral("строку")},
         {F1::ShiftCols, QStringLiteral("столбец")}},
        preset);
    lay->addWidget(box);
    AddButtons();
}

void TInsertDeleteDlg::Apply()
{
    const TF1Range r = FBook.SelectionBlock();
    const int kind = ctGroupShift->checkedId();
    // Row and column modes widen the block to the full sheet in the other direction. For a
    // selection of rows 3 to 5 and columns 2 to 3, the row choice gives rows 3 to 5 and columns 1
    // to MaxCol, while the column choice gives rows 1 to MaxRow and columns 2 to 3. The two cell
    // shifts use the block as selected.
    int r1 = r.Row1, c1 = r.Col1, r2 = r.Row2, c2 = r.Col2;
    if (kind == F1::ShiftRows) { c1 = 1; c2 = F1::MaxCol; }
    if (kind == F1::ShiftCols) { r1 = 1; r2 = F1::MaxRow; }
    if (FInsert)
        FBook.InsertRange(r1, c1, r2, c2, kind);
    else
        FBook.DeleteRange(r1, c1, r2, c2, kind);
}

// --- row height and column width ----------------------------------------------------

TRowHeightDlg::TRowHeightDlg(TF1Book61& book, QWidget* parent)
    : TSheetDialog(book, QStringLiteral("Высота строки"), parent)
{
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ctEditHeight = uSheetUi::MakeNamed<QDoubleSpinBox>(this, "ctEditHeight");
    // The range has to be set before the value: a QDoubleSpinBox starts with a maximum of 99.99
    // and would cut a taller row down to that.
    ctEditHeight->setRange(0, 409.5);
    ctEditHeight->setDecimals(2);
    ctEditHeight->setSingleStep(0.75);
    // The book keeps heights in twentieths of a point, so 255 is shown as 12.75. Only the first
    // selected row is read, though Apply sets all rows of the block.
    ctEditHeight->setValue(book.RowHeight(book.SelStartRow()) / 20.0);
    form->addRow(QStringLiteral("Высота строки (пт):"), ctEditHeight);
    lay->addLayout(form);
    ctCheckStandard = uSheetUi::MakeNamed<QCheckBox>(this, "ctCheckStandard");
    ctCheckStandard->setText(QStringLiteral("Стандартная высота"));
    lay->addWidget(ctCheckStandard);
    // While the standard box is checked the number is not used by Apply, so its field is greyed
    // out.
    connect(ctCheckStandard, &QCheckBox::toggled, ctEditHeight, &QWidget::setDisabled);
    AddButtons();
}

void TRowHeightDlg::Apply()
{
    const TF1Range r = FBook.SelectionBlock();
    if (ctCheckStandard->isChecked())
        FBook.SetRowHeightAuto(r.Row1, r.Row2);
    else
        FBook.SetRowHeight(r.Row1, r.Row2, int(std::lround(ctEditHeight->value() * 20)));
}

TColWidthDlg::TColWidthDlg(TF1Book61& book, QWidget* parent)
    : TSheetDialog(book, QStringLiteral("Ширина столбца"), parent)
{
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ctEditWidth = uSheetUi::MakeNamed<QDoubleSpinBox>(this, "ctEditWidth");
    ctEditWidth->setRange(0, 255);
    ctEditWidth->setDecimals(2);
    // TwipsPerCharUnit is the width of 1/256 of a character, so this is twips per whole character.
    // If the unit were 0.375 twips, a character would be 96 twips and a column of 1440 twips would
    // show as 15. The test below avoids a division by zero when the book gives no unit.
    const double perChar = book.TwipsPerCharUnit() * 256;
    ctEditWidth->setValue(perChar > 0 ? book.ColWidthTwips(book.SelStartCol()) / perChar : 0);
    form->addRow(QStringLiteral("Ширина столбца (символов):"), ctEditWidth);
    lay->addLayout(form);
    ctCheckStandard = uSheetUi::MakeNamed<QCheckBox>(this, "ctCheckStandard");
    ctCheckStandard->setText(QStringLiteral("Стандартная ширина"));
    lay->addWidget(ctCheckStandard);
    connect(ctCheckStandard, &QCheckBox::toggled, ctEditWidth, &QWidget::setDisabled);
    AddButtons();
}

// Both branches end in twips, the one unit passed to SetColWidthTwips, and the result goes to
// every column of the block.
void TColWidthDlg::Apply()
{
    const TF1Range r = FBook.SelectionBlock();
    const double perChar = FBook.TwipsPerCharUnit() * 256;
    int twips;
    if (ctCheckStandard->isChecked()) {
        // The default width is in the book's own column units: either twips already, or 1/256 of a
        // character, which must be converted. With 0.375 twips per unit, a default of 2304 units
        // (9 characters) becomes 864 twips.
        const int units = FBook.DefaultColWidth();
        twips = FBook.ColWidthUnits() == F1::ColWidthUnitsTwips ? units
                                                                 : int(std::lround(units * FBook.TwipsPerCharUnit()));
    } else {
        twips = int(std::lround(ctEditWidth->value() * perChar));
    }
    FBook.SetColWidthTwips(r.Col1, r.Col2, twips);
}

// --- format cells -------------------------------------------------------------------

TFormatCellsDlg::TFormatCellsDlg(TF1Book61& book, int pageMask, QWidget* parent)
    : TSheetDialog(book, QStringLiteral("Формат ячеек"), parent), FStart(book.GetCellFormat())
{
    // A reference into the member FStart, the format read from the book at opening. FStart also
    // says which attributes are defined; undefined ones are shown as an empty text, no list item
    // or a partly checked box instead of a value.
    const TF1Format& v = FStart.Value;
    auto* lay = new QVBoxLayout(this);
    ctPages = uSheetUi::MakeNamed<QTabWidget>(this, "ctPages");
    lay->addWidget(ctPages);
    // Makes a slot that marks one attribute as touched; Result writes only marked attributes.
    // Signals such as textChanged and valueChanged also fire when code sets a value, so these
    // slots must be connected after the controls are filled, or opening the dialog would count as
    // an edit.
    auto touch = [this](uint64_t bit) { return [this, bit] { FTouched |= bit; }; };

    // Number.
    auto* num = new QWidget;
    auto* nl = new QVBoxLayout(num);
    ctListFormats = uSheetUi::MakeNamed<QListWidget>(num, "ctListFormats");
    ctListFormats->addItems({QStringLiteral("General"), QStringLiteral("0"), QStringLiteral("0.00"),
                             QStringLiteral("#,##0"), QStringLiteral("#,##0.00"), QStringLiteral("# ##0.00"),
                             QStringLiteral("0%"), QStringLiteral("0.00%"), QStringLiteral("dd.mm.yyyy"),
                             QStringLiteral("@")});
    ctEditNumberFormat = uSheetUi::MakeNamed<QLineEdit>(num, "ctEditNumberFormat");
    if (FStart.IsDefined(F1Fmt::NumberFormat))
        ctEditNumberFormat->setText(v.NumberFormat);
    nl->addWidget(new QLabel(QStringLiteral("Формат:"), num));
    nl->addWidget(ctEditNumberFormat);
    nl->addWidget(ctListFormats);
    // Picking a format from the list only fills the edit field. The field's own textChanged then
    // marks the attribute, so picked and typed formats take the same path and Result reads just
    // the field.
    connect(ctListFormats, &QListWidget::currentTextChanged, ctEditNumberFormat, &QLineEdit::setText);
    connect(ctEditNumberFormat, &QLineEdit::textChanged, this, touch(F1Fmt::NumberFormat));
    // Each bit of pageMask shows one page: 1 number, 2 alignment, 4 font, 8 border, 16 fill, 32
    // protection. A mask of 36 shows font and protection. The controls are created whatever the
    // mask, because Result may read them all.
    if (pageMask & 1)
        ctPages->addTab(num, QStringLiteral("Число"));

    // Alignment.
    auto* al = new QWidget;
    auto* afl = new QFormLayout(al);
    ctComboHAlign = uSheetUi::MakeNamed<QComboBox>(al, "ctComboHAlign");
    ctComboHAlign->addItems({QStringLiteral("обычное"), QStringLiteral("по левому краю"), QStringLiteral("по центру"),
                             QStringLiteral("по правому краю"), QStringLiteral("с заполнением"),
                             QStringLiteral("по ширине"), QStringLiteral("по центру выделения")});
    // The alignment constants start at 1 and the list at 0, so the item order must follow the
    // constants: value 3 selects item 2, and Result adds the 1 back. Index -1 leaves the box empty
    // when the attribute is undefined.
    ctComboHAlign->setCurrentIndex(FStart.IsDefined(F1Fmt::HAlign) ? v.HAlign - 1 : -1);
    ctComboVAlign = uSheetUi::MakeNamed<QComboBox>(al, "ctComboVAlign");
    ctComboVAlign->addItems({QStringLiteral("по верхнему краю"), QStringLiteral("по центру"),
                             QStringLiteral("по нижнему краю")});
    ctComboVAlign->setCurrentIndex(FStart.IsDefined(F1Fmt::VAlign) ? v.VAlign - 1 : -1);
    ctCheckWrap = uSheetUi::MakeNamed<QCheckBox>(al, "ctCheckWrap");
    ctCheckWrap->setText(QStringLiteral("переносить по словам"));
    ctCheckWrap->setTristate(!FStart.IsDefined(F1Fmt::WordWrap));
    ctCheckWrap->setCheckState(!FStart.IsDefined(F1Fmt::WordWrap) ? Qt::PartiallyChecked
                                                                   : (v.WordWrap ? Qt::Checked : Qt::Unchecked));
    afl->addRow(QStringLiteral("по горизонтали:"), ctComboHAlign);
    afl->addRow(QStringLiteral("по вертикали:"), ctComboVAlign);
    afl->addRow(ctCheckWrap);
    // activated fires only on a choice by the user, unlike currentIndexChanged, so setting the
    // index from code never marks the attribute.
    connect(ctComboHAlign, qOverload<int>(&QComboBox::activated), this, touch(F1Fmt::HAlign));
    connect(ctComboVAlign, qOverload<int>(&QComboBox::activated), this, touch(F1Fmt::VAlign));
    connect(ctCheckWrap, &QCheckBox::clicked, this, touch(F1Fmt::WordWrap));
    if (pageMask & 2)
        ctPages->addTab(al, QStringLiteral("Выравнивание"));

    // Font.
    auto* fw = new QWidget;
    auto* ffl = new QFormLayout(fw);
    ctComboFont = uSheetUi::MakeNamed<QFontComboBox>(fw, "ctComboFont");
    ctComboFont->setCurrentFont(QFont(v.Font.Name));
    // setCurrentFont may settle on another installed font, so the cell's own font name is put back
    // as the visible text.
    ctComboFont->setEditText(v.Font.Name);
    ctEditFontSize = uSheetUi::MakeNamed<QSpinBox>(fw, "ctEditFontSize");
    ctEditFontSize->setRange(1, 409);
    // Size20 is in twentieths of a point and the field holds whole points: 200 shows as 10, and
    // 210 also shows as 10. The cell keeps its 210 unless the user changes the field, because only
    // then is the size marked.
    ctEditFontSize->setValue(std::max(1, v.Font.Size20 / 20));
    // Makes a check box with a third state for an undefined attribute. Clicks on such a box go
    // from partly checked to checked, to unchecked and back to partly checked; Result skips the
    // last state, so three clicks amount to no change. A defined attribute gets an ordinary
    // two-state box.
    auto check = [&](QWidget* p, const char* name, const QString& text, bool defined, bool value) {
        auto* c = uSheetUi::MakeNamed<QCheckBox>(p, name);
        c->setText(text);
        c->setTristate(!defined);
        c->setCheckState(!defined ? Qt::PartiallyChecked : (value ? Qt::Checked : Qt::Unchecked));
        return c;
    };
    ctCheckBold = check(fw, "ctCheckBold", QStringLiteral("полужирный"), FStart.IsDefined(F1Fmt::FontBold), v.Font.Bold);
    ctCheckItalic = check(fw, "ctCheckItalic", QStringLiteral("курсив"), FStart.IsDefined(F1Fmt::FontItalic), v.Font.Italic);
    ctCheckUnderline = check(fw, "ctCheckUnderline", QStringLiteral("подчёркнутый"),
                             FStart.IsDefined(F1Fmt::FontUnderline), v.Font.Underline);
    ctCheckStrikeout = check(fw, "ctCheckStrikeout", QStringLiteral("зачёркнутый"),
                             FStart.IsDefined(F1Fmt::FontStrikeout), v.Font.Strikeout);
    ctButtonFontColor = uSheetUi::MakeNamed<QPushButton>(fw, "ctButtonFontColor");
    ctButtonFontColor->setText(QStringLiteral("Цвет..."));
    FontColor = v.Font.Color;
    ffl->addRow(QStringLiteral("Шрифт:"), ctComboFont);
    ffl->addRow(QStringLiteral("Размер:"), ctEditFontSize);
    ffl->addRow(ctCheckBold);
    ffl->addRow(ctCheckItalic);
    ffl->addRow(ctCheckUnderline);
    ffl->addRow(ctCheckStrikeout);
    ffl->addRow(QStringLiteral("Цвет:"), ctButtonFontColor);
    connect(ctComboFont, &QFontComboBox::currentFontChanged, this, touch(F1Fmt::FontName));
    connect(ctEditFontSize, qOverload<int>(&QSpinBox::valueChanged), this, touch(F1Fmt::FontSize));
    connect(ctCheckBold, &QCheckBox::clicked, this, touch(F1Fmt::FontBold));
    connect(ctCheckItalic, &QCheckBox::clicked, this, touch(F1Fmt::FontItalic));
    connect(ctCheckUnderline, &QCheckBox::clicked, this, touch(F1Fmt::FontUnderline));
    connect(ctCheckStrikeout, &QCheckBox::clicked, this, touch(F1Fmt::FontStrikeout));
    connect(ctButtonFontColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(QColor::fromRgb(FontColor & 0xFFFFFF), this, QStringLiteral("Цвет шрифта"));
        // A cancelled colour dialog returns an invalid colour, and then neither the colour nor its
        // mark changes. The mask drops the alpha byte that rgb() adds: opaque red 0xFFFF0000 is
        // stored as 0xFF0000.
        if (c.isValid()) {
            FontColor = c.rgb() & 0xFFFFFF;
            FTouched |= F1Fmt::FontColor;
        }
    });
    if (pageMask & 4)
        ctPages->addTab(fw, QStringLiteral("Шрифт"));

    // Border.
    auto* bw = new QWidget;
    auto* bfl = new QVBoxLayout(bw);
    ctComboBorderStyle = uSheetUi::MakeNamed<QComboBox>(bw, "ctComboBorderStyle");
    ctComboBorderStyle->addItems({QStringLiteral("нет"), QStringLiteral("тонкая"), QStringLiteral("средняя"),
                                  QStringLiteral("штриховая"), QStringLiteral("пунктирная"), QStringLiteral("толстая"),
                                  QStringLiteral("двойная"), QStringLiteral("волосяная")});
    // The index is used directly as the border style, here and in Result, so the items must stay
    // in the order of the F1 border constants.
    ctComboBorderStyle->setCurrentIndex(F1::BorderThin);
    bfl->addWidget(new QLabel(QStringLiteral("Тип линии:"), bw));
    bfl->addWidget(ctComboBorderStyle);
    const char* sideNames[6] = {"ctCheckBorderLeft", "ctCheckBorderRight", "ctCheckBorderTop", "ctCheckBorderBottom",
                                "ctCheckBorderInsideV", "ctCheckBorderInsideH"};
    const QString sideTexts[6] = {QStringLiteral("слева"), QStringLiteral("справа"), QStringLiteral("сверху"),
                                  QStringLiteral("снизу"), QStringLiteral("внутри по вертикали"),
                                  QStringLiteral("внутри по горизонтали")};
    for (int i = 0; i < 6; ++i) {
        ctCheckBorder[i] = uSheetUi::MakeNamed<QCheckBox>(bw, sideNames[i]);
        ctCheckBorder[i]->setText(sideTexts[i]);
        // The side number i selects the name, the text, the FStart.Border entry and the attribute
        // bit, and Result passes it to SetBorder. The six border bits must therefore be
        // consecutive and in this same order: i = 2 shifts BorderLeft by two places to reach the
        // top side.
        const uint64_t bit = F1Fmt::BorderLeft << i;
        ctCheckBorder[i]->setChecked(FStart.IsDefined(bit) && FStart.Border[size_t(i)].Style != F1::BorderNone);
        bfl->addWidget(ctCheckBorder[i]);
        connect(ctCheckBorder[i], &QCheckBox::clicked, this, [this] { FBordersTouched = true; });
    }
    // Sides and line style share a single flag instead of one mark per side, since a new style
    // concerns every checked side.
    connect(ctComboBorderStyle, qOverload<int>(&QComboBox::activated), this, [this] { FBordersTouched = true; });
    if (pageMask & 8)
        ctPages->addTab(bw, QStringLiteral("Граница"));

    // Fill.
    auto* pw = new QWidget;
    auto* pfl = new QVBoxLayout(pw);
    ctCheckFill = uSheetUi::MakeNamed<QCheckBox>(pw, "ctCheckFill");
    ctCheckFill->setText(QStringLiteral("заливка"));
    ctCheckFill->setChecked(FStart.IsDefined(F1Fmt::PatternStyle) && v.PatternStyle != F1::PatternNone);
    // The cell's colour is taken over only when there is a pattern with an explicit colour;
    // otherwise FillColor keeps its initial value.
    if (v.PatternStyle != F1::PatternNone && v.PatternFG != F1::ColorAutomatic)
        FillColor = v.PatternFG;
    ctButtonFillColor = uSheetUi::MakeNamed<QPushButton>(pw, "ctButtonFillColor");
    ctButtonFillColor->setText(QStringLiteral("Цвет..."));
    pfl->addWidget(ctCheckFill);
    pfl->addWidget(ctButtonFillColor);
    pfl->addStretch();
    connect(ctCheckFill, &QCheckBox::clicked, this, touch(F1Fmt::PatternStyle));
    connect(ctButtonFillColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(QColor::fromRgb(FillColor & 0xFFFFFF), this, QStringLiteral("Цвет заливки"));
        if (c.isValid()) {
            FillColor = c.rgb() & 0xFFFFFF;
            // Choosing a colour also switches the fill on. setChecked does not emit clicked, so
            // the mark has to be set by hand on the next line.
            ctCheckFill->setChecked(true);
            FTouched |= F1Fmt::PatternStyle;
        }
    });
    if (pageMask & 16)
        ctPages->addTab(pw, QStringLiteral("Вид"));

    // Protection.
    auto* sw = new QWidget;
    auto* sfl = new QVBoxLayout(sw);
    ctCheckLocked = check(sw, "ctCheckLocked", QStringLiteral("защищаемая ячейка"), FStart.IsDefined(F1Fmt::Locked), v.Locked);
    ctCheckHidden = check(sw, "ctCheckHidden", QStringLiteral("скрыть формулы"), FStart.IsDefined(F1Fmt::HiddenFormula),
                          v.HiddenFormula);
    sfl->addWidget(ctCheckLocked);
    sfl->addWidget(ctCheckHidden);
    sfl->addStretch();
    connect(ctCheckLocked, &QCheckBox::clicked, this, touch(F1Fmt::Locked));
    connect(ctCheckHidden, &QCheckBox::clicked, this, touch(F1Fmt::HiddenFormula));
    if (pageMask & 32)
        ctPages->addTab(sw, QStringLiteral("Защита"));
    AddButtons();
}

// Builds a format holding only what the user touched, starting from an empty one and not from
// FStart. A touched attribute is still left out when its control shows no definite value: an empty
// number format, no list item, or a partly checked box.
TF1CellFormat TFormatCellsDlg::Result() const
{
    TF1CellFormat f;
    auto on = [this](uint64_t bit) { return (FTouched & bit) != 0; };
    auto state = [](QCheckBox* c) { return c->checkState() == Qt::Checked; };
    if (on(F1Fmt::NumberFormat) && !ctEditNumberFormat->text().isEmpty())
        f.SetNumberFormat(ctEditNumberFormat->text());
    if (on(F1Fmt::HAlign) && ctComboHAlign->currentIndex() >= 0)
        f.SetAlignHorizontal(ctComboHAlign->currentIndex() + 1);
    if (on(F1Fmt::VAlign) && ctComboVAlign->currentIndex() >= 0)
        f.SetAlignVertical(ctComboVAlign->currentIndex() + 1);
    if (on(F1Fmt::WordWrap) && ctCheckWrap->checkState() != Qt::PartiallyChecked)
        f.SetWordWrap(state(ctCheckWrap));
    if (on(F1Fmt::FontName))
        f.SetFontName(ctComboFont->currentFont().family());
    if (on(F1Fmt::FontSize))
        f.SetFontSize(ctEditFontSize->value());
    if (on(F1Fmt::FontBold) && ctCheckBold->checkState() != Qt::PartiallyChecked)
        f.SetFontBold(state(ctCheckBold));
    if (on(F1Fmt::FontItalic) && ctCheckItalic->checkState() != Qt::PartiallyChecked)
        f.SetFontItalic(state(ctCheckItalic));
    if (on(F1Fmt::FontUnderline) && ctCheckUnderline->checkState() != Qt::PartiallyChecked)
        f.SetFontUnderline(state(ctCheckUnderline));
    if (on(F1Fmt::FontStrikeout) && ctCheckStrikeout->checkState() != Qt::PartiallyChecked)
        f.SetFontStrikeout(state(ctCheckStrikeout));
    if (on(F1Fmt::FontColor))
        f.SetFontColor(FontColor);
    // Once anything on the border page was touched, all six sides are written: the checked ones
    // with the chosen style, the others with no border.
    if (FBordersTouched) {
        const int style = ctComboBorderStyle->currentIndex();
        for (int i = 0; i < 6; ++i)
            f.SetBorder(i, ctCheckBorder[i]->isChecked() ? style : F1::BorderNone);
    }
    if (on(F1Fmt::PatternStyle)) {
        // The colour is written only together with a solid fill; switching the fill off sets just
        // the pattern.
        f.SetPatternStyle(ctCheckFill->isChecked() ? F1::PatternSolid : F1::PatternNone);
        if (ctCheckFill->isChecked())
            f.SetPatternFG(FillColor);
    }
    if (on(F1Fmt::Locked) && ctCheckLocked->checkState() != Qt::PartiallyChecked)
        f.SetProtectionLocked(state(ctCheckLocked));
    if (on(F1Fmt::HiddenFormula) && ctCheckHidden->checkState() != Qt::PartiallyChecked)
        f.SetProtectionHidden(state(ctCheckHidden));
    return f;
}

void TFormatCellsDlg::Apply()
{
    const TF1CellFormat f = Result();
    // Pressing OK without having changed anything gives a format with nothing defined, and the
    // book is then not called at all.
    if (f.Defined != 0)
        FBook.SetCellFormat(f);
}

// --- default font -------------------------------------------------------------------

TDefaultFontDlg::TDefaultFontDlg(TF1Book61& book, QWidget* parent)
    : TSheetDialog(book, QStringLiteral("Шрифт по умолчанию"), parent)
{
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    ctComboFont = uSheetUi::MakeNamed<QFontComboBox>(this, "ctComboFont");
    ctComboFont->setCurrentFont(QFont(book.DefaultFontName()));
    ctEditFontSize = uSheetUi::MakeNamed<QSpinBox>(this, "ctEditFontSize");
    ctEditFontSize->setRange(1, 409);
    // The book's size is in twentieths of a point, so 200 shows as 10. max keeps the value within
    // the field's lower limit of 1.
    ctEditFontSize->setValue(std::max(1, book.DefaultFontSize() / 20));
    form->addRow(QStringLiteral("Шрифт:"), ctComboFont);
    form->addRow(QStringLiteral("Размер:"), ctEditFontSize);
    lay->addLayout(form);
    // The font box may show a substitute of a font the system lacks: the name is written
    // back only when the user picks one.
    connect(ctComboFont, &QFontComboBox::currentFontChanged, this, [this] { FNameChosen = true; });
    AddButtons();
}

// The name is written only if the user picked one, but the size is written on every OK.
void TDefaultFontDlg::Apply()
{
    if (FNameChosen)
        FBook.SetDefaultFontName(ctComboFont->currentFont().family());
    FBook.SetDefaultFontSize(ctEditFontSize->value());
}

namespace uSheetDialogs {

namespace {
// exec() blocks until the dialog closes. True means OK was pressed and Apply has already run; on
// false the book was only read.
bool sheetDlgRun(TSheetDialog& d) { return d.exec() == QDialog::Accepted; }
} // namespace

// These wrappers differ only in the dialog they build. It is a local object and is destroyed on
// return, so the book must outlive only the call itself.
bool EditPasteSpecialDlg(TF1Book61& book, QWidget* parent) { TPasteSpecialDlg d(book, parent); return sheetDlgRun(d); }
bool EditInsertDlg(TF1Book61& book, QWidget* parent) { TInsertDeleteDlg d(book, true, parent); return sheetDlgRun(d); }
bool EditDeleteDlg(TF1Book61& book, QWidget* parent) { TInsertDeleteDlg d(book, false, parent); return sheetDlgRun(d); }
bool RowHeightDlg(TF1Book61& book, QWidget* parent) { TRowHeightDlg d(book, parent); return sheetDlgRun(d); }
bool ColWidthDlg(TF1Book61& book, QWidget* parent) { TColWidthDlg d(book, parent); return sheetDlgRun(d); }
bool FormatCellsDlg(TF1Book61& book, int pageMask, QWidget* parent)
{
    TFormatCellsDlg d(book, pageMask, parent);
    return sheetDlgRun(d);
}
bool DefaultFontDlg(TF1Book61& book, QWidget* parent) { TDefaultFontDlg d(book, parent); return sheetDlgRun(d); }

} // namespace uSheetDialogs
