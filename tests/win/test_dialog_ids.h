#pragma once
// Identifiers of the dialog tests' own templates and controls (test_dialog.rc).

#define IDD_TEST_PLAIN 200      // an OK button and one push button
#define IDD_TEST_OWNERDRAW 201  // an owner-drawn list box and combo box

#define IDC_TEST_BUTTON 300
#define IDC_TEST_LIST 310
#define IDC_TEST_COMBO 311
