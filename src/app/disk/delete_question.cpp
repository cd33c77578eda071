/*
 * Asks for confirmation in a modal box while a folder's contents may still be counted in the
 * background. The box opens with what is known at once; if a folder's count is missing, a worker
 * fills a shared mailbox, and a timer on the box's own thread polls it, updates the caller's facts
 * and rewrites the line. The answer does not wait for the count, so the facts may still lack it on
 * return.
 */
#include "app/disk/delete_question.h"

#include "app/disk/background_jobs.h"
#include "app/disk/disk_fs_queries.h"

#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <mutex>

namespace {

// The counting worker's answer, picked up by the question's timer: no
// pointer to the box ever crosses to the worker.
struct CountMailbox {
    // Held for both fields below: the worker writes them while the timer reads them.
    std::mutex lock;
    bool done = false;
    FolderCount count;
};

// What the entry itself says, without the tree: one status read.
DeleteFacts facts_on_disk(const std::string& path) {
    DeleteFacts facts;
    std::error_code ec;
    // Links are tested first, so a link to a folder is reported as a link and its target is not
    // counted.
    if (std::filesystem::is_symlink(std::filesystem::path(path), ec)) {
        facts.link = true;
    } else if (quiva::is_existing_directory(path)) {
        facts.folder = true;
    } else {
        facts.bytes = quiva::existing_file_size(path).value_or(0);
    }
    return facts;
}

}  // namespace

bool ask_delete_question(QWidget* parent, BackgroundJobs& jobs, const DeleteQuestion& question,
                         const std::string& path, const std::optional<DeleteFacts>& from_tree, DeleteFacts& facts) {
    facts = from_tree ? *from_tree : facts_on_disk(path);
    QMessageBox box(question.irreversible ? QMessageBox::Warning : QMessageBox::Question, question.title,
                    question.text, QMessageBox::Yes | QMessageBox::No, parent);
    if (question.irreversible) {
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
    }
    box.setInformativeText(QString::fromStdString(delete_facts_line(facts)));

    std::stop_source counting;
    QTimer poll;
    if (facts.folder && !facts.entries && !facts.uncountable) {
        // Shared ownership: if the user answers first, the worker still has a mailbox to write to
        // after this function has returned.
        auto mailbox = std::make_shared<CountMailbox>();
        counting = jobs.start([mailbox, path](std::stop_token stop) {
            FolderCount count = count_folder(path, stop);
            const std::lock_guard<std::mutex> hold(mailbox->lock);
            mailbox->count = std::move(count);
            mailbox->done = true;
        });
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, &box, [&box, &poll, &facts, mailbox] {
            const std::lock_guard<std::mutex> hold(mailbox->lock);
            if (!mailbox->done) return;
            poll.stop();
            // A null tree means there is no usable count; the line then says so, and the question
            // stays open for an answer.
            if (mailbox->count.tree) {
                facts.entries = mailbox->count.entries;
                facts.bytes = mailbox->count.bytes;
            } else {
                facts.uncountable = true;
            }
            mailbox->count.tree.reset();  // the count's storage goes with the worker's answer
            box.setInformativeText(QString::fromStdString(delete_facts_line(facts)));
        });
        poll.start();
    }
    const int answer = box.exec();
    poll.stop();
    // A count still running is of no further use.
    counting.request_stop();
    return answer == QMessageBox::Yes;
}
