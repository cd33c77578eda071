#pragma once

#include "app/disk/disk_state_types.h"
#include "app/hardware/hardware_page_facts.h"
#include "app/shell/engine_factory.h"
#include "app/shell/language.h"

#include <QMainWindow>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QParallelAnimationGroup;
class QStackedWidget;
class QVBoxLayout;
class AnimatedButton;
class LoadingWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(EngineFactory factory = default_engine_factory(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the disk page reading an exported scan (`quiva FILE`); waits for
    // the page when the window is still loading. `file` is exact bytes.
    void open_scan_file(const std::string& file);

    // Start-up and staged loading.
    void _show_loading_screen();
    void _init_all_modules();
    void ensure_loading_on_top();
    void do_load_step();
    void _hide_loading_screen();
    void _setup_window_style();
    void _init_disk_state();

    // Frame and navigation.
    void _create_navbar(QVBoxLayout* parent_layout);
    // Builds the pages and the stack in parts, one per turn of the event loop,
    // so the window keeps answering; true once the stack is in place.
    bool _create_content_area_part(QVBoxLayout* parent_layout);
    void _create_statusbar(QVBoxLayout* parent_layout);
    void _switch_tab(const QString& tab_id);
    void _animate_page_switch(int from_index, int to_index);
    void _update_navbar_style(const QString& active_tab);

    // Page builders, one file each. Virtual so that tests can stand in
    // plain pages, or pages that fail to build.
    virtual QWidget* _create_hardware_page();
    virtual QWidget* _create_disk_page();
    virtual QWidget* _create_network_page();
    virtual QWidget* _create_about_page();
    virtual void _start_network_monitor();

    // Load work that samples the processor runs on a worker; its result lands
    // here on the GUI thread.
    void _start_disk_analyzer();
    void _start_hardware_facts();
    void _on_hardware_facts(HardwarePageFacts facts);
    void _prepaint_behind_loading();
    void _prepaint_some();

    QFrame* loading_overlay = nullptr;
    LoadingWidget* loading_widget = nullptr;
    int _load_step = 0;

    // Engines; null when construction failed.
    std::shared_ptr<SoundManager> sound_manager;
    std::shared_ptr<quiva::ConfigRating> config_rating;
    std::shared_ptr<quiva::NetworkMonitor> network_monitor;
    std::shared_ptr<quiva::DiskAnalyzer> disk_analyzer;
    std::shared_ptr<quiva::FileOperations> file_operations;
    std::shared_ptr<DiskScannerQt> disk_scanner;
    std::shared_ptr<quiva::HardwareInfo> hardware_info;
    // The hardware page's facts once the worker has gathered them.
    std::optional<HardwarePageFacts> hardware_facts;

    QVBoxLayout* _main_layout = nullptr;

    QMap<QString, AnimatedButton*> nav_buttons;
    AnimatedButton* lang_btn_zh = nullptr;
    AnimatedButton* lang_btn_en = nullptr;
    QStackedWidget* stack = nullptr;
    QWidget* hardware_page = nullptr;
    QWidget* disk_page = nullptr;
    QWidget* network_page = nullptr;
    QWidget* about_page = nullptr;
    QLabel* status_label = nullptr;
    QParallelAnimationGroup* _page_anim_group = nullptr;

    // --- disk page state ---
    // Partitions and their usage; tests put a fake here before the page is built.
    std::shared_ptr<quiva::SystemStats> system_stats = quiva::default_system_stats();
    // Everything else the disk page knows lives in its DiskModel.
    DiskPageView* disk_page_view = nullptr;  // set by _create_disk_page
    // --- end disk page state ---

signals:
    // The user picked a language with the "中文" or "EN" button.
    void language_chosen(UiLanguage language);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    // During a delete, asks whether to stop it before the window goes.
    void closeEvent(QCloseEvent* event) override;

private:
    struct PendingPages {
        int next_part = 0;
        std::unique_ptr<QWidget> disk, network, about;
        std::unique_ptr<QStackedWidget> stack;
    };
    // Runs the current step, or its next part; true when the step is done.
    bool _run_load_step_work(int step);
    void _continue_load_step();
    void _retranslate_frame();
    // The loading panel's line for the current step, or its failure.
    QString _loading_text() const;

    void _open_pending_scan_file();

    EngineFactory _factory;
    bool _hardware_facts_started = false;
    std::optional<QString> _load_failure;
    // Pages of the content area built so far, until the stack takes them.
    std::unique_ptr<PendingPages> _pending_pages;
    std::string _pending_scan_file;
    // Widgets still to paint once behind the loading panel.
    QList<QPointer<QWidget>> _prepaint_queue;
};
