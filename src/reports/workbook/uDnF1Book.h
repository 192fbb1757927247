#pragma once
// DnF1Book: the template workbook. The book itself is the output book; it holds a hidden template
// book read from "<code>.vts" of the forms folder. Callers output named sections of the template
// one below the other; each new row is filled by the template language:
//
//   <key>, <#key>          a field of the owner's data sets ("H." header / second set, "J." third,
//                          "O." fourth, "G." or none the main set), steps through references in [ ]
//   &name&, &#name&        a named value of the value table
//   {<key>,TYPE,FORMAT,DEFAULT} and {&name&,TYPE,...}   a formatted value (ДАТА, СТРОКА, НОМЕР,
//                          ДЕНЬГИ, ЧИСЛО, ЧИСЛОНОЛЬ)
//   #(2+3)*4               an arithmetic cell (numeric format), evaluated by the console
//   SUM_..., ITOG_...      a totals cell, written empty
//
// Every substituted value is escaped ("<" -> "/", ">" -> "\", "&" -> "/"), so data never forms a
// new placeholder, and a substituted text that begins with "=" is entered as text, so data never
// becomes a formula. A cell's validation text "(NAME=value|...)" is a link list: filled the same
// way (values escaped for the list) and written to the link table for the drill-down.
//
// Faults of a template (a missing section, bad placeholder parameters, unknown field keys, an
// expression the evaluator refuses) are reported in message boxes titled "Ошибка"; the row is
// still output.

#include "platform/workbook/uF1Book.h"

#include "platform/cds/uCdsTypes.h"
#include "reports/workbook/uSectionPlan.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <cstdint>
#include <array>
#include <memory>
#include <vector>

class TDnCustomAggregate;
class TDnDataSet;
namespace cds { class ClientDataSet; class Field; }

class DnF1Book : public TF1Book61
{
    Q_OBJECT
public:
    // The book; with a template name the template "<name>.vts" is read from the forms folder.
    DnF1Book(QObject* owner, const QString& templateName, TDnCustomAggregate* dataOwner, bool setupSheets,
             bool showGrid);
    static DnF1Book* Create1(QObject* owner, const QString& templateName, TDnCustomAggregate* dataOwner,
                             bool setupSheets, bool showGrid)
    {
        return new DnF1Book(owner, templateName, dataOwner, setupSheets, showGrid);
    }
    ~DnF1Book() override;
    // The control's release of the template and of the book; nothing for a null book.
    static void Cleanup(DnF1Book* book);

    // ---- fields ----
    TDnDataSet* MainDataSet = nullptr;
    TDnDataSet* DataSet2 = nullptr;
    TDnDataSet* DataSet3 = nullptr;
    TDnDataSet* DataSet4 = nullptr;
    cds::ClientDataSet* ValueTable = nullptr;
    QPointer<cds::ClientDataSet> LinkTable;    // owned by the console; taken over by the editor
    int CurrentRow = 0;
    int TreeLevel = 0;
    int PrintableHeight = 0;
    int PrintableWidth = 0;
    int SettingsSheet = 0;
    QString OwnerKey;
    int CurrencyId = 0;
    QString CurrencyText;
    bool WithoutKopecks = false;
    QString FileName;
    bool ShowGrid = false;
    bool Created = false;

    TF1Book61* Template() const { return FTemplate.get(); }
    bool OwnsValueTable() const { return FOwnsValueTable; }
    // The file the last SaveToFile wrote.
    QString SavedFile() const { return FSavedFile; }

    // ---- named values ----
    void GetValue(const QString& name, cds::Value& value) const;
    cds::Value GetValue(const QString& name) const;
    bool ValueExists(const QString& name) const;
    void SetValue(const QString& name, const cds::Value& value, const QString& mode = QString(), bool byKey = false);

    // ---- output ----
    int OutputSection(const QString& name, bool bold = false, bool printTitles = false, bool ignored = false,
                      bool fit = true);
    // The same output where the caller has no use for the height of the rows: they are not measured.
    void OutputSectionRows(const QString& name, bool bold = false, bool printTitles = false, bool fit = true);
    void OutputTree(const QString& titleSection, const QString& headerSection, const QString& rowSection);
    void AddPageBreak();
    void SetCurrentRowHeight(int height);
    void AddSheet(int templateSheet);
    void SetShowTabs(bool show);

