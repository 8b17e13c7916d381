#pragma once
// The editing of one shown page, apart from its window: the page's layer and text views, the
// composed image, the selection with its placement box, and every edit the customer makes with
// the mouse, the keyboard, the tool bar and by dropping library items. The work edit window
// turns its input into these calls and paints image() with the selection frame. The edit
// session holds two of them (2001 and 2002) with their live edits; the windows only show them.
//
// Every completed edit is one step of the session's undo history. Coordinates are window
// pixels of the work edit window (the composed image's pixels).
#include "coords.h"
#include "pagecomposer.h"
#include "placementbox.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class CLayerRecord;
class CPageRecord;
class EditSession;
class EditorDialogs;
struct PageSnapshot;

class PageEditor : public QObject
{
    Q_OBJECT
public:
    // What a library list hands over with a drop.
    enum DropType {
        DropPhoto = 1,
        DropArtFrame = 2,
        DropMask = 3,
        DropStamp = 4,
        DropText = 5,
        DropPagePicture = 12, // a self-designed page picture (or a photo outside every frame)
        DropGradient = 13,
        DropColor = 15,
        DropBackgroundPicture = 16,
    };

    PageEditor(EditSession *session, int id, QObject *parent = nullptr);
    ~PageEditor() override;

    int id() const { return m_id; }
    EditSession *session() const { return m_session; }
    // Text dialog and library downloads; without them text edits and library drops do nothing.
    void setDialogs(EditorDialogs *dialogs) { m_dialogs = dialogs; }

    // --- the page ---
    // The size of the page rectangle of the window (the background image's size).
    void setPageSize(const QSize &size) { m_pageSize = size; }
    QSize pageSize() const { return m_pageSize; }
    // The decoration of a page of a two-page spread; cleared for single pages.
    void setSpread(const SpreadDecoration &spread);
    void clearSpread();
    // Builds the views and images of page `pageIndex` (1 = the cover) of the session's product.
    void loadPage(int pageIndex);
    // Removes empty user photo frames, writes the views back into the records and queues the
    // page's preview; the edit file is not written (the session writes every page at once).
    void writeBack();
    // writeBack(), then the page into the product edit file. False when the edit file could not
    // be written (nothing is done without a page).
    bool savePage();
    // The views' state into the records and nothing else: nothing removed, nothing written
    // (before the page is built again at another size).
    void keepEdits();
    // Deletes every view; selection -1, not dragging, not active.
    void clear();
    bool hasPage() const { return m_page != nullptr; }
    CPageRecord *page() const { return m_page; }
    int pageIndex() const { return m_pageIndex; }
    // The page's edit rectangle in window pixels of the page rectangle (by the display scales);
    // empty when the page has none.
    QRect editRectOnPage() const;
    // The page's records changed under the views (an undo step): the views are built anew from
    // them on the kept images.
    void reloadFromRecords();

    // --- what the window paints ---
    const QImage &image() const;
    // The page's background at the page rectangle's size (what the outer frame window shows
    // around an edit rectangle).
    const QImage &background() const;
    DisplayScale scale() const { return m_composer.scale(); }
    // The same page composed afresh at `ratio` device pixels per window pixel, for a screen of
    // that density: a QImage of image()'s size times `ratio` with its devicePixelRatio set.
    // Composed from the page's records (the views' state is copied into them first), so nothing
    // the editor keeps, saves or previews changes. Null for a ratio of 1 or less, without a page,
    // while a drag is under way (the views are ahead of the records then) or while a frame or the
    // background shows the page's preview (which exists at the shown size only).
    QImage imageAtRatio(qreal ratio);
    // The box of the selected layer or text; nullptr when nothing is selected.
    const CPlacementBox *selectionBox() const;
    int selectedLayer() const { return m_selLayer; }
    int selectedText() const { return m_selText; }
    int layerCount() const { return m_composer.layerViewCount(); }
    int textCount() const { return m_composer.textViewCount(); }
    CLayerView *layerView(int i) const;
    CTextView *textView(int i) const;
    bool isDragging() const { return m_dragging; }
    // The page picture's size in template pixels (what the display scales were made from).
    QSize templatePageSize() const { return m_templatePage; }
    // The open product's size in inches.
    QSizeF productInches() const;
    // The photo of layer `i` on paper in pixels per inch; 0 when the layer shows no photo.
    double printResolution(int i) const;

    // A warning shown over a photo of the page (never drawn into the page's image).
    struct PhotoBadge
    {
        enum Kind { LowResolution, Missing, NotAnImage, TooLarge, Damaged };
        Kind kind = LowResolution;
        int layer = -1; // the layer view; -1 for the page's background photo
        QRect anchor;   // where the photo lies on the window: the layer's bounding rectangle
        QString text;   // the badge's few words
        QString toolTip;
        int ppi = 0; // LowResolution: the photo's pixels per inch on paper
    };
    // Badges of the shown page, front layer first: every photo whose file is missing or cannot
    // be shown, and every photo printed below layerrules::kMinPrintPpi.
    QList<PhotoBadge> photoBadges() const;

