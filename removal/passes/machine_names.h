#pragma once
// This machine's own names on the network, as the system gives them (NetBIOS, DNS host
// and full DNS names), and whether a share path's server is one of them: a share there is
// a folder of this machine whose server side follows links that the run cannot see.

#include <windows.h>

class MachineNames {
 public:
  // True when path ("\\server\..." with either separator, or "\\?\UNC\server\...") has one
  // of this machine's names as its server, a dot at its end aside; also for any share path
  // while those names cannot be told, so that no share of this machine is acted on then.
  // False for any other path. The names are asked for at the first share path.
  bool NamesThisMachine(const wchar_t* path);

 private:
  bool Load();

  static constexpr int kNames = 3;
  static constexpr DWORD kNameRoom = 256;  // a DNS name's 255 characters and the terminator
  int state_ = 0;                          // 0 not asked yet, 1 known, -1 not to be had
  wchar_t names_[kNames][kNameRoom] = {};
};
