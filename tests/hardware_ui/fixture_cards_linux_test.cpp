// The hardware cards of the recorded machines, read by the Linux backends from
// their /proc and /sys trees: what a user of each machine sees.
#include "app/hardware/hardware_page_view.h"
#include "engines/hardware/hardware_info.h"
#include "hardware/fixture_machines.h"
#include "platform/linux/linux_host_identity.h"
#include "platform/linux/linux_system_stats.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>

using namespace quiva;
using namespace quiva::testing_fakes;

namespace {

// The tree's statistics, with the load sampled without waiting.
struct InstantStats : LinuxSystemStats {
    using LinuxSystemStats::LinuxSystemStats;
    // The requested interval is dropped and 0 passed on, so collecting a machine does not wait.
    // The expected cards accordingly show 0.0% load. The inherited constructors let the object
    // take a tree's root.
    Outcome<double> cpu_percent(double) override { return LinuxSystemStats::cpu_percent(0); }
};

// Takes ownership of the card: the texts are copied out before it is deleted, so the caller must
// not use the pointer again.
QStringList card_texts(QWidget* card) {
    QStringList out;
    for (auto* label : card->findChildren<QLabel*>()) out << label->text();
    delete card;
    return out;
}

// Gives one line per card, with the label texts joined by '|'. Statistics, facts and host identity
// all get the same root, so the cards describe one recorded machine and not the one running the
// test. A failed collection comes back as text too and shows up as a mismatch with its reason.
QString cards_of(const std::string& machine) {
    const std::string root = fixture_machine(machine);
    // Gives HardwareInfo a stream of its own, so what it writes there stays out of the test
    // output.
    std::ostringstream console;
    HardwareInfo info(std::make_shared<InstantStats>(root), std::make_shared<FixtureProvider>(root),
                      default_registry(), std::make_shared<LinuxHostIdentity>(root), console);
    const Outcome<HardwareFacts> collected = info.collect();
    // The page's silent failure.
    if (!collected) return QStringLiteral("no cards: ") + QString::fromStdString(collected.error());
    const HardwareFacts& facts = *collected;
    QStringList lines;
    lines << card_texts(HardwarePage::_create_cpu_card(facts.cpu)).join('|')
          << card_texts(HardwarePage::_create_memory_card(facts.memory)).join('|')
          << card_texts(HardwarePage::_create_gpu_card(facts.gpu)).join('|')
          << card_texts(HardwarePage::_create_disk_card(facts.disks)).join('|')
          << card_texts(HardwarePage::_create_system_card(facts.system)).join('|');
    return lines.join('\n');
}

}  // namespace

// The whole machines among the trees (the others stand for one reader each).
// The laptop and the VM show what they showed before the facts were typed.
TEST(FixtureCards, EachRecordedMachine) {
    // The boot time is shown in local time, so the zone is fixed before any card is built:
    // 1700000000 seconds reads 2023-11-14 22:13:20 in UTC. tzset makes the C library take up the
    // changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    // A line is absent where the machine lacks the fact: the VM has no frequency, memory type or
    // swap line. Figures are rounded one by one, so its 2.32 GB used and 1.53 GB available add up
    // to 3.85 beside a total of 3.84.
    const std::pair<const char*, const char*> machines[] = {
        {"nvme_laptop",
         "▣|处理器 (CPU)|0.0%|型号: AMD Ryzen 9 6900HX with Radeon Graphics|核心: 2 物理 / 4 逻辑|频率: 2.20 / 4.90 GHz\n"
         "◈|内存 (RAM)|38.7%|总容量: 31.10 GB|已用: 12.03 GB|可用: 19.07 GB|DDR5 @ 4800 MHz|虚拟内存: 1.00 / 8.00 GB\n"
         "◉|显卡 (GPU)|▸ AMD Radeon RX 6700/6700 XT/6750 XT / 6800M/6850M XT|显存: 11.98 GB|驱动: 6.5.0-1-amd64|"
         "分辨率: 2560 x 1600\n"
         "◫|存储设备|▸ Samsung SSD 980 PRO 1TB|容量: 931.51 GB|类型: Fixed hard disk media|接口: NVMe|"
         "▸ SanDisk Ultra|容量: 28.64 GB|类型: Removable Media|接口: USB\n"
         "◐|操作系统|系统: Fedora Linux 39 (Workstation Edition) 6.5.0-1-amd64|架构: x86_64 (64-bit)|主机名: laptop|"
         "启动时间: 2023-11-14 22:13:20"},
        {"lpddr5_ultrabook",
         "▣|处理器 (CPU)|0.0%|型号: Intel(R) Core(TM) Ultra 7 155H|核心: 4 物理 / 8 逻辑|频率: 0.40 / 4.80 GHz\n"
         "◈|内存 (RAM)|13.2%|总容量: 30.75 GB|已用: 4.05 GB|可用: 26.70 GB|LPDDR5 @ 6400 MHz\n"
         "◉|显卡 (GPU)|▸ Intel Arc Graphics|驱动: 6.8.0-31-generic|分辨率: 2880 x 1800\n"
         "◫|存储设备|▸ SAMSUNG MZVL21T0HCLR-00BL2|容量: 953.87 GB|类型: Fixed hard disk media|接口: NVMe\n"
         "◐|操作系统|系统: Ubuntu 24.04 LTS 6.8.0-31-generic|架构: x86_64 (64-bit)|主机名: ultrabook|"
         "启动时间: 2025-12-14 08:13:20"},
        {"vm",
         "▣|处理器 (CPU)|0.0%|型号: AMD EPYC|核心: 2 物理 / 2 逻辑\n"
         "◈|内存 (RAM)|60.3%|总容量: 3.84 GB|已用: 2.32 GB|可用: 1.53 GB\n"
         "◉|显卡 (GPU)|未检测到独立显卡\n"
         "◫|存储设备|▸ Red Hat Virtio 1.0 block device|容量: 256.00 GB|类型: Fixed hard disk media|接口: VirtIO\n"
         "◐|操作系统|系统: Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64|架构: x86_64 (64-bit)|主机名: vm|"
         "启动时间: 2025-12-14 23:54:00"},
    };
    // The full text is compared, so an extra, missing or reordered label fails as well as a wrong
    // value.
    for (const auto& [machine, expected] : machines) EXPECT_EQ(cards_of(machine).toStdString(), expected) << machine;
}
