#pragma once
// The program's icons and pictures by name. They are not compiled into the code that uses them:
// they live in the graphics library, a resource bundle of named icons ("icons/<NAME>.svg") and
// pictures ("bitmaps/<NAME>.svg") under ":/graphics". At start the console fills its application
// image list from every icon of the library and remembers each icon's name; from then on forms
// ask for an image by its upper-case name and get its index in that list. Names that the library
// lacks fall back to index 0, the icon "DEFAULT".

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The application image list: square images of one size.
class TAppImageList
{
public:
    int Width = 16;
    int Height = 16;
    QList<QPixmap> Images;

    void Clear() { Images.clear(); }
    int Count() const { return int(Images.size()); }
    // The image of an index as an icon; an empty icon outside the list.
    QIcon Icon(int index) const;
};

// The icon-name list: the position of a name is the index of its image. Before it is created
// every look-up gives 0.
void CreateIconNameList();
void FreeIconNameList();
const QStringList* IconNameList();

// Appends the names of every icon of the library to the icon-name list (a second fill appends
// them again, keeping earlier indexes valid), puts "DEFAULT" at index 0 and refills the image list
// at its size. Without the library the image list stays empty.
void FillImageListFromGraphics(TAppImageList& list);

// The index of the image of that name; 0 for a name not in the list (case-sensitive) or before
// the list exists.
int ImageIndexByName(const QString& name);

// A picture of the library (icon: an icon of standard size; else a picture); a null pixmap when
// the library or the name is missing.
QPixmap LoadGraphicsImage(const QString& name, bool icon);

// The folder of the library: ":/graphics" unless a test points elsewhere. Returns the previous one.
QString SetGraphicsLibraryPath(const QString& path);
QString GraphicsLibraryPath();