    // ---- cells of the output book ----
    void GetCellText(int row, int col, QString& text) const { text = EntryRC(row, col); }
    void SetCellEntry(int row, int col, const QString& text) { SetEntryRC(row, col, text); }

    // ---- template queries ----
    bool SectionExists(const QString& name) const;
    int TemplateNameCount() const;
    void TemplateNameByIndex(int index, QString& name) const;
    void TemplateNameDefinition(const QString& name, QString& definition) const;
    bool IsTemplateProtected() const;
    void ReloadTemplate();

    // ---- files ----
    void SaveToFile();

    // ---- template editing and column sections ----
    int OutputColumnSection(const QString& rowSection, const QString& columnSection, bool atCurrentRow,
                            bool copyRowHeights, bool copyColWidths);
    // Inserts columns into a column section (its own width, or one column right of it), count
    // times over; the inserted cells of all times are shifted in at once.
    void InsertColumnSection(const QString& rowSection, const QString& columnSection, bool afterSection,
                             bool copyAndFill, int count = 1);
    void DeleteColumnSection(const QString& rowSection, const QString& columnSection);
    // Gives the blocks inserted right of a column section (copies of it) on the rows of a row
    // section the number formats and boldness of the section's own cells.
    void FormatColumnCopies(const QString& rowSection, const QString& columnSection, int copies);
    void RemoveSettingsColumns(const QStringList& rowSections);
    void SetTemplateCellText(int row, int col, const QString& text, const QString& rowSection,
                             const QString& columnSection);
    void SetTemplateRowHeight(const QString& sectionName, int rowOffset, int height);
    void SetCellLinkValues(int row, int col, const QString& values, const QString& rowSection,
                           const QString& columnSection);
    void ClearCellLink(int row, int col, const QString& rowSection, const QString& columnSection);
    void ListSectionValueNames(const QString& sectionName, QStringList& names) const;
    int SectionRowCount(const QString& name) const;
    void SetBorderedCell(int row, int col, const QString& text, bool asText, bool flag);

    // ---- page layout and measuring ----
    void CalcPrintableArea();
    int SectionHeight(const QString& name) const;
    void SetPrintTitleRows(int firstRow, int lastRow);
    void SetPageHeaderFooter(const QString& text, bool isHeader, bool append);
    void SetLandscape(bool landscape);
    int MeasureTextHeight(int col1, int col2, const QString& text, int row, const QString& sectionName);
    int MeasureListHeight(const QString& sectionName, int rowOffset, int col, const QStringList& names) const;
    void FitMergedRowHeight(int firstRow, int lastRow, int firstCol, int lastCol, const QString& text);
    void FitColumnWidth(int row, int col);

    // ---- the template language (used while rows are output) ----
    void FillRowCells(int row, int firstCol, bool fit, int lastCol);
    // The cells of an output row of a section by the section's plan (cells: one of its rows),
    // numbers entered as typed where the book's decimal separator is the user's (asked once for
    // the section's rows).
    void FillPlannedRow(int row, const TSectionPlan& plan, const std::vector<TSectionCell>& cells, bool fit, bool numbersAsTyped);
    bool SubstitutePlaceholders(int row, int col, QString& text);
    // The text of a planned cell as the passes make it of the cell's template text (a fixed text
    // as it stands, several placeholders built from their parts); true when one was replaced.
    bool SubstituteCell(int row, int col, const TSectionCell& cell, QString& text);
    // SubstituteCell's text of fields and named values alone.
    bool SubstituteValues(const TMixedText& mixed, QString& text);
    // The same text built where the book keeps it from cell to cell (no string made of it): the
    // view holds until the next cell's text is built.
    QStringView BuildMixedText(const TMixedText& mixed);
    cds::Value FormatValue(const QString& text);
    cds::Value ReadFieldValue(const QString& key);
    cds::Value LinkFieldValue(const QString& key);
    static cds::Value EscapeValue(const cds::Value& value);
    // The same escaping done on the value itself.
    static void EscapeInPlace(cds::Value& value);
    // Whether a value is a text holding a character the escaping changes.
    static bool HoldsEscapedMarks(const cds::Value& value) { return value.isText() && HoldsMarks(value.rawText()); }
    // Whether a text holds a "<", ">" or "&".
    static bool HoldsMarks(QStringView text);
    // The character a value's "<", ">" or "&" is written as (any other as it is).
    static char16_t EscapedMark(char16_t c) { return c == u'<' || c == u'&' ? u'/' : c == u'>' ? u'\\' : c; }
    void StoreCellLinks(int row, int firstCol, int lastCol);
    static bool IsArithmeticText(const QString& text);
    // The token of the first placeholder of a text: between the first "<" and the first ">"
    // (empty when ">" comes first), or up to 2048 characters after the first "&" up to the
    // next "&". False when the text holds no such pair.
    static bool FieldToken(const QString& text, QString& token);
    static bool NamedValueToken(const QString& text, QString& token);