    // Only an active window takes tool bar commands and arrow keys.
    bool isActive() const { return m_active; }
    // Called for a press in the other window: selection -1, not active.
    void clearSelection();
    // Selects layer `layer` or text `text` (the other -1) as a press on it would, without moving
    // it to the front; the window becomes the active one.
    void selectItem(int layer, int text);

    // --- pointer and keys ---
    void leftPress(const QPoint &p);
    void rightPress(const QPoint &p);
    void pointerMove(const QPoint &p);
    void leftRelease(const QPoint &p);
    void rightRelease(const QPoint &p);
    void doubleClick(const QPoint &p);
    // Moves the selected item by one pixel (0 left, 1 up, 2 right, 3 down) as a press, one move
    // and a release would.
    void nudge(int direction);

    // --- tool bar commands ---
    void addOrEditText(const QPoint &at);
    void copyLayer();
    void deleteItem();
    void zoomIn();
    void zoomOut();
    void turnLeft();
    void turnRight();
    void restoreBackground();
    // Asks for a photo (pickers) and places it into layer `index`; true when the layer shows it.
    bool importPhoto(int index);

    // --- drops (window pixels: the dragged thumbnail's top-left corner and the release point) ---
    void drop(int type, const QString &path, const QPoint &corner, const QPoint &release);

signals:
    // Sent first by every press and double click (the page display window clears the other
    // window's selection).
    void pressed(int id);
    // The composed image changed inside `area` (a null rectangle: everywhere), or the selection
    // frame moved.
    void changed(const QRect &area);

private:
    struct Hit
    {
        int text = -1;
        int layer = -1;
    };
    Hit hitTest(const QPoint &p);
    bool hiddenFixed(const CLayerView *v) const;
    void bringLayerToFront(int index);
    void bringTextToFront(int index);
    void updateBox(int layer);
    void updateTextBox(int text);
    void syncBoxes();
    void buildViews(const QImage &base, const DisplayScale &scale, const QPoint &origin);
    // Frames whose photo is gone, without the order's copy of it, show what the page's preview
    // showed at their place (canvas of `canvas` pixels).
    void givePreviewStandIns(const QSize &canvas);
    // A photo as the page's background that is gone, without the order's copy of it (which the
    // composer draws itself), is stood in for by the page's preview (canvas of `canvas` pixels).
    void givePreviewBackground(const QSize &canvas);
    // The page's background is that preview.
    bool showsPreviewBackground() const;
    // The window's top-left corner in template pixels: the edit rectangle's corner, or (0, 0).
    QPoint recordCorner() const;
    void recompose();
    void redrawLayer(int index, const QRect &frameBefore);
    void redrawText(int index, const QRect &frameBefore);
    void endTextDrag(const QSize &size);
    // Zoom and turn: a change of the selected layer's view, redrawn as one step.
    void changeSelectedLayer(void (CLayerView::*change)(), const QString &what);
    void deleteLayer(int index);
    void deleteText(int index);
    bool placePhoto(int index, const QString &file);
    void dropPhoto(const QString &path, const QPoint &corner, const QPoint &release);
    bool fetchLibraryItem(int type, const QString &thumb, QString *itemPath, QString *unpackFolder);
    void dropArtFrame(const QString &path, const QPoint &corner);
    void dropMask(const QString &path, const QPoint &corner);
    void dropStamp(const QString &path, const QPoint &corner);
    // A new background hides the template's fixed frames: when one of them holds a photo, the
    // customer is asked first. True when the drop may go on.
    bool mayHideFixedPhotos();
    void dropBackground(int type, const QString &path);
    CLayerRecord *addLayer(std::unique_ptr<CLayerRecord> record, bool pictureAspect);
    std::unique_ptr<CLayerRecord> framedPhotoLayer(const QString &packagePath, const QPoint &corner);
    void copyBackAll();
    // One step of the undo history from the state before the edit to the state now.
    void commit(const QString &what);
    void takeSnapshot();

    EditSession *m_session;
    int m_id;
    EditorDialogs *m_dialogs = nullptr;
    QSize m_pageSize{800, 1000};
    QSize m_templatePage;
    CPageRecord *m_page = nullptr;
    int m_pageIndex = 0;
    qint64 m_previewBackgroundKey = 0;                     // cacheKey() of the page's background when it is the preview
    std::unique_ptr<PageSnapshot> m_previewBackgroundPage; // the page's records when it became so
    CPageComposer m_composer;
    SpreadDecoration m_spread; // the decoration the composer draws, kept for imageAtRatio()
    bool m_hasSpread = false;
    std::vector<CPlacementBox> m_layerBoxes;
    std::vector<CPlacementBox> m_textBoxes;
    int m_selLayer = -1;
    int m_selText = -1;
    bool m_dragging = false;
    bool m_active = false;
    QRect m_textReach;                        // where the text being dragged was drawn last
    std::unique_ptr<PageSnapshot> m_snapshot; // the page as the last step left it
};
