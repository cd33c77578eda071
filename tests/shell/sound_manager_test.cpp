/*
 * Drives SoundManager through player factories that record or throw, so no audio device is needed,
 * and observes it through `enabled`, `_player`, the text it prints and a PlayerLog. Test and
 * factory share that log, so it can be read after the clicks. A missing file, a failed player
 * creation and a failed playback are kept apart, because each leaves the manager in a different
 * state. The last test alone uses the real media player, inside a child process.
 */
#include "shell_test_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

TEST(SoundManager, LooksForTheClickBesideTheProgram) {
    SoundManager manager;
    EXPECT_EQ(manager.sound_path, QCoreApplication::applicationDirPath() + "/UI/soui2.mp3");
}

TEST(SoundManager, PlaysThroughOnePlayerCreatedOnTheFirstClick) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    SoundManager manager(sound.path, recording_player_factory(log));
    EXPECT_TRUE(manager.enabled);
    // Construction may check the file but must not run the factory; a player made here would
    // already count as 1.
    EXPECT_EQ(log->created, 0);
    manager.play_click();
    manager.play_click();
    EXPECT_EQ(log->created, 1);
    EXPECT_EQ(log->played, (std::vector<QString>{sound.path, sound.path}));
}

TEST(SoundManager, MissingFileIsSilent) {
    QTemporaryDir dir;
    auto log = std::make_shared<PlayerLog>();
    SoundManager manager(dir.filePath("UI/soui2.mp3"), recording_player_factory(log));
    EXPECT_FALSE(manager.enabled);
    testing::internal::CaptureStdout();
    manager.play_click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log->created, 0);
    EXPECT_TRUE(log->played.empty());
}

TEST(SoundManager, FileRemovedWhileRunningIsSilentFromThenOn) {
    SoundFile sound;
    auto log = std::make_shared<PlayerLog>();
    SoundManager manager(sound.path, recording_player_factory(log));
    // This click runs while the file still exists, so the player is already made. The later clicks
    // must therefore be stopped before they reach it, which keeps `played` at one entry.
    manager.play_click();
    ASSERT_TRUE(QFile::remove(sound.path));
    testing::internal::CaptureStdout();
    manager.play_click();
    manager.play_click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log->played.size(), 1u);
}

TEST(SoundManager, PlayerCreationFailureTurnsTheSoundOffForGood) {
    SoundFile sound;
    int attempts = 0;
    SoundManager manager(sound.path, [&](QObject*) -> std::unique_ptr<ClickPlayer> {
        ++attempts;
        throw std::runtime_error("no audio output device");
    });
    testing::internal::CaptureStdout();
    manager.play_click();
    manager.play_click();
    // The capture spans both clicks, so an exact match also proves that the message is printed
    // once. A second creation attempt would print it again and raise `attempts` to 2.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "音效播放器初始化失败: no audio output device\n");
    EXPECT_EQ(attempts, 1);
    EXPECT_FALSE(manager.enabled);
    EXPECT_EQ(manager._player, nullptr);
}

TEST(SoundManager, PlaybackFailureIsReportedAndSurvived) {
    SoundFile sound;
    struct FailingPlayer : ClickPlayer {
        void play(const QString&) override { throw std::runtime_error("device busy"); }
    };
    SoundManager manager(sound.path, [](QObject*) { return std::make_unique<FailingPlayer>(); });
    testing::internal::CaptureStdout();
    manager.play_click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "播放音效失败: device busy\n");
    // Unlike a failed creation, a failed playback leaves the sound on, so a device that was only
    // busy can play a later click.
    EXPECT_TRUE(manager.enabled);
}

// The real media player, in a child process: a crash there must show as a
// failed test, not take the test program down.
TEST(SoundManagerDeathTest, RealPlayerNeverTakesTheProgramDown) {
    // This style starts the test program afresh for the child instead of continuing a bare fork,
    // which is unreliable once Qt has started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString click = QStringLiteral(QUIVA_SOURCE_DIR "/resources/UI/soui2.mp3");
    ASSERT_TRUE(QFile::exists(click));
    EXPECT_EXIT(
        {
            SoundManager manager(click, make_media_click_player);
            for (int i = 0; i < 3; ++i) {
                manager.play_click();
                // The player works through queued events, so each click gets 150 ms of event loop
                // in which a late failure can surface before the child exits with 0.
                QEventLoop loop;
                QTimer::singleShot(150, &loop, &QEventLoop::quit);
                loop.exec();
            }
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}
