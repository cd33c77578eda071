#pragma once

#include "app/disk/background_jobs.h"
#include "engines/browse/largest_files.h"
#include "engines/scan/file_info.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <stop_token>
#include <vector>

class QLabel;
class QTreeWidget;

// "最大的文件": the 100 largest files anywhere below a folder of the scan
// tree, found on a worker. Opening a row goes to the file's folder.
class LargestFilesPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr std::size_t kCount = 100;

    explicit LargestFilesPanel(QWidget* parent = nullptr);
    ~LargestFilesPanel() override;

    // Finds the largest files below `folder` (null empties the list). Reads the
    // tree here, on the GUI thread that owns it, only as far as its handles go.
    void show_for(const quiva::FileInfoPtr& folder);
    bool finding() const { return _finding; }
    const std::vector<quiva::LargeFile>& files() const { return _files; }
    QTreeWidget* list() const { return _list; }

signals:
    // A row was opened: its folder, and the file to select there.
    void open_folder(const QByteArray& folder, const QByteArray& file);
    // The list for the last folder asked is shown.
    void found();

protected:
    void changeEvent(QEvent* event) override;

private:
    void take(quint64 generation, std::vector<quiva::LargeFile> files);
    void _set_title();

    QLabel* _title = nullptr;
    bool _has_folder = false;
    QString _folder_name;
    QTreeWidget* _list = nullptr;
    std::vector<quiva::LargeFile> _files;
    quint64 _generation = 0;
    bool _finding = false;
    std::stop_source _stop;
    BackgroundJobs _jobs;  // last member: joined before the rest goes
};
