#pragma once
// The editor's own button artwork, drawn in code: the tool bar title and button pictures, the
// page buttons of the navigation bar, the undo and redo buttons and the library tabs. Each
// picture has a resource number; pictures come in pairs of a normal and an active look.
#include <QPixmap>
#include <QSize>

namespace EditorArt {

enum Resource : int {
    kToolTitle = 6087, // title of the edit tool bar, 59 x 23
    kUndo = 6150,
    kUndoActive = 6151,
    kRedo = 6152,
    kRedoActive = 6153,
    kTab = 6160,
    kTabHover = 6161,
    kTabLatched = 6162,
};

// Whether a resource number has a picture.
bool has(int resource);
// The size the picture is made for (an invalid size for an unknown number).
QSize defaultSize(int resource);
// The picture of a resource at a size (its default size when `size` is not valid); a null pixmap
// for an unknown number. Pictures are cached. They are drawn at the device pixels of the densest
// screen (the pixmap's devicePixelRatio says how many); their size in pixels is `size`.
QPixmap picture(int resource, const QSize &size = {});

} // namespace EditorArt