    // The full path of a template code in the forms folder; empty for a code that is not a plain
    // file name (a path separator, "..", an absolute path).
    static QString TemplatePath(const QString& code);
    // The text of a substituted value: floating-point values in the user's notation.
    static QString ValueText(const cds::Value& value);
    // The user's decimal separator.
    static QChar UserDecimalSeparator();

private:
    // A key of a plain column (no reference steps, no reference type) as found the first time:
    // which data set it read and the field; the rows after it read the field straight away.
    struct TPlainField {
        int Slot = 0;   // 1 the main set, 2 the second, 3 the third, 4 the fourth
        TDnDataSet* Set = nullptr;
        const void* Field = nullptr;
        int Index = -1;
    };
    // The plain fields by key; a planned cell keeps the place of its own in the list.
    std::vector<TPlainField> FPlainFieldList;
    QHash<QString, int> FPlainFields;
    // Counts the changes of the plain fields (a field found or found again): a plan's bound
    // fields are those of the generation they were bound in.
    uint64_t FPlainFieldsGeneration = 1;
    // Whether the bound fields of a plan's cells are still the ones their places give (the same
    // sets in the slots, open on the same fields, and no plain field found since).
    bool PlannedFieldsBound(const TSectionPlan& plan) const;
    // Each field cell of a plan bound to the plain field its place gives now (null: none).
    void BindPlannedFields(const TSectionPlan& plan);
    // The text of a cell of fields and named values as it is built, its values' texts before it
    // where they are read apart (room kept from cell to cell).
    QString FMixedValues;
    // A formatted value's placeholder as split into its parameters ("{...}" without the braces).
    struct TFormattedParts {
        QString Normalised;
        QStringList Parts;
        // With two parts or more: the type and format in capitals, and where the value comes from.
        QString Type;
        QString Format;
        enum { FromText, FromField, FromNamedValue, FromNothing } Source = FromText;
        QString Key;    // the field's key or the value's name, without "#"
    };
    QHash<QString, TFormattedParts> FFormattedParts;
    // The plans of the sections output so far; dropped whenever the template changes.
    QHash<QString, std::shared_ptr<const TSectionPlan>> FSectionPlans;
    // The plan of a section whose rows s + 1 .. have just been copied from the template.
    std::shared_ptr<const TSectionPlan> SectionPlan(const QString& name, const TF1Range& range, int s, int lastCol);
    // Puts a section out below the current row; the number of its rows (0: none put out).
    int PutSection(const QString& name, bool bold, bool printTitles, bool fit);
    // Where the sections put out so far lie in the template: the range, and the sheet the first
    // area names (0: the area names none) with the name it had. Dropped with the plans whenever
    // the template changes; a sheet found elsewhere since is looked up again.
    struct TSectionPlace {
        TF1Range Range;
        int Sheet = 0;
        QString SheetName;
    };
    QHash<QString, TSectionPlace> FSectionPlaces;
    // The place of FSectionPlaces found last, with its name (dropped with the places).
    struct TLastPlace {
        bool Known = false;
        QString Name;
        TSectionPlace Place;
    };
    TLastPlace FLastPlace;
    // The section put out last: the template's sheet and range it was put out from, the sheet's
    // last column then and its plan.
    struct TLastSection {
        QString Name;
        int TemplateSheet = 0;
        TF1Range Range;
        int LastCol = 0;
        std::shared_ptr<const TSectionPlan> Plan;
    };
    TLastSection FLastSection;
    // The plans, places and last section dropped (the template changed or another was read).
    void ForgetSections();
    // SectionExists and SectionRange at once, through the places known.
    bool OutputRange(const QString& name, TF1Range& range);
    // What the cells of one output row share while it is filled: the cell to leave active when
    // the row is done (the last one a cell made active) and what the last format read asks for.
    struct TRowFill {
        bool NumbersAsTyped = false;
        int ActiveRow = 0;
        int ActiveCol = 0;
        uint32_t FormatId = UINT32_MAX;
        uint32_t FormatGeneration = 0;
        bool WordWrap = false;
        bool Numeric = false;        // a number format with a digit placeholder
        bool TextFormat = false;     // the text format "@"
        bool CenterAcross = false;
        // The row's cells are filled left to right: the place after the cell found last, where
        // the next one is looked for first.
        size_t NextCell = 0;
        // Whether a merged area has a cell in the row (none: each cell is its own block).
        bool RowMerges = true;
        // Whether the sheet shows zero values (asked once for the row).
        bool ShowZeros = false;
        // Where a text column's text read for a cell is put when the column keeps a character a
        // byte (one for the row's cells).
        QVarLengthArray<char16_t, 128> TextBuffer;
        // The book's format table, whose generation every cell's format read asks for.
        const TF1FormatTable* Formats = nullptr;
        void Read(const DnF1Book& book, int row, int col);
        // The same for the format id the cell has.
        void ReadId(const DnF1Book& book, uint32_t id);
    };
    // What each format of the book asks of a filled cell, by format id (0: not read yet), for
    // the formats' generation it was read in: a row's cells read their formats' flags, not the
    // formats' number format texts.
    enum : uint8_t { kFormatRead = 1, kFormatWordWrap = 2, kFormatNumeric = 4, kFormatText = 8, kFormatCenterAcross = 16 };
    mutable std::vector<uint8_t> FFormatFlags;
    mutable uint32_t FFormatFlagsGeneration = 0;
    uint8_t FormatFlags(uint32_t id) const;
    // One cell of an output row: its template text read from the row (planned null) or taken
    // from the plan, substituted and written.
    // A planned field's cell comes with its plain field (null where none is known).
    void FillCell(int row, int col, bool fit, const TSectionCell* planned, TRowFill& fill, const cds::Field* plain = nullptr);
    // A planned field of a number column (its plain field) written as its number into the cell
    // the copied row holds, as FillCell writes it; false (nothing done) where the cell asks for
    // more than that (no such cell or number, a text format, an indent, a wrapped text to fit).
    bool FillHeldNumber(int row, int col, bool fit, const TSectionCell& planned, const cds::Field* plain, TRowFill& fill);
    // A planned field of a text column (its plain field) written as its text into the cell the
    // copied row holds, as FillCell writes it; false (nothing written) where the cell asks for
    // more (no such cell, a text to escape or with a mark, an indent, a wrapped text to fit, a text
    // that typing would read as a number or a date).
    bool FillHeldText(int row, int col, bool fit, const TSectionCell& planned, const cds::Field* plain, TRowFill& fill);
    // The cell the copied row holds at row, col (looked for from next on, which moves past it),
    // its format read into the fill; null where the row holds none.
    TF1Cell* ReadHeldCell(int row, int col, size_t& next, TRowFill& fill);
    // The held cell of a planned field written by write(widenAsWritten), made the row's active
    // cell and its column widened as FillCell widens it (zero: the value written is a zero).
    template <class Write> void WriteHeldCell(int row, int col, bool fit, bool zero, TRowFill& fill, const Write& write);
    // The row's active cell set once its cells are filled.
    void FinishRow(const TRowFill& fill);
    // The column of a filled number widened to it: one cell alone, or a merged block by its
    // number measured in a scratch column.
    void FitColumnWidthOf(int row, int col, const TF1Range& block);
    TDnDataSet* DataSetOfSlot(int slot) const;
    const cds::Field* PlainField(const QString& key, TDnDataSet*& set) const;
    const cds::Field* PlainFieldAt(int place, TDnDataSet*& set) const;
    // The value of a planned field, read straight from its field once its place is known.
    cds::Value ReadPlannedField(const QString& key, int& place);
    // The plain field a planned key reads (its place found the first time), or null.
    const cds::Field* PlannedField(const QString& key, int& place) const;
    // A planned field's value: from its plain field where one is known (a null as an empty
    // text), else read by its key.
    cds::Value PlannedValue(const cds::Field* plain, const QString& key);
    // The three passes over a text; the formatted-value pass with its count of steps left.
    bool SubstitutePasses(int row, int col, QString& text, int formattedLimit, bool any);

