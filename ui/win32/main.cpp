/*
 * Windows entry point; the program's exit status is runProgram's result.
 */
#include "program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return quillet::win32::runProgram();
}
