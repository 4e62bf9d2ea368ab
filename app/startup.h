#pragma once
// The program's own start-up, in place of the C runtime's: the entry point asks for the
// process to end on heap corruption, restricts the DLL search, sets the stack
// protector's guard from the system's random generator, runs the static constructors,
// calls WinMain and ends the process with WinMain's result. The runtime's start-up code
// is not linked in, which keeps its file handling, argument parsing and error reporting
// out of the program.

#include <windows.h>

#include <cstdint>

// Declared by the system's headers with an ANSI command line, but handed something else
// by the entry point: the module's instance, no previous instance, the command line
// without the program's name in UTF-8 (not in the ANSI code page), and SW_SHOWDEFAULT.
// Returns the process's exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

// Sets the stack protector's guard to a fresh random value, or ends the process with
// kExitFatal when the system's generator gives none. Must be called while no
// function that checks the guard is running, so only from the entry point, before
// anything else that could check it.
void SetStackGuard();

// The guard the stack protector compares with, for the tests.
extern "C" uintptr_t __stack_chk_guard;

// Called by a function whose guard was overwritten: ends the process at once with
// STATUS_STACK_BUFFER_OVERRUN, running nothing of the damaged process on the way (a fast
// fail, FAST_FAIL_STACK_COOKIE_CHECK_FAILURE, where the system has it).
extern "C" [[noreturn]] void __stack_chk_fail();
