#pragma once
// Identifiers of the program's resources and of the controls of its one dialog. Read by
// the C++ sources and by the resource compiler, so it holds plain #defines only.

// The "Remove Application" dialog.
#define IDD_REMOVE 101

// Its controls: the two texts and the five category markers, one per removal pass.
#define IDC_HEADLINE 1000
#define IDC_DONE_TEXT 1001
#define IDC_MARK_FILES 1002
#define IDC_MARK_DIRS 1003
#define IDC_MARK_ICONS 1004
#define IDC_MARK_FOLDERS 1005
#define IDC_MARK_REGISTRY 1006

// The program's icon group.
#define IDI_APP 105
