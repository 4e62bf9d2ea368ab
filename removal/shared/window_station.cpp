/*
 * Asks the system for the process window station's flags, counting it visible unless WSF_VISIBLE
 * is plainly absent.
 */
#include "removal/shared/window_station.h"

#include <windows.h>

bool OnVisibleStation() {
  USEROBJECTFLAGS flags = {};
  DWORD size = 0;
  HWINSTA station = GetProcessWindowStation();
  return !station || !GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, &size) ||
         (flags.dwFlags & WSF_VISIBLE) != 0;
}
