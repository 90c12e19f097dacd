// daylist: lists an hourly met file on the screen, one block of lines per day.
#include "common/runtime.h"
#include "daylist/lister.h"

int main(int argc, char** argv) { return common::RunMain(argc, argv, daylist::ListMetFile); }
