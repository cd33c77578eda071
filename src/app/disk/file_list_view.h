#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTreeView>

class FileListModel;

// The browser's list: a tree view whose type-ahead finds a row by its name
// as shown, without the 📁/📄 marker the name column starts with.
class FileListView : public QTreeView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);
    void keyboardSearch(const QString& search) override;

private:
    QString _typed;
    QElapsedTimer _since_key;
};
