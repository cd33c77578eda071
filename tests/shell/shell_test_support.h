#pragma once

#include "app/shell/main_window.h"
#include "app/shell/sound_manager.h"
#include "widgets/loading_widget.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Counts what a SoundManager asks of its player.
struct PlayerLog {
    int created = 0;
    std::vector<QString> played;
};

class RecordingPlayer : public ClickPlayer {
public:
    explicit RecordingPlayer(std::shared_ptr<PlayerLog> log) : _log(std::move(log)) {}
    void play(const QString& file_path) override { _log->played.push_back(file_path); }

private:
    std::shared_ptr<PlayerLog> _log;
};

inline ClickPlayerFactory recording_player_factory(std::shared_ptr<PlayerLog> log) {
    return [log](QObject*) -> std::unique_ptr<ClickPlayer> {
        ++log->created;
        return std::make_unique<RecordingPlayer>(log);
    };
}

// A temporary folder holding a click sound file.
struct SoundFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("soui2.mp3"));
    SoundFile() {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("ID3") != 3) throw std::runtime_error("cannot write sound file");
    }
};

// Engines of other subsystems stay null, as when their construction fails;
// the click sound goes to a recorder.
inline EngineFactory shell_factory(std::shared_ptr<PlayerLog> log, QString sound_path) {
    EngineFactory f;
    f.sound_manager = [log, sound_path] {
        return std::make_shared<SoundManager>(sound_path, recording_player_factory(log));
    };
    f.config_rating = [] { return nullptr; };
    f.network_monitor = [] { return nullptr; };
    f.disk_analyzer = [] { return nullptr; };
    f.file_operations = [] { return nullptr; };
    f.disk_scanner = [] { return nullptr; };
    f.hardware_info = [] { return nullptr; };
    return f;
}

// The window with plain pages in place of the real ones, so the shell is
// tested on its own; a page can be made to fail to build.
class ShellWindow : public MainWindow {
public:
    explicit ShellWindow(EngineFactory factory) : MainWindow(std::move(factory)) {}

    QWidget* _create_hardware_page() override { return page("hardware"); }
    QWidget* _create_disk_page() override { return page("disk"); }
    QWidget* _create_network_page() override { return page("network"); }
    QWidget* _create_about_page() override {
        if (!failing_page_error.empty()) throw std::runtime_error(failing_page_error);
        return page("about");
    }
    void _start_network_monitor() override {
        ++network_starts;
        overlay_present_at_network_start = loading_overlay != nullptr;
    }

    std::string failing_page_error;
    int network_starts = 0;
    bool overlay_present_at_network_start = false;

private:
    static QWidget* page(const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
};

inline bool wait_until_loaded(MainWindow& window, int timeout_ms = 10000) {
    return QTest::qWaitFor([&] { return window.loading_overlay == nullptr; }, timeout_ms);
}
