#pragma once
// The spreadsheet control's own dialogs: paste special, insert and delete cells, rows and
// columns, row height, column width, cell format (number, alignment, font, border, fill,
// protection) and the default font. Each works on a book's selection; Apply changes the
// book (the dialog's "ОК" calls it), so tests drive the controls and call it directly.

#include "platform/workbook/uF1Book.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TSheetDialog : public QDialog {
    Q_OBJECT
public:
    TSheetDialog(TF1Book61& book, const QString& caption, QWidget* parent);
    virtual void Apply() = 0;
    QPushButton* ctButtonOk;
    QPushButton* ctButtonCancel;
protected:
    void AddButtons();
    TF1Book61& FBook;
};

// "Специальная вставка": everything or the values only.
class TPasteSpecialDlg : public TSheetDialog {
    Q_OBJECT
public:
    TPasteSpecialDlg(TF1Book61& book, QWidget* parent = nullptr);
    void Apply() override;
    QButtonGroup* ctGroupPaste;   // 0 everything, 1 values
};

// "Добавление ячеек" / "Удаление ячеек": cells shifted right (left) or down (up), whole
// rows or whole columns.
class TInsertDeleteDlg : public TSheetDialog {
    Q_OBJECT
public:
    TInsertDeleteDlg(TF1Book61& book, bool insert, QWidget* parent = nullptr);
    void Apply() override;
    QButtonGroup* ctGroupShift;   // id = the shift kind 1..4
private:
    bool FInsert;
};

// "Высота строки": points; "Стандартная высота" returns to the automatic height.
class TRowHeightDlg : public TSheetDialog {
    Q_OBJECT
public:
    TRowHeightDlg(TF1Book61& book, QWidget* parent = nullptr);
    void Apply() override;
    QDoubleSpinBox* ctEditHeight;
    QCheckBox* ctCheckStandard;
};

// "Ширина столбца": characters of the default font; "Стандартная ширина".
class TColWidthDlg : public TSheetDialog {
    Q_OBJECT
public:
    TColWidthDlg(TF1Book61& book, QWidget* parent = nullptr);
    void Apply() override;
    QDoubleSpinBox* ctEditWidth;
    QCheckBox* ctCheckStandard;
};

// "Формат ячеек": the pages are chosen by a mask (bit 0 number, 1 alignment, 2 font,
// 3 border, 4 fill, 5 protection; all bits: every page). Only what the user changed is
// applied; settings the selection's cells do not share stay as they are until changed.
class TFormatCellsDlg : public TSheetDialog {
    Q_OBJECT
public:
    TFormatCellsDlg(TF1Book61& book, int pageMask = 0x7FFFFFFF, QWidget* parent = nullptr);
    void Apply() override;
    TF1CellFormat Result() const;   // the format Apply sets

    QTabWidget* ctPages;
    QLineEdit* ctEditNumberFormat;
    QListWidget* ctListFormats;
    QComboBox* ctComboHAlign;
    QComboBox* ctComboVAlign;
    QCheckBox* ctCheckWrap;
    QFontComboBox* ctComboFont;
    QSpinBox* ctEditFontSize;
    QCheckBox* ctCheckBold;
    QCheckBox* ctCheckItalic;
    QCheckBox* ctCheckUnderline;
    QCheckBox* ctCheckStrikeout;
    QPushButton* ctButtonFontColor;
    QComboBox* ctComboBorderStyle;
    QCheckBox* ctCheckBorder[6];    // left, right, top, bottom, inside vertical, inside horizontal
    QCheckBox* ctCheckFill;
    QPushButton* ctButtonFillColor;
    QCheckBox* ctCheckLocked;
    QCheckBox* ctCheckHidden;

    uint32_t FontColor = F1::ColorAutomatic;
    uint32_t FillColor = 0xFFFFFF;

private:
    TF1CellFormat FStart;
    uint64_t FTouched = 0;
    bool FBordersTouched = false;
};

// "Шрифт по умолчанию": the book's default font name and size.
class TDefaultFontDlg : public TSheetDialog {
    Q_OBJECT
public:
    TDefaultFontDlg(TF1Book61& book, QWidget* parent = nullptr);
    void Apply() override;
    QFontComboBox* ctComboFont;
    QSpinBox* ctEditFontSize;
private:
    bool FNameChosen = false;
};

namespace uSheetDialogs {
// The control's dialog operations: show the dialog modally and apply on "ОК".
// True when applied.
bool EditPasteSpecialDlg(TF1Book61& book, QWidget* parent = nullptr);
bool EditInsertDlg(TF1Book61& book, QWidget* parent = nullptr);
bool EditDeleteDlg(TF1Book61& book, QWidget* parent = nullptr);
bool RowHeightDlg(TF1Book61& book, QWidget* parent = nullptr);
bool ColWidthDlg(TF1Book61& book, QWidget* parent = nullptr);
bool FormatCellsDlg(TF1Book61& book, int pageMask = 0x7FFFFFFF, QWidget* parent = nullptr);
bool DefaultFontDlg(TF1Book61& book, QWidget* parent = nullptr);
} // namespace uSheetDialogs
