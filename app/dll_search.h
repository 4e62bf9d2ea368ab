#pragma once
// Restricts where the process loads DLLs from to the system directory. The copy runs
// elevated from the temporary directory, which the user can write to, so it must never
// load a DLL planted beside it. Called first thing at start-up.

void RestrictDllSearch();
