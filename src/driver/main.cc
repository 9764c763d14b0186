/*
 * Hands the process arguments to RunMain and returns its exit status.
 */
#include "driver/run_main.h"

int main(int argc, char** argv) { return folianto::RunMain(argc, argv); }
