// Display devices without PCI ids: a boot framebuffer beside a real card, a device-tree
// GPU, a DisplayLink dock, and a framebuffer that is all a board has.
#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"
#include "fixture_machines.h"
#include "hardware_fakes.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace quiva;
using namespace quiva::testing_fakes;

namespace {

std::string machine(const char* name) { return std::string(QUIVA_FIXTURES_DIR) + "/hardware/" + name; }

// Knows a single card. Any other id gets no name, so the remaining adapters must be named from
// what the tree itself holds.
struct NvidiaNames : PciNames {
    std::optional<std::string> vendor(unsigned v) override {
        if (v == 0x10de) return "NVIDIA Corporation";
        return std::nullopt;
    }
    std::optional<std::string> device(unsigned v, unsigned d) override {
        if (v == 0x10de && d == 0x2786) return "AD104 [GeForce RTX 4070]";
        return std::nullopt;
    }
};

// Passes these names explicitly, as the provider would otherwise fall back to TableNames, which
// lacks this card.
std::shared_ptr<FixtureProvider> tree(const std::string& root) {
    return std::make_shared<FixtureProvider>(root, std::make_shared<NvidiaNames>());
}

std::vector<std::string> adapter_names(const std::string& root) {
    std::vector<std::string> names;
    for (const auto& gpu : *LinuxHardwareFacts(root, std::make_shared<NvidiaNames>()).graphics_adapters())
        names.push_back(gpu.name.value_or("<none>"));
    return names;
}

// Everything but the graphics facts comes from fakes, so the score depends on the tree alone.
ConfigRating::Rated gpu_rating(const std::string& root) {
    std::ostringstream console;
    ConfigRating rating(std::make_shared<FakeStats>(), tree(root), default_registry(),
                        std::make_shared<FakeStorage>(), std::make_shared<FakeHost>(), console);
    return rating._rate_gpu();
}

}  // namespace

TEST(GraphicsDevices, EveryAdapterIsNamedAndTheBootFramebufferYieldsToARealOne) {
    const struct {
        const char* machine;
        std::vector<std::string> names;
    } cases[] = {
        {"luks_btrfs_laptop", {"NVIDIA GeForce RTX 4070"}},
        {"soc_emmc_board", {"rockchip,rk3568-mali (panfrost)", "DisplayLink Dell D3100 USB3.0 Dock (udl)"}},
        {"soc_framebuffer_only", {"simple-framebuffer"}},
    };
    // Whole lists are compared, so a boot framebuffer listed beside the NVIDIA card would fail,
    // while the last board must keep its framebuffer as the only adapter.
    for (const auto& c : cases) EXPECT_EQ(adapter_names(machine(c.machine)), c.names) << c.machine;

    auto gpus = *LinuxHardwareFacts(machine("soc_emmc_board")).graphics_adapters();
    ASSERT_EQ(gpus.size(), 2u);
    // The part before the comma in "rockchip,rk3568-mali".
    EXPECT_EQ(gpus[0].vendor, "rockchip");
    EXPECT_EQ(gpus[0].driver_version, "6.1.0-rockchip");
    EXPECT_EQ(gpus[1].vendor, "DisplayLink");
    EXPECT_EQ(gpus[1].video_mode, "1920 x 1080");
    EXPECT_FALSE(gpus[1].video_processor);
}

TEST(GraphicsDevices, RatingTakesTheBestNamedAdapter) {
    auto [score, detail] = gpu_rating(machine("luks_btrfs_laptop"));
    EXPECT_EQ(score, 95);
    EXPECT_EQ(detail.text("name"), "NVIDIA GeForce RTX 4070");
    auto soc = gpu_rating(machine("soc_emmc_board"));
    // Two adapters are present, and the detail names the one whose score was taken.
    EXPECT_EQ(soc.first, 50);
    EXPECT_EQ(soc.second.text("name"), "rockchip,rk3568-mali (panfrost)");

    std::ostringstream console;
    HardwareInfo info(std::make_shared<FakeStats>(), tree(machine("soc_emmc_board")),
                      default_registry(), std::make_shared<FakeHost>(), console);
    RecordList gpus = info.get_gpu_info();
    ASSERT_EQ(gpus.size(), 2u);
    EXPECT_EQ(gpus[1].as_record().text("resolution"), "1920 x 1080");
    // The fact source leaves out what it does not know; the collector fills the gap with "Unknown"
    // for display.
    EXPECT_EQ(gpus[0].as_record().text("video_processor"), "Unknown");
    EXPECT_EQ(console.str(), "");
}
