#pragma once
// The system's window and message numbers, named once: the messages a child window sends its
// parent (through a MessageSink), the editor frame's commands, and the tab commands of the
// editor's library bar. Every window and test names them from here.

// The main window's messages.
constexpr unsigned UM_GO_HOME = 0x657;
constexpr unsigned UM_MINIMIZE_MAIN = 0x658;
constexpr unsigned UM_HIDE_PAGE = 0x7f1;
constexpr unsigned UM_UPDATE_FOUND = 0x465;
constexpr unsigned UM_OPEN_SETTINGS = 0x7f2;

// The editor frame's commands: the tool bar's editing commands, undo and redo.
constexpr unsigned CMD_SAVE = 1214;
constexpr unsigned CMD_TOOL_FIRST = 1215;
constexpr unsigned CMD_TOOL_LAST = 1221;
constexpr unsigned CMD_RESTORE_BACKGROUND = 1225;
constexpr unsigned CMD_UNDO = 1226;
constexpr unsigned CMD_REDO = 1227;

// The editor frame's messages: page navigation (the navigation bar's buttons and the page keys of
// the page view), guide lines, and the top bar's buttons.
constexpr unsigned MSG_SELECT_IMAGE = 0xfb9;
constexpr unsigned MSG_FIRST_PAGE = 0xfba;
constexpr unsigned MSG_PREVIOUS_PAGE = 0xfbb;
constexpr unsigned MSG_NEXT_PAGE = 0xfbc;
constexpr unsigned MSG_LAST_PAGE = 0xfbd;
constexpr unsigned MSG_ADD_VRULER = 0xfbe;
constexpr unsigned MSG_ADD_HRULER = 0xfbf;
constexpr unsigned MSG_ORDER = 0x650;
constexpr unsigned MSG_MEMO = 0x651;
constexpr unsigned MSG_QUANTITY = 0x652;
constexpr unsigned MSG_ADD_PRODUCT = 0x653;
constexpr unsigned MSG_TOP_UP = 0x654;
constexpr unsigned MSG_ACCOUNT = 0x655;
constexpr unsigned MSG_HELP = 0x656;
constexpr unsigned MSG_HOME = UM_GO_HOME;
constexpr unsigned MSG_MINIMIZE = UM_MINIMIZE_MAIN;
constexpr unsigned MSG_SWITCH_PRODUCT = 0x1789;
constexpr unsigned MSG_CHECK_PRODUCT = 0x65c; // "检查作品" of the top bar: the check before ordering
constexpr unsigned MSG_EXPORT_PDF = 1625; // "导出PDF" of the top bar: the proof PDF of the product

// The tab commands of the editor's library bar, one per page below the pages.
constexpr int TAB_PHOTOS = 1415;       // "照片库!", the photo panel
constexpr int TAB_ART_FRAMES = 1416;   // "边框库"
constexpr int TAB_BACK_COLOURS = 1417; // "自定义模板", the background colours
constexpr int TAB_MASKS = 1418;        // "蒙板库"
constexpr int TAB_STAMPS = 1419;       // "图章库"
constexpr int TAB_BACKGROUNDS = 1420;  // "背景图片库"
constexpr int TAB_ORDER_MANAGE = 1421; // "订单管理"
