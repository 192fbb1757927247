#pragma once
// The filled workbook of a reporting form: the heading values, the algorithm values as named
// values, the template's sections in the sorted order of their names, each on its own sheet from
// that sheet's top, and a detail section one line per detail key. The book replaces the form's
// saved workbook only when complete.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class DnF1Book;
class TVNOCalculation;

// The workbook of a form code's template; null with "Отсутствует шаблон отчета" in error when the
// template is missing or does not load.
std::unique_ptr<DnF1Book> VNOTemplateBook(const QString& formCode, QString& error);
// The sheet a defined name of a workbook names (0 when it names none of its sheets).
int VNOSheetOfDefinedName(const DnF1Book& book, const QString& name);

class TVNOWorkbookOutput
{
public:
    explicit TVNOWorkbookOutput(TVNOCalculation& calc);
    ~TVNOWorkbookOutput();

    // The output-forms folder (the saved workbook goes there) and the executor of the heading.
    QString OutputDir;
    QString Executor, ExecutorPosition;
    QString Error;
    std::unique_ptr<DnF1Book> Book;

    // Outputs a pass of the calculation (ordinal as TVNOCalculation::OnPass gives it); false when
    // the template is missing or the run was cancelled.
    bool OutputPass(int ordinal);
    // Saves the book as "<OutputDir><file name>.VTS" through a temporary file; false (the old
    // workbook kept) when the name is no plain file name or the book cannot be written.
    bool Save(QString& path);

    // "Источник" and "Бюджет" of a source-of-finance code.
    static void SourceTexts(const QString& code, QString& source, QString& budget);
    // The sheet of a defined name (1 when its definition names no sheet of the book).
    int SheetOfTemplateName(const QString& name) const;

private:
    TVNOCalculation& FCalc;
    std::vector<int> FPositions;
    void SetHeadingValues();
    void OutputDetailSection(const QString& name);
};
