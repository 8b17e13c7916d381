// Compiled against each logic target by the layer tests: it must fail, because logic targets do
// not see the QtWidgets headers.
#include <QWidget>
