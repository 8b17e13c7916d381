#pragma once
// A small bar in the look of the edit tool bar with the undo and the redo button side by side. The
// owner enables each button as the undo history allows; a disabled button sends nothing.
#include <QSize>
#include <QWidget>

class CPicButton;

class CUndoBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr unsigned kUndo = 1226;
    static constexpr unsigned kRedo = 1227;

    explicit CUndoBar(QWidget *parent = nullptr);

    void setUndoEnabled(bool enabled);
    void setRedoEnabled(bool enabled);
    CPicButton *undoButton() const { return m_undo; }
    CPicButton *redoButton() const { return m_redo; }

    // Two 56 x 40 buttons one above the other, 5 pixels apart, inside a 2-pixel margin.
    static QSize barSize() { return {120, 32}; }
    QSize sizeHint() const override { return barSize(); }

signals:
    void command(unsigned id);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CPicButton *m_undo;
    CPicButton *m_redo;
};
