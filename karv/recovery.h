#pragma once
// The work kept aside while a karv has unsaved changes, so that a crash, a kill or a power
// cut loses nothing typed. Each window's karv is written, in the karv's own format, to a file
// of its own in the user's recovery folder, with a small note beside it saying which karv
// file it belongs to and when; the next start offers what a window that is gone left behind.
// The writing runs on a worker thread of its own, never on the window's.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "karv/fileguard.h"
#include "karv/karvreplace.h"
#include "karv/karvstate.h"

namespace recovery {

// The folder named by the environment: $XDG_STATE_HOME/ordolin/recovery, or
// ~/.local/state/ordolin/recovery. Made when missing, mode 0700, no link followed on the way
// into it; a folder that is not this user's own is refused. Empty when there is none.
QString folder();
// The same under the state folder `stateHome`.
QString folderUnder(const QString& stateHome);

// What the note beside a recovery file holds.
struct Note {
    QString karvFile;     // the karv file the karv belongs to; empty: never saved
    QString karvFolder;   // where its pictures are looked for, besides the start folder
    // The karv file as the window knew it, so a save still notices a change on disk.
    std::optional<fileguard::Known> known;
    QDateTime when;       // when the state was written, UTC
    QString name;         // the karv's name, for the question
    bool editable = true;
    int position = 0;     // the list position shown
    QString host;
    qint64 pid = 0;
};

QByteArray noteBytes(const Note& note);
// Nothing for bytes that are no note.
std::optional<Note> parseNote(const QByteArray& bytes);

// A name no other window or karv uses: host, process, time and a count within the process.
QString freshName();
QString karvFileOf(const QString& folder, const QString& name);
QString noteFileOf(const QString& folder, const QString& name);

// A recovery file left by a window that is gone.
struct Found {
    QString name;
    QString karv;   // the recovery file itself
    Note note;
};
// The recovery files in `folder` whose window is gone (its lock stale, its process not
// alive on this computer), newest first. Those of this process's own windows are left out.
std::vector<Found> orphans(const QString& folder);
// Takes the recovery file for this process (another starting window then leaves it alone);
// false when a live process took it first.
bool claim(const Found& found);
// Leaves it for another start.
void release(const Found& found);
// The question asked of each.
QString question(const Found& found);
// The refusal of a recovery file that is damaged; it stays where it is.
QString damagedMessage(const QString& shownPath, int line, const QString& what);

// Writes and removes recovery files on one worker thread, in the order asked. A newer write
// of the same file takes the place of one still waiting.
class Writer {
public:
    Writer();
    ~Writer();   // finishes what was asked
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Writes `state` (a copy: its texts are shared, not copied) as the file `name` in `folder`,
    // and the note beside it.
    void write(const QString& folder, const QString& name, karv::KarvState state, Note note);
    void remove(const QString& folder, const QString& name);
    // Returns once everything asked is done.
    void wait();
    // The device the bytes go through, called on the thread that writes; tests look there.
    void setDevice(karvreplace::DeviceWrap wrap);
    // How many files were written whole, and how many could not be.
    int written() const;
    int failed() const;

private:
    struct Job {
        bool write = false;
        QString folder;
        QString name;
        karv::KarvState state;
        Note note;
    };
    void run();
    void doJob(Job& job);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool ending_ = false;
    karvreplace::DeviceWrap wrap_;
    int written_ = 0;
    int failed_ = 0;
    std::thread thread_;
};

} // namespace recovery
