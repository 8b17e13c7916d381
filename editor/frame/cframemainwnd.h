#pragma once
// The editor frame that DesignCore exports to the main program. One instance lives inside the
// main window for the whole run; it owns every editor window and shows the edit session, which
// holds the order being designed. The state lives behind a private pointer so that the library
// can change without rebuilding its users.
#include "designcore_export.h"
#include "messagesink.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class Prompter;
class ProgramSettings;

class DESIGNCORE_EXPORT CFrameMainWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CFrameMainWnd(QWidget *parent = nullptr);
    ~CFrameMainWnd() override;

    // The prompter that shows the editor's own dialogs along with the message boxes; the main
    // program installs it for the run.
    static Prompter *editorPrompter();

    // --- Called by the main program, in this order at start-up. ---

    // Where the frame shows itself over its parent while a product is open;
    // (0, 0, 1024, 768) until set. The main window sets (0, 0, client width, client height).
    void SetDisplayRect(const QRect &rect);
    QRect displayRect() const;
    // The program's parameters: data directory, server and its port, the maker's address, and
    // the program directory that holds "fontsys.zel".
    void SetSettings(const ProgramSettings &settings);
    // Data directory (ends with '/'); the template root becomes data directory + "templet/".
    void SetDataPath(const QString &dataPath);
    // Becomes a visible child of `parent` with an empty rectangle, then creates its children.
    // Numbered messages for the parent (UM_HIDE_PAGE, UM_GO_HOME, UM_MINIMIZE_MAIN) go to `sink`.
    bool init(QWidget *parent, MessageSink sink);
    // Server host (without scheme or port); handed on to the photo-print window and the libraries.
    void SetGweb(const QString &host);
    // Reads "fontsys.zel" of the program directory against the installed families.
    // False when the file cannot be read or is empty (the list is left as it was).
    bool GetSysFontList();
    // Looks for unfinished orders.
    void ShowHOList();
    // After a crash: a journal of the last editing offers to restore it. True when the order it
    // names was opened again with the journaled edits.
    bool RestoreLastEdit();
    // Opens a product from a product link (the nine fields of "openframe").
    // An empty run number adds the product to the order already open.
    bool OpenAnProduct(const QString &pcode, const QString &runNumber, float width, float height, const QString &tpid,
                       const QString &pname, const QString &productKind, const QString &templetPath,
                       const QString &templetSubPath);

    // --- Called inside the editor. ---

    bool initchildwnd();
    void SaveEditData();
    void ReleaseData();
    // Opens an address in the system's web browser; `show` is kept for the caller's sake.
    bool GotoURL(const QString &url, int show = 5);
    // Drops photos onto the empty photo frames of the pages on show, one photo a frame, through
    // the page display's drop routing as a drag from the photo panel would (the frames of the
    // left page first). Returns the number of photos placed.
    int DropPhotos(const QStringList &files);
    // Handles a numbered message from a child (top bar 0x650-0x658, tool bar 1214-1225, ...).
    void handleMessage(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

    // --- State, read by the main program. ---

    QStringList sysFontList() const;
    bool isPrintProduct() const;
    QString runNumber() const;
    QString orderDate() const;     // the date folder, "2019-1-7"
    QString orderDatePath() const; // data directory + "orderpath/" + date folder + "/"
    int indexId() const;
    int makeNumber() const;
    QStringList orderFileList() const;
    int basketSize() const;

private:
    friend class FrameTestAccess;
    struct DESIGNCORE_NO_EXPORT Private;
    std::unique_ptr<Private> d;
};
