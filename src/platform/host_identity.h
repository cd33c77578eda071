#pragma once

#include "platform/outcome.h"

#include <memory>
#include <string>

namespace quiva {

// The identification texts the operating system keeps for the machine.
// Each call reads afresh and fails when the text cannot be had.
class HostIdentity {
public:
    virtual ~HostIdentity() = default;
    // "{arch} Family {f} Model {m} Stepping {s}, {vendor}" on x86.
    virtual Outcome<std::string> processor() = 0;
    // Processor architecture name ("AMD64" on Windows, "x86_64" on Linux).
    virtual Outcome<std::string> machine() = 0;
    virtual Outcome<std::string> hostname() = 0;
    // The operating system's family name, release and version texts.
    virtual Outcome<std::string> system() = 0;
    virtual Outcome<std::string> release() = 0;
    virtual Outcome<std::string> version() = 0;
};

std::shared_ptr<HostIdentity> default_host_identity();

}  // namespace quiva
