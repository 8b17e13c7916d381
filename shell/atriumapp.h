#pragma once
// The main program from start to end: the start-up checks, the main window, the event loop.
int runAtrium(int argc, char **argv);
