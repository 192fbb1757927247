/*
 * Turns image names into pictures along two separate paths. FillImageListFromGraphics scans the
 * icon folder and builds gIconNames and the caller's image list side by side, so a position found
 * by ImageIndexByName is also an index into that list. LoadGraphicsImage instead reads one file on
 * demand and keeps it in gLoaded. Both get the folder from LibraryPath, which registers the
 * embedded resources on its first call.
 */
#include "core/util/uImages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <memory>

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function and would not
// link from inside one.
static void uImagesInitResources()
{
    Q_INIT_RESOURCE(uImages);
}

namespace uImages {

std::unique_ptr<QStringList> gIconNames;
QString gLibraryPath = QStringLiteral(":/graphics");
// The pictures of the library already drawn, by kind ("i" icon, "b" picture) and name; a window
// opened again takes them from here instead of reading and drawing its files anew. Kept as
// images, which outlive the application without harm.
QHash<QString, QImage> gLoaded;

QString LibraryPath()
{
    static bool initialised = false;
    if (!initialised) {
        uImagesInitResources();
        initialised = true;
    }
    return gLibraryPath;
}

QString ResourceFile(const QString& folder, const QString& name)
{
    const QDir dir(LibraryPath() + QLatin1Char('/') + folder);
    // The first extension found wins, so an .svg hides a .png of the same name.
    for (const char* ext : {".svg", ".png", ".ico", ".bmp"}) {
        const QString file = dir.filePath(name + QLatin1String(ext));
        if (QFileInfo::exists(file))
            return file;
    }
    return {};
}

} // namespace uImages

QIcon TAppImageList::Icon(int index) const
{
    if (index < 0 || index >= Images.size())
        return {};
    return QIcon(Images.at(index));
}

void CreateIconNameList()
{
    if (!uImages::gIconNames)
        uImages::gIconNames = std::make_unique<QStringList>();
}

void FreeIconNameList()
{
    uImages::gIconNames.reset();
}

const QStringList* IconNameList()
{
    return uImages::gIconNames.get();
}

void FillImageListFromGraphics(TAppImageList& list)
{
    CreateIconNameList();
    QStringList& names = *uImages::gIconNames;
    const QDir dir(uImages::LibraryPath() + QStringLiteral("/icons"));
    if (dir.exists()) {
        const QStringList files = dir.entryList(QDir::Files, QDir::Name);
        for (const QString& f : files)
            names << QFileInfo(f).completeBaseName();
    }
    // Only a position above 0 needs the swap: -1 means no such icon, and 0 is already right.
    // ABOUT, DEFAULT, EDIT becomes DEFAULT, ABOUT, EDIT. On a second fill indexOf finds the entry
    // at 0, so nothing moves.
    const int def = int(names.indexOf(QStringLiteral("DEFAULT")));
    if (def > 0)
        names.swapItemsAt(0, def);

    list.Clear();
    const QSize size(list.Width, list.Height);
    for (const QString& name : std::as_const(names)) {
        QCoreApplication::processEvents();
        // A name whose file is not found still gets a transparent image; skipping it would shift
        // the index of each later one.
        QPixmap image(size);
        image.fill(Qt::transparent);
        const QString file = uImages::ResourceFile(QStringLiteral("icons"), name);
        if (!file.isEmpty()) {
            const QPixmap source = QIcon(file).pixmap(size);
            QPainter painter(&image);
            painter.drawPixmap(QRect(QPoint(0, 0), size), source);
        }
        list.Images << image;
    }
}

int ImageIndexByName(const QString& name)
{
    if (!uImages::gIconNames)
        return 0;
    const int index = int(uImages::gIconNames->indexOf(name));
    return index < 0 ? 0 : index;
}

QPixmap LoadGraphicsImage(const QString& name, bool icon)
{
    const QString key = (icon ? QStringLiteral("i") : QStringLiteral("b")) + name;
    const auto loaded = uImages::gLoaded.constFind(key);
    if (loaded != uImages::gLoaded.constEnd())
        return QPixmap::fromImage(*loaded);
    const QString file = uImages::ResourceFile(icon ? QStringLiteral("icons") : QStringLiteral("bitmaps"), name);
    if (file.isEmpty())
        return {};
    const QPixmap picture = icon ? QIcon(file).pixmap(32, 32) : QPixmap(file);
    uImages::gLoaded.insert(key, picture.toImage());
    return picture;
}

QString SetGraphicsLibraryPath(const QString& path)
{
    const QString previous = uImages::LibraryPath();
    uImages::gLibraryPath = path;
    // The cache keys hold no path, so pictures of the old folder would otherwise be served for the
    // new one.
    uImages::gLoaded.clear();
    return previous;
}

QString GraphicsLibraryPath()
{
    return uImages::LibraryPath();
}
