#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAudioOutput;
class QMediaPlayer;

// Plays one sound file on request. The real one wraps a media player and an
// audio output; tests put a recorder in its place.
class ClickPlayer {
public:
    virtual ~ClickPlayer() = default;
    virtual void play(const QString& file_path) = 0;
};

// Builds the player for a SoundManager (children of `owner`); throws when no
// player can be made.
using ClickPlayerFactory = std::function<std::unique_ptr<ClickPlayer>(QObject* owner)>;

// The default factory: a QMediaPlayer routed to a QAudioOutput at half volume.
// It refuses (throws) when the machine has no audio output, because Qt's
// media backends can crash instead of failing there.
std::unique_ptr<ClickPlayer> make_media_click_player(QObject* owner);

// The click sound of tabs and drive cards. Never fails loudly: a missing
// file or a missing audio device just means silence.
class SoundManager : public QObject {
    Q_OBJECT
public:
    explicit SoundManager(QObject* parent = nullptr);
    SoundManager(QString sound_path, ClickPlayerFactory make_player, QObject* parent = nullptr);
    ~SoundManager() override;

    void play_click();
    void _init_player();

    QString sound_path;
    bool enabled = false;
    std::unique_ptr<ClickPlayer> _player;

private:
    ClickPlayerFactory _make_player;
};