    // The sections refused on a sheet because its rows ran out (sheet, name): the user is told
    // once per section, not once per row the report goes on writing.
    QSet<QPair<int, QString>> FOverflowTold;

    std::unique_ptr<TF1Book61> FTemplate;
    bool FOwnsValueTable = false;
    QString FSavedFile;
    QString FHandOverFile;

    // Reads the template file; a template kept parsed from the same bytes is taken where allowed.
    bool ReadTemplateFile(bool mayTakeKept);
    void ConnectTemplate();
    // The template given back to be kept when the book leaves it as it read it.
    void GiveTemplateBack();
    // What the template was read from and its view then, while it may be kept after the book.
    bool FTemplateKeepable = false;
    QString FTemplatePath;
    QByteArray FTemplateBytes;
    std::vector<int> FTemplateView;
    void ShowMissingTemplate(const QString& code);
    void CopyTemplateLayout();
    void ApplyGrid();
    void ApplySeparators();
    // The range of a template section (first area), switching the template to its sheet.
    bool SectionRange(const QString& name, TF1Range& range) const;
    // The same, with the sheet the first area names (0: none).
    bool SectionRange(const QString& name, TF1Range& range, int& sheet) const;
    // The first area of a section's definition as parsed, by the definition's text.
    struct TSectionArea {
        bool Parsed = false;
        TF1Area First;
    };
    mutable QHash<QString, TSectionArea> FSectionAreas;
    int TemplateRow(int row, const QString& rowSection) const;
    int TemplateCol(int col, const QString& columnSection) const;
    // The template cell of a relative address; false when it lies outside the sheet.
    bool TemplateCell(int row, int col, const QString& rowSection, const QString& columnSection, int& r, int& c) const;
    TDnDataSet* DataSetOfKey(QString& key, bool& wholeTable) const;
    // What the book knows of a name of the value table: where its record is, and the last
    // floating-point or whole value it stored under the name (its text and the number the text
    // reads).
    struct TNamedValue {
        int Place = 0;              // the record number, while Generation is FPlaceGeneration
        quint64 Generation = 0;
        QString Text;
        double Number = 0;
        bool NumberKept = false;
        // The value the book last wrote into the record in place, its number among the book's
        // writes (0: none) and the generation of places it was written under: read back as it
        // stands while it is the last write into that record the book knows of.
        cds::Value Written;
        quint64 WrittenSerial = 0;
        quint64 WrittenGeneration = 0;
        // The text the record holds and the number it reads (a zero without its sign); or none.
        void KeepNumber(const QString& text, double number)
        {
            Text = text;
            Number = number == 0 ? 0.0 : number;
            NumberKept = true;
        }
        void ForgetNumber()
        {
            NumberKept = false;
            Text.clear();
        }
    };
    // The name's record made current; null when the table holds no such name (or is closed).
    // A place found before is taken without reading the name back while the table shows no
    // change since the book last looked (its change stamp): the book's own writes of a value
    // never move a record. After any other change every name is found anew.
    TNamedValue* LocateValue(const QString& name) const;
    // The same for a set by key (the name as the index compares it).
    bool LocateValueByKey(const QString& name) const;
    // The value of a located name, and the number it reads where the book stored that text.
    cds::Value LocatedValue(const TNamedValue& entry, const double*& number) const;
    // The same of a value read from the entry's record (or written into it).
    // (an empty text where it holds nothing; the reference is to `written` otherwise)
    static const cds::Value& WrittenOrEmpty(const TNamedValue& entry, const cds::Value& written, const double*& number);
    mutable QHash<QString, TNamedValue> FNamedValues;
    // The entry of a name (null: none yet); an entry made when new. The names met last are kept
    // by the address of their characters (a name written as a literal keeps its address) and
    // found again with one compare; they are forgotten whenever an entry is added.
    TNamedValue* KnownValue(const QString& name) const;
    TNamedValue* FindValue(const QString& name) const;   // KnownValue past the names' slot
    TNamedValue& ValueEntry(const QString& name) const;
    struct TRecentName {
        QString Name;
        TNamedValue* Entry = nullptr;
    };
    mutable std::array<TRecentName, 64> FRecentNames;
    mutable qsizetype FRecentNamesOf = 0;   // the number of entries they were found among
    mutable quint64 FPlaceGeneration = 1;
    // The number of the book's last write into each record (by record number) in the generation
    // FPlaceWritesGeneration, and the number of the book's writes so far.
    std::vector<quint64> FPlaceWrites;
    quint64 FPlaceWritesGeneration = 0;
    quint64 FValueWrites = 0;
    // The text of a whole number set under a located name, as ValueText writes it: written into
    // the characters of the entry's kept text where nobody else holds them (a row number set on
    // every row then takes no new text each time).
    static QString WholeNumberText(TNamedValue& entry, qint64 number);
    // The same of a floating-point value (finite, rounded as it is stored): its text as ValueText
    // writes it.
    static QString FractionText(TNamedValue& entry, double number);
    // A number's text of Latin-1 digits (its "." written as `point`) in the entry's kept text's
    // characters where nobody else holds them, in a new text otherwise.
    static QString KeptNumberText(TNamedValue& entry, const char* digits, qsizetype size, char16_t point);
    // A plain set of a text, a whole number or a finite floating-point value under a name whose
    // record is known; false (nothing done) where the general road must find the record.
    bool SetKnownValue(const QString& name, const cds::Value& value);
    // What the book knows of a found record once a value is written into it (`before`: the
    // table's change stamp before the write).
    void NoteFoundWrite(TNamedValue* entry, cds::Value&& written, std::uint64_t before, bool inPlace);
    // The same for a write SetKnownValue made into the entry's record of a table ordered by name
    // (the value written is the caller's to keep in the entry).
    void NoteKnownWrite(TNamedValue& entry);
    // Notes a write into the record at `place`; the number of that write.
    quint64 NoteValueWrite(int place);
    // The value an entry's record holds where the book wrote it last, or null.
    const cds::Value* WrittenValue(const TNamedValue& entry) const;
    // The table and its change stamp the kept places and the fields below were last known for.
    mutable const cds::ClientDataSet* FValuePlacesTable = nullptr;
    mutable std::uint64_t FValuePlacesStamp = 0;
    mutable cds::Field* FValueField = nullptr;
    // The table is ordered by name and unfiltered: writing a value moves no record.
    mutable bool FValueOrderByName = false;
    // The table's value column (found by name unless known for the table as it stands).
    cds::Field* ValueField() const;
    int ValueColumnSize() const;
    // The named value of a placeholder token and, where the book stored it as a number, that
    // number (null otherwise).
    cds::Value GetValue(const QString& name, const double*& number) const;
    // The same value as a reference: to the value the book keeps where it reads that one, else to
    // `read`, filled by the general road (good until the next write of a named value).
    const cds::Value& NamedValueOf(const QString& name, const double*& number, cds::Value& read) const;
    // The same with the name's record made current (what the public reads do).
    cds::Value ReadValue(const QString& name, const double*& number) const;
    int ScratchHeight(int width, const TF1Font& font, bool wordWrap, const QString& text) const;
    // The scratch book's format of the lone cells last measured: the font and wrapping it was
    // made for, and the scratch table's generation it is good in.
    struct TScratchFormat {
        TF1Font Font;
        bool WordWrap = false;
        uint32_t Id = 0;
        uint32_t Generation = 0;
        bool Known = false;
    };
    mutable TScratchFormat FScratchFormat;
    // The book texts are measured against as lone cells (its default row height and fonts, never
    // a report's), made on the first measuring and kept; nothing is written into it.
    TF1Book61& Scratch() const;
    mutable std::unique_ptr<TF1Book61> FScratch;
    void CenterCell(int row, int col);
};
