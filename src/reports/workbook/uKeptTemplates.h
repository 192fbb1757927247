#pragma once
// Templates read lately, kept parsed for the next book of the same template file: a document
// printed again and again reads its template file every time (a new version must show at once),
// but parses it only when its bytes differ from those the kept copy was parsed from.
//
// A kept template belongs to one book at a time: a book takes it out and gives it back when it is
// done with it, and only as it found it (nothing written into it, the same selection and view on
// every sheet); a template the book changed is dropped. Templates are kept on the program's main
// thread only, a handful at most.

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TF1Book61;

class TKeptTemplates
{
public:
    // The template parsed from exactly these bytes of that file, taken out; null when none is kept.
    static std::unique_ptr<TF1Book61> Take(const QString& path, const QByteArray& bytes);
    // A template parsed from these bytes given back, with the view it had when it was read
    // (ViewOf); dropped when its view differs now, or off the main thread.
    static void GiveBack(const QString& path, const QByteArray& bytes, std::unique_ptr<TF1Book61> book,
                         const std::vector<int>& view);
    // Where the selection and the view of every sheet of a book stand (the current sheet left as
    // it is).
    static std::vector<int> ViewOf(TF1Book61& book);
    // Whether templates are kept at all on this thread.
    static bool Available();
};
