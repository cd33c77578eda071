/*
 * Checks what the program takes from its surroundings: Qt's translated button texts, the built-in
 * window icon and desktop name, and the folder a data file is found in. These touch state shared
 * by the whole process, such as installed translators and the current folder, so the tests that
 * change it put it back.
 */
#include "app/shell/data_files.h"
#include "app/shell/desktop_identity.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

TEST(DesktopIdentity, ChineseStandardButtonsComeFromQtsTranslations) {
    QTranslator* translator = install_qt_translations(QLocale(QLocale::Chinese, QLocale::China));
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is not installed";
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    // The mnemonic mark is removed and only the leading characters are compared, since a Chinese
    // button text can go on with its shortcut letter in brackets.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&').left(1), QStringLiteral("是"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&').left(1), QStringLiteral("否"));
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&').left(2), QStringLiteral("确定"));
    // A message box takes its button texts when it is made, so the translator must be gone before
    // the English box is built.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QMessageBox english(QMessageBox::Question, "t", "q", QMessageBox::Yes);
    EXPECT_EQ(english.button(QMessageBox::Yes)->text().remove('&'), QStringLiteral("Yes"));
}

TEST(DesktopIdentity, WindowIconIsBuiltIn) {
    install_window_identity();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // value(0) gives an invalid size for an empty list, so an icon without sizes fails here and
    // does not crash.
    EXPECT_EQ(icon.availableSizes().value(0), QSize(128, 128));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("quiva"));
}

TEST(DataFiles, WorkingFolderFirstThenBesideTheProgramThenTheInstalledDataFolder) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QDir root(temp.path());
    // Creates an empty file; its folders come first, because QFile does not make them.
    auto make = [&](const QString& path) {
        ASSERT_TRUE(root.mkpath(QFileInfo(root.filePath(path)).path()));
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    // An installed layout: <prefix>/lib/quiva/quiva and <prefix>/share/quiva.
    const QString program_dir = root.filePath("prefix/lib/quiva");
    ASSERT_TRUE(root.mkpath("prefix/lib/quiva"));
    ASSERT_TRUE(root.mkpath("elsewhere"));
    const QString before = QDir::currentPath();
    // The search looks in the working folder too, so it is set to an empty one; otherwise files
    // where the tests are run could be found.
    ASSERT_TRUE(QDir::setCurrent(root.filePath("elsewhere")));

    EXPECT_EQ(find_data_file("image/4.png", program_dir), QString());
    // Files are added from the last place searched to the first, so each new one must win over
    // those already there.
    make("prefix/share/quiva/image/4.png");
    EXPECT_EQ(find_data_file("image/4.png", program_dir), root.filePath("prefix/share/quiva/image/4.png"));
    make("prefix/lib/quiva/image/4.png");
    EXPECT_EQ(find_data_file("image/4.png", program_dir), root.filePath("prefix/lib/quiva/image/4.png"));
    make("elsewhere/image/4.png");
    EXPECT_EQ(find_data_file("image/4.png", program_dir), root.filePath("elsewhere/image/4.png"));
    QDir::setCurrent(before);
}
