#pragma once

#include "platform/file_system.h"

#include <sys/types.h>

#include <string>

namespace quiva::posix {

// What decides whether a forced delete can get past a refused removal: on
// POSIX the folder holding an entry grants or refuses its removal, and only
// the folder's owner can change that folder's mode.
struct DenialFacts {
    uid_t me = 0;
    uid_t folder_owner = 0;  // the folder that refused: the entry itself when it cannot be listed
    bool entry_immutable = false;   // immutable or append-only
    bool folder_immutable = false;
};

DenialCause classify_denial(const DenialFacts& facts);

// The cause for the entry `name` of the open folder `dir`, read from the
// system (owner, mode, immutable and append-only attributes).
DenialCause denial_cause_at(int dir, const std::string& name);

}  // namespace quiva::posix
