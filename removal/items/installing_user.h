#pragma once
// Whose registry and Start menu a removal acts on: the runner's own, or those of the
// account the information file names as the installing user when that is another one:
// its profile directory and its two hives under HKEY_USERS, loaded for the run where the
// system has not loaded them, and unloaded when the run ends.

#include <windows.h>

class InstallingUser {
 public:
  InstallingUser() = default;
  ~InstallingUser() { Close(); }
  InstallingUser(const InstallingUser&) = delete;
  InstallingUser& operator=(const InstallingUser&) = delete;

  // sid: the information file's installing user (SID text the reader checked), or null.
  // Nothing is opened when it is null or names the runner.
  void Open(const char* sid);
  // Closes the handles into the hives, then unloads the hives Open loaded. False, with
  // the last error, when one of them could not be unloaded.
  bool Close();

  bool IsOther() const { return other_; }
  bool Loaded() const { return loaded_[0] || loaded_[1]; }
  // HKEY_USERS\<SID> (0) and HKEY_USERS\<SID>_Classes (1); null with the system's error
  // when it cannot be had. A null store of classes with error 0: the account has none.
  HKEY Key(int hive) const { return keys_[hive]; }
  DWORD Error(int hive) const { return errors_[hive]; }
  // "\REGISTRY\USER\<SID>": the hive's path as the system names it.
  const wchar_t* HivePath() const { return path_; }
  // The profile directory in its full form; empty when it cannot be told.
  const wchar_t* Profile() const { return profile_; }

 private:
  // The hive's name below HKEY_USERS: path_ past its "\REGISTRY\USER\", with or without
  // "_Classes".
  wchar_t* Name(int hive);

  bool other_ = false;
  bool loaded_[2] = {};
  HKEY keys_[2] = {};
  DWORD errors_[2] = {};
  size_t length_ = 0;  // of path_ without "_Classes"
  wchar_t path_[16 + 192 + 8] = {};
  wchar_t profile_[MAX_PATH] = {};
};
