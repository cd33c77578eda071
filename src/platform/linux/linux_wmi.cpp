/*
 * Answers WMI-style class queries on Linux by matching the class name, exactly and
 * case-sensitively, to a builder method that reads system files below a root folder. The connector
 * keeps that root and hands it to a new connection on each connect.
 */
#include "platform/linux/linux_wmi.h"

#include "platform/linux/block_devices.h"

#include <stdexcept>

namespace quiva {

LinuxWmiConnection::LinuxWmiConnection(std::string root, std::shared_ptr<PciNames> names)
    : _root(std::move(root)), _names(std::move(names)) {}

std::string LinuxWmiConnection::file(const std::string& absolute) const { return below_root(_root, absolute); }

std::vector<WmiObject> LinuxWmiConnection::query(const std::string& class_name) {
    if (class_name == "Win32_Processor") return processors();
    if (class_name == "Win32_PhysicalMemory") return physical_memory();
    if (class_name == "Win32_DiskDrive") return disk_drives();
    if (class_name == "Win32_VideoController") return video_controllers();
    if (class_name == "Win32_OperatingSystem") return operating_systems();
    // Throwing, rather than returning an empty list, lets a caller tell an unsupported class from
    // one with no instances.
    throw std::invalid_argument("Invalid class: " + class_name);
}

std::shared_ptr<WmiConnection> LinuxWmiConnector::connect() {
    return std::make_shared<LinuxWmiConnection>(_root);
}

std::shared_ptr<WmiConnector> default_wmi_connector() { return std::make_shared<LinuxWmiConnector>(); }

}  // namespace quiva
