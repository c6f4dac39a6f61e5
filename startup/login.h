// Open at login: the command of the program's login entry, and reading and
// writing that entry through the edition's LoginStore.
#pragma once

#include <string>

#include "platform/login_store.h"

namespace lumivale {

// The program always runs as its own executable: its full path in double
// quotes, nothing else.
std::string login_item_command();
// The login command in the form `store` keeps, naming this program.
std::string login_item_command(const LoginStore& store);
// True when the store has an entry (whatever it holds) that the user has not
// switched off elsewhere; false on any error and where there is no store
// (null).
bool read_login_at_startup(LoginStore* store);
// Registers the login command when `enabled`, unregisters the entry
// otherwise. Throws LoginEntryError when the entry cannot be written or
// unregistering finds nowhere to write, and when the program runs from the
// temporary folder (an entry there would outlive the folder). Writes
// nothing where there is no store (null).
void set_login_at_startup(LoginStore* store, bool enabled);
// At start: the state, as read_login_at_startup gives it, after an entry
// that is on but names another command (the program has moved) has been
// rewritten to this program's, as turning it on would. An entry that is off
// or missing is never written, nor any from the temporary folder; a refused
// write leaves the entry as it was.
bool follow_login_at_startup(LoginStore* store);

}  // namespace lumivale
