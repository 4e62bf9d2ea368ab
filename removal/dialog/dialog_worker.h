#pragma once
// The removal dialog's side of the removal run, on the worker thread: loads the
// uninstall information file, sets the dialog's texts, runs the removal and moves the
// dialog's marker from category to category, logging each item it could not remove,
// then tells how the removal ended.

#include <windows.h>

class UninstallDialog;

void RunRemoval(UninstallDialog* dialog);
