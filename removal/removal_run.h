#pragma once
// The removal run, on the worker thread: loads the uninstall information file, sets the
// dialog's texts and removes the listed items in five passes (files, directories,
// Start-menu icons, Start-menu folders, registry keys), moving the dialog's marker from
// category to category and logging each item it could not remove.

#include <windows.h>

class UninstallDialog;

void RunRemoval(UninstallDialog* dialog);

// True when the directory holds nothing but "." and "..", or cannot be searched.
bool IsDirectoryEmpty(const char* path);
// The current user's Start-menu Programs folder into out (260 bytes); false when the
// shell cannot tell it.
bool GetProgramsFolder(char* out);
void RemoveStartMenuFolder(const char* folder);
void RemoveStartMenuIcon(const char* folder, const char* file);
