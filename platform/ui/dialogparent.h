#pragma once
// Where the program's message boxes, choosers and the editor's own dialogs come up. The logic
// asks its questions without naming a window; the Qt side puts each one over the window the
// customer is working in, modal to it, so that no question opens parentless behind that window.
class QWidget;

namespace dialogparent {

// The window a question asked now belongs to: the modal dialog on show (a question asked while
// one is open must come up over it, not behind it), else the active window, else the window of
// the customer's widget named last (addCustomerWindow) that is on show, else any main window on
// show. Nothing when no window of the program is on show.
QWidget *current();

// Names one of the program's main windows or its main part (Atrium's main window, the editor
// frame, the upload window) as the place for questions asked while no window is active, as when
// the program is not in front. The one named last that is on show wins; a destroyed one is
// forgotten. The mark is kept on the widget itself, so each library that shows questions sees
// the windows every other one named.
void addCustomerWindow(QWidget *window);

} // namespace dialogparent
