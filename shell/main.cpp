/*
 * Passes the command line to runAtrium and returns its result as the exit code.
 */
#include "atriumapp.h"

int main(int argc, char **argv)
{
    return runAtrium(argc, argv);
}
