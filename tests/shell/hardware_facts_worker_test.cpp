// The loading chain gathers the hardware page's facts on a worker and fills
// the page with them, whether they land before or after the page is built.
#include "shell_test_support.h"

#include "app/hardware/hardware_page_view.h"
#include "engines/hardware/config_rating.h"
#include "engines/hardware/hardware_info.h"
#include "hardware/hardware_fakes.h"
#include "widgets/rounded_card.h"

#include <QApplication>
#include <QLabel>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

using namespace quiva::testing_fakes;

namespace {

// Notes on which thread the load is sampled; can take its time doing so.
struct SamplingStats : FakeStats {
    // Atomic, because the sampling can happen on a worker while the test reads the counts on the
    // GUI thread.
    std::atomic<int> samples_on_gui{0};
    std::atomic<int> samples_elsewhere{0};
    std::chrono::milliseconds sample_time{0};
    // Compares the calling thread with the application's, counts the call on that side, then
    // sleeps before it returns the load. The sleep is what makes the facts late.
    quiva::Outcome<double> cpu_percent(double) override {
        (QThread::currentThread() == QApplication::instance()->thread() ? samples_on_gui : samples_elsewhere)++;
        std::this_thread::sleep_for(sample_time);
        return load;
    }
};

class RealHardwarePageWindow : public ShellWindow {
public:
    using ShellWindow::ShellWindow;
    // Goes past ShellWindow's own version straight to MainWindow's, so the page under test is the
    // real one.
    QWidget* _create_hardware_page() override { return MainWindow::_create_hardware_page(); }
};

// Owns what the engines made by factory() use. It must outlive the window, since those engines
// write to its console.
struct Engines {
    SoundFile sound;
    std::shared_ptr<PlayerLog> log = std::make_shared<PlayerLog>();
    std::shared_ptr<SamplingStats> stats = std::make_shared<SamplingStats>();
    std::ostringstream console;

    EngineFactory factory() {
        EngineFactory f = shell_factory(log, sound.path);
        auto facts = std::make_shared<FakeFactProvider>();
        facts->fails = true;
        // The lambdas hold shared copies of the stats and facts and not this object; the stream
        // cannot be copied, so it is passed by address.
        auto s = stats;
        auto* out = &console;
        f.config_rating = [s, facts, out] {
            return std::make_shared<quiva::ConfigRating>(s, facts, std::make_shared<FakeRegistry>(),
                                                         std::make_shared<FakeStorage>(), std::make_shared<FakeHost>(),
                                                         *out);
        };
        f.hardware_info = [s, facts, out] {
            return std::make_shared<quiva::HardwareInfo>(s, facts, std::make_shared<FakeRegistry>(),
                                                         std::make_shared<FakeHost>(), *out);
        };
        return f;
    }
};

bool has_label(QWidget* widget, const QString& text) {
    for (auto* l : widget->findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

}  // namespace

TEST(HardwareFactsWorker, SampledOffTheGuiThreadAndFillTheRealPage) {
    // Quick facts land before load step 11 builds the page; slow ones after it.
    for (const auto sample_time : {std::chrono::milliseconds(0), std::chrono::milliseconds(1500)}) {
        // Names the sample time in a failure message, as both rounds run the same checks.
        SCOPED_TRACE(sample_time.count());
        Engines setup;
        setup.stats->sample_time = sample_time;
        // Declared after setup, so it is destroyed first, while the console is still there for its
        // engines.
        RealHardwarePageWindow window(setup.factory());
        ASSERT_TRUE(wait_until_loaded(window));
        auto* page = qobject_cast<HardwarePage*>(window.hardware_page);
        ASSERT_NE(page, nullptr);
        // A loaded window does not mean a filled page: with 1500 ms of sampling the facts arrive
        // later, so this is a wait of its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->is_filled(); }, 10000));
        ASSERT_TRUE(window.hardware_facts);
        ASSERT_TRUE(window.hardware_facts->hardware);
        EXPECT_EQ(window.hardware_facts->hardware->cpu.cpu_percent, 12.5);
        EXPECT_EQ(page->findChildren<RoundedCard*>().size(), 6);  // the rating card and five
        EXPECT_TRUE(has_label(page, QStringLiteral("核心: 4 物理 / 8 逻辑")));
        // The main claim of the test: a single sample on the GUI thread would have frozen the
        // window for the whole sample time.
        EXPECT_EQ(setup.stats->samples_on_gui, 0);
        EXPECT_GE(setup.stats->samples_elsewhere, 1);
    }
}
