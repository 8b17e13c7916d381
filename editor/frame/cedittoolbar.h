#pragma once
// The vertical edit tool bar left of the pages: a title picture and nine picture buttons that
// send the editor frame the editing commands 1214-1225.
#include <QList>
#include <QWidget>

class CPicButton;

class CEditToolBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = 1002;
    explicit CEditToolBar(QWidget *parent = nullptr);

    // The button of a command (nullptr for a command the bar does not have).
    CPicButton *button(unsigned id) const;
    QList<CPicButton *> buttons() const { return m_buttons; }

signals:
    void command(unsigned id);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<CPicButton *> m_buttons;
};
