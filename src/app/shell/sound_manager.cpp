/*
 * Plays the click sound through a player that is built on the first click, not at construction.
 * play_click checks the switch and the file, has _init_player build the player if there is none,
 * then plays. A failed build turns `enabled` off, so it is logged once and later clicks return
 * early; a failed play is only logged, and the next click tries again.
 */
#include "app/shell/sound_manager.h"

#include "app/shell/console.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <stdexcept>

namespace {

class MediaClickPlayer final : public ClickPlayer {
public:
    explicit MediaClickPlayer(QObject* owner) {
        // Checked before anything is allocated, so a refusal leaves no stray children on the
        // owner.
        if (QMediaDevices::audioOutputs().isEmpty())
            throw std::runtime_error("no audio output device");
        _player = new QMediaPlayer(owner);
        _audio_output = new QAudioOutput(owner);
        _player->setAudioOutput(_audio_output);
        _audio_output->setVolume(0.5f);
        QObject::connect(_player, &QMediaPlayer::errorOccurred, owner,
                         [](QMediaPlayer::Error, const QString& text) {
                             console_line(QStringLiteral("播放音效失败: %1").arg(text));
                         });
    }

    void play(const QString& file_path) override {
        _player->setSource(QUrl::fromLocalFile(file_path));
        _player->play();
    }

private:
    // Both objects belong to the owner through Qt's parent link. This class must not delete them.
    QMediaPlayer* _player = nullptr;
    QAudioOutput* _audio_output = nullptr;
};

}  // namespace

std::unique_ptr<ClickPlayer> make_media_click_player(QObject* owner) {
    return std::make_unique<MediaClickPlayer>(owner);
}

SoundManager::SoundManager(QObject* parent)
    : SoundManager(QCoreApplication::applicationDirPath() + QStringLiteral("/UI/soui2.mp3"),
                   make_media_click_player, parent) {}

SoundManager::SoundManager(QString path, ClickPlayerFactory make_player, QObject* parent)
    : QObject(parent), sound_path(std::move(path)), _make_player(std::move(make_player)) {
    // Reads the member because `path` has been moved from. Nothing in this class turns `enabled`
    // on later.
    enabled = QFileInfo::exists(sound_path);
}

SoundManager::~SoundManager() = default;

void SoundManager::play_click() {
    if (!enabled || !QFileInfo::exists(sound_path)) return;
    if (!_player) _init_player();
    if (!_player) return;
    try {
        _player->play(sound_path);
    } catch (...) {
        console_line(QStringLiteral("播放音效失败: %1").arg(failure_text(std::current_exception())));
    }
}

void SoundManager::_init_player() {
    if (_player) return;
    try {
        if (!_make_player) throw std::runtime_error("no player factory");
        _player = _make_player(this);
        // A factory that returns null takes the same path as one that throws.
        if (!_player) throw std::runtime_error("no player");
    } catch (...) {
        _player.reset();
        enabled = false;
        console_line(QStringLiteral("音效播放器初始化失败: %1").arg(failure_text(std::current_exception())));
    }
}
