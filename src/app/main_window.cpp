/*
 * Sets up the main window: keeps the engine factory, sets title and sizes, and leaves resize
 * handling to QMainWindow.
 */
#include "app/main_window.h"

#include <QResizeEvent>

MainWindow::MainWindow(EngineFactory factory, QWidget* parent)
    : QMainWindow(parent), _factory(std::move(factory)) {
    setWindowTitle(QStringLiteral("QUIVA - TAMBO工坊"));
    setMinimumSize(1200, 800);
    resize(1400, 900);
}

MainWindow::~MainWindow() = default;

void MainWindow::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }
