#pragma once

#include <QString>

// The path of one of the program's data files ("image/4.png"), or empty when
// none exists: in the working folder first, then beside the executable (the
// build folder), then in the installed data folder <prefix>/share/quiva that
// belongs to <prefix>/lib/quiva/quiva, so that the installed program finds it
// whatever folder it is started from.
QString find_data_file(const QString& relative_path);
QString find_data_file(const QString& relative_path, const QString& program_dir);
