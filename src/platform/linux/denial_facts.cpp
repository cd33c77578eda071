#include "platform/linux/denial_facts.h"

namespace quiva::posix {

DenialCause classify_denial(const DenialFacts& f) {
    if (f.entry_immutable || f.folder_immutable) return DenialCause::immutable;
    if (f.me == 0) return DenialCause::unknown;  // the superuser is refused for other reasons
    // Another's folder (a sticky one such as /tmp included) cannot be opened
    // up; in one's own folder every removal is allowed once it is writable.
    return f.folder_owner == f.me ? DenialCause::read_only : DenialCause::other_owner;
}

}  // namespace quiva::posix
