#pragma once

#include "platform/host_identity.h"

namespace quiva {

// Identification texts from /proc/cpuinfo and /proc/sys/kernel below `root`,
// with uname(2) as the fallback on the live system.
class LinuxHostIdentity : public HostIdentity {
public:
    explicit LinuxHostIdentity(std::string root = "/") : _root(std::move(root)) {}
    Outcome<std::string> processor() override;
    Outcome<std::string> machine() override;
    Outcome<std::string> hostname() override;
    Outcome<std::string> system() override;
    Outcome<std::string> release() override;
    Outcome<std::string> version() override;

private:
    Outcome<std::string> kernel_text(const char* name);
    std::string _root;
};

// The Windows-style identification text of the first processor of a cpuinfo text
// on a machine of the given architecture; empty when the fields are missing.
std::string processor_identifier(const std::string& cpuinfo, const std::string& machine);

}  // namespace quiva
