#pragma once
// The parameter bar under the photo view: size chooser, quantity up and down, previous and next
// photo, the two crop modes, the size text, the quantity and the counter. Buttons report their
// command ids; a valid quantity typed into the quantity edit is reported as it is typed.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
struct PrintPhotoEntry;

class CPrintParamBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxNumber = 10000;
    explicit CPrintParamBar(QWidget *parent = nullptr);

    // Shows photo `current` (0-based, -1 for none) of `count`.
    void showPhoto(const PrintPhotoEntry *photo, int current, int count);
    QPushButton *button(int id) const;
    QLineEdit *sizeEdit() const { return m_size; }
    QLineEdit *numberEdit() const { return m_number; }
    QLabel *counter() const { return m_counter; }

signals:
    void command(int id);
    void numberTyped(int number);

private:
    QLineEdit *m_size;
    QLineEdit *m_number;
    QLabel *m_counter;
    bool m_filling = false;
};
