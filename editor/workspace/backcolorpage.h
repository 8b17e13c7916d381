#pragma once
// The background-colour library's tab page: three lists of page backgrounds, one shown at a time,
// chosen with the picture buttons on the left.
//
// - Self-designed page pictures: jpg or bmp files the customer adds (they stay where they are
//   and are listed until the editor closes); dropped on a page they become its background like
//   a photo (drop type 12).
// - Gradients: the shop's gradient list, fetched into the data directory the first time the list
//   is shown empty (drop type 13).
// - Solid colours: the colour pictures made earlier, read from the data directory's solid-colour
//   folder the first time the list is shown; a new colour is chosen with the colour picker and
//   its picture made there (drop type 15).
//
// The gradient list is shown when the page is first shown. An item dragged out of any list is
// handed on with the list's drop type, as from the other library pages.
#include "datadir.h"
#include "serveraddress.h"

#include <QPoint>
#include <QString>
#include <QWidget>

class CPicButton;
class CSlimScrollBar;
class CThumbList;
class LibraryFetcher;

class CBackColorPage : public QWidget
{
    Q_OBJECT
public:
    // The page's commands: the three picture buttons and the two action buttons.
    static constexpr int kShowPagePicturesCommand = 1815; // "显示自设计版图库"
    static constexpr int kShowGradientsCommand = 1816;    // "显示渐变色底版库"
    static constexpr int kShowColorsCommand = 1817;       // "显示纯色底版库"
    static constexpr int kAddPagePicturesCommand = 1818;  // "追加自设计版图"
    static constexpr int kAddColorCommand = 1819;         // "添加新的纯色"
    static constexpr int kListLeft = 160;
    static constexpr int kBarWidth = 20;

    enum class List { PagePictures, Gradients, Colors };

    explicit CBackColorPage(QWidget *parent = nullptr);
    ~CBackColorPage() override;

    // Where the solid colours and the gradients live, and where the gradients are fetched from.
    void setDataDir(const DataDir &dataDir);
    void setServer(const ServerAddress &server);

    // What the file dialog for self-designed page pictures asks and offers.
    static QString pagePictureCaption();
    static QString pagePictureFilter();

    // Runs one of the page's commands (as its button does); unknown ids do nothing.
    void runCommand(int id);
    // Shows a list with its action button; an empty list is filled first: the file dialog for
    // self-designed pictures, the gradient loader, the local solid colours.
    void showList(List list);
    // Asks for self-designed page pictures (several at once) and lists those not listed yet.
    void addPagePictures();
    // Asks for a colour and lists the picture made for it; a colour made before, a cancelled
    // picker or a missing solid-colour folder changes nothing.
    void addColor();

    List shownList() const { return m_shown; }
    CThumbList *list(List list) const;
    CThumbList *pagePictureList() const { return m_pagePictures; }
    CThumbList *gradientList() const { return m_gradients; }
    CThumbList *colorList() const { return m_colors; }
    CSlimScrollBar *scrollBar() const { return m_bar; }
    // The button of a command (1815 .. 1819), nullptr for other ids.
    CPicButton *button(int command) const;
    LibraryFetcher *fetcher() const { return m_fetcher; }

signals:
    void dropRequested(const QPoint &cornerGlobal, const QPoint &releaseGlobal, int dropType, const QString &path);
    // The gradient loader has finished; `count` gradients are listed.
    void gradientsLoaded(int count);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fetchGradients();

    DataDir m_dataDir;
    CPicButton *m_showPagePictures;
    CPicButton *m_showGradients;
    CPicButton *m_showColors;
    CPicButton *m_addPagePictures;
    CPicButton *m_addColor;
    CThumbList *m_pagePictures;
    CThumbList *m_gradients;
    CThumbList *m_colors;
    CSlimScrollBar *m_bar;
    LibraryFetcher *m_fetcher;
    List m_shown = List::Gradients;
    bool m_everShown = false;
};
