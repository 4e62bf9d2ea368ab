#pragma once
// Whether this process's window station is the visible one, where a user can see and
// answer a window: a run on any other (a service's, say) behaves as /VERYSILENT.

// False only when the system says the station is not visible; true when it cannot tell.
bool OnVisibleStation();
