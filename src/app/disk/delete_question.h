#pragma once

#include "app/disk/delete_facts.h"

#include <QString>

#include <optional>
#include <string>

class BackgroundJobs;
class QWidget;

// The question before a delete, force delete or recycle-bin move: the
// action's own title and text, and below them what will go. A folder that
// the scan tree does not hold is counted on a worker meanwhile, shown as
// "正在统计…" until the count arrives; the window stays responsive.
struct DeleteQuestion {
    QString title;
    QString text;
    // Irreversible: a warning, and Enter or Escape answers No.
    bool irreversible = false;
};

// Asks; true on Yes. `facts` is what was known when the user answered.
bool ask_delete_question(QWidget* parent, BackgroundJobs& jobs, const DeleteQuestion& question,
                         const std::string& path, const std::optional<DeleteFacts>& from_tree, DeleteFacts& facts);
