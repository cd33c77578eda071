/*
 * Looks for a data file in a fixed list of places and returns the first hit.
 */
#include "app/shell/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString find_data_file(const QString& relative_path) {
    return find_data_file(relative_path, QCoreApplication::applicationDirPath());
}

QString find_data_file(const QString& relative_path, const QString& program_dir) {
    const QString candidates[] = {
        QDir::current().filePath(relative_path),
        QDir(program_dir).filePath(relative_path),
        QDir(program_dir).filePath(QStringLiteral("../../share/quiva/") + relative_path),
    };
    for (const QString& candidate : candidates) {
        // isFile() passes over a folder of that name; cleanPath turns
        // /usr/lib/quiva/../../share/quiva/a into /usr/share/quiva/a.
        if (QFileInfo(candidate).isFile()) return QDir::cleanPath(candidate);
    }
    return {};
}
