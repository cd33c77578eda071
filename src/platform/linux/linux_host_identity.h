#pragma once

#include "platform/host_identity.h"

namespace quiva {

// Identification texts from /proc/cpuinfo and /proc/sys/kernel below `root`,
// with uname(2) as the fallback on the live system.
class LinuxHostIdentity : public HostIdentity {
public:
    explicit LinuxHostIdentity(std::string root = "/") : _root(std::move(root)) {}
    std::string processor() override;
    std::string machine() override;
    std::string hostname() override;
    std::string system() override;
    std::string release() override;
    std::string version() override;

private:
    std::string kernel_text(const char* name);
    std::string _root;
};

// The Windows-style identification text of the first processor of a cpuinfo text
// on a machine of the given architecture; empty when the fields are missing.
std::string processor_identifier(const std::string& cpuinfo, const std::string& machine);

}  // namespace quiva
